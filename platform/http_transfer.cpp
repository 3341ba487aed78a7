#include "platform/http_transfer.h"

#include <cerrno>
#include <memory>
#include <system_error>

namespace px {

namespace {

constexpr long kMaxRedirects = 5;

size_t on_write(char* data, size_t size, size_t count, void* user) {
  auto& t = *static_cast<HttpTransfer*>(user);
  const size_t n = size * count;
  if (t.bytes + n > t.max_bytes) {
    t.over_bound = true;
    return 0;
  }
  if (t.file != nullptr) {
    if (std::fwrite(data, 1, n, t.file) != n) {
      t.write_failed = true;
      t.write_errno = errno;
      return 0;
    }
  } else {
    t.body.append(data, n);
  }
  t.bytes += n;
  t.progress_due = true;
  return n;
}

}  // namespace

void remove_quietly(const std::filesystem::path& p) {
  std::error_code ec;
  std::filesystem::remove(p, ec);
}

HttpTransfer::~HttpTransfer() {
  if (easy != nullptr) curl_easy_cleanup(easy);
  curl_slist_free_all(headers);
  if (file != nullptr) {
    std::fclose(file);
    remove_quietly(part_path);
  }
}

uint64_t HttpTransfer::declared_length() const {
  curl_off_t length = -1;
  curl_easy_getinfo(easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
  return length > 0 ? static_cast<uint64_t>(length) : 0;
}

std::string HttpTransfer::failure_text(CURLcode result) const {
  if (over_bound) return "reply over " + std::to_string(max_bytes) + " bytes";
  if (write_failed) return "cannot write " + part_path.string();
  return error[0] != '\0' ? std::string(error) : curl_easy_strerror(result);
}

StorageFailure HttpTransfer::storage_failure(CURLcode result) const {
  if (over_bound || result == CURLE_FILESIZE_EXCEEDED) return StorageFailure::too_large;
  if (write_failed) return storage_failure_of(write_errno);
  return StorageFailure::none;
}

std::unique_ptr<HttpTransfer> make_http_transfer(const std::string& url,
                                                 const std::vector<HttpHeader>& headers,
                                                 uint64_t max_bytes, const HttpLimits& limits) {
  auto t = std::make_unique<HttpTransfer>();
  t->easy = curl_easy_init();
  t->max_bytes = max_bytes;
  for (const auto& h : headers)
    t->headers = curl_slist_append(t->headers, (h.name + ": " + h.value).c_str());
  CURL* e = t->easy;
  curl_easy_setopt(e, CURLOPT_URL, url.c_str());
  curl_easy_setopt(e, CURLOPT_PRIVATE, t.get());
  curl_easy_setopt(e, CURLOPT_ERRORBUFFER, t->error);
  curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &on_write);
  curl_easy_setopt(e, CURLOPT_WRITEDATA, t.get());
  curl_easy_setopt(e, CURLOPT_HTTPHEADER, t->headers);
  curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(e, CURLOPT_MAXREDIRS, kMaxRedirects);
  curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
  curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, limits.connect_timeout_ms);
  curl_easy_setopt(e, CURLOPT_LOW_SPEED_LIMIT, limits.low_speed_bytes_per_s);
  curl_easy_setopt(e, CURLOPT_LOW_SPEED_TIME, limits.low_speed_seconds);
  // Refuses a declared length over the bound before the body starts; a reply without
  // one is stopped by on_write.
  curl_easy_setopt(e, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(max_bytes));
  return t;
}

}  // namespace px
