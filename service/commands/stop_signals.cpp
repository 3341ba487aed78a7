/*
 * Blocks three signals and then takes them synchronously, so the reaction to them runs as ordinary
 * code, not inside a signal handler. The set returned by block_stop_signals is what the other two
 * functions expect.
 */
#include "service/commands/stop_signals.h"

#include <pthread.h>

#include <ctime>

#include "service/service_log.h"

namespace pondrix::content {

sigset_t block_stop_signals() {
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGINT);
  sigaddset(&signals, SIGTERM);
  sigaddset(&signals, SIGHUP);
  pthread_sigmask(SIG_BLOCK, &signals, nullptr);
  return signals;
}

void wait_for_stop(const sigset_t& signals) {
  for (;;) {
    int signal_number = 0;
    sigwait(&signals, &signal_number);
    if (signal_number != SIGHUP) return;
    reopen_held_lines_file();
  }
}

bool stop_requested(const sigset_t& signals) {
  // A zero timeout makes this a poll: with nothing pending, sigtimedwait returns -1 at once.
  const timespec now{0, 0};
  for (;;) {
    const int taken = sigtimedwait(&signals, nullptr, &now);
    if (taken < 0) return false;
    if (taken != SIGHUP) return true;
  }
}

}  // namespace pondrix::content
