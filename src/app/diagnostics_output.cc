#include "app/diagnostics_output.h"

#include <algorithm>
#include <ostream>

#include "app/text_output.h"
#include "builder/windows_1252.h"
#include "check/text_warnings.h"

namespace sb {

namespace {

// A line of a scenario text made safe for a terminal, tabs kept so that
// the caret lines up.
std::string printable(std::string_view bytes) { return shown_text(bytes, true); }

// Blanks as wide as the printable form of `bytes`, one a character shown,
// tabs kept.
std::string blanks_under(std::string_view bytes) {
  std::string s;
  for (const char c : printable(bytes))
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) s += c == '\t' ? '\t' : ' ';
  return s;
}

// A JSON string of a diagnostic's text: the names and messages are UTF-8
// where they are not ASCII, and a folder's name may hold any byte.
std::string json_text(std::string_view s) { return json_name(s); }

}  // namespace

std::string diagnostic_text(const diagnostic& d) {
  std::string s;
  if (d.level == severity::error) {
    s = error_headline(d.file, d.line, d.column, d.code.value_or(error::none), d.chainage, d.message);
  } else {
    if (!d.file.empty()) {
      s += d.file;
      if (d.line > 0) s += ":" + num(d.line);
      if (d.line > 0 && d.column > 0) s += ":" + num(d.column);
      s += ": ";
    }
    s += "warning: " + d.message + " [" + d.name + ", " + std::string(class_name(d.kind)) + "]";
  }
  s += "\n";
  if (d.line > 0 && d.column > 0 && !d.source.empty()) {
    const std::string number = num(d.line);
    const std::string gutter(number.size() < 5 ? 5 - number.size() : 0, ' ');
    // A long line shows a window around the place, each cut marked "...".
    constexpr size_t most_shown = 120, shown_before = 40;
    std::string_view source = d.source;
    size_t before = std::min(static_cast<size_t>(d.column - 1), source.size());
    std::string lead, tail;
    if (source.size() > most_shown) {
      const size_t from = before > shown_before ? before - shown_before : 0;
      if (from > 0) lead = "...";
      if (from + most_shown < source.size()) tail = "...";
      source = source.substr(from, most_shown);
      before -= from;
    }
    s += gutter + number + " | " + lead + printable(source) + tail + "\n";
    const size_t under =
        std::max<size_t>(1, shown_width(printable(source.substr(before, static_cast<size_t>(d.width)))));
    s += std::string(gutter.size() + number.size(), ' ') + " | " + std::string(lead.size(), ' ') +
         blanks_under(source.substr(0, before)) + "^" + std::string(under - 1, '~') + "\n";
  }
  return s;
}

void print_text(const std::vector<diagnostic>& diagnostics, std::ostream& out) {
  for (const diagnostic& d : diagnostics) out << diagnostic_text(d);
}

void print_json(const std::vector<diagnostic>& diagnostics, std::ostream& out, bool strict) {
  const auto place = [](int n) { return n > 0 ? num(n) : std::string("null"); };
  out << "{\"diagnostics\": [";
  bool first = true;
  for (const diagnostic& d : diagnostics) {
    // With strict, a warning is an error of its own class.
    const bool as_error = d.level == severity::error || strict;
    out << (first ? "" : ", ") << "{\"file\": " << (d.file.empty() ? "null" : json_text(d.file))
        << ", \"line\": " << place(d.line) << ", \"column\": " << place(d.line > 0 ? d.column : 0)
        << ", \"severity\": " << (as_error ? "\"error\"" : "\"warning\"")
        << ", \"code\": " << (d.code ? num(code_of(*d.code)) : "null") << ", \"name\": " << json_text(d.name)
        << ", \"class\": "
        << (d.level == severity::warning ? json_text(class_name(d.kind)) : std::string("null"))
        << ", \"chainage\": " << (d.chainage ? num(*d.chainage) : "null")
        << ", \"message\": " << json_text(d.message) << "}";
    first = false;
  }
  const diagnostic_counts c = counted(diagnostics, strict);
  out << "], \"errors\": " << c.errors << ", \"warnings\": " << c.warnings << "}\n";
}

diagnostic_counts counted(const std::vector<diagnostic>& diagnostics, bool strict) {
  diagnostic_counts c = count(diagnostics);
  if (strict) {
    c.errors += c.warnings;
    c.warnings = 0;
  }
  return c;
}

void print_json_failure(std::string_view kind, std::string_view message, std::ostream& out) {
  out << "{\"error\": {\"kind\": " << json_text(kind) << ", \"message\": " << json_text(message) << "}}\n";
}

std::string counts_text(const diagnostic_counts& c) {
  return num(c.errors) + (c.errors == 1 ? " error, " : " errors, ") + num(c.warnings) +
         (c.warnings == 1 ? " warning" : " warnings");
}

}  // namespace sb
