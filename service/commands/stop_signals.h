#pragma once
// The signals that stop a serving command: SIGINT and SIGTERM end it, SIGHUP opens the
// access-log file again (a server's reload), so that a reload never stops the service.
// They are taken by sigwait in the main thread only, so they are blocked before any
// thread is started (the store's writer, the request threads), since a thread inherits
// the mask it is started with.

#include <signal.h>

namespace pondrix::content {

sigset_t block_stop_signals();

// Until a stop signal: a SIGHUP in between opens the access-log file again.
void wait_for_stop(const sigset_t& signals);

// Whether a stop signal came while they were blocked, taking it.
bool stop_requested(const sigset_t& signals);

}  // namespace pondrix::content
