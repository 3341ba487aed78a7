/*
 * Sends one GET over TLS to the local nginx with libcurl and collects the answer in an HttpReply.
 * The two callbacks fill the body and the headers while curl_easy_perform runs, and the status is
 * added only once the whole transfer has succeeded. Each call has a curl handle of its own, so no
 * connection or setting carries over to the next.
 */
#include "tests/service/https_client.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <memory>

namespace pondrix::content::test {
namespace {

// libcurl may deliver a body in many chunks, hence the append. Returning anything but the chunk's
// size would make it abort the transfer.
size_t append_body(char* data, size_t size, size_t count, void* reply) {
  static_cast<HttpReply*>(reply)->body.append(data, size * count);
  return size * count;
}

// "Name: value\r\n" into the map; the status line and the blank line are skipped.
size_t append_header(char* data, size_t size, size_t count, void* reply) {
  const std::string line(data, size * count);
  const size_t colon = line.find(':');
  if (colon != std::string::npos) {
    std::string name = line.substr(0, colon);
    std::transform(name.begin(), name.end(), name.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    // For "A: xy\r\n" start is 3 and end is 4, which gives "xy". For "A: \r\n" start lands on the
    // line break at 3 and end on the space at 2, so the value is empty.
    const size_t start = line.find_first_not_of(' ', colon + 1);
    const size_t end = line.find_last_not_of("\r\n");
    static_cast<HttpReply*>(reply)->headers[name] =
        start == std::string::npos || end < start ? "" : line.substr(start, end - start + 1);
  }
  return size * count;
}

}  // namespace

HttpReply https_get(uint16_t port, const std::filesystem::path& certificate,
                    const HttpsRequest& request) {
  HttpReply reply;
  const std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(),
                                                                 curl_easy_cleanup);
  if (!curl) return reply;
  const std::string url = "https://127.0.0.1:" + std::to_string(port) + request.target;
  curl_slist* headers = nullptr;
  if (!request.accept_encoding.empty()) {
    // Set as a plain header and not through CURLOPT_ACCEPT_ENCODING, which would make libcurl
    // decompress the body.
    headers = curl_slist_append(headers, ("Accept-Encoding: " + request.accept_encoding).c_str());
  }
  if (!request.forwarded_for.empty()) {
    headers = curl_slist_append(headers, ("X-Forwarded-For: " + request.forwarded_for).c_str());
  }
  if (!request.range.empty()) {
    headers = curl_slist_append(headers, ("Range: " + request.range).c_str());
  }
  curl_easy_setopt(curl.get(), CURLOPT_URL, url.c_str());
  curl_easy_setopt(curl.get(), CURLOPT_CAINFO, certificate.c_str());
  // Ignores proxy settings in the environment, which could otherwise send the loopback request
  // elsewhere.
  curl_easy_setopt(curl.get(), CURLOPT_NOPROXY, "*");
  curl_easy_setopt(curl.get(), CURLOPT_TIMEOUT, 30L);
  // libcurl keeps this pointer and does not copy the list, so it may be freed only after the
  // transfer.
  curl_easy_setopt(curl.get(), CURLOPT_HTTPHEADER, headers);
  curl_easy_setopt(curl.get(), CURLOPT_WRITEFUNCTION, append_body);
  curl_easy_setopt(curl.get(), CURLOPT_WRITEDATA, &reply);
  curl_easy_setopt(curl.get(), CURLOPT_HEADERFUNCTION, append_header);
  curl_easy_setopt(curl.get(), CURLOPT_HEADERDATA, &reply);
  // A failed handshake, a refused certificate or a timeout leaves status at 0, though headers and
  // part of a body may already be filled in.
  if (curl_easy_perform(curl.get()) == CURLE_OK) {
    long status = 0;
    curl_easy_getinfo(curl.get(), CURLINFO_RESPONSE_CODE, &status);
    reply.status = static_cast<int>(status);
  }
  curl_slist_free_all(headers);
  return reply;
}

HttpReply https_get(uint16_t port, const std::filesystem::path& certificate,
                    const std::string& target) {
  return https_get(port, certificate, HttpsRequest{target, "", "", ""});
}

}  // namespace pondrix::content::test
