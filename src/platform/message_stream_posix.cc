/*
 * Passes standard input and output straight to read and write, retrying any call a signal
 * interrupts.
 */
#include "platform/message_stream.h"

#include <unistd.h>

#include <cerrno>

namespace sb {

long read_standard_input(char* buffer, size_t size) {
  for (;;) {
    const ssize_t n = ::read(STDIN_FILENO, buffer, size);
    if (n >= 0) return static_cast<long>(n);
    if (errno != EINTR) return -1;
  }
}

bool write_standard_output(std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(STDOUT_FILENO, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    // A short write leaves the rest for the next pass.
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

}  // namespace sb
