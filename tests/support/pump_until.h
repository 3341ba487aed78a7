#pragma once
// The one loop that stands in for the frame loop while a test waits on real work (a
// reply from a server on 127.0.0.1, an extraction on the worker thread): it runs `step`,
// the pumping of one frame, with a short real pause between frames until `done` holds.
// The real-time bound only keeps a broken fixture from hanging the suite.
//
//   ASSERT_TRUE(px::test::pump_until([&] { return reply.has_value(); },
//                                    [&] { http.pump(); }));

#include <chrono>
#include <thread>

namespace px::test {

template <class Done, class Step>
bool pump_until(Done&& done, Step&& step,
                std::chrono::milliseconds bound = std::chrono::seconds(20),
                std::chrono::milliseconds pause = std::chrono::milliseconds(2)) {
  const auto deadline = std::chrono::steady_clock::now() + bound;
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    step();
    std::this_thread::sleep_for(pause);
  }
  return true;
}

}  // namespace px::test
