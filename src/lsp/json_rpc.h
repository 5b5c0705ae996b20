// The framing of the language server's messages: a header of
// "Name: value" lines ending in an empty line, of which Content-Length
// counts the body's bytes. Bytes arrive in pieces of any size.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace sb::lsp {

// A body no client sends: far above the largest text a request carries
// (the source texts are at most 64 MiB) and small enough to hold.
inline constexpr size_t largest_body = size_t{256} << 20;
// A header longer than this is no header of the protocol.
inline constexpr size_t largest_header = 8192;

struct frame {
  enum class kind { body, bad_header };
  kind what = kind::body;
  std::string bytes;  // the body; for a bad header, why it was refused
};

class frame_reader {
 public:
  void append(std::string_view bytes) { pending_.append(bytes); }
  // The next whole frame, when the bytes hold one. A header that cannot be
  // read is told as such once, and the bytes after it are passed over up
  // to the next Content-Length, so that the next frame can still be read.
  std::optional<frame> next();
  // Bytes of a frame begun and not yet whole.
  bool partial() const { return !pending_.empty(); }

 private:
  std::string pending_;
  size_t body_due_ = 0;  // set while a header is read and its body awaited
  bool in_body_ = false;
  bool resync_ = false;  // a header was refused: look for the next one
};

// A body with its header, ready to write.
std::string framed(std::string_view body);

}  // namespace sb::lsp
