/*
 * Turns numbers and scenario bytes into SVG text and builds an SVG document as one growing string.
 * `writer` keeps a stack of open element names: `open` pushes one, `close` pops one and writes its
 * end tag, and `finish` closes whatever is left. Every attribute value, text and comment passes
 * through `escape`, and every coordinate through `number`, either directly or through `points`.
 */
#include "app/svg_writer.h"

#include <charconv>
#include <cmath>
#include <cstdio>

#include "builder/windows_1252.h"

namespace sb::svg {

std::string number(double v, int decimals) {
  if (!std::isfinite(v)) return "0";
  // Decimals are clamped to 0..6, so a wild argument never reaches to_chars.
  if (decimals < 0) decimals = 0;
  if (decimals > 6) decimals = 6;
  char buf[64];
  const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, decimals);
  if (r.ec != std::errc{}) return "0";
  std::string s(buf, r.ptr);
  if (s.find('.') != std::string::npos) {
    while (s.back() == '0') s.pop_back();
    if (s.back() == '.') s.pop_back();
  }
  // A tiny negative value rounds to "-0", which reads oddly.
  if (s == "-0") s = "0";
  return s;
}

std::string escape(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (const char ch : bytes) {
    switch (ch) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&apos;"; break;
      // Every byte other than the five XML specials goes through append_shown, printable ASCII
      // included.
      default: append_shown(out, static_cast<unsigned char>(ch));
    }
  }
  return out;
}

writer::writer(double width, double height) {
  out_ = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  // The root element opened here stays on the stack until `finish`, so every later element is
  // nested inside it.
  open("svg", {{"xmlns", "http://www.w3.org/2000/svg"},
               {"width", width},
               {"height", height},
               {"viewBox", "0 0 " + number(width) + " " + number(height)}});
}

// One space per open element: a start tag is indented at the depth before its own push.
void writer::indent() { out_.append(open_.size() * 1, ' '); }

void writer::start_tag(std::string_view name, const std::vector<attr>& attrs) {
  indent();
  out_ += '<';
  out_ += name;
  for (const attr& a : attrs) {
    out_ += ' ';
    out_ += a.name;
    out_ += "=\"";
    out_ += escape(a.value);
    out_ += '"';
  }
}

void writer::open(std::string_view name, const std::vector<attr>& attrs) {
  start_tag(name, attrs);
  out_ += ">\n";
  open_.emplace_back(name);
}

void writer::close() {
  if (open_.empty()) return;
  const std::string name = std::move(open_.back());
  // Popping before indenting puts the end tag at the same depth as its start tag.
  open_.pop_back();
  indent();
  out_ += "</" + name + ">\n";
}

void writer::leaf(std::string_view name, const std::vector<attr>& attrs) {
  start_tag(name, attrs);
  out_ += "/>\n";
}

void writer::text(std::string_view name, const std::vector<attr>& attrs, std::string_view content) {
  start_tag(name, attrs);
  out_ += '>';
  out_ += escape(content);
  out_ += "</";
  out_ += name;
  out_ += ">\n";
}

void writer::comment(std::string_view content) {
  indent();
  std::string safe(content);
  // "--" may not appear inside a comment.
  for (size_t p; (p = safe.find("--")) != std::string::npos;) safe[p + 1] = ' ';
  out_ += "<!-- " + escape(safe) + " -->\n";
}

std::string writer::finish() {
  while (!open_.empty()) close();
  // The text is moved out, leaving out_ valid but unspecified, so the writer is not meant for
  // further writing.
  return std::move(out_);
}

void points::add(double x, double y) {
  // Pairs are separated by a space and joined inside by a comma: add(1, 2) then add(3.5, 4) gives
  // "1,2 3.5,4".
  if (!text_.empty()) text_ += ' ';
  text_ += number(x);
  text_ += ',';
  text_ += number(y);
}

}  // namespace sb::svg
