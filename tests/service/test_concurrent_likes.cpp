// Likes sent at once by many readers are all counted: none is lost to a race.

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <thread>
#include <vector>

#include "tests/service/http_exchange.h"
#include "tests/service/running_service.h"

namespace pondrix::content::test {
namespace {

TEST(ConcurrentLikesTest, EightClientsTimesThousandLikesAddExactlyEightThousand) {
  constexpr int kClients = 8;
  constexpr int kLikesEach = 1000;
  RunningService service;
  service.publish(folder_recipe("sea"));
  service.publish(folder_recipe("sky"));
  service.store().add_like("sea");
  const int64_t before = service.likes_of("sea");

  const std::string request =
      "GET /update_likes.php?block_nm=sea HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
  std::atomic<int> failures{0};
  std::vector<std::thread> clients;
  for (int c = 0; c < kClients; ++c) {
    clients.emplace_back([&] {
      // One kept-alive connection per client, renewed now and then as a browser would.
      int fd = -1;
      for (int i = 0; i < kLikesEach; ++i) {
        try {
          if (i % 100 == 0) {
            if (fd >= 0) ::close(fd);
            fd = connect_loopback(service.port());
          }
          if (request_on(fd, request).status != 200) ++failures;
        } catch (const std::exception&) {
          ++failures;
        }
      }
      if (fd >= 0) ::close(fd);
    });
  }
  for (std::thread& client : clients) client.join();

  EXPECT_EQ(failures.load(), 0);
  EXPECT_EQ(service.likes_of("sea"), before + kClients * kLikesEach);
  EXPECT_EQ(service.likes_of("sky"), 0);
}

}  // namespace
}  // namespace pondrix::content::test
