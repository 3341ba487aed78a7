#pragma once
// An HTTPS client for the tests that go through nginx: libcurl, trusting only the
// test's own certificate, one request per call, redirects not followed.

#include <cstdint>
#include <filesystem>
#include <string>

#include "tests/service/http_exchange.h"

namespace pondrix::content::test {

struct HttpsRequest {
  std::string target;           // "/get_block.php?id="
  std::string accept_encoding;  // sent as Accept-Encoding when not empty
  std::string forwarded_for;    // sent as X-Forwarded-For when not empty
  std::string range;            // sent as Range when not empty: "bytes=0-9"
};

// GET https://127.0.0.1:port/target; status 0 when no reply came. The body is as
// sent (not decompressed); header names in lower case.
HttpReply https_get(uint16_t port, const std::filesystem::path& certificate,
                    const HttpsRequest& request);
HttpReply https_get(uint16_t port, const std::filesystem::path& certificate,
                    const std::string& target);

}  // namespace pondrix::content::test
