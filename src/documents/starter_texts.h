// A small scenario for an author's first steps, under the author's own
// route name and train number: 5 km of line, two stations, one signal and
// one slowdown, written as the format's reference writes rows. It checks
// clean and compiles; the author edits it from there.
#pragma once

#include <string>

namespace sb {

// The two texts, with CR LF line ends, as their bytes. They name neither
// route nor train: the files' names carry those.
std::string starter_line_text();
std::string starter_train_text();

}  // namespace sb
