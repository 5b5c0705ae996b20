// The character set of scenario texts. The simulator shows the bytes of a
// name or a board text as Windows-1252; every place that shows such a text
// to a person (messages, inspect, plot, JSON) decodes it here, so that
// they all show what the simulator will.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace sb {

// What windows_1252_char gives for the five bytes Windows-1252 leaves
// undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D): no code point at all.
inline constexpr char32_t no_character = 0xFFFFFFFF;
// The character of one byte, or no_character.
char32_t windows_1252_char(unsigned char byte);

// Appends the UTF-8 of one code point.
void append_utf8(std::string& out, char32_t code_point);

// "\xNN", lower-case digits: how a byte that is no visible character is
// shown.
std::string hex_escape(unsigned char byte);

// Appends the UTF-8 of one byte of a text as a person should see it: its
// character, or hex_escape for a control character (a tab too, unless
// `keep_tab`) and for an undefined byte, so that no byte goes unseen.
void append_shown(std::string& out, unsigned char byte, bool keep_tab = false);
// The whole text so.
std::string shown_text(std::string_view bytes, bool keep_tab = false);

// How many characters a UTF-8 text shows: a caret under a shown text
// moves by characters, not bytes.
size_t shown_width(std::string_view utf8);

}  // namespace sb
