/*
 * Reads and writes standard input and output through the C runtime, with both streams switched to
 * binary mode before the first call.
 */
#include "platform/message_stream.h"

#include <fcntl.h>
#include <io.h>
#include <stdio.h>

#include <algorithm>
#include <climits>

namespace sb {

namespace {

// The C runtime would turn CR LF into LF and stop at a Ctrl-Z.
void binary_once() {
  // Set up once, on the first read or write.
  static const bool set = [] {
    _setmode(_fileno(stdin), _O_BINARY);
    _setmode(_fileno(stdout), _O_BINARY);
    return true;
  }();
  static_cast<void>(set);
}

}  // namespace

long read_standard_input(char* buffer, size_t size) {
  binary_once();
  const int n = _read(_fileno(stdin), buffer, static_cast<unsigned>(std::min<size_t>(size, INT_MAX)));
  return n < 0 ? -1 : static_cast<long>(n);
}

bool write_standard_output(std::string_view bytes) {
  binary_once();
  while (!bytes.empty()) {
    // Each call is capped at INT_MAX bytes; the loop writes the rest.
    const int n = _write(_fileno(stdout), bytes.data(), static_cast<unsigned>(std::min<size_t>(bytes.size(), INT_MAX)));
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

}  // namespace sb
