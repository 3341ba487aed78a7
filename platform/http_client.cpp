#include "platform/http_client.h"

#include <filesystem>
#include <system_error>
#include <utility>

#include "platform/http_client_impl.h"
#include "platform/http_transfer.h"

namespace px {

HttpClient::HttpClient(std::string temp_dir, const FrameClock& clock, HttpLimits limits)
    : impl_(std::make_unique<Impl>(std::move(temp_dir), clock, limits)) {}

HttpClient::~HttpClient() = default;

void HttpClient::get(const std::string& url, ReplyFn on_reply, std::vector<HttpHeader> headers) {
  impl_->request("GET", url, nullptr, std::move(headers), std::move(on_reply));
}

void HttpClient::post(const std::string& url, std::string body, std::vector<HttpHeader> headers,
                      ReplyFn on_reply) {
  impl_->request("POST", url, &body, std::move(headers), std::move(on_reply));
}

void HttpClient::download(const std::string& url, const std::string& file_name,
                          DownloadFn on_event) {
  impl_->download(url, file_name, std::move(on_event));
}

void HttpClient::pump() {
  impl_->pump();
}

size_t HttpClient::in_flight() const {
  return impl_->transfers.size() + impl_->deferred.size();
}

std::vector<RequestRecord> HttpClient::take_log() {
  return std::exchange(impl_->log, {});
}

}  // namespace px
