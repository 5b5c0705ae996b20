/*
 * Defines the check subcommand and runs it: it checks the names, takes the folder lock shared,
 * checks the texts in memory, and prints the diagnostics as text or JSON with an exit status from
 * their counts. Every failure message written to err also passes through a tee into a string, so
 * in JSON mode the last one can be told on stdout as a failure object.
 */
#include "app/check_command.h"

#include <CLI/CLI.hpp>

#include <ostream>
#include <streambuf>
#include <string>

#include "app/diagnostics_output.h"
#include "app/tool_options.h"
#include "check/scenario_check.h"

namespace sb {

// The folder "." is passed on as an empty shown folder; any other folder is shown as given.
std::string shown_folder(const std::string& dir) { return dir == "." ? std::string() : dir; }

CLI::App* add_check_command(CLI::App& app, check_command_options& o) {
  CLI::App* cmd = app.add_subcommand(
      "check",
      "Report every error and warning of ROUTE_linea.txt and ROUTE_TRAIN-.txt in DIR; writes nothing.\n"
      "Exit status: 0 no error, 1 errors (or warnings with --strict), 2 usage or input/output failure.");
  add_scenario_options(*cmd, o.route, o.train, o.dir, "Folder of the texts");
  add_format_option(*cmd, o.format, {output_format::text, output_format::json});
  cmd->add_flag("--strict", o.strict, "Count warnings as errors");
  cmd->add_flag("--no-plan", o.no_plan, "Do not read the curves, as compile --no-plan");
  add_wait_option(*cmd, o.wait);
  return cmd;
}

namespace {

// Writes to two streams at once: the failure lines go to stderr as ever,
// and are kept for the JSON object that tells them on stdout.
class tee_buffer : public std::streambuf {
 public:
  tee_buffer(std::ostream& to, std::string& kept) : to_(to), kept_(kept) {}

 protected:
  int overflow(int c) override {
    // EOF is not a character: it is acknowledged and nothing is written.
    if (c == traits_type::eof()) return traits_type::not_eof(c);
    to_.put(static_cast<char>(c));
    kept_ += static_cast<char>(c);
    return c;
  }
  // Bulk writes go to both targets at once, with the full count reported as written.
  std::streamsize xsputn(const char* s, std::streamsize n) override {
    to_.write(s, n);
    kept_.append(s, static_cast<size_t>(n));
    return n;
  }

 private:
  std::ostream& to_;
  std::string& kept_;
};

// The last failure line told, without the program's prefix and line end.
std::string last_failure(const std::string& told) {
  std::string s = told;
  while (!s.empty() && s.back() == '\n') s.pop_back();
  if (const size_t nl = s.rfind('\n'); nl != std::string::npos) s.erase(0, nl + 1);
  if (s.rfind(failure_prefix, 0) == 0) s.erase(0, failure_prefix.size());
  return s;
}

}  // namespace

exit_status run_check(const check_command_options& o, file_system& fs, std::ostream& out, std::ostream& err_stream) {
  std::string told;
  tee_buffer tee(err_stream, told);
  std::ostream err(&tee);
  const auto failed = [&](const char* kind) {
    // Flushes before `told` is read, so it holds every byte of the last message.
    err.flush();
    if (o.format == output_format::json) print_json_failure(kind, last_failure(told), out);
    return exit_status::failure;
  };
  if (!check_scenario_names("check", o.route, o.train, err)) return failed("usage");
  // Shared with other readers: a set a killed run left half replaced is
  // finished first.
  const auto held = take_folder_lock(fs, o.dir, true, o.wait, err);
  if (!held) return failed("input-output");
  if (!texts_named_as_given("check", o.route, o.train, fs, o.dir, err)) return failed("usage");
  // Geometry 0 with --no-plan and 1 otherwise; the shown folder is only for how paths appear in
  // messages.
  const check_options options{{o.route, o.train}, o.no_plan ? 0 : 1, o.dir, shown_folder(o.dir)};
  const check_report report = check_scenario(options, fs);
  if (!report.io) {
    // An input/output failure goes out as a failure line, so in JSON mode it is also told on
    // stdout.
    failure_line(err) << report.io.message << "\n";
    return failed("input-output");
  }
  const diagnostic_counts c = count(report.diagnostics);
  if (o.format == output_format::json) {
    print_json(report.diagnostics, out, o.strict);
  } else {
    print_text(report.diagnostics, out);
    out << o.route << " " << o.train << ": " << counts_text(c);
    if (o.strict && c.warnings > 0) out << (c.warnings == 1 ? " (--strict: the warning counts as an error)" : " (--strict: the warnings count as errors)");
    out << "\n";
  }
  // A fault when there is any error, or any warning under --strict; done otherwise, so warnings
  // alone pass without --strict.
  return c.errors > 0 || (o.strict && c.warnings > 0) ? exit_status::fault : exit_status::done;
}

}  // namespace sb
