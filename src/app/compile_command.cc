/*
 * Defines the compile subcommand and runs it: after the name and lock checks, the scenario is
 * built in memory through a file system that never deletes the author's texts. Its warnings are
 * printed and judged, and only then are the compiled files written. Not-read warnings refuse the
 * build unless --accept-unread is given; stored-as warnings refuse it under --strict. On success
 * one summary line counts stations, signals, slowdowns, cells and plan points.
 */
#include "app/compile_command.h"

#include <CLI/CLI.hpp>

#include <ostream>

#include "app/check_command.h"
#include "app/diagnostics_output.h"
#include "app/tool_options.h"
#include "builder/compile_step.h"
#include "builder/compiled_files.h"
#include "check/scenario_check.h"
#include "builder/scenario_files.h"

namespace sb {

namespace {

// The author's texts are read but never deleted; compiled files are written.
class keep_sources : public file_system {
 public:
  // Forwards every call to the inner file system except remove_file, which reports success without
  // removing, so a reader that deletes its inputs leaves them in place.
  explicit keep_sources(file_system& inner) : inner_(inner) {}
  io_result read_file(const std::string& path, std::string& contents, size_t limit) override {
    return inner_.read_file(path, contents, limit);
  }
  io_result write_files(std::span<const file_to_write> files) override { return inner_.write_files(files); }
  io_result remove_file(const std::string&) override { return io_result::success(); }
  locked_folder lock_folder(const std::string& folder) override { return inner_.lock_folder(folder); }
  locked_folder wait_for_folder(const std::string& folder, const lock_request& how) override {
    return inner_.wait_for_folder(folder, how);
  }
  std::string stored_name(const std::string& folder, const std::string& name) override {
    return inner_.stored_name(folder, name);
  }

 private:
  file_system& inner_;
};

}  // namespace

CLI::App* add_compile_command(CLI::App& app, compile_options& o) {
  CLI::App* cmd = app.add_subcommand(
      "compile", "Compile ROUTE_linea.txt and ROUTE_TRAIN-.txt from DIR into the simulator's files");
  add_scenario_options(*cmd, o.route, o.train, o.dir, "Folder of the texts and of the compiled files");
  cmd->add_flag("--no-plan", o.no_plan, "Neither read the curves nor write the plan file");
  cmd->add_flag("--quiet", o.quiet, "No summary line when the build succeeds");
  cmd->add_flag("--accept-unread", o.accept_unread,
                "Build even when warnings say part of the texts is not read: the bytes the simulator's own "
                "reading of them gives");
  cmd->add_flag("--strict", o.strict, "Refuse on every warning, also those of values stored otherwise than written");
  add_wait_option(*cmd, o.wait);
  return cmd;
}

namespace {

// "Prova 7: 3 stations, 12 signals, 1 slowdown, 541 cells, plan 27001 points;
// wrote Prova_linea.dat Prova_7.sim Prova_7.dat"
std::string summary(const scenario_model& m, const compile_options& o) {
  // Counts the cells of one kind; used for signals and for slowdown starts.
  const auto count_kind = [&m](uint8_t kind) {
    int n = 0;
    for (const track_cell& c : m.cells) n += c.kind == kind;
    return n;
  };
  const auto counted = [](int n, const char* one, const char* many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
  };
  const scenario_identity id{o.route, o.train};
  // Stations are the table rows from first_station up to station_rows_end.
  std::string s = o.route + " " + o.train + ": " +
                  counted(station_rows_end(m.scenario_table) - table_row::first_station, "station", "stations") +
                  ", " + counted(count_kind(cell_kind::signal), "signal", "signals") + ", " +
                  counted(count_kind(cell_kind::slowdown_start), "slowdown", "slowdowns") + ", " +
                  counted(static_cast<int>(m.cells.size()), "cell", "cells");
  // With --no-plan the plan is neither counted nor named among the files written.
  s += o.no_plan ? ", no plan" : ", plan " + std::to_string(m.track_plan.size()) + " points";
  s += "; wrote";
  if (!o.no_plan) s += " " + plan_file_name(id);
  return s + " " + table_file_name(id) + " " + cell_file_name(id);
}

}  // namespace

exit_status run_compile(const compile_options& o, file_system& fs, std::ostream& out, std::ostream& err) {
  if (!check_scenario_names("compile", o.route, o.train, err)) return exit_status::failure;
  // A compile replaces a set of files: it takes turns with the runs that
  // write into the same folder.
  const auto held = take_folder_lock(fs, o.dir, false, o.wait, err);
  if (!held) return exit_status::failure;
  if (!texts_named_as_given("compile", o.route, o.train, fs, o.dir, err)) return exit_status::failure;
  keep_sources sources(fs);
  scenario_model model;
  model.route_name = o.route;
  model.train_number = o.train;
  // Geometry 0 with --no-plan and 1 otherwise, the same value check uses, so both see the same
  // build.
  const int32_t j = o.no_plan ? 0 : 1;
  const check_options options{{o.route, o.train}, j, o.dir, shown_folder(o.dir)};
  // Built in memory and judged by its warnings before anything is written.
  const observed_compile built = compile_with_warnings(model, j, sources, options, write_policy::never);
  if (!built.result.io) {
    failure_line(err) << built.result.io.message << "\n";
    return exit_status::failure;
  }
  // Every diagnostic is printed before any verdict, even when the build then fails.
  print_text(built.diagnostics, err);
  // An error in the scenario gives a fault with nothing written.
  if (built.result.error) return exit_status::fault;
  const int unread = count_of(built.diagnostics, warning_class::not_read);
  const int stored_as = count_of(built.diagnostics, warning_class::stored_as);
  const auto warnings = [](int n, const char* what) {
    return std::to_string(n) + (n == 1 ? " warning says " : " warnings say ") + what;
  };
  // Not-read warnings are judged before --strict, so when both kinds are present the message is
  // about the unread part.
  if (unread > 0 && !o.accept_unread) {
    err << o.route << " " << o.train << ": nothing written: " << warnings(unread, "part of the texts is not read")
        << "; mend the texts, or give --accept-unread to build the bytes the simulator's own reading of them "
           "gives\n";
    return exit_status::fault;
  }
  if (o.strict && stored_as > 0) {
    err << o.route << " " << o.train << ": nothing written: "
        << warnings(stored_as, "a value or an item is stored otherwise than written") << ", and --strict refuses "
        << (stored_as == 1 ? "it" : "them") << "\n";
    return exit_status::fault;
  }
  // Writes the model built above through the same wrapper; a failed write is an input/output
  // failure, status 2.
  if (const io_result w = write_compiled_files(model, sources, o.dir); !w) {
    failure_line(err) << w.message << "\n";
    return exit_status::failure;
  }
  // --quiet drops only this success line; warnings were already printed to err.
  if (!o.quiet) out << summary(model, o) << "\n";
  return exit_status::done;
}

}  // namespace sb
