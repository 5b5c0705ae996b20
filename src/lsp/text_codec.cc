/*
 * Converts between the editor's UTF-8 text and the bytes of a text, and maps columns between byte
 * counts and UTF-16 code units. Every walk over UTF-8 goes through sequence_length, so conversions
 * and column counts agree on where characters start, and a malformed or cut-off sequence always
 * counts as one byte. The Windows-1252 table is built once, on first use, from windows_1252_char.
 */
#include "lsp/text_codec.h"

#include <algorithm>
#include <array>
#include <cstdint>

#include "builder/windows_1252.h"

namespace sb::lsp {

namespace {

// The length of the UTF-8 sequence a byte begins; 1 for a byte that begins
// none, which an editor shows as one replacement character.
size_t sequence_length(std::string_view s, size_t i) {
  const auto b = static_cast<unsigned char>(s[i]);
  // The leading byte's high bits give the length; for example 0xE2 >> 4 == 14 gives 3. A
  // continuation byte (0x80–0xBF) or any other byte gets 1.
  size_t n = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 1;
  if (i + n > s.size()) return 1;
  for (size_t k = 1; k < n; ++k)
    if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return 1;
  return n;
}

uint32_t code_point(std::string_view s, size_t i, size_t n) {
  const auto b = static_cast<unsigned char>(s[i]);
  if (n == 1) return b;
  // The mask keeps only the payload bits of the leading byte: 0x1F for n = 2, 0x0F for n = 3, 0x07
  // for n = 4.
  uint32_t c = b & (0x7F >> n);
  for (size_t k = 1; k < n; ++k) c = (c << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
  return c;
}

// Which byte Windows-1252 gives each code point it has, from the one
// decoder of scenario texts.
struct single_bytes {
  std::array<uint32_t, 256> point{};
  single_bytes() {
    for (int b = 0; b < 256; ++b) {
      const char32_t c = windows_1252_char(static_cast<unsigned char>(b));
      // Bytes with no character show as U+FFFD; byte_of refuses U+FFFD, so no code point is
      // written back as one of them.
      point[static_cast<size_t>(b)] = c == no_character ? 0xFFFD : static_cast<uint32_t>(c);
    }
  }
  int byte_of(uint32_t c) const {
    if (c < 0x80) return static_cast<int>(c);
    for (int b = 0x80; b < 256; ++b)
      if (point[static_cast<size_t>(b)] == c && c != 0xFFFD) return b;
    return -1;
  }
};

const single_bytes& table() {
  static const single_bytes t;
  return t;
}

}  // namespace

std::string bytes_of(std::string_view utf8, text_encoding e) {
  if (e == text_encoding::utf8) return std::string(utf8);
  std::string out;
  out.reserve(utf8.size());
  for (size_t i = 0; i < utf8.size();) {
    const size_t n = sequence_length(utf8, i);
    // A lone byte of 0x80 or more, and a character Windows-1252 lacks, both fall to the '?'
    // branch.
    if (n == 1 && static_cast<unsigned char>(utf8[i]) < 0x80) {
      out += utf8[i];
    } else {
      const int b = n == 1 ? -1 : table().byte_of(code_point(utf8, i, n));
      out += b < 0 ? '?' : static_cast<char>(b);
    }
    i += n;
  }
  return out;
}

std::string shown_text(std::string_view bytes, text_encoding e) {
  std::string out;
  if (e == text_encoding::windows_1252) {
    for (const char ch : bytes) {
      const auto b = static_cast<unsigned char>(ch);
      if (b < 0x80)
        out += ch;
      else
        append_utf8(out, static_cast<char32_t>(table().point[b]));
    }
    return out;
  }
  // Bytes that are no UTF-8 are shown as the editor shows them.
  for (size_t i = 0; i < bytes.size();) {
    const size_t n = sequence_length(bytes, i);
    if (n == 1 && static_cast<unsigned char>(bytes[i]) >= 0x80)
      append_utf8(out, U'\uFFFD');
    else
      out.append(bytes.substr(i, n));
    i += n;
  }
  return out;
}

int units_of(std::string_view line, size_t bytes, text_encoding e) {
  if (bytes > line.size()) bytes = line.size();
  if (e == text_encoding::windows_1252) return static_cast<int>(bytes);
  int units = 0;
  for (size_t i = 0; i < bytes;) {
    const size_t n = sequence_length(line, i);
    // A 4-byte sequence lies above U+FFFF and is two UTF-16 surrogates. Windows-1252 needs no
    // walk, because every byte is one character below U+FFFF.
    units += n == 4 ? 2 : 1;
    i += n;
  }
  return units;
}

size_t bytes_of_units(std::string_view line, int units, text_encoding e) {
  if (units <= 0) return 0;
  if (e == text_encoding::windows_1252) return std::min(line.size(), static_cast<size_t>(units));
  size_t i = 0;
  // Stops only after a whole character, so it may overshoot. For the line "a" followed by a 4-byte
  // emoji, units = 2 gives u = 1 at i = 1, then u = 3 at i = 5.
  for (int u = 0; i < line.size() && u < units;) {
    const size_t n = sequence_length(line, i);
    u += n == 4 ? 2 : 1;
    i += n;
  }
  return i;
}

}  // namespace sb::lsp
