#include "platform/interrupt.h"

#include <signal.h>

#include <atomic>

namespace sb {

namespace {

// Lock-free, so the handler may set it.
std::atomic<bool> requested{false};
static_assert(std::atomic<bool>::is_always_lock_free);

extern "C" void note_interrupt(int) { requested.store(true); }

}  // namespace

void catch_interrupts() {
  struct sigaction a {};
  a.sa_handler = note_interrupt;
  sigemptyset(&a.sa_mask);
  sigaction(SIGINT, &a, nullptr);
  sigaction(SIGTERM, &a, nullptr);
  // A page that goes away mid-answer must not end the server.
  signal(SIGPIPE, SIG_IGN);
}

bool interrupt_requested() { return requested.load(); }

}  // namespace sb
