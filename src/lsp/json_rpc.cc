/*
 * Splits an incoming byte stream into protocol frames and puts a header on outgoing bodies.
 * frame_reader::next runs a small state machine over the buffered bytes: when resyncing it first
 * skips to the next Content-Length, then it finds and parses a header, then it waits until the
 * body's byte count is present. body_due_ and in_body_ carry a half-read frame across calls.
 * Callers append whatever bytes arrive and then call next until it returns nothing.
 */
#include "lsp/json_rpc.h"

#include <cctype>

namespace sb::lsp {

namespace {

// Header names are compared without regard to ASCII case, so "content-length" matches
// "Content-Length".
bool same_name(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  return true;
}

std::string_view trimmed(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

// The length a header gives, or why it gives none.
std::optional<size_t> content_length(std::string_view header, std::string& why) {
  std::optional<size_t> length;
  while (!header.empty()) {
    const size_t end = header.find('\n');
    std::string_view line = header.substr(0, end);
    header = end == std::string_view::npos ? std::string_view() : header.substr(end + 1);
    line = trimmed(line);
    if (line.empty()) continue;
    const size_t colon = line.find(':');
    if (colon == std::string_view::npos) {
      why = "a header line without a colon";
      return std::nullopt;
    }
    if (!same_name(trimmed(line.substr(0, colon)), "Content-Length")) continue;
    const std::string_view value = trimmed(line.substr(colon + 1));
    // At most twelve digits are summed, so on a 64-bit size_t the sum cannot overflow; leading
    // zeros still count, so "0010" reads as 10.
    if (value.empty() || value.size() > 12) {
      why = "a Content-Length that is no number";
      return std::nullopt;
    }
    size_t n = 0;
    for (const char c : value) {
      if (c < '0' || c > '9') {
        why = "a Content-Length that is no number";
        return std::nullopt;
      }
      n = n * 10 + static_cast<size_t>(c - '0');
    }
    // When a header has more than one Content-Length line, the last one wins.
    length = n;
  }
  if (!length) {
    why = "a header without Content-Length";
    return std::nullopt;
  }
  if (*length > largest_body) {
    why = "a body of " + std::to_string(*length) + " bytes, more than a server takes";
    return std::nullopt;
  }
  return length;
}

}  // namespace

std::optional<frame> frame_reader::next() {
  if (resync_) {
    // After a header that could not be read, whatever body it had is
    // unknown: the next frame begins at the next Content-Length.
    constexpr std::string_view name = "content-length";
    size_t found = std::string::npos;
    for (size_t i = 0; i + name.size() <= pending_.size() && found == std::string::npos; ++i)
      if (same_name(std::string_view(pending_).substr(i, name.size()), name)) found = i;
    if (found == std::string::npos) {
      // The last name.size() bytes are kept, so a name split across two appends is still found
      // once the rest arrives.
      if (pending_.size() > name.size()) pending_.erase(0, pending_.size() - name.size());
      return std::nullopt;
    }
    pending_.erase(0, found);
    resync_ = false;
  }
  if (!in_body_) {
    // Clients end the header with CR LF CR LF; a bare LF LF is taken too.
    size_t end = pending_.find("\r\n\r\n");
    size_t skip = 4;
    const size_t lf = pending_.find("\n\n");
    // The earlier terminator wins: "Content-Length: 2\n\n{}" holds no CR LF CR LF, so the LF pair
    // ends the header and skip is 2.
    if (lf != std::string::npos && (end == std::string::npos || lf < end)) {
      end = lf;
      skip = 2;
    }
    if (end == std::string::npos) {
      // While no terminator is present, the header may still be arriving; past largest_header the
      // bytes are dropped and a resync begins.
      if (pending_.size() <= largest_header) return std::nullopt;
      pending_.clear();
      resync_ = true;
      return frame{frame::kind::bad_header, "a header longer than " + std::to_string(largest_header) + " bytes"};
    }
    std::string why;
    const auto length = content_length(std::string_view(pending_).substr(0, end), why);
    // The header is removed before its length is checked, so a refused header is not read a second
    // time.
    pending_.erase(0, end + skip);
    if (!length) {
      resync_ = true;
      return frame{frame::kind::bad_header, why};
    }
    body_due_ = *length;
    in_body_ = true;
  }
  // A body that arrives in pieces waits here across calls: with body_due_ 10 and 6 bytes pending,
  // nothing is returned until 4 more are appended.
  if (pending_.size() < body_due_) return std::nullopt;
  frame f{frame::kind::body, pending_.substr(0, body_due_)};
  pending_.erase(0, body_due_);
  in_body_ = false;
  body_due_ = 0;
  return f;
}

std::string framed(std::string_view body) {
  std::string out = "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n";
  out.append(body);
  return out;
}

}  // namespace sb::lsp
