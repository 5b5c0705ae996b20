// Ctrl-C for a program that runs until it is stopped: the request is only
// noted, and the program ends its work at its own pace.
#pragma once

namespace sb {

// From now on Ctrl-C (SIGINT or SIGTERM; on Windows the console's Ctrl-C,
// Ctrl-Break and close events) no longer ends the program at once but is
// noted for `interrupt_requested`.
void catch_interrupts();
bool interrupt_requested();

}  // namespace sb
