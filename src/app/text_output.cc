/*
 * Produces the tools' text pieces with std::to_chars, so no locale touches them: integers,
 * doubles, clocks, quoted texts, CSV fields and two JSON string forms. `json_string` takes bytes
 * as Windows-1252 and writes only ASCII, while `json_name` takes them as UTF-8 and keeps valid
 * sequences as they are. `quoted` and `json_string` share `escaped` and differ only in how they
 * write a byte outside printable ASCII. `named_value`s come from three factories and are rendered
 * as key=value text by `join_values` or as a JSON object by `json_object`.
 */
#include "app/text_output.h"

#include <charconv>
#include <cmath>
#include <utility>

#include "builder/windows_1252.h"

namespace sb {

namespace {

std::string hex_byte(unsigned char c) {
  static constexpr char digits[] = "0123456789abcdef";
  // High nibble first, lowercase: 0xE0 gives "e0".
  return {digits[c >> 4], digits[c & 15]};
}

// Only 0..9 get a leading zero: 7 gives "07", while 123 and -5 are printed unchanged.
std::string two_digits(int64_t v) { return v >= 0 && v < 10 ? "0" + num(v) : num(v); }

// Printable ASCII as it is, quotes and backslashes escaped, every other
// byte through `other`.
template <class Other>
std::string escaped(std::string_view bytes, Other other) {
  std::string s = "\"";
  for (const char ch : bytes) {
    const auto c = static_cast<unsigned char>(ch);
    if (c == '"' || c == '\\') {
      s += '\\';
      s += ch;
    } else if (c >= 0x20 && c < 0x7f) {
      s += ch;
    } else {
      s += other(c);
    }
  }
  return s + "\"";
}

}  // namespace

std::string num(int64_t v) {
  char buf[24];
  const auto r = std::to_chars(buf, buf + sizeof buf, v);
  // 24 bytes hold any int64_t, whose longest text is 20 characters, so the conversion cannot run
  // out of room.
  return std::string(buf, r.ptr);
}

std::string real(double v) {
  char buf[40];
  const auto r = std::to_chars(buf, buf + sizeof buf, v);
  return std::string(buf, r.ptr);
}

// Zero gets no sign.
std::string signed_num(int64_t v) { return v > 0 ? "+" + num(v) : num(v); }

std::string clock_of(int64_t h, int64_t m, int64_t s) {
  return two_digits(h) + ":" + two_digits(m) + ":" + two_digits(s);
}

std::string clock_of_seconds(int64_t seconds) {
  const std::string sign = seconds < 0 ? "-" : "";
  // The magnitude is split, so the divisions and remainders only see non-negative values: -3725
  // gives "-01:02:05".
  const int64_t a = seconds < 0 ? -seconds : seconds;
  return sign + clock_of(a / 3600, a / 60 % 60, a % 60);
}

std::string quoted(std::string_view bytes) {
  return escaped(bytes, [](unsigned char c) {
    std::string s;
    append_shown(s, c);
    return s;
  });
}

std::string csv_field(std::string_view s) {
  // Only a comma, quote, CR or LF forces quoting, and inner quotes are doubled: a"b,c becomes
  // "a""b,c".
  if (s.find_first_of(",\"\r\n") == std::string::npos) return std::string(s);
  std::string q = "\"";
  for (const char c : s) {
    if (c == '"') q += '"';
    q += c;
  }
  return q + "\"";
}

namespace {

std::string json_escape(char32_t code) {
  return "\\u" + hex_byte(static_cast<unsigned char>(code >> 8)) + hex_byte(static_cast<unsigned char>(code & 0xff));
}

// How many bytes of `s` from `i` form one valid UTF-8 sequence of more than
// one byte; 0 when they do not (overlong forms and surrogates included).
size_t utf8_sequence(std::string_view s, size_t i) {
  const auto at = [&s](size_t k) { return static_cast<unsigned char>(s[k]); };
  const unsigned char c = at(i);
  size_t n;
  char32_t least;
  // 0xC0 and 0xC1 are refused as lead bytes because they could only start overlong forms. Bytes
  // above 0xF4 are refused because they would go past 0x10FFFF, and a continuation byte cannot
  // lead.
  if (c >= 0xc2 && c <= 0xdf) {
    n = 2, least = 0x80;
  } else if (c >= 0xe0 && c <= 0xef) {
    n = 3, least = 0x800;
  } else if (c >= 0xf0 && c <= 0xf4) {
    n = 4, least = 0x10000;
  } else {
    return 0;
  }
  // A sequence cut off by the end of the text counts as invalid.
  if (s.size() - i < n) return 0;
  // The mask keeps the lead byte's payload bits: 0x1F for two bytes, 0x0F for three, 0x07 for
  // four.
  char32_t code = c & (0x7f >> n);
  for (size_t k = 1; k < n; ++k) {
    if ((at(i + k) & 0xc0) != 0x80) return 0;
    code = (code << 6) | (at(i + k) & 0x3f);
  }
  // E0 80 80 decodes to 0, below 0x800, so this overlong form is refused; ED A0 80 decodes to
  // 0xD800, a surrogate, and is refused too.
  if (code < least || code > 0x10ffff || (code >= 0xd800 && code <= 0xdfff)) return 0;
  return n;
}

}  // namespace

std::string json_string(std::string_view bytes) {
  return escaped(bytes, [](unsigned char c) -> std::string {
    const char32_t code = windows_1252_char(c);
    return code != no_character ? json_escape(code) : "\\" + hex_escape(c);
  });
}

std::string json_name(std::string_view bytes) {
  std::string s = "\"";
  for (size_t i = 0; i < bytes.size();) {
    const auto c = static_cast<unsigned char>(bytes[i]);
    if (c == '"' || c == '\\') {
      s += '\\';
      s += bytes[i++];
    } else if (c < 0x20 || c == 0x7f) {
      s += json_escape(c);
      ++i;
    } else if (c < 0x80) {
      s += bytes[i++];
    } else if (const size_t n = utf8_sequence(bytes, i); n > 0) {
      s.append(bytes.substr(i, n));
      i += n;
    } else {
      // The C++ literal holds two backslashes, which is an escaped backslash in JSON, so the
      // decoded string reads \xe0.
      s += "\\\\x" + hex_byte(c);
      ++i;
    }
  }
  return s + "\"";
}

// NaN and both infinities become null.
std::string json_real(double v) { return std::isfinite(v) ? real(v) : "null"; }

named_value number_value(std::string name, int64_t v) {
  // A number carries an empty text, and a text or word carries 0, so `is_zero` looks only at the
  // field its type uses.
  return {std::move(name), named_value::type::number, v, {}};
}
named_value text_value(std::string name, std::string s) {
  return {std::move(name), named_value::type::text, 0, std::move(s)};
}
named_value word_value(std::string name, std::string s) {
  return {std::move(name), named_value::type::word, 0, std::move(s)};
}

std::string join_values(const std::vector<named_value>& values) {
  std::string s;
  for (const named_value& v : values) {
    if (!s.empty()) s += ' ';
    s += v.name + "=";
    switch (v.t) {
      case named_value::type::number: s += num(v.number); break;
      case named_value::type::text: s += quoted(v.text); break;
      case named_value::type::word: s += v.text; break;
    }
  }
  return s;
}

std::string json_object(const std::vector<named_value>& values) {
  std::string s = "{";
  for (const named_value& v : values) {
    if (s.size() > 1) s += ", ";
    // Numbers are written bare, and both texts and words become JSON strings through json_string,
    // as does the name.
    s += json_string(v.name) + ": " + (v.t == named_value::type::number ? num(v.number) : json_string(v.text));
  }
  return s + "}";
}

std::string pad_right(std::string s, size_t width) {
  // Width counts bytes, and a longer input comes back whole, never cut.
  if (s.size() < width) s.append(width - s.size(), ' ');
  return s;
}

std::string pad_left(const std::string& s, size_t width) {
  return s.size() < width ? std::string(width - s.size(), ' ') + s : s;
}

}  // namespace sb
