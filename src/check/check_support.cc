/*
 * Supports the check of authors' texts. It tallies diagnostics by level and warning class, and
 * cuts a field's bytes out of its text by the field's begin and end offsets. It suggests the
 * nearest keyword for a mistyped first word and reads a field's number again as the reader would.
 * at_field builds a diagnostic at a field, takes the source line from line_text, and sizes the
 * caret from the same offsets that token uses.
 */
#include "check/check_support.h"

#include <algorithm>
#include <cctype>

namespace sb {

diagnostic_counts count(const std::vector<diagnostic>& diagnostics) {
  diagnostic_counts c;
  // Each diagnostic counts once, and any level other than error counts as a warning.
  for (const diagnostic& d : diagnostics) (d.level == severity::error ? c.errors : c.warnings) += 1;
  return c;
}

int count_of(const std::vector<diagnostic>& diagnostics, warning_class kind) {
  int n = 0;
  // Errors are skipped whatever their kind holds, because kind has meaning only for warnings.
  for (const diagnostic& d : diagnostics) n += d.level == severity::warning && d.kind == kind;
  return n;
}

namespace check {

std::string_view token(const text_seen& t, const field_seen& f) {
  return std::string_view(t.text).substr(f.begin, f.end - f.begin);
}

std::string_view line_text(const text_seen& t, int line) { return t.line(line); }

std::string quoted(std::string_view bytes, size_t most) { return quoted_for_message(bytes, most); }

namespace {

// Uses a full (|a|+1) by (|b|+1) table. For example "segnael" against "segnale" gives 1 through
// the swap step at the last two letters.
size_t edits(std::string_view a, std::string_view b) {
  // Levenshtein distance with adjacent transpositions counted as one edit.
  std::vector<std::vector<size_t>> d(a.size() + 1, std::vector<size_t>(b.size() + 1));
  for (size_t i = 0; i <= a.size(); ++i) d[i][0] = i;
  for (size_t j = 0; j <= b.size(); ++j) d[0][j] = j;
  for (size_t i = 1; i <= a.size(); ++i)
    for (size_t j = 1; j <= b.size(); ++j) {
      d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + (a[i - 1] == b[j - 1] ? 0 : 1)});
      if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1])
        d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
    }
  return d[a.size()][b.size()];
}

}  // namespace

std::optional<std::string> closest(std::string_view field, const std::vector<std::string>& words) {
  std::string first;
  size_t i = 0;
  while (i < field.size() && (field[i] == ' ' || field[i] == '\t')) ++i;
  for (; i < field.size() && first.size() < 40; ++i) {
    const auto c = static_cast<unsigned char>(field[i]);
    if (!std::isalpha(c) && c != '_' && c != '[' && c != ']') break;
    first += static_cast<char>(std::tolower(c));
  }
  // A word shorter than four characters gets no suggestion.
  if (first.size() < 4) return std::nullopt;
  std::optional<std::string> best;
  // Starting at 3 lets only 0, 1 or 2 edits win, and a later word must be strictly closer, so on a
  // tie the first word in `words` is kept.
  size_t best_edits = 3;
  for (const std::string& w : words) {
    const size_t e = edits(first, w);
    if (e < best_edits) {
      best_edits = e;
      best = w;
    }
  }
  return best;
}

int64_t number_of(const text_seen& t, const field_seen& f) {
  const std::string_view s = token(t, f);
  size_t i = 0;
  const bool negative = !s.empty() && s[0] == '-';
  if (negative) i = 1;
  int64_t v = 0;
  // Digits accumulate only while the value is below 2^40, and later digits are dropped, so v
  // cannot overflow.
  for (; i < s.size() && v < (int64_t{1} << 40); ++i) v = v * 10 + (s[i] - '0');
  return negative ? -v : v;
}

diagnostic at_field(const text_seen& t, const field_seen& f, const std::string& shown_file, severity level,
                    std::string name, std::string message) {
  diagnostic d;
  d.file = shown_file;
  d.line = f.line;
  d.column = f.column;
  d.level = level;
  d.name = std::move(name);
  d.message = std::move(message);
  d.source = std::string(line_text(t, f.line));
  // The width is the field's byte length, at least 1, so an empty field still gets a one-byte
  // caret.
  d.width = static_cast<int>(std::max<size_t>(1, f.end > f.begin ? f.end - f.begin : 1));
  return d;
}

}  // namespace check
}  // namespace sb
