/*
 * Adds the `inspect` subcommand to a CLI11 app and runs it: options fill an `inspect_options`,
 * where --kind either names the file's kind or adds items to the filter, and --from and --to bound
 * its chainages. `run_inspect` then works out the kind from --kind or else from the file name,
 * rejects items for a plan, takes a shared folder lock, reads the file up to its kind's size
 * limit, decodes it and hands it to the matching dump. The exit statuses are as follows: failure
 * for usage or input/output problems, fault for a file that does not decode, and done otherwise.
 */
#include "app/inspect_command.h"

#include <CLI/CLI.hpp>

#include <ostream>
#include <string>
#include <vector>

#include "app/compiled_dumps.h"
#include "app/tool_options.h"

namespace sb {

namespace {

// Splits on every comma and keeps empty pieces: "a,,b" gives "a", "" and "b", and "" gives one
// empty name, which no kind accepts. When there is no further comma, the count npos - start makes
// `substr` take the rest of the string.
std::vector<std::string> split_list(const std::string& value) {
  std::vector<std::string> names;
  size_t start = 0;
  for (;;) {
    const size_t comma = value.find(',', start);
    names.push_back(value.substr(start, comma - start));
    if (comma == std::string::npos) return names;
    start = comma + 1;
  }
}

// A decode error is reported through `describe_decode_error` and gives fault (status 1). Otherwise
// the decoded value goes to `dump` with dump options copied from the command's options.
template <class T, class Dump>
exit_status dump_decoded(const decode_result<T>& r, compiled_kind kind, const inspect_options& o, Dump dump,
                         std::ostream& out, std::ostream& err) {
  if (!r) {
    failure_line(err) << describe_decode_error(o.path, kind, *r.error) << "\n";
    return exit_status::fault;
  }
  dump(r.value, dump_options{o.path, o.all, o.format, o.items}, out);
  return exit_status::done;
}

}  // namespace

CLI::App* add_inspect_command(CLI::App& app, inspect_options& o) {
  CLI::App* cmd = app.add_subcommand(
      "inspect",
      "Print what a compiled file holds: the cells (.dat), the table (.sim) or the plan "
      "(_linea.dat).\nExit status: 0 done, 1 damaged file, 2 usage or input/output failure.");
  cmd->add_option("FILE", o.path, "The compiled file")->required();
  cmd->add_flag("--all", o.all, "Every cell, table row or plan point, not only used ones");
  add_format_option(*cmd, o.format, {output_format::text, output_format::csv, output_format::json});
  // --kind names the file's kind, the items to show, or both
  // ("--kind table,station"): the two sets of names do not meet.
  const CLI::Validator kinds(
      [](std::string& value) -> std::string {
        // A throwaway filter: the validator only checks the names, and the real filter is filled
        // by the option function below.
        item_filter probe;
        for (const std::string& name : split_list(value))
          if (name != "cells" && name != "table" && name != "plan" && !choose_items(name, probe))
            return "\"" + name + "\" is no kind: give cells, table or plan for the file, or items: " +
                   item_kind_names();
        // An empty message tells CLI11 the value is valid.
        return {};
      },
      "KIND");
  cmd->add_option_function<std::string>(
         "--kind",
         [&o](const std::string& value) {
           // Names apply in order: the last file-kind name wins, and items accumulate.
           // "table,station" sets the kind to table, and selects station_end cells and station
           // rows. An unknown name makes `choose_items` return false and change nothing; `kinds`
           // is what rejects it.
           for (const std::string& name : split_list(value)) {
             if (name == "cells") o.kind = compiled_kind::cells;
             else if (name == "table") o.kind = compiled_kind::table;
             else if (name == "plan") o.kind = compiled_kind::plan;
             else choose_items(name, o.items);
           }
         },
         "The file's kind (cells, table, plan) when its name does not tell, or the items to show, "
         "comma-separated: " + item_kind_names())
      ->check(kinds)
      ->type_name("KIND");
  // The bounds are not compared: with --from 500 --to 100 no chainage is within them, so no cell
  // or station row is shown.
  cmd->add_option_function<int64_t>("--from", [&o](int64_t m) { o.items.from = m; },
                                    "Show items from this chainage on (metres)")
      ->type_name("M");
  cmd->add_option_function<int64_t>("--to", [&o](int64_t m) { o.items.to = m; },
                                    "Show items up to this chainage (metres)")
      ->type_name("M");
  add_wait_option(*cmd, o.wait);
  return cmd;
}

exit_status run_inspect(const inspect_options& o, file_system& fs, std::ostream& out, std::ostream& err) {
  // An explicit --kind wins over the kind the file name suggests.
  const compiled_kind kind = o.kind != compiled_kind::unknown ? o.kind : compiled_kind_of_name(o.path);
  if (kind == compiled_kind::unknown) {
    failure_line(err) << o.path
        << ": cannot tell the kind of compiled file from its name; give --kind cells|table|plan\n";
    return exit_status::failure;
  }
  // Checked before the lock and the read, so an invalid request touches nothing on disk.
  if (kind == compiled_kind::plan && o.items.active()) {
    failure_line(err) << o.path << ": a plan file holds points, not items: --kind " << item_kind_names()
        << " and --from/--to choose cells and table rows\n";
    return exit_status::failure;
  }
  // Shared with other readers, so that no set is read while a writer
  // replaces it.
  const auto held = take_folder_lock(fs, folder_of_path(o.path), true, o.wait, err);
  if (!held) return exit_status::failure;
  std::string bytes;
  // The read is limited to the largest size a file of this kind can have.
  if (const io_result r = fs.read_file(o.path, bytes, largest_compiled_file(kind)); !r) {
    failure_line(err) << r.message << "\n";
    return exit_status::failure;
  }
  // Cells and unknown share the cell decoder below; unknown cannot get here, because the check
  // above already returned.
  switch (kind) {
    case compiled_kind::plan: return dump_decoded(decode_plan_file(bytes), kind, o, dump_plan, out, err);
    case compiled_kind::table: return dump_decoded(decode_table_file(bytes), kind, o, dump_table, out, err);
    case compiled_kind::cells:
    case compiled_kind::unknown: break;
  }
  return dump_decoded(decode_cell_file(bytes), kind, o, dump_cells, out, err);
}

}  // namespace sb
