/*
 * Answers language-server requests for the two scenario texts (diagnostics, hover, completion,
 * signature help, inlay hints, symbols, definition, code actions, formatting) as LSP-shaped JSON.
 * Most answers read the build's record of what the reader saw, the text_seen fields and rows, and
 * only when text_view::seen finds the build read exactly the bytes shown; completion, signature
 * help and section lookup cut the raw bytes themselves. Request positions come as lines from 0 in
 * the client's units and become lines from 1 and byte columns, then units again for each range
 * sent. Diagnostics come from the check's report, split between the two texts by
 * each_diagnostic_here.
 */
#include "lsp/features.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <map>
#include <optional>

#include "builder/build_observer.h"
#include "builder/field_cursor.h"
#include "builder/keywords.h"
#include "builder/scenario_model.h"

namespace sb::lsp {

namespace {

// Strips blanks and tabs at both ends and a CR at the end only, so a field cut from a CR LF line
// compares equal to the same field from an LF line.
std::string_view trimmed(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

// Lowers ASCII letters only; every other byte, including the bytes of multi-byte characters,
// passes through unchanged.
std::string lower(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

// The lines of a text the build did not read, as the reader counts them.
class lines {
 public:
  explicit lines(std::string_view bytes) : bytes_(bytes) {
    starts_.push_back(0);
    for (size_t i = 0; i < bytes.size(); ++i)
      if (bytes[i] == '\n') starts_.push_back(i + 1);
  }
  int count() const { return static_cast<int>(starts_.size()); }
  // Line from 1, without its end.
  std::string_view line(int n) const {
    // A line outside 1..count gives an empty view rather than failing, so callers need not check
    // the line first.
    if (n < 1 || n > count()) return {};
    const size_t start = starts_[static_cast<size_t>(n) - 1];
    // A line ends one byte before the next line's start, at its LF; the last line runs to the end
    // of the bytes.
    size_t end = static_cast<size_t>(n) < starts_.size() ? starts_[static_cast<size_t>(n)] - 1 : bytes_.size();
    if (end > start && bytes_[end - 1] == '\r') --end;
    return bytes_.substr(start, end - start);
  }

 private:
  std::string_view bytes_;
  std::vector<size_t> starts_;
};

// Uses the build's own line table when the build read these very bytes, so columns agree with the
// reader's; otherwise the shown bytes are cut afresh.
std::string_view line_of(const text_view& v, int n) {
  if (const text_seen* t = v.seen()) return t->line(n);
  return lines(v.bytes).line(n);
}

// Lines from 1 become LSP lines from 0, with 0 or less held at 0; the character is the byte count
// converted to the client's units.
json lsp_position(std::string_view line_text, int line, size_t byte_column0, text_encoding e) {
  return {{"line", std::max(0, line - 1)}, {"character", units_of(line_text, byte_column0, e)}};
}

// A range of bytes on one line (line from 1, column from 1).
json lsp_range(std::string_view line_text, int line, int column, int width, text_encoding e) {
  // A diagnostic with no line (0 or below) gets an empty range at the start of the text.
  if (line <= 0) return {{"start", {{"line", 0}, {"character", 0}}}, {"end", {{"line", 0}, {"character", 0}}}};
  // Column 1 is byte 0; a column below 1 counts as 1 and a negative width as 0, so the range never
  // starts before the line or ends before its start.
  const size_t from = static_cast<size_t>(std::max(1, column) - 1);
  return {{"start", lsp_position(line_text, line, from, e)},
          {"end", lsp_position(line_text, line, from + static_cast<size_t>(std::max(0, width)), e)}};
}

json field_range(const text_view& v, const field_seen& f) {
  return lsp_range(line_of(v, f.line), f.line, f.column, static_cast<int>(f.end - f.begin), v.encoding);
}

// Gives an empty view when the build did not read these bytes or the field's offsets fall outside
// the text it read, so a stale field never indexes past the string.
std::string_view token(const text_view& v, const field_seen& f) {
  const text_seen* t = v.seen();
  if (t == nullptr || f.end > t->text.size() || f.begin > f.end) return {};
  return std::string_view(t->text).substr(f.begin, f.end - f.begin);
}

// The byte column (from 1) of a position on its line.
int byte_column(const text_view& v, position at) {
  // The request's line is from 0 while line_of counts from 1; the 1 added at the end makes the
  // column count from 1 as well.
  const std::string_view line = line_of(v, at.line + 1);
  return static_cast<int>(bytes_of_units(line, at.character, v.encoding)) + 1;
}

// The field under a place, or the last one before it on its line.
std::optional<size_t> field_near(const text_seen& t, int line, int column) {
  const auto after = std::upper_bound(t.fields.begin(), t.fields.end(), std::pair(line, column),
                                      [](const std::pair<int, int>& place, const field_seen& f) {
                                        return place < std::pair(f.line, f.column);
                                      });
  if (after != t.fields.begin()) {
    const size_t i = static_cast<size_t>(after - t.fields.begin()) - 1;
    if (t.fields[i].line == line) return i;
  }
  // With nothing before the place on its line, the first field after it on the same line is taken,
  // so a cursor in leading blanks still finds the row.
  if (after != t.fields.end() && after->line == line) return static_cast<size_t>(after - t.fields.begin());
  return std::nullopt;
}

// The row a line holds: the row of the field under the place, else of any
// field of the line.
const row_seen* row_at(const text_seen& t, int line, int column) {
  const auto near = field_near(t, line, column);
  if (!near) return nullptr;
  if (const row_seen* r = t.row_holding(*near)) return r;
  // A field no row holds, such as a section header, is passed over by looking forward along the
  // line, then backward; the search never leaves the line.
  for (size_t i = *near; i < t.fields.size() && t.fields[i].line == line; ++i)
    if (const row_seen* r = t.row_holding(i)) return r;
  // The test i-- > 0 runs before the step, so the loop ends after index 0 without wrapping the
  // unsigned index.
  for (size_t i = *near; i-- > 0 && t.fields[i].line == line;)
    if (const row_seen* r = t.row_holding(i)) return r;
  return nullptr;
}

// The range column for hover and signature help; the integer bounds come from numeric_limits, so
// int16 reads "-32768 to 32767".
std::string type_range(field_type type) {
  switch (type) {
    case field_type::int32:
      return std::to_string(std::numeric_limits<int32_t>::min()) + " to " +
             std::to_string(std::numeric_limits<int32_t>::max());
    case field_type::int16:
      return std::to_string(std::numeric_limits<int16_t>::min()) + " to " +
             std::to_string(std::numeric_limits<int16_t>::max());
    case field_type::byte: return "0 to 255";
    case field_type::text: return "text up to a comma or the line's end";
  }
  return {};
}

std::string how_named(stored_how how) {
  switch (how) {
    case stored_how::rounded: return "rounded";
    case stored_how::narrowed: return "narrowed to 16 bits";
    case stored_how::wrapped: return "wrapped to 8 bits";
    case stored_how::raised: return "raised to the least value";
    case stored_how::replaced: return "replaced by a rule of the format";
    case stored_how::landed: return "moved to the 50 m grid";
    case stored_how::dropped: return "not stored";
  }
  return {};
}

// Markdown table cells hold no bar and no line end.
std::string cell_text(std::string_view s) {
  std::string out;
  for (const char c : s) out += c == '|' ? '/' : (c == '\n' || c == '\r') ? ' ' : c;
  return out;
}

// The bytes pass through shown_text for the client's encoding before they are made fit for a cell.
std::string value_text(const text_view& v, std::string_view bytes) { return cell_text(shown_text(bytes, v.encoding)); }

const keyword_info* keyword_of_line(text_role role, std::string_view line) {
  // Without a comma find gives npos and substr takes the whole line, so a keyword typed alone
  // still matches; matching only looks at keywords of this text's role.
  const size_t comma = line.find(',');
  const std::string_view field = trimmed(line.substr(0, comma));
  if (field.empty()) return nullptr;
  for (const keyword_info& k : keyword_table())
    if (k.text == role && field_names(k, field)) return &k;
  return nullptr;
}

// The row's keyword field in an example row as the table writes it.
std::string_view example_keyword(const keyword_info& k) {
  return trimmed(k.example.substr(0, k.example.find(',')));
}

// The example's values, in order, as the reader cuts them.
std::vector<std::string> example_values(const keyword_info& k) {
  // Cuts the table's example with the same field_cursor as the reader, so placeholders match what
  // the reader would take; a read failure keeps the values cut so far and fewer values leave the
  // rest to field names.
  std::vector<std::string> out;
  field_cursor c(k.example);
  try {
    // Reads past the keyword field before the values.
    c.read_text();
    for (const field_info& f : k.fields) {
      if (c.at_end()) break;
      // Numbers are written back in decimal, so a placeholder shows the number as read rather than
      // the example's own spelling.
      out.push_back(f.type == field_type::text ? c.read_text() : std::to_string(c.read_number(INT64_MIN / 2, INT64_MAX / 2, "a number")));
    }
  } catch (const read_failure&) {
  }
  return out;
}

// Puts a backslash before $, } and backslash, which snippet syntax would otherwise read as a tab
// stop, a placeholder end or an escape.
std::string snippet_escaped(std::string_view s) {
  std::string out;
  for (const char c : s) {
    if (c == '$' || c == '}' || c == '\\') out += '\\';
    out += c;
  }
  return out;
}

// The section header that a line stands under, in lower case; empty when none.
std::string section_at(const text_view& v, int line) {
  const std::span<const std::string_view> headers = section_headers(v.role());
  const lines all(v.bytes);
  for (int n = std::min(line, all.count()); n >= 1; --n) {
    const std::string_view text = trimmed(all.line(n));
    if (text.empty() || text.front() != '[') continue;
    const std::string field = lower(trimmed(text.substr(0, text.find(','))));
    for (const std::string_view h : headers)
      if (field == h) return field;
  }
  return {};
}

// Any file name other than the train file's, an empty one included, maps to the line text's URI.
const std::string& uri_of_file(const text_view& v, const std::string& file) {
  const scenario_identity& id = v.state.pair.id;
  if (file == train_file_name(id)) return v.train_uri;
  return v.line_uri;
}

json lsp_diagnostic(const diagnostic& d, std::string_view line_text, const text_view& v,
                    const text_seen* related_text) {
  // Severity is 1 for errors and 2 for every other level; a diagnostic without a line sends width
  // 0, so its range is empty.
  json out = {{"range", lsp_range(line_text, d.line, d.column, d.line > 0 ? d.width : 0, v.encoding)},
              {"severity", d.level == severity::error ? 1 : 2},
              {"source", "scenario-builder"},
              {"code", d.name},
              {"message", d.message}};
  if (d.code) out["data"] = {{"error", code_of(*d.code)}};
  // Related information is added only when the holder's text was read by the build, since its line
  // is needed to convert columns.
  if (d.related && related_text) {
    const text_place& p = *d.related;
    out["relatedInformation"] = json::array(
        {{{"location",
           {{"uri", uri_of_file(v, p.file)},
            {"range", lsp_range(related_text->line(p.line), p.line, p.column, p.width, v.encoding)}}},
          {"message", "the row that holds the cell"}}});
  }
  return out;
}

const text_seen* text_of_file(const text_view& v, const std::string& file) {
  // Null when no build has run or the named text was not read, so callers never convert columns
  // against text the reader did not cut.
  if (!v.state.build) return nullptr;
  const text_seen* t = v.state.build->log.text_named(file);
  return t && t->read ? t : nullptr;
}

// The diagnostics of the check that stand in this text.
template <typename F>
void each_diagnostic_here(const text_view& v, F&& f) {
  // With no train number, the line text takes every diagnostic and the train text none. Otherwise
  // the train text takes only those naming its file, and the line text takes its own and any
  // naming another file or none. Example: a diagnostic with an empty file goes to the line text.
  const std::string& mine = v.line_text ? line_file_name(v.state.pair.id) : train_file_name(v.state.pair.id);
  // A line text with no train text beside it holds every diagnostic; an
  // unplaced one stands in the line text too.
  const bool alone = v.state.pair.id.train_number.empty();
  for (const diagnostic& d : v.state.report.diagnostics) {
    const bool here = alone ? v.line_text
                            : d.file == mine || (v.line_text && d.file != train_file_name(v.state.pair.id));
    if (here) f(d);
  }
}

json text_edit(std::string_view line_text, int line, int column, int width, const std::string& bytes,
               text_encoding e) {
  // The new bytes pass through shown_text, so the edit arrives in the client's encoding while the
  // range is counted on the line it replaces.
  return {{"range", lsp_range(line_text, line, column, width, e)}, {"newText", shown_text(bytes, e)}};
}

}  // namespace

// Compares the read bytes with the shown ones in full: any edit since the build makes this null,
// so fields and rows of an older text are never mapped onto the new one.
const text_seen* text_view::seen() const {
  if (!state.build) return nullptr;
  const text_seen& t = line_text ? state.build->log.line : state.build->log.train;
  return t.read && t.text == bytes ? &t : nullptr;
}

// Accepts only whole numbers from 0 to the largest int32 and throws the json library's type or
// range errors otherwise; line is checked before character.
position position_of(const json& p) {
  // Only whole numbers a line can have: a fraction or a number past int
  // would not convert safely.
  const auto coordinate = [&](const char* name) {
    const json& v = p.at(name);
    if (!v.is_number_integer()) throw json::type_error::create(302, std::string(name) + " is no whole number", &v);
    const auto n = v.get<int64_t>();
    if (n < 0 || n > std::numeric_limits<int32_t>::max())
      throw json::out_of_range::create(401, std::string(name) + " is out of range", &v);
    return static_cast<int>(n);
  };
  return {coordinate("line"), coordinate("character")};
}

json diagnostics_of(const text_view& line, const text_view& train) {
  // Every view's URI gets an array, an empty one included; if both views share a URI the train
  // text's list replaces the line text's.
  json out = json::object();
  for (const text_view* v : {&line, &train}) {
    json list = json::array();
    each_diagnostic_here(*v, [&](const diagnostic& d) {
      const text_seen* related = d.related ? text_of_file(*v, d.related->file) : nullptr;
      // Converts columns against d.source, the line the check saw, rather than the current bytes.
      list.push_back(lsp_diagnostic(d, d.source, *v, related));
    });
    out[v->uri] = std::move(list);
  }
  return out;
}

json hover(const text_view& v, position at) {
  // Without a row under the place, a field on this line after an earlier build error in the same
  // file yields a note that the build stopped before reading it; anything else gives null.
  const text_seen* t = v.seen();
  if (t == nullptr) return nullptr;
  const int line = at.line + 1;
  const int column = byte_column(v, at);
  const row_seen* r = row_at(*t, line, column);
  if (r == nullptr || r->info == nullptr) {
    if (const auto f = field_near(*t, line, column))
      if (t->fields[*f].line == line && v.state.build->log.ended_with) {
        const build_error& e = *v.state.build->log.ended_with;
        if (e.file == t->file && e.line > 0 && e.line < line)
          return {{"contents", {{"kind", "markdown"},
                                {"value", "Not read: the build stopped at the error at line " +
                                              std::to_string(e.line) + "."}}}};
      }
    return nullptr;
  }
  const keyword_info& k = *r->info;
  std::string md = "**" + std::string(k.keyword) + "**: " + std::string(k.noun) + ", under " +
                   std::string(k.section) + "\n\n| field | unit | range | value | meaning |\n|---|---|---|---|---|\n";
  const std::optional<size_t> under = field_near(*t, line, column);
  for (size_t i = 0; i < k.fields.size(); ++i) {
    const field_info& f = k.fields[i];
    std::string value = "(not read)";
    // Fields past values_read show "(not read)"; read ones show the token as the client's text,
    // made fit for a cell.
    if (i < r->values_read) value = value_text(v, token(v, t->fields[r->first_value + i]));
    // The field under the cursor is the one whose name is set in bold.
    const bool here = under && *under == r->first_value + i;
    md += "| " + std::string(here ? "**" : "") + std::string(f.name) + (here ? "**" : "") + " | " +
          std::string(f.unit) + " | " + type_range(f.type) + " | " + value + " | " + cell_text(f.meaning) + " |\n";
  }
  md += "\n**What the build made of it**\n\n";
  if (!r->complete) md += "- the row was not read to its end\n";
  if (!r->placed.empty()) {
    md += "- cells:";
    for (const auto& [cell, kind] : r->placed) md += " " + std::to_string(cell) + " (" + cell_kind_name(kind) + ");";
    // Turns the trailing ';' of the last cell into the line end.
    md.back() = '\n';
  }
  for (const int64_t cell : r->refused)
    md += "- cell " + std::to_string(cell) + " was taken by another item\n";
  for (const stored_value& s : r->stored) {
    // A stored value is named by its own text first, then by the field at its index, else as
    // "value N" counting from 1, so an index past the fields still reads sensibly.
    const std::string name = !s.what.empty() ? std::string(s.what)
                             : s.value < k.fields.size() ? std::string(k.fields[s.value].name)
                                                         : "value " + std::to_string(s.value + 1);
    md += "- " + name + ": written " + std::to_string(s.written) + ", stored " + std::to_string(s.stored) + " (" +
          how_named(s.how) + (s.cell >= 0 ? ", cell " + std::to_string(s.cell) : "") + ")\n";
  }
  std::vector<int64_t> own;
  for (const auto& [cell, kind] : r->placed) own.push_back(cell);
  std::string points;
  int counted = 0;
  // Counts the protection pass's points whose slowdown cell is one of this row's placed cells.
  // Example: placed cells 60 and 61 and points at 58 and 59 for cell 60 give "2 speed-reduction
  // points in cells 58, 59".
  for (const point_seen& p : v.state.build->log.points_added)
    if (std::find(own.begin(), own.end(), p.slowdown_cell) != own.end()) {
      ++counted;
      points += " " + std::to_string(p.cell) + (p.lowered ? " (lowered)" : "") + ",";
    }
  if (counted > 0) {
    points.pop_back();
    md += "- the protection pass added " + std::to_string(counted) + " speed-reduction point" +
          (counted == 1 ? "" : "s") + " in cell" + (counted == 1 ? "" : "s") + points + "\n";
  }
  // table_row 0 means no table row; the index is also checked against the model's table size
  // before it is read.
  if (r->table_row > 0 && static_cast<size_t>(r->table_row) < v.state.build->model.scenario_table.size()) {
    const table_entry& e = v.state.build->model.scenario_table[static_cast<size_t>(r->table_row)];
    md += "- table row " + std::to_string(r->table_row) + ": kind " + std::to_string(e.kind) + ", from " +
          std::to_string(e.range_start) + " to " + std::to_string(e.range_end) + " m, position " +
          std::to_string(e.position) + (e.text.empty() ? "" : ", text \"" + value_text(v, e.text) + "\"") + "\n";
  }
  // "stored as written" appears only when no other fact about the row was listed.
  if (r->placed.empty() && r->stored.empty() && r->table_row == 0 && r->complete)
    md += "- stored as written\n";
  const field_seen& kf = t->fields[r->keyword_field];
  json range = field_range(v, kf);
  return {{"contents", {{"kind", "markdown"}, {"value", md}}}, {"range", range}};
}

json completion(const text_view& v, position at) {
  const lines all(v.bytes);
  const std::string_view line = all.line(at.line + 1);
  // Only the bytes before the cursor count; the character is converted from client units to bytes
  // first.
  const std::string_view before = line.substr(0, bytes_of_units(line, at.character, v.encoding));
  json items = json::array();
  // Only the line's first field names a row; after a comma nothing is offered.
  if (before.find(',') != std::string_view::npos) return {{"isIncomplete", false}, {"items", items}};
  const std::string_view typed = trimmed(before);
  // After '[' only section headers are offered, inserted without the bracket already typed.
  if (!typed.empty() && typed.front() == '[') {
    for (const std::string_view h : section_headers(v.role()))
      items.push_back({{"label", std::string(h)}, {"kind", 9}, {"insertText", std::string(h).substr(1)}});
    return {{"isIncomplete", false}, {"items", items}};
  }
  // Keywords are limited to the section the line stands under; with no header above, every keyword
  // of the role is offered.
  const std::string section = section_at(v, at.line + 1);
  for (const keyword_info& k : keyword_table()) {
    if (k.text != v.role()) continue;
    if (!section.empty() && lower(k.section) != section) continue;
    std::string detail, snippet = snippet_escaped(example_keyword(k));
    const std::vector<std::string> values = example_values(k);
    for (size_t i = 0; i < k.fields.size(); ++i) {
      const field_info& f = k.fields[i];
      detail += (i ? ", " : "") + std::string(f.name);
      // The example's value fills the placeholder, else the field's name. Example: an example "k,
      // 10, 20" gives the snippet "k, ${1:10}, ${2:20}".
      const std::string placeholder = i < values.size() ? values[i] : std::string(f.name);
      snippet += ", ${" + std::to_string(i + 1) + ":" + snippet_escaped(placeholder) + "}";
    }
    std::string doc = std::string(k.noun) + " (" + std::string(k.section) + "): ";
    for (const field_info& f : k.fields)
      doc += "\n- " + std::string(f.name) + (f.unit.empty() ? "" : " [" + std::string(f.unit) + "]") + ": " +
             std::string(f.meaning);
    doc += "\n\nExample: `" + std::string(k.example) + "`";
    items.push_back({{"label", std::string(k.keyword)},
                     {"kind", 15},
                     {"detail", detail},
                     {"documentation", {{"kind", "markdown"}, {"value", doc}}},
                     {"insertText", snippet},
                     {"insertTextFormat", 2},
                     {"filterText", std::string(example_keyword(k))}});
  }
  return {{"isIncomplete", false}, {"items", items}};
}

json signature_help(const text_view& v, position at) {
  const lines all(v.bytes);
  const std::string_view line = all.line(at.line + 1);
  const std::string_view before = line.substr(0, bytes_of_units(line, at.character, v.encoding));
  const keyword_info* k = keyword_of_line(v.role(), line);
  // Needs a known keyword on the line and a comma before the cursor; on the keyword itself no
  // signature is shown.
  if (k == nullptr || before.find(',') == std::string_view::npos) return nullptr;
  // How many values the cursor has passed, cut as the reader cuts them.
  size_t passed = 0;
  field_cursor c(before);
  try {
    c.read_text();
    // Cuts values as the reader does, stopping at the end of the text before the cursor, at the
    // last field, or at the first failure.
    while (!c.at_end() && passed < k->fields.size()) {
      if (k->fields[passed].type == field_type::text)
        c.read_text();
      else
        c.read_number(INT64_MIN / 2, INT64_MAX / 2, "a number");
      ++passed;
    }
  } catch (const read_failure&) {
  }
  const char last = before.empty() ? ' ' : before.back();
  const bool between = last == ',' || last == ' ' || last == '\t';
  // When the last character is part of a value, that value is still being typed and is the active
  // one; after a comma, blank or tab the next field is. The result is held to the last field.
  size_t active = passed > 0 && !between ? passed - 1 : passed;
  if (active >= k->fields.size()) active = k->fields.size() - 1;
  std::string label = std::string(example_keyword(*k));
  json parameters = json::array();
  for (const field_info& f : k->fields) {
    label += ", ";
    const int start = static_cast<int>(label.size());
    label += std::string(f.name);
    // Parameter labels are start and end offsets into the signature's label, so names that occur
    // twice still point at the right place.
    parameters.push_back({{"label", {start, static_cast<int>(label.size())}},
                          {"documentation", (f.unit.empty() ? "" : "[" + std::string(f.unit) + "] ") +
                                                std::string(f.meaning) + " (" + type_range(f.type) + ")"}});
  }
  return {{"signatures", json::array({{{"label", label},
                                       {"documentation", std::string(k->noun) + ", under " + std::string(k->section)},
                                       {"parameters", parameters}}})},
          {"activeSignature", 0},
          {"activeParameter", static_cast<int>(active)}};
}

json inlay_hints(const text_view& v, int first_line, int last_line) {
  json out = json::array();
  const text_seen* t = v.seen();
  if (t == nullptr) return out;
  // Needs rows sorted by their keyword's line; request lines are from 0, hence the 1 added on each
  // bound.
  const auto from = std::lower_bound(t->rows.begin(), t->rows.end(), first_line + 1, [&](const row_seen& r, int l) {
    return t->fields[r.keyword_field].line < l;
  });
  for (auto it = from; it != t->rows.end() && t->fields[it->keyword_field].line <= last_line + 1; ++it) {
    const row_seen& r = *it;
    if (r.info == nullptr) continue;
    // Puts each read field's name before its value, no further than the fields the keyword
    // declares.
    for (size_t i = 0; i < r.values_read && i < r.info->fields.size(); ++i) {
      const field_seen& f = t->fields[r.first_value + i];
      const std::string_view l = t->line(f.line);
      out.push_back({{"position", lsp_position(l, f.line, static_cast<size_t>(f.column - 1), v.encoding)},
                     {"label", std::string(r.info->fields[i].name) + ":"},
                     {"kind", 2},
                     {"paddingRight", true}});
    }
    if (!r.placed.empty() && r.values_read > 0) {
      const field_seen& f = t->fields[r.first_value];
      std::string label = r.placed.size() == 1 ? "cell" : "cells";
      for (size_t i = 0; i < r.placed.size(); ++i) label += (i ? ", " : " ") + std::to_string(r.placed[i].first);
      // The placed cells go right after the first value: its column from 0 plus its byte width.
      out.push_back({{"position", lsp_position(t->line(f.line), f.line, f.end - f.begin + static_cast<size_t>(f.column - 1),
                                               v.encoding)},
                     {"label", label},
                     {"kind", 1},
                     {"paddingLeft", true}});
    }
  }
  return out;
}

json document_symbols(const text_view& v) {
  json sections = json::array();
  const text_seen* t = v.seen();
  if (t == nullptr) return sections;
  const std::span<const std::string_view> headers = section_headers(v.role());
  // The count of line starts is the text's last line from 1; the final section is closed there.
  const int last_line = static_cast<int>(t->line_starts.size());
  const auto line_range = [&](int first, int last) {
    return json{{"start", {{"line", first - 1}, {"character", 0}}},
                {"end", {{"line", last - 1}, {"character", units_of(t->line(last), t->line(last).size(), v.encoding)}}}};
  };
  struct open_section {
    json symbol;
    int first = 0;
  };
  std::optional<open_section> current;
  const auto close = [&](int last) {
    if (!current) return;
    // A section ends at the line before the next header, never before its own header line.
    current->symbol["range"] = line_range(current->first, std::max(current->first, last));
    sections.push_back(std::move(current->symbol));
    current.reset();
  };
  size_t next_row = 0;
  for (size_t i = 0; i < t->fields.size(); ++i) {
    const field_seen& f = t->fields[i];
    while (next_row < t->rows.size() && t->rows[next_row].keyword_field < i) ++next_row;
    const std::string name = lower(trimmed(token(v, f)));
    // A field opens a section only when no row holds it and its lowered text is one of the role's
    // headers; rows before the first header have no section and are dropped.
    if (!name.empty() && name.front() == '[' && t->row_holding(i) == nullptr &&
        std::find(headers.begin(), headers.end(), name) != headers.end()) {
      close(f.line - 1);
      current = open_section{{{"name", name}, {"kind", 3}, {"selectionRange", field_range(v, f)},
                              {"children", json::array()}},
                             f.line};
      continue;
    }
    if (next_row < t->rows.size() && t->rows[next_row].keyword_field == i && current) {
      const row_seen& r = t->rows[next_row];
      if (r.info == nullptr || (r.info->id != keyword_id::stazione && r.info->id != keyword_id::rallentamento))
        continue;
      std::string label;
      if (r.values_read > 0) label = value_text(v, token(v, t->fields[r.first_value])) + " m";
      // A station's label puts its text fields before the position. Example: position 500 and a
      // text field X give "X, 500 m"; a slowdown with 500 and 40 gives "slowdown at 500 m, 40
      // km/h".
      if (r.info->id == keyword_id::stazione) {
        for (size_t k = 0; k < r.values_read && k < r.info->fields.size(); ++k)
          if (r.info->fields[k].type == field_type::text)
            label = value_text(v, token(v, t->fields[r.first_value + k])) + ", " + label;
      } else if (r.values_read > 1) {
        label = "slowdown at " + label + ", " + value_text(v, token(v, t->fields[r.first_value + 1])) + " km/h";
      }
      if (label.empty()) label = std::string(r.info->noun);
      // A child covers every line its read values run over, up to its last value.
      const int last = r.values_read > 0 ? t->fields[r.first_value + r.values_read - 1].line : f.line;
      current->symbol["children"].push_back({{"name", label},
                                             {"kind", r.info->id == keyword_id::stazione ? 20 : 24},
                                             {"range", line_range(f.line, last)},
                                             {"selectionRange", field_range(v, f)}});
    }
  }
  close(last_line);
  return sections;
}

json definition(const text_view& v, position at) {
  json out = nullptr;
  const int line = at.line + 1;
  const int column = byte_column(v, at);
  // The first diagnostic on the cursor's line with a holder in a read text wins; the column is not
  // used, so any place on the line leads there.
  each_diagnostic_here(v, [&](const diagnostic& d) {
    if (!out.is_null() || !d.related || d.line != line) return;
    const text_seen* related = text_of_file(v, d.related->file);
    if (related == nullptr) return;
    // The whole line of the fault leads to the holder: the author need not
    // aim at the keyword.
    static_cast<void>(column);
    const text_place& p = *d.related;
    out = {{"uri", uri_of_file(v, p.file)},
           {"range", lsp_range(related->line(p.line), p.line, p.column, p.width, v.encoding)}};
  });
  return out;
}

json code_actions(const text_view& v, int first_line, int last_line) {
  json out = json::array();
  each_diagnostic_here(v, [&](const diagnostic& d) {
    // Request lines are from 0 and diagnostic lines from 1; only diagnostics in the asked lines
    // that carry a fix give an action.
    if (!d.fix || d.line < first_line + 1 || d.line > last_line + 1) return;
    const text_seen* fixed = text_of_file(v, d.fix->at.file);
    if (fixed == nullptr) return;
    const text_place& p = d.fix->at;
    const text_seen* related = d.related ? text_of_file(v, d.related->file) : nullptr;
    json edit = text_edit(fixed->line(p.line), p.line, p.column, p.width, d.fix->text, v.encoding);
    out.push_back({{"title", d.fix->title},
                   {"kind", "quickfix"},
                   {"isPreferred", true},
                   {"diagnostics", json::array({lsp_diagnostic(d, d.source, v, related)})},
                   {"edit", {{"changes", {{uri_of_file(v, p.file), json::array({edit})}}}}}});
  });
  return out;
}

json formatting(const text_view& v) {
  json edits = json::array();
  const text_seen* t = v.seen();
  if (t == nullptr) return edits;
  // A row is put into columns only when it stands alone on its line, keyword
  // first, every value read and nothing after the last: then only blanks
  // change, where the reader skips them.
  struct row_line {
    const row_seen* row;
    int line;
  };
  // Group 0 holds rows before any header; each header between rows opens a new group, and columns
  // are measured per group.
  std::vector<std::vector<row_line>> sections(1);
  std::vector<int> last_line_of_field_line;
  int previous_line = 0;
  size_t next_field = 0;
  for (const row_seen& r : t->rows) {
    const field_seen& k = t->fields[r.keyword_field];
    // A section header between rows starts a new group.
    for (; next_field < r.keyword_field; ++next_field) {
      const std::string_view tok = trimmed(token(v, t->fields[next_field]));
      if (!tok.empty() && tok.front() == '[') sections.emplace_back();
    }
    // Skips this row's keyword and values, so the next scan starts after them.
    next_field = r.keyword_field + 1 + r.values_read;
    if (r.info == nullptr || !r.complete || r.values_read != r.info->fields.size() || r.values_read == 0) continue;
    if (k.line == previous_line) continue;
    const size_t last = r.first_value + r.values_read - 1;
    if (t->fields[last].line != k.line) continue;
    // Rows with another field before the keyword or after the last value on the same line are left
    // alone, so no other text on the line moves.
    if (r.keyword_field > 0 && t->fields[r.keyword_field - 1].line == k.line) continue;
    if (last + 1 < t->fields.size() && t->fields[last + 1].line == k.line) continue;
    if (r.first_value != r.keyword_field + 1) continue;
    previous_line = k.line;
    sections.back().push_back({&r, k.line});
  }
  for (const std::vector<row_line>& section : sections) {
    size_t keyword_width = 0;
    // Value widths are kept per keyword, so rows of the same keyword align with each other and the
    // keyword column is padded to the group's widest keyword.
    std::map<const keyword_info*, std::vector<size_t>> widths;
    for (const row_line& rl : section) {
      const row_seen& r = *rl.row;
      keyword_width = std::max(keyword_width, token(v, t->fields[r.keyword_field]).size());
      std::vector<size_t>& w = widths[r.info];
      w.resize(r.values_read, 0);
      for (size_t i = 0; i < r.values_read; ++i)
        w[i] = std::max(w[i], token(v, t->fields[r.first_value + i]).size());
    }
    for (const row_line& rl : section) {
      const row_seen& r = *rl.row;
      const std::vector<size_t>& w = widths[r.info];
      const std::string_view keyword = token(v, t->fields[r.keyword_field]);
      std::string line(keyword);
      line += ',';
      line.append(keyword_width - keyword.size(), ' ');
      for (size_t i = 0; i < r.values_read; ++i) {
        const std::string_view value = token(v, t->fields[r.first_value + i]);
        const bool text = r.info->fields[i].type == field_type::text;
        line += ' ';
        // Numbers are padded before, text after, and the last value is never padded. Example:
        // values 5 and 40 in one column of width 2 are written "  5" and " 40".
        if (!text) line.append(w[i] - value.size(), ' ');
        line += value;
        if (i + 1 < r.values_read) {
          if (text) line.append(w[i] - value.size(), ' ');
          line += ',';
        }
      }
      const std::string_view old = t->line(rl.line);
      // A line already in columns gives no edit; otherwise the whole line is replaced from column
      // 1.
      if (old == line) continue;
      edits.push_back(text_edit(old, rl.line, 1, static_cast<int>(old.size()), line, v.encoding));
    }
  }
  return edits;
}

}  // namespace sb::lsp
