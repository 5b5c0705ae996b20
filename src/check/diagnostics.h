// What the check of authors' texts reports: errors and warnings, each at
// its place in a text.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "builder/error_codes.h"

namespace sb {

enum class severity { error, warning };

// What a warning says of the text. `not_read`: part of what the author wrote
// is not read as written (a row dropped, a text passed over, values taken
// from another line), so compile refuses it unless told to accept it.
// `stored_as`: everything is read, but a value or an item is stored
// otherwise than written, or not as the author surely meant.
enum class warning_class { not_read, stored_as };
// A place in one of the texts: a line, a column and how many bytes.
struct text_place {
  std::string file;  // as the diagnostic names its own file
  int line = 0;      // from 1
  int column = 0;    // from 1
  int width = 0;

  bool operator==(const text_place&) const = default;
};

// A mend the check can name for its fault: the bytes at `at` replaced by
// `text` (a width of 0 inserts). The check offers it; nothing applies it
// unasked.
struct text_fix {
  std::string title;  // "write `segnale`"
  text_place at;
  std::string text;

  bool operator==(const text_fix&) const = default;
};

struct diagnostic {
  std::string file;  // as the author named it, folder included; empty when none
  int line = 0;      // from 1; 0 when none
  int column = 0;    // from 1; 0 when none
  severity level = severity::warning;
  std::optional<error> code;        // errors only
  std::string name;                 // short name: "unknown-keyword", "signal-cell-taken"
  std::optional<int32_t> chainage;  // when there is one
  std::string message;
  std::string source;               // the text of the line, to show under the message
  int width = 1;                    // how many bytes of the line the fault covers
  warning_class kind = warning_class::stored_as;  // warnings only
  std::optional<text_place> related;  // the row that holds a cell the fault's item needed
  std::optional<text_fix> fix;

  bool operator==(const diagnostic&) const = default;
};

struct diagnostic_counts {
  int errors = 0;
  int warnings = 0;
};
diagnostic_counts count(const std::vector<diagnostic>& diagnostics);
// How many warnings of one class.
int count_of(const std::vector<diagnostic>& diagnostics, warning_class kind);

}  // namespace sb
