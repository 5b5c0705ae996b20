/*
 * Turns single bytes of scenario texts into UTF-8 as Windows-1252 shows them. windows_1252_char
 * maps a byte to a code point, using the table only for 0x80 to 0x9F. append_shown writes that
 * code point through append_utf8, or writes hex_escape for controls, 0x7F and undefined bytes.
 * shown_text does this for a whole text, and shown_width counts the characters of the result.
 */
#include "builder/windows_1252.h"

namespace sb {

namespace {

// 0x80 to 0x9F, 0 where there is none; the rest of the upper half is
// Latin-1, code point = byte.
constexpr char16_t upper_controls[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

}  // namespace

// Picks the 1 to 4 byte form by range; for example 0xE9 is below 0x800, so it becomes 0xC3 (0xC0 |
// 3) then 0xA9 (0x80 | 0x29).
void append_utf8(std::string& out, char32_t u) {
  if (u < 0x80) {
    out += static_cast<char>(u);
  } else if (u < 0x800) {
    out += static_cast<char>(0xC0 | (u >> 6));
    out += static_cast<char>(0x80 | (u & 0x3F));
  } else if (u < 0x10000) {
    out += static_cast<char>(0xE0 | (u >> 12));
    out += static_cast<char>(0x80 | ((u >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (u & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (u >> 18));
    out += static_cast<char>(0x80 | ((u >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((u >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (u & 0x3F));
  }
}

char32_t windows_1252_char(unsigned char byte) {
  // Bytes below 0x80 or from 0xA0 up are their own code point; only 0x80 to 0x9F go through the
  // table.
  if (byte < 0x80 || byte >= 0xA0) return byte;
  const char32_t c = upper_controls[byte - 0x80];
  return c != 0 ? c : no_character;
}

std::string hex_escape(unsigned char byte) {
  static constexpr char digits[] = "0123456789abcdef";
  // The high nibble picks the first digit and the low nibble the second: byte 0x1B gives "\x1b".
  return {'\\', 'x', digits[byte >> 4], digits[byte & 15]};
}

void append_shown(std::string& out, unsigned char byte, bool keep_tab) {
  const char32_t c = windows_1252_char(byte);
  if (keep_tab && byte == '\t') {
    out += '\t';
  } else if (c < 0x20 || c == 0x7F || c == no_character) {
    out += hex_escape(byte);
  } else {
    append_utf8(out, c);
  }
}

std::string shown_text(std::string_view bytes, bool keep_tab) {
  std::string s;
  s.reserve(bytes.size());
  for (const char c : bytes) append_shown(s, static_cast<unsigned char>(c), keep_tab);
  return s;
}

size_t shown_width(std::string_view utf8) {
  size_t n = 0;
  // Counts each byte that is not a continuation byte (10xxxxxx), so each UTF-8 sequence counts
  // once: 0xC3 0xA9 counts as 1.
  for (const char c : utf8) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return n;
}

}  // namespace sb
