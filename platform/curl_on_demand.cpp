// libcurl, loaded when the app first talks to the network rather than when it starts.
// Linked directly, libcurl and the thirty libraries behind it (TLS, Kerberos, LDAP,
// SSH, ...) are mapped and relocated before main() runs, which was most of what the app
// did before its first frame beyond what a bare SDL program does. These definitions
// stand in for the libcurl functions the code calls: the first call of any of them
// opens libcurl.so.4 and each forwards to the real function. Without the library the
// calls fail the way libcurl reports failure, and the app works offline.
//
// The variadic setters take one argument after the option; on the platforms built for
// every kind of it (long, curl_off_t, pointer, function pointer) is passed as one
// 64-bit integer-class argument, so it is forwarded as such.

#include <curl/curl.h>

#include <cstdarg>
#include <cstdint>

#include "platform/library_on_demand.h"

static_assert(sizeof(void*) == 8 && sizeof(long) == 8 && sizeof(curl_off_t) == 8,
              "the forwarding of curl_easy_setopt assumes 64-bit arguments");

// The options and infos are enums whose type is int on every compiler this is built
// with, so starting the argument list after one is defined; clang warns for any enum.
#ifdef __clang__
#pragma clang diagnostic ignored "-Wvarargs"
#endif

namespace {

px::OnDemandLibrary libcurl("libcurl.so.4", "network unavailable");

}  // namespace

extern "C" {

CURLcode(curl_global_init)(long flags) {
  PX_REAL(libcurl, curl_global_init);
  return fn ? fn(flags) : CURLE_FAILED_INIT;
}

CURL*(curl_easy_init)(void) {
  PX_REAL(libcurl, curl_easy_init);
  return fn ? fn() : nullptr;
}

void(curl_easy_cleanup)(CURL* easy) {
  PX_REAL(libcurl, curl_easy_cleanup);
  if (fn) fn(easy);
}

CURLcode(curl_easy_setopt)(CURL* easy, CURLoption option, ...) {
  using Setopt = CURLcode (*)(CURL*, CURLoption, ...);
  static const auto fn = libcurl.function<Setopt>("curl_easy_setopt");
  va_list args;
  va_start(args, option);
  const auto value = va_arg(args, uintptr_t);
  va_end(args);
  return fn ? fn(easy, option, value) : CURLE_FAILED_INIT;
}

CURLcode(curl_easy_getinfo)(CURL* easy, CURLINFO info, ...) {
  using Getinfo = CURLcode (*)(CURL*, CURLINFO, ...);
  static const auto fn = libcurl.function<Getinfo>("curl_easy_getinfo");
  va_list args;
  va_start(args, info);
  void* out = va_arg(args, void*);
  va_end(args);
  return fn ? fn(easy, info, out) : CURLE_FAILED_INIT;
}

CURLcode(curl_easy_pause)(CURL* easy, int bitmask) {
  PX_REAL(libcurl, curl_easy_pause);
  return fn ? fn(easy, bitmask) : CURLE_FAILED_INIT;
}

const char*(curl_easy_strerror)(CURLcode code) {
  PX_REAL(libcurl, curl_easy_strerror);
  return fn ? fn(code) : "the network library could not be loaded";
}

CURLM*(curl_multi_init)(void) {
  PX_REAL(libcurl, curl_multi_init);
  return fn ? fn() : nullptr;
}

CURLMcode(curl_multi_cleanup)(CURLM* multi) {
  PX_REAL(libcurl, curl_multi_cleanup);
  return fn ? fn(multi) : CURLM_BAD_HANDLE;
}

CURLMcode(curl_multi_add_handle)(CURLM* multi, CURL* easy) {
  PX_REAL(libcurl, curl_multi_add_handle);
  return fn ? fn(multi, easy) : CURLM_BAD_HANDLE;
}

CURLMcode(curl_multi_remove_handle)(CURLM* multi, CURL* easy) {
  PX_REAL(libcurl, curl_multi_remove_handle);
  return fn ? fn(multi, easy) : CURLM_BAD_HANDLE;
}

CURLMcode(curl_multi_perform)(CURLM* multi, int* running) {
  PX_REAL(libcurl, curl_multi_perform);
  return fn ? fn(multi, running) : CURLM_BAD_HANDLE;
}

CURLMsg*(curl_multi_info_read)(CURLM* multi, int* left) {
  PX_REAL(libcurl, curl_multi_info_read);
  return fn ? fn(multi, left) : nullptr;
}

const char*(curl_multi_strerror)(CURLMcode code) {
  PX_REAL(libcurl, curl_multi_strerror);
  return fn ? fn(code) : "the network library could not be loaded";
}

curl_slist*(curl_slist_append)(curl_slist* list, const char* text) {
  PX_REAL(libcurl, curl_slist_append);
  return fn ? fn(list, text) : nullptr;
}

void(curl_slist_free_all)(curl_slist* list) {
  PX_REAL(libcurl, curl_slist_free_all);
  if (fn) fn(list);
}

}  // extern "C"
