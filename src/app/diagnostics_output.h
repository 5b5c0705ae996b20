// How the check's diagnostics are shown: as a compiler shows them, with the
// line and a caret under the field at fault, or as one JSON object.
#pragma once

#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

#include "check/diagnostics.h"

namespace sb {

// "FILE:LINE:COLUMN: error CODE at CHAINAGE m: MESSAGE" or
// "FILE:LINE:COLUMN: warning: MESSAGE [name, class]", then the source line and a
// caret line under it when there is one.
std::string diagnostic_text(const diagnostic& d);
void print_text(const std::vector<diagnostic>& diagnostics, std::ostream& out);

// {"diagnostics": [...], "errors": N, "warnings": N}; a missing line or
// column is null. With `strict` every warning is shown and counted as an
// error, keeping its class.
void print_json(const std::vector<diagnostic>& diagnostics, std::ostream& out, bool strict = false);

// The counts, with `strict` the warnings among the errors.
diagnostic_counts counted(const std::vector<diagnostic>& diagnostics, bool strict);

// {"error": {"kind": "usage", "message": "..."}}: a run that ended before
// it could check anything, for a reader of JSON.
void print_json_failure(std::string_view kind, std::string_view message, std::ostream& out);

// "2 errors, 1 warning"
std::string counts_text(const diagnostic_counts& c);

}  // namespace sb
