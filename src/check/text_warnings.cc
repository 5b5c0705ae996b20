/*
 * Turns what the reader logged about the line text and the train text into warnings, each placed
 * at a field, a line or the whole text. `text_warnings` makes one `text_warner` per text, both
 * appending to one output vector, and runs the line text before the train text. It then lets
 * `route_too_short` weigh the furthest items of both, and last gives each new diagnostic its class
 * from the `warning_kinds` table. A warner carries state from row to row (the last chainage per
 * keyword, the last curve end, the last station time, the signals placed so far, the first speed,
 * adhesion and item), so `run` visits keyword fields strictly in text order. Nothing here changes
 * the model or the log; it only reads them.
 */
#include "check/text_warnings.h"

#include <algorithm>
#include <map>
#include <set>

#include "check/check_support.h"
#include "builder/field_cursor.h"
#include "builder/keywords.h"

namespace sb {

namespace {

using check::at_field;
using check::closest;
using check::line_text;
using check::number_of;
using check::quoted;
using check::token;

// Copies the header views into strings so that `closest` and `std::find` can compare them with
// lower-cased text.
std::vector<std::string> sections_of(text_role text) {
  std::vector<std::string> out;
  for (const std::string_view h : section_headers(text)) out.emplace_back(h);
  return out;
}

// Whether a field names a row of the keyword table that the line text's
// general block reads (or, with `general` false, a row of the body).
bool names_row(std::string_view field, text_role text, bool general) {
  // A linear scan of the whole keyword table. A row counts only when both its text and its general
  // flag match, so a body row never answers a general query.
  for (const keyword_info& k : keyword_table())
    if (k.text == text && k.general == general && field_names(k, field)) return true;
  return false;
}

// The row of a text's keyword table that a field names, general or not.
const keyword_info* row_named(std::string_view field, text_role text) {
  // Unlike `names_row`, the general flag is ignored here, and the first matching row of the table
  // wins. It returns null when no row of that text is named.
  for (const keyword_info& k : keyword_table())
    if (k.text == text && field_names(k, field)) return &k;
  return nullptr;
}

// ASCII letters only: a byte above 0x7F never counts, so a hyphen beside an accented letter is not
// taken as inside a word.
bool is_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// The test words the reader takes only in lower case.
const std::vector<std::string>& exact_words() {
  // Built once, on the first call. Each word is kept once, in keyword-table order, even when
  // several rows share it.
  static const std::vector<std::string> words = [] {
    std::vector<std::string> w;
    for (const keyword_info& k : keyword_table())
      for (const test_word& t : k.words)
        if (!t.any_case && std::find(w.begin(), w.end(), t.word) == w.end()) w.emplace_back(t.word);
    return w;
  }();
  return words;
}

// Gives words for 0 to 10 and digits otherwise: 2 gives "two", 12 gives "12", and -1 gives "-1".
std::string count_word(int n) {
  static const char* const words[] = {"no", "one", "two", "three", "four", "five", "six", "seven", "eight", "nine", "ten"};
  return n >= 0 && n <= 10 ? words[n] : std::to_string(n);
}

// Longer than this, a name or a board text hardly fits the simulator's
// displays.
constexpr size_t longest_shown_text = 40;

std::string num(int64_t v) { return std::to_string(v); }

// A field whose first non-blank byte is '-' is a comment, not a header, even with brackets in it.
// Otherwise any field holding both '[' and ']', in any order, counts as a header.
bool is_header(std::string_view f) {
  const size_t first = f.find_first_not_of(" \t");
  if (first != std::string_view::npos && f[first] == '-') return false;
  return f.find('[') != std::string_view::npos && f.find(']') != std::string_view::npos;
}

// A line a person wrote as prose or meant as commented out.
bool looks_commented(std::string_view line) {
  // A blank or empty line is not commented, so `rest` below always has at least one byte.
  const size_t first = line.find_first_not_of(" \t");
  if (first == std::string_view::npos) return false;
  const std::string_view rest = line.substr(first);
  return rest[0] == '#' || rest[0] == ';' || rest.substr(0, 2) == "//";
}


// Bytes that form UTF-8 sequences of two or more bytes, and nothing that
// is not UTF-8.
bool looks_like_utf8(std::string_view s) {
  // `any` records whether a multi-byte sequence was seen. Text of ASCII bytes alone therefore
  // returns false and is never flagged as UTF-8.
  bool any = false;
  for (size_t i = 0; i < s.size();) {
    const auto c = static_cast<unsigned char>(s[i]);
    if (c < 0x80) {
      ++i;
      continue;
    }
    // The lead byte sets the length: 110xxxxx gives 2, 1110xxxx gives 3 and 11110xxx gives 4. A
    // continuation byte or 0xF8 and above as a lead gives 0. For example, 0xC3 0xA9 passes, but a
    // lone 0xE9 asks for 3 bytes and fails on a following ASCII byte.
    const size_t length = (c & 0xE0) == 0xC0 ? 2 : (c & 0xF0) == 0xE0 ? 3 : (c & 0xF8) == 0xF0 ? 4 : 0;
    // A sequence cut short by the end of the text also makes the whole string not UTF-8.
    if (length == 0 || i + length > s.size()) return false;
    for (size_t k = 1; k < length; ++k)
      if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
    any = true;
    i += length;
  }
  return any;
}

// Checks one text. The text, the shown name, the model and the output vector are held by reference
// and must outlive the warner. Both warners of `text_warnings` append to the same vector.
struct text_warner {
  text_warner(const text_seen& text, const std::string& shown_name, const scenario_model& model, bool line_text,
              std::vector<diagnostic>& into)
      : t(text), shown(shown_name), m(model), line_text_file(line_text), out(into) {}

  const text_seen& t;
  const std::string& shown;
  const scenario_model& m;
  bool line_text_file;
  std::vector<diagnostic>& out;
  // `unmatched` and `check_hyphen` both insert here, so a line gets at most one of their "nothing
  // read" warnings.
  std::set<int> warned_lines;  // lines that already carry a "nothing read" warning
  std::set<int> passed_over_lines;  // lines of rows the build named but did not read
  std::map<std::string, std::pair<int64_t, int>> last_chainage;  // keyword -> (chainage, line)
  // -1 means no curve yet, so a first curve starting at 0 m or later never counts as an overlap.
  int64_t last_curve_end = -1;
  int last_curve_line = 0;
  // -1 means no station time has been recorded yet. Only times that passed the range check are
  // kept.
  int64_t last_time = -1;
  int last_time_line = 0;
  bool reader_finished = true;          // the reader ended without a fault: every fill ran
  std::vector<bool> comment_field;      // fields the reader passed over as comments
  std::map<int64_t, const row_seen*> signals;  // placed signals by chainage as written
  const row_seen* first_speed = nullptr;
  const row_seen* first_adhesion = nullptr;
  const row_seen* first_item = nullptr;  // the train's item at the least chainage
  // The item that lies furthest beyond the route length.
  int64_t furthest = -1;
  const row_seen* furthest_row = nullptr;

  // The reference returned points into `out` and holds only until the next push onto it. Callers
  // set `fix` on it at once.
  diagnostic& warn(const field_seen& f, const char* name, std::string message) {
    diagnostic d = at_field(t, f, shown, severity::warning, name, std::move(message));
    d.chainage = chainage_at(f);
    out.push_back(std::move(d));
    return out.back();
  }
  // The mend that writes `text` over the whole of a field.
  text_fix rewrite(const field_seen& f, std::string title, std::string text) const {
    // The range runs from the field's begin to its end, so applying the fix replaces the whole
    // field and nothing beside it.
    return {std::move(title), {shown, f.line, f.column, static_cast<int>(f.end - f.begin)}, std::move(text)};
  }
  // A warning at a field after a row's values, with the row's chainage.
  void warn_at_row(const row_seen& r, const field_seen& f, const char* name, std::string message) {
    // A field after the values may belong to no row, so `chainage_at(f)` could give none. The
    // row's keyword field gives the row's chainage instead.
    warn(f, name, std::move(message));
    out.back().chainage = chainage_at(keyword(r));
  }
  // A warning of the text as a whole, at no line.
  void warn_file(const char* name, std::string message) {
    // Line and column are left at their defaults: the warning concerns the file, not a place in
    // it.
    diagnostic d;
    d.file = shown;
    d.name = name;
    d.message = std::move(message);
    out.push_back(std::move(d));
  }
  // The chainage of the row that holds a field, when the row places
  // something along the line.
  std::optional<int32_t> chainage_at(const field_seen& f) const {
    // The pointer test makes sure `f` is an element of `t.fields` before its index is taken. A
    // field held anywhere else gets no chainage.
    if (t.fields.empty() || &f < t.fields.data() || &f >= t.fields.data() + t.fields.size()) return std::nullopt;
    const row_seen* r = t.row_holding(static_cast<size_t>(&f - t.fields.data()));
    // Only body rows that read a value and whose first field is a number in metres place
    // something. A station at 1200 m gives 1200; general rows give none.
    if (r == nullptr || r->values_read == 0 || r->info->general || r->info->fields.empty() ||
        r->info->fields[0].unit != "m" || r->info->fields[0].type == field_type::text)
      return std::nullopt;
    return static_cast<int32_t>(number_of(t, t.fields[r->first_value]));
  }
  const field_seen& value(const row_seen& r, size_t i) const { return t.fields[r.first_value + i]; }
  int64_t v(const row_seen& r, size_t i) const { return number_of(t, value(r, i)); }
  const field_seen& keyword(const row_seen& r) const { return t.fields[r.keyword_field]; }
  // May be negative; each user tests `route_length() >= 0` before comparing against it.
  int64_t route_length() const { return m.scenario_table[table_row::train_and_route].range_end; }

  // ---- the text as a whole ----

  bool check_encoding() {
    // Returns false only for UTF-16, where every later check would be noise. CR line ends are
    // reported, but the checks go on. The name is picked by searching the message, and
    // `encoding_trouble` puts "UTF-16" only in its UTF-16 message.
    const std::string trouble = encoding_trouble(t.text);
    if (trouble.empty()) return true;
    const bool utf16 = trouble.find("UTF-16") != std::string::npos;
    diagnostic d;
    d.file = shown;
    d.line = 1;
    d.column = 1;
    d.name = utf16 ? "utf16-file" : "cr-line-ends";
    d.message = trouble;
    out.push_back(d);
    return !utf16;
  }

  text_role role() const { return line_text_file ? text_role::line : text_role::train; }
  bool names_any_row(std::string_view field) const {
    // Only the line text has general rows, so the train text is tested against body rows alone.
    return names_row(field, role(), false) || (line_text_file && names_row(field, role(), true));
  }

  void check_generale() {
    if (t.generale_field != SIZE_MAX) {
      // Only the first field before the header that names a row is warned, and the method returns
      // after it.
      for (size_t i = 0; i < t.generale_field; ++i)
        if (names_any_row(token(t, t.fields[i]))) {
          warn(t.fields[i], "passed-over",
               "everything before \"[generale]\" is passed over: this row is not read");
          return;
        }
      return;
    }
    if (line_text_file) return;  // error 102 says it
    for (const field_seen& f : t.fields)
      if (is_header(token(t, f))) {
        // The first header-looking field close to "[generale]" wins. Headers far from it fall
        // through to the general warning.
        const auto near = closest(token(t, f), {"[generale]"});
        if (near) {
          warn(f, "passed-over",
               "the train file has no \"[generale]\", so nothing of it is used: did you mean \"[generale]\"?");
          return;
        }
      }
    diagnostic d;
    d.file = shown;
    d.line = 1;
    d.column = 1;
    d.name = "passed-over";
    d.message = t.text.empty() ? "the train file is empty: no train, station or signal is used"
                               : "the train file has no \"[generale]\", so nothing of it is used";
    out.push_back(d);
  }

  // ---- keyword fields that opened no row ----

  void unmatched(const keyword_field_seen& seen, const row_seen* previous) {
    const field_seen& f = t.fields[seen.field];
    const std::string_view text = token(t, f);
    // The line is recorded before the skip test just below, so every later field on a passed-over
    // line is skipped too.
    if (seen.passed_over != nullptr) passed_over_lines.insert(f.line);
    // The fields of a row the build passed over are not read either.
    if (text.empty() || passed_over_lines.count(f.line) != 0) return;
    // Fields left after a row's last value, on that value's line.
    if (previous && previous->values_read > 0 &&
        t.fields[previous->first_value + previous->values_read - 1].line == f.line)
      return;
    const bool in_general = seen.in_general_block;
    if (is_header(text)) {
      const std::vector<std::string> sections = sections_of(role());
      std::string lower;
      // ASCII lower-casing lets "[Stazioni]" match a known section and pass silently.
      for (const char c : text) lower += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
      if (std::find(sections.begin(), sections.end(), lower) != sections.end()) return;
      const auto near = closest(text, sections);
      diagnostic& d = warn(f, "unknown-section",
                           quoted(text) + " is no section of this file" +
                               (near ? ": did you mean \"" + *near + "\"?" : "") +
                               " (section headers only help the reader of the text)");
      if (near) d.fix = rewrite(f, "write " + *near, *near);
      return;
    }
    // The field holds a hyphen but was read as a keyword field because the row's comment allowance
    // ran out. A `comments_allowed` of 2 reads "only two comment fields".
    if (contains_exact(text, "-")) {
      warn(f, "comment-not-skipped",
           quoted(text) + " is read as a keyword field: only " + count_word(seen.comments_allowed) +
               " comment fields in a row are passed over");
      return;
    }
    if (looks_commented(line_text(t, f.line))) return;  // prose
    // `insert` fails when the line already carries a warning, for example from `check_hyphen`.
    // This keeps one warning per line.
    if (!warned_lines.insert(f.line).second) return;
    // A body row name inside the general block. `hidden_header` explains why the block did not end
    // where the author expected.
    if (in_general && names_row(text, role(), false)) {
      std::string why = "it ends at the first section header";
      if (const field_seen* h = hidden_header())
        why = "the header " + quoted(token(t, *h)) + " at line " + num(h->line) +
              " holds \"-\", so it is read as a comment and does not end the block";
      warn(f, "row-not-read-here",
           quoted(text) + " stands in the general block, which reads only general rows: " + why);
      return;
    }
    if (line_text_file && !in_general && names_row(text, role(), true)) {
      warn(f, "row-not-read-here",
           quoted(text) + " is a general row, read only between \"[generale]\" and the first section header");
      return;
    }
    // The row belongs to the other text: a train keyword in the line text, or the reverse.
    const text_role other = line_text_file ? text_role::train : text_role::line;
    if (const keyword_info* k = row_named(text, other)) {
      warn(f, "other-text-row",
           "nothing is read on this line: `" + std::string(k->keyword) + "` rows belong in the " +
               (other == text_role::line ? "line" : "train") + " text");
      return;
    }
    // Matches a case-sensitive word when case is folded but not when it isn't, so only the
    // capitalisation is wrong.
    for (const std::string& word : exact_words())
      if (contains_folded(text, word) && !contains_exact(text, word)) {
        warn(f, "unknown-keyword",
             "nothing is read on this line: in " + quoted(text) + " the word `" + word +
                 "` must be written in lower case");
        return;
      }
    // The last resort: the nearest known keyword word of five letters or more, offered as a fix.
    const auto near = closest(text, known_keywords());
    diagnostic& d = warn(f, "unknown-keyword",
                         "nothing is read on this line: " + quoted(text) + " holds no keyword" +
                             (near ? "; did you mean `" + *near + "`?" : ""));
    if (near) d.fix = rewrite(f, "write `" + *near + "`", *near);
  }

  // The first field of the general block that looks like a section
  // header but holds "-": the reader passes it over as a comment, so the
  // block runs on past it.
  const field_seen* hidden_header() const {
    // Relies on `comment_field`, which `run` sizes and fills before any row is checked. The scan
    // stops at `general_block_end`, clamped to the number of fields.
    if (!line_text_file || t.generale_field == SIZE_MAX) return nullptr;
    const size_t end = std::min(t.general_block_end, t.fields.size());
    for (size_t i = t.generale_field + 1; i < end; ++i)
      if (comment_field[i]) {
        const std::string_view f = token(t, t.fields[i]);
        if (f.find('[') != std::string_view::npos && f.find(']') != std::string_view::npos) return &t.fields[i];
      }
    return nullptr;
  }

  // A keyword written with a hyphen in it: the reader takes the field for
  // a comment and reads the row's values as keyword fields.
  void check_hyphen(const field_seen& f) {
    const std::string_view text = token(t, f);
    const size_t first = text.find_first_not_of(" \t");
    // A field whose first non-blank byte is '-' was meant as a comment, so it is left alone.
    if (first == std::string_view::npos || text[first] == '-') return;  // a comment as written
    for (size_t at = text.find('-'); at != std::string_view::npos; at = text.find('-', at + 1)) {
      // Only a hyphen with an ASCII letter on each side is considered. The blank-delimited word
      // around it is then looked up as a row name.
      if (at == 0 || at + 1 >= text.size() || !is_letter(text[at - 1]) || !is_letter(text[at + 1])) continue;
      size_t from = text.find_last_of(" \t", at);
      from = from == std::string_view::npos ? 0 : from + 1;
      // `find_first_of` gives npos when no blank follows; the `min` turns that into the text's
      // end.
      const size_t to = std::min(text.find_first_of(" \t", at), text.size());
      const std::string_view word = text.substr(from, to - from);
      const keyword_info* k = row_named(word, role());
      if (k == nullptr) continue;
      warn(f, "hyphen-in-keyword",
           "nothing is read on this line: " + quoted(word) +
               " holds \"-\", so it is passed over as a comment; the hyphen is part of no keyword: write `" +
               std::string(k->keyword) + "`");
      // Marks the line so that `unmatched` adds no second warning for it.
      warned_lines.insert(f.line);
      return;
    }
  }

  // ---- rows ----

  void check_row_shape(const row_seen& r, const row_seen* next_on_field) {
    // A row that only looks commented is warned, and its shape is still checked below.
    const field_seen& k = keyword(r);
    const std::string_view line = line_text(t, k.line);
    if (looks_commented(line))
      warn(k, "commented-out-row",
           "this line looks commented out, but its `" + r.keyword +
               "` row is read: only a field holding \"-\" is a comment");
    // An incomplete row, or one with no value read, has no last value to measure from.
    if (!r.complete || r.values_read == 0) return;
    const field_seen& last = value(r, r.values_read - 1);
    if (last.line > k.line) {
      size_t on_line = 0;
      while (on_line < r.values_read && value(r, on_line).line == k.line) ++on_line;
      warn(k, "row-spans-lines",
           "row `" + r.keyword + "` at line " + num(k.line) + " has " + num(int64_t(on_line)) + " of its " +
               num(int64_t(r.values_due)) + " values on its line; the rest are taken from line " +
               num(value(r, on_line).line));
      return;
    }
    // Fields after the row's last value, on the same line.
    if (next_on_field != nullptr) return;
    // A comment after the row's values is passed over as any comment is.
    size_t extra = 0, first_extra = 0;
    const size_t after = r.first_value + r.values_read;
    // Counts non-empty, non-comment fields on the last value's line. The postfix `extra++ == 0`
    // records the index of the first one only.
    for (size_t i = after; i < t.fields.size() && t.fields[i].line == last.line; ++i)
      if (!token(t, t.fields[i]).empty() && !comment_field[i] && extra++ == 0) first_extra = i;
    if (extra > 0)
      warn_at_row(r, t.fields[first_extra], "unread-fields",
           num(int64_t(extra)) + (extra == 1 ? " field" : " fields") + " after the last value of row `" +
               r.keyword + "` " + (extra == 1 ? "is" : "are") +
               " not read (a number ends at a blank, a text at a comma)");
  }

  void check_order(const row_seen& r, int64_t chainage) {
    // Each keyword keeps the chainage and line of its last row. With rows at 100, 500 and 300 m,
    // only 300 m is warned. A later 400 m is then compared with 300 m and passes.
    auto [it, first] = last_chainage.try_emplace(r.keyword, chainage, keyword(r).line);
    if (first) return;
    if (chainage < it->second.first)
      warn(value(r, 0), "out-of-order",
           "`" + r.keyword + "` rows must come in increasing chainage: " + num(chainage) + " m comes after " +
               num(it->second.first) + " m at line " + num(it->second.second));
    it->second = {chainage, keyword(r).line};
  }

  void check_beyond_route(const row_seen& r, int64_t at) {
    // Strictly greater keeps the earliest row when two lie equally far. `route_too_short` reads
    // `furthest` and `furthest_row`.
    if (at > route_length() && route_length() >= 0 && at > furthest) {
      furthest = at;
      furthest_row = &r;
    }
    if (at > route_length() && route_length() >= 0)
      warn(value(r, 0), "beyond-route",
           num(at) + " m lies beyond the route length (" + num(route_length()) + " m), in the 7000 m of cells " +
               "the line keeps after it");
  }

  // How a message names a value the build stored otherwise than written:
  // "a speed of" 40000.
  static std::string phrase(const keyword_info& k, const stored_value& s) {
    // The phrase depends on the keyword and, for a few keywords, on which value was stored. For
    // signals, `s.what` is followed by "that is"; the fallback is `s.what`, or else the field's
    // name.
    switch (k.id) {
      case keyword_id::rallentamento:
        return s.value == 1 ? "a speed of" : s.value == 3 ? "an f_tt of" : "a d_v of";
      case keyword_id::abbattimento: return "a reduction value of";
      case keyword_id::montagna: return "a mountain kind of";
      case keyword_id::aderenza: return "an adhesion of";
      case keyword_id::indicatori_vmax: return s.value == 4 ? "the stripes, packed as" : "a board speed of";
      case keyword_id::segnale:
        if (s.value == 10) return "a signal time of";
        return std::string(s.what) + ", that is";
      default: break;
    }
    return s.what.empty() ? std::string(k.fields[s.value].name) : std::string(s.what);
  }

  // The fields a packed value is made of, as the build names it ("s1 × 10
  // + d1"), with their values as written: "s1 4000 and d1 0". Empty when
  // it names none.
  std::string written_parts(const row_seen& r, std::string_view what) const {
    // Splits `what` into runs of letters, digits and '_', and keeps the runs that name a read
    // field. "s1 × 10 + d1", with s1 4000 and d1 0, gives "s1 4000 and d1 0"; "10" names no field.
    std::vector<std::string> parts;
    size_t from = 0;
    while (from < what.size()) {
      size_t to = from;
      while (to < what.size() && (is_letter(what[to]) || (what[to] >= '0' && what[to] <= '9') || what[to] == '_')) ++to;
      const std::string_view word = what.substr(from, to - from);
      for (size_t i = 0; i < r.info->fields.size() && i < r.values_read && !word.empty(); ++i)
        if (r.info->fields[i].name == word) parts.push_back(std::string(word) + " " + num(v(r, i)));
      // A byte outside a word advances by one, so the loop always moves on.
      from = to == from ? from + 1 : to;
    }
    std::string out;
    for (size_t i = 0; i < parts.size(); ++i)
      out += (i == 0 ? "" : i + 1 == parts.size() ? " and " : ", ") + parts[i];
    return out;
  }

  // A packed value as written and as stored, without the packed figure.
  bool told_packed(const row_seen& r, const field_seen& f, const stored_value& s, const char* name,
                   const char* holds) {
    // Returns false when no field is named, so the caller falls back to its plain message.
    const std::string parts = written_parts(r, s.what);
    if (parts.empty()) return false;
    warn(f, name, parts + " are stored as " + num(s.stored) + " (" + std::string(s.what) + ", kept in " + holds + ")");
    return true;
  }

  // The item a row places, as the off-grid warning names it.
  static std::string item_of(const keyword_info& k) {
    if (k.id == keyword_id::indicatori_vmax || k.id == keyword_id::cartello_indicatore) return "board";
    if (k.id == keyword_id::velocita) return "speed";
    return std::string(k.noun);
  }

  void told_stored(const row_seen& r, const stored_value& s) {
    // A stored value beyond the values read has no field to point at, so it is not told.
    if (s.value >= r.values_read) return;
    const field_seen& f = value(r, s.value);
    const keyword_info& k = *r.info;
    switch (s.how) {
      case stored_how::landed:
        // The end of an item landed off the grid. This is said only when its start did not land
        // too, since that warning already places it.
        if (s.value > 0) {
          // A start off the grid already says where the slowdown went.
          for (const stored_value& other : r.stored)
            if (other.how == stored_how::landed && other.value == 0) return;
          warn(f, "off-grid",
               "the " + item_of(k) + " ends at " + num(s.written) +
                   " m, off the 50 m grid: its end lands in cell " + num(s.cell));
        } else if (s.stored == chainage_of_cell(s.cell)) {
          const bool running = k.id == keyword_id::pendenza || k.id == keyword_id::velocita || k.id == keyword_id::aderenza;
          diagnostic& d = warn(f, "off-grid", num(s.written) + " m is not on the 50 m grid: the " + item_of(k) +
                                                  (running ? " takes effect from cell " : " lands in cell ") +
                                                  num(s.cell) + ", at " + num(s.stored) + " m");
          d.fix = rewrite(f, "write " + num(s.stored) + " m, where the build puts it", num(s.stored));
        } else {
          diagnostic& d = warn(f, "off-grid", num(s.written) + " m is not on the 50 m grid: the " + item_of(k) +
                                                  " lands in cell " + num(s.cell) + ", the cell of one at " +
                                                  num(s.stored) + " m");
          d.fix = rewrite(f, "write " + num(s.stored) + " m, where the build puts it", num(s.stored));
        }
        return;
      case stored_how::rounded:
        // A written speed that is a multiple of 5 was still changed, because of another speed on
        // its board; the second message says so.
        warn(f, "speed-rounded",
             (k.id == keyword_id::velocita ? "a speed of " : "a board speed of ") + num(s.written) + " km/h" +
                 (s.written % 5 != 0 ? " is not a multiple of 5: it is stored as "
                                     : " is stored as another speed, spilt from a speed of its board that is not a "
                                       "multiple of 5: ") +
                 num(s.stored) + " km/h");
        return;
      case stored_how::narrowed:
        // Packed values name their parts first. `told_packed` returns false when it can name none.
        if (told_packed(r, f, s, "value-narrowed", "16 bits: -32768 to 32767")) return;
        warn(f, "value-narrowed",
             phrase(k, s) + " " + num(s.written) + " is stored as " + num(s.stored) +
                 ": its compiled field holds -32768 to 32767");
        return;
      case stored_how::wrapped:
        // Wrapped values get one of four messages: gradient range, signal side codes (value 1), a
        // mountain kind above 10 that was read as less than written, or a plain byte.
        if (k.id == keyword_id::pendenza) {
          warn(f, "gradient-range", "a gradient of " + num(s.written) + " per mille is stored as " + num(s.stored) +
                                        ": a cell holds -100 to 155 per mille");
        } else if (k.id == keyword_id::segnale && s.value == 1) {
          const std::string parts = written_parts(r, s.what);
          warn(f, "byte-wraps",
               (parts.empty() ? std::string("the side codes") : parts) + " make " + std::string(s.what) +
                   " pass one byte: the last is stored as " + num(s.stored));
        } else if (k.id == keyword_id::montagna && v(r, s.value) != s.written) {
          // The kind as written, not the kind less 10 that the markers leave.
          warn(f, "byte-wraps",
               "mountain kind " + num(v(r, s.value)) + " is stored as " + num(s.stored) +
                   " with markers: a kind above 10 is that kind less 10 with markers, held in one byte (0 to 255)");
        } else {
          warn(f, "byte-wraps",
               phrase(k, s) + " " + num(s.written) + " is stored as " + num(s.stored) +
                   ": its compiled field holds one byte, 0 to 255");
        }
        return;
      case stored_how::raised:
      case stored_how::replaced:
      case stored_how::dropped:
        return;  // rules of the format that the reference states
    }
  }

  // A station's name is taken from its table row when `table_row` is in range and above 0.
  // Otherwise the field as written is used.
  void check_text(const row_seen& r, size_t i, const char* what) {
    const field_seen& f = value(r, i);
    // A station's name as its table row holds it.
    const bool in_table = r.table_row > 0 && static_cast<size_t>(r.table_row) < m.scenario_table.size();
    const std::string_view s = in_table ? std::string_view(m.scenario_table[static_cast<size_t>(r.table_row)].text)
                                        : token(t, f);
    // Needs the same quote at both ends and at least two bytes, so a lone quote mark is not
    // counted.
    if (s.size() >= 2 && ((s.front() == '"' && s.back() == '"') || (s.front() == '\'' && s.back() == '\'')))
      warn(f, "quoted-text",
           std::string(what) + " " + quoted(s.substr(1, s.size() - 2)) + " is written in quotes, which are " +
               "stored with it and shown by the simulator: quotes are ordinary characters; write the text " +
               "without them");
    if (looks_like_utf8(s))
      // quoted() shows the bytes as the simulator will: the letters the
      // author saw in an editor reading UTF-8 come out as two each.
      warn(f, "utf8-text",
           std::string(what) + " shows as " + quoted(s) + ": it is saved as UTF-8, and the simulator reads " +
               "single-byte text (Windows-1252)");
    else if (std::any_of(s.begin(), s.end(), [](char c) { return (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) && c != '\t'; }))
      warn(f, "control-characters", std::string(what) + " " + quoted(s) + " holds control characters");
    // The size is in bytes, so UTF-8 text counts more than the letters it shows.
    if (s.size() > longest_shown_text)
      warn(f, "long-text",
           std::string(what) + " " + quoted(s) + " is " + num(int64_t(s.size())) + " bytes long; the simulator " +
               "shows texts of about " + num(int64_t(longest_shown_text)) + " at most");
  }

  // Values 13 to 15 are hours, minutes and seconds. The message counts fields from 1, hence
  // "fields 14 to 16".
  void check_station_time(const row_seen& r) {
    const int64_t h = v(r, 13), mi = v(r, 14), se = v(r, 15);
    if (h == 0 && mi == 0 && se == 0) {
      // No scheduled time: a stop value then makes a stop timed at midnight.
      if (r.table_row == 0 || static_cast<size_t>(r.table_row) >= m.scenario_table.size()) return;
      const table_entry& e = m.scenario_table[static_cast<size_t>(r.table_row)];
      if (e.stop_value != 0 && e.time_of_day == 0)
        warn(value(r, 12), "stop-without-time",
             "a stop value of " + num(e.stop_value) + " with the time 0,0,0: the table holds this stop with the "
             "time of day 00:00:00, which the timetable shows as the stop's time; write the scheduled time "
             "(fields 14 to 16), or stop value 0 for a station without a stop");
      return;
    }
    // An out-of-range time returns here, so it never becomes `last_time`.
    if (h < 0 || mi < 0 || se < 0 || mi > 59 || se > 59 || h > 23) {
      warn(value(r, 13), "time-range", "a time of day of " + num(h) + ":" + num(mi) + ":" + num(se) +
                                           " lies outside 00:00:00 to 23:59:59");
      return;
    }
    if (r.table_row == 0) return;
    // The time as the table holds it. One much earlier than the one
    // before is taken as the next day.
    const int64_t time = m.scenario_table[static_cast<size_t>(r.table_row)].time_of_day;
    // A time earlier than the last by less than 12 hours is warned; a larger drop is the next day.
    // From 10:00 to 09:00 (3600 s) warns. From 23:00 to 00:30 (81000 s) does not.
    if (last_time >= 0 && time < last_time && last_time - time < 12 * 3600)
      warn(value(r, 13), "time-order",
           "this station's time comes before the time of the station at line " + num(last_time_line));
    last_time = time;
    last_time_line = keyword(r).line;
  }

  // A mountain zone whose row placed no marker cell.
  void check_markers(const row_seen& r) {
    // Markers are suggested only for a plain kind of 0 to 10 in a zone at least 200 m long. Kind 3
    // suggests 13.
    if (!r.placed.empty()) return;
    const int64_t tipo = v(r, 2);
    if (tipo < 0 || tipo > 10 || v(r, 1) - v(r, 0) < 200) return;
    warn(value(r, 2), "mountain-without-markers",
         "mountain kind " + num(tipo) + " is stored without marker cells: the zone sets the cells' mountain kind "
         "only; for markers every fourth cell write " + num(tipo + 10) + " (kind " + num(tipo) + " with markers)");
  }

  // A curve keyword whose words say one side while the build turned the
  // track to the other.
  void check_curve_side(const row_seen& r) {
    // A curvature of 0 builds no turn, so there is no side to compare.
    if (r.curvature == 0) return;
    const std::string_view k = token(t, keyword(r));
    static constexpr std::string_view right[] = {"destra", "right"};
    static constexpr std::string_view left[] = {"sinistra", "left"};
    const bool built_left = r.curvature < 0;
    std::string_view said;
    // Searches, case-folded, for the words of the side opposite to the one built. The last
    // matching word is the one quoted.
    for (const std::string_view w : built_left ? std::span(right) : std::span(left))
      if (contains_folded(k, w)) said = w;
    if (said.empty()) return;
    // The fix keeps the keyword's first digit from 1 to 6, and 3 when it has none.
    std::string digit = "3";
    for (const char c : k)
      if (c >= '1' && c <= '6') {
        digit = std::string(1, c);
        break;
      }
    warn(keyword(r), "curve-side",
         quoted(k) + " is built as a " + (built_left ? "left" : "right") + " curve, though it says " + quoted(said) +
             (built_left ? ": an \"s\" anywhere in a curve keyword makes it turn left; write `curvad" + digit + "`"
                         : ": only an \"s\" in a curve keyword makes it turn left; write `curvas" + digit + "`"));
  }

  // Two signals less than a cell apart as written.
  void check_signal_spacing(const row_seen& r) {
    // Only signals that placed a cell are compared or warned.
    if (r.placed.empty()) return;
    const int64_t at = v(r, 0);
    const auto near = [&](std::map<int64_t, const row_seen*>::const_iterator it) {
      if (it == signals.end() || it->second->placed.empty()) return false;
      const int64_t apart = at > it->first ? at - it->first : it->first - at;
      if (apart >= metres_per_cell) return false;
      const row_seen& other = *it->second;
      warn(value(r, 0), "signals-close",
           "this signal stands " + num(apart) + " m from the signal at line " + num(keyword(other).line) + " (" +
               num(it->first) + " m): they land in cells " + num(other.placed.front().first) + " and " +
               num(r.placed.front().first) + ", one beside the other; put signals at least 50 m apart, on the grid");
      return true;
    };
    auto after = signals.lower_bound(at);
    // Compares first with the nearest signal at or after this one, then with the one before. At
    // most one warning is given.
    if (!near(after) && after != signals.begin()) near(std::prev(after));
    // `emplace` keeps an earlier signal at the same chainage. A second one there is warned at 0 m
    // apart.
    signals.emplace(at, &r);
  }

  // The cells before the first speed or adhesion row keep 0: none is in
  // force before it.
  void check_origin_values() {
    // Only for the train text, after a reader that finished, with "[generale]" present and cells
    // built.
    if (line_text_file || !reader_finished || t.generale_field == SIZE_MAX || m.cells.empty()) return;
    struct start_value {
      const row_seen* first;
      // A pointer to member picks the cell field, so one loop checks both speed and adhesion.
      uint8_t track_cell::*field;
      const char* name;
      const char* keyword;
      const char* quantity;
      const char* fix;
    };
    const start_value values[] = {
        {first_speed, &track_cell::speed_code, "no-speed-at-origin", "velocita", "the speed limit is 0 km/h",
         "begin the train text with a `velocita` row at 0 m (`velocita, 0, 100` for 100 km/h)"},
        {first_adhesion, &track_cell::adhesion, "no-adhesion-at-origin", "aderenza", "the adhesion is 0",
         "begin with an `aderenza` row at 0 m (`aderenza, 0, 100`, the shipped scenario's value; 0 to 255)"},
    };
    for (const start_value& s : values) {
      // A nonzero first cell means a value is in force from the origin.
      if (m.cells.front().*s.field != 0) continue;
      if (s.first == nullptr) {
        warn_file(s.name, std::string("no `") + s.keyword + "` row: " + s.quantity + " on the whole line; " + s.fix);
        continue;
      }
      // Cells before the train's first item are never run over.
      const int64_t at = v(*s.first, 0);
      // Warned only when the first row lies past 0 m and past the first item. With speed first at
      // 500 m and an item at 200 m, it warns and names the leading zero cells.
      if (at <= 0 || first_item == nullptr || v(*first_item, 0) >= at) continue;
      size_t zeros = 0;
      while (zeros < m.cells.size() && m.cells[zeros].*s.field == 0) ++zeros;
      warn(value(*s.first, 0), s.name,
           std::string("the first `") + s.keyword + "` row is at " + num(at) + " m, after the " +
               std::string(first_item->info->noun) + " at line " + num(keyword(*first_item).line) + " (" +
               num(v(*first_item, 0)) + " m): " + s.quantity + " in cells 0 to " + num(int64_t(zeros) - 1) +
               ", before it; " + s.fix);
    }
  }

  void check_values(const row_seen& r) {
    // Every stored value is told before the keyword's own checks.
    for (const stored_value& s : r.stored) told_stored(r, s);
    // The train's first item is the row at the least chainage that placed cells or took a table
    // row.
    if (!line_text_file && (!r.placed.empty() || r.table_row > 0) && (first_item == nullptr || v(r, 0) < v(*first_item, 0)))
      first_item = &r;
    switch (r.info->id) {
      case keyword_id::velocita:
      case keyword_id::aderenza: {
        // A reference to the member, so the first such row is recorded in the warner.
        const row_seen*& first = r.info->id == keyword_id::velocita ? first_speed : first_adhesion;
        if (first == nullptr) first = &r;
        check_order(r, v(r, 0));
        check_beyond_route(r, v(r, 0));
        break;
      }
      case keyword_id::montagna:
        check_markers(r);
        // Mountain rows get the marker check, then the same order and route checks as gradients.
        [[fallthrough]];
      case keyword_id::pendenza:
        check_order(r, v(r, 0));
        check_beyond_route(r, v(r, 0));
        break;
      case keyword_id::curva:
        check_order(r, v(r, 0));
        // The end is start plus value 1. A curve at 1000 m with value 1 of 300 runs to 1300 m, so
        // a curve at 1200 m is warned.
        if (v(r, 0) < last_curve_end)
          warn(value(r, 0), "curves-overlap",
               "this curve begins at " + num(v(r, 0)) + " m, inside the curve at line " + num(last_curve_line) +
                   ", which runs to " + num(last_curve_end) + " m");
        last_curve_end = v(r, 0) + v(r, 1);
        last_curve_line = keyword(r).line;
        check_curve_side(r);
        check_beyond_route(r, v(r, 0));
        break;
      case keyword_id::segnale:
        check_signal_spacing(r);
        check_beyond_route(r, v(r, 0));
        break;
      case keyword_id::indicatori_vmax:
      case keyword_id::rallentamento:
      case keyword_id::abbattimento:
        check_beyond_route(r, v(r, 0));
        break;
      case keyword_id::cartello_indicatore:
        check_beyond_route(r, v(r, 0));
        check_text(r, 1, "the board text");
        break;
      case keyword_id::orologio:
        // The clock must lie within 0 to 23, 0 to 59 and 0 to 59; the message names all three
        // values.
        if (v(r, 0) < 0 || v(r, 0) > 23 || v(r, 1) < 0 || v(r, 1) > 59 || v(r, 2) < 0 || v(r, 2) > 59)
          warn(value(r, 0), "clock-range",
               "a start clock of " + num(v(r, 0)) + ":" + num(v(r, 1)) + ":" + num(v(r, 2)) +
                   " lies outside 00:00:00 to 23:59:59");
        break;
      case keyword_id::stazione:
        // Stations out of order are error 22, which says so.
        check_beyond_route(r, v(r, 0));
        check_station_time(r);
        check_text(r, 16, "the station name");
        break;
      default:
        break;
    }
  }

  void run() {
    // A text not read gives nothing. A UTF-16 text stops after its encoding warning.
    if (!t.read) return;
    if (!check_encoding()) return;
    comment_field.assign(t.fields.size(), false);
    // Marks the `comments_passed` fields just before each keyword field. Field 7 with 2 comments
    // marks fields 5 and 6. The `i <= k.field` bound keeps the index from going below 0.
    for (const keyword_field_seen& k : t.keyword_fields)
      for (size_t i = 1; i <= static_cast<size_t>(k.comments_passed) && i <= k.field; ++i) comment_field[k.field - i] = true;
    // Comments just before the end of the text are passed over with no
    // keyword field after them.
    for (size_t i = t.keyword_fields.empty() ? 0 : t.keyword_fields.back().field + 1; i < t.fields.size(); ++i)
      if (t.row_holding(i) == nullptr && token(t, t.fields[i]).find('-') != std::string_view::npos)
        comment_field[i] = true;
    check_generale();
    // Several rows may open at one keyword field, so rows are grouped by it.
    std::map<size_t, std::vector<const row_seen*>> rows_on;
    for (const row_seen& r : t.rows) rows_on[r.keyword_field].push_back(&r);
    const row_seen* previous = nullptr;
    for (const keyword_field_seen& k : t.keyword_fields) {
      // Checks the passed-over fields from the farthest back to the one just before the keyword.
      for (size_t i = static_cast<size_t>(k.comments_passed); i >= 1 && i <= k.field; --i)
        check_hyphen(t.fields[k.field - i]);
      const auto it = rows_on.find(k.field);
      if (it == rows_on.end()) {
        unmatched(k, previous);
        continue;
      }
      for (size_t i = 0; i < it->second.size(); ++i) {
        const row_seen& r = *it->second[i];
        // Passing the next row at the same field stops its values being counted as unread.
        check_row_shape(r, i + 1 < it->second.size() ? it->second[i + 1] : nullptr);
        // Value checks run only for complete body rows. General rows are not checked here.
        if (r.complete && !r.in_general_block) check_values(r);
        previous = &r;
      }
    }
    // Runs last, because it needs the first speed, adhesion and item found over all the rows.
    check_origin_values();
  }
};

// The route-length row, when items lie beyond the route: it names the
// furthest, of either text, told as beyond the route or refused beyond the
// line's cells.
void route_too_short(const reader_log& log, const scenario_model& m, const shown_names& names,
                     std::initializer_list<const text_warner*> warners, std::vector<diagnostic>& out) {
  // The last complete route-length row of the line text is the one the warning points at.
  const row_seen* length_row = nullptr;
  for (const row_seen& r : log.line.rows)
    if (r.info->id == keyword_id::route_length && r.complete) length_row = &r;
  if (length_row == nullptr) return;
  const int64_t length = m.scenario_table[table_row::train_and_route].range_end;
  int64_t furthest = -1;
  std::string what;
  for (const text_warner* w : warners)
    if (w->furthest_row != nullptr && w->furthest > furthest) {
      furthest = w->furthest;
      what = "the " + std::string(w->furthest_row->info->noun) + " at line " +
             std::to_string(w->t.fields[w->furthest_row->keyword_field].line) + " of " + w->shown;
    }
  for (const build_error& e : log.reader_faults) {
    // Reader faults beyond the line's cells count only when they lie past both the route length
    // and the furthest item so far.
    if (e.code != error::beyond_line || !e.chainage || *e.chainage <= length || *e.chainage <= furthest) continue;
    if (!e.detail.empty() || !e.message.empty()) continue;  // before the origin, not beyond the end
    const text_seen* t = log.text_named(e.file);
    if (t == nullptr) continue;
    furthest = *e.chainage;
    std::string noun = "item";
    // Names the row at the fault's place when one is found, and "item" otherwise.
    if (const auto f = t->field_at(e.line, e.column))
      if (const row_seen* r = t->row_holding(*f)) noun = std::string(r->info->noun);
    what = "the " + noun + " at line " + std::to_string(e.line) + " of " + (t == &log.line ? names.line : names.train);
  }
  // No item lies beyond the route, so no warning.
  if (furthest < 0) return;
  diagnostic d = at_field(log.line, log.line.fields[length_row->first_value], names.line, severity::warning,
                          "route-too-short",
                          "the route is " + std::to_string(length) + " m long, but " + what + " stands at " +
                              std::to_string(furthest) + " m; make the route at least " + std::to_string(furthest) +
                              " m long");
  out.push_back(std::move(d));
}

}  // namespace

// Names are in alphabetical order. `not_read` marks text the reader skipped; `stored_as` marks
// values read but stored otherwise than they look.
std::span<const warning_kind> warning_kinds() {
  using enum warning_class;
  static constexpr warning_kind kinds[] = {
      {"beyond-route", stored_as},
      {"byte-wraps", stored_as},
      {"clock-range", stored_as},
      {"comment-not-skipped", stored_as},
      {"commented-out-row", stored_as},
      {"control-characters", stored_as},
      {"cr-line-ends", not_read},
      {"curve-side", stored_as},
      {"curves-overlap", stored_as},
      {"gradient-range", stored_as},
      {"hyphen-in-keyword", not_read},
      {"long-text", stored_as},
      {"mountain-without-markers", stored_as},
      {"no-adhesion-at-origin", stored_as},
      {"no-speed-at-origin", stored_as},
      {"off-grid", stored_as},
      {"other-text-row", not_read},
      {"out-of-order", stored_as},
      {"passed-over", not_read},
      {"quoted-text", stored_as},
      {"route-too-short", stored_as},
      {"row-not-read-here", not_read},
      {"row-spans-lines", not_read},
      {"signals-close", stored_as},
      {"speed-rounded", stored_as},
      {"stop-without-time", stored_as},
      {"time-order", stored_as},
      {"time-range", stored_as},
      {"unknown-keyword", not_read},
      {"unknown-section", stored_as},
      {"unread-fields", not_read},
      {"utf16-file", not_read},
      {"utf8-text", stored_as},
      {"value-narrowed", stored_as}};
  return kinds;
}

std::span<const std::string_view> warning_names() {
  // Built once, in the order of `warning_kinds`.
  static const std::vector<std::string_view> names = [] {
    std::vector<std::string_view> n;
    for (const warning_kind& k : warning_kinds()) n.push_back(k.name);
    return n;
  }();
  return names;
}

warning_class class_of(std::string_view name) {
  for (const warning_kind& k : warning_kinds())
    if (k.name == name) return k.kind;
  // A name missing from the table is classed as `not_read`.
  return warning_class::not_read;
}

std::string_view class_name(warning_class kind) { return kind == warning_class::not_read ? "not read" : "stored as"; }

const std::vector<std::string>& known_keywords() {
  // Every word of five letters or more of the keywords as the format names
  // them: the short ones would be near to anything.
  static const std::vector<std::string> words = [] {
    std::vector<std::string> w;
    for (const keyword_info& k : keyword_table()) {
      size_t from = 0;
      const std::string_view name = k.keyword;
      while (from < name.size()) {
        // Words split on single spaces. Empty words from doubled spaces fail the length test and
        // are dropped.
        size_t to = name.find(' ', from);
        if (to == std::string_view::npos) to = name.size();
        const std::string word(name.substr(from, to - from));
        if (word.size() >= 5 && std::find(w.begin(), w.end(), word) == w.end()) w.push_back(word);
        from = to + 1;
      }
    }
    return w;
  }();
  return words;
}

std::string encoding_trouble(const std::string& text) {
  // Only the first 400 bytes are probed. UTF-16 is taken from a byte-order mark, or from at least
  // a quarter NUL bytes in a probe of 8 or more. 100 NULs in 400 bytes gives 100 × 4 = 400, so it
  // counts.
  const size_t probe = std::min<size_t>(text.size(), 400);
  size_t nuls = 0;
  for (size_t i = 0; i < probe; ++i) nuls += text[i] == '\0';
  const bool bom = text.size() >= 2 && ((text[0] == '\xFF' && text[1] == '\xFE') || (text[0] == '\xFE' && text[1] == '\xFF'));
  if (bom || (probe >= 8 && nuls * 4 >= probe))
    return "the file is UTF-16 text: the reader needs single-byte text (Windows-1252), so it finds no keyword; "
           "save it as such";
  // Finds the first CR not followed by LF. A CR LF pair is a normal line end.
  const size_t lone_cr = [&] {
    for (size_t i = 0; i < text.size(); ++i)
      if (text[i] == '\r' && (i + 1 == text.size() || text[i + 1] != '\n')) return i;
    return std::string::npos;
  }();
  if (lone_cr == std::string::npos) return {};
  // No LF at all means every line ends in a lone CR.
  if (text.find('\n') == std::string::npos)
    return "the file's lines end in CR alone, which the reader does not take as line ends: it reads the whole "
           "file as one line; save it with CR LF or LF line ends";
  return "some lines end in CR alone, which the reader does not take as a line end";
}

void text_warnings(const reader_log& log, const scenario_model& model, const shown_names& names,
                   std::vector<diagnostic>& out) {
  // Remembers the size first, so only the diagnostics added here get a class. The line text's
  // warnings come first, then the train text's, then the route warning.
  const size_t first = out.size();
  text_warner line(log.line, names.line, model, true, out);
  text_warner train(log.train, names.train, model, false, out);
  // Both warners take the reader as finished when the log recorded no end fault.
  line.reader_finished = train.reader_finished = !log.ended_with.has_value();
  line.run();
  train.run();
  route_too_short(log, model, names, {&line, &train}, out);
  for (size_t i = first; i < out.size(); ++i) out[i].kind = class_of(out[i].name);
}

}  // namespace sb
