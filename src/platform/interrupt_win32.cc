#include "platform/interrupt.h"

#include <windows.h>

#include <atomic>

namespace sb {

namespace {

std::atomic<bool> requested{false};

// Runs on a thread of its own that the system starts; returning TRUE for
// Ctrl-C keeps the process alive until it ends by itself. For a close
// event the system ends the process a few seconds later anyway.
BOOL WINAPI note_interrupt(DWORD event) {
  switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
    case CTRL_CLOSE_EVENT:
      requested.store(true);
      return TRUE;
    default:
      return FALSE;
  }
}

}  // namespace

void catch_interrupts() { SetConsoleCtrlHandler(note_interrupt, TRUE); }

bool interrupt_requested() { return requested.load(); }

}  // namespace sb
