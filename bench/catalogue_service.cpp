// A content service that sends its whole catalogue in one reply, as a process of its
// own beside the app whose memory is measured (bench/catalogue_memory.sh): PACKAGES
// packages with list pictures of about PICTURE_BYTES bytes each, get_block.php
// answering every package after the asked id at once, the counters and the probe
// "no data". Prints "listening on http://127.0.0.1:PORT/" and the reply's size, then
// serves until it is stopped.
//
//   catalogue_service PACKAGES PICTURE_BYTES

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <pthread.h>

#include "tests/support/catalogue_service.h"
#include "tests/support/fault_server.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: catalogue_service PACKAGES PICTURE_BYTES\n");
    return 2;
  }
  const long long packages = std::atoll(argv[1]);
  const long long picture_bytes = std::atoll(argv[2]);
  if (packages <= 0 || picture_bytes <= 0) {
    std::fprintf(stderr, "catalogue_service: PACKAGES and PICTURE_BYTES must be positive\n");
    return 2;
  }
  // Blocked before the server's threads start, so that they inherit it and the signal
  // waits for sigwait below.
  sigset_t stop;
  sigemptyset(&stop);
  sigaddset(&stop, SIGTERM);
  sigaddset(&stop, SIGINT);
  pthread_sigmask(SIG_BLOCK, &stop, nullptr);
  px::test::FaultServer server;
  const auto catalogue =
      px::test::catalogue_service(packages, px::test::kEveryRecord,
                                  px::test::picture_base64(static_cast<size_t>(picture_bytes)));
  server.on("/get_block.php", catalogue);
  server.on("/get_count_like_downloads.php", px::test::FaultReply(200, "no data"));
  server.on("/probe", px::test::FaultReply(200, "online"));
  const size_t reply_bytes =
      catalogue(px::test::ReceivedRequest{"GET", "/get_block.php?id="}).body.size();
  std::printf("listening on %s\nreply of %zu bytes\n", server.url("/").c_str(), reply_bytes);
  std::fflush(stdout);
  int signal_number = 0;
  sigwait(&stop, &signal_number);
  return 0;
}
