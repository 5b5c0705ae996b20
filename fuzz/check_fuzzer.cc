// libFuzzer target for the check of authors' texts: every build the check
// makes, the warnings and faults it names, and both of its reports (text
// and JSON), on two texts held in memory. The input is laid out as the
// reader's fuzzer takes it (fuzz/fuzz_input.h), so the two share seeds. Routes longer than
// 30 km are passed over: the check builds up to 200 times a text.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <string_view>

#include "app/diagnostics_output.h"
#include "builder/scenario_files.h"
#include "check/scenario_check.h"
#include "fuzz_input.h"
#include "support/memory_file_system.h"

namespace {

constexpr const char* folder = "/f";
constexpr int64_t route_cap = 30000;

[[noreturn]] void broken(const char* what) {
  std::fprintf(stderr, "check_fuzzer: %s\n", what);
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const sb::fuzz::fuzz_input in = sb::fuzz::split_input(data, size);
  if (sb::fuzz::route_beyond(in.line, route_cap)) return -1;

  const sb::scenario_identity id{"Prova", "7"};
  sb::test::memory_file_system fs;
  fs.keep_written = false;
  if (!in.line_missing) fs.files[sb::join_path(folder, sb::line_file_name(id))] = std::string(in.line);
  if (in.train) fs.files[sb::join_path(folder, sb::train_file_name(id))] = std::string(*in.train);
  const auto before = fs.files;

  const sb::check_report report = sb::check_scenario({id, in.geometry, folder, ""}, fs);
  if (!report.io) broken("a check in memory failed to read");
  if (fs.files != before || !fs.written_sizes.empty()) broken("the check changed or wrote a file");

  std::ostringstream text, json;
  sb::print_text(report.diagnostics, text);
  sb::print_json(report.diagnostics, json);
  for (const sb::diagnostic& d : report.diagnostics) {
    if (d.line < 0 || d.column < 0) broken("a diagnostic at a negative place");
    if (d.level == sb::severity::error && !d.code) broken("an error without its code");
  }
  return 0;
}
