/*
 * Registers the `texts` subcommand and writes two source texts into a folder: the shipped
 * scenario's, or the starter texts under a given route and train. `run_texts` checks the names
 * when a starter is asked for and then takes the folder lock. Unless forced, it refuses when
 * either target name is taken, and only then writes both texts, in one write_files call or through
 * write_source_texts.
 */
#include "app/texts_command.h"

#include <CLI/CLI.hpp>

#include <ostream>
#include <vector>

#include "app/tool_options.h"
#include "documents/documents.h"
#include "documents/starter_texts.h"

namespace sb {

CLI::App* add_texts_command(CLI::App& app, texts_options& o) {
  CLI::App* cmd = app.add_subcommand(
      "texts", "Write two source texts into DIR to start from: the shipped scenario's, or with --route\n"
               "and --train a short starter scenario under those names. An existing text is replaced\n"
               "only with --force.\n"
               "Exit status: 0 done, 2 usage or input/output failure.");
  cmd->add_option("--dir", o.dir, "Folder to write them into (it must exist)")->capture_default_str()->type_name("DIR");
  CLI::Option* route = cmd->add_option("--route", o.route, "Route name of a starter scenario");
  CLI::Option* train = cmd->add_option("--train", o.train, "Train number of a starter scenario");
  // Each option needs the other, so giving only one is a usage error raised by CLI11.
  route->needs(train);
  train->needs(route);
  cmd->add_flag("--force", o.force, "Replace texts that are already there");
  add_wait_option(*cmd, o.wait);
  return cmd;
}

exit_status run_texts(const texts_options& o, file_system& fs, std::ostream& out, std::ostream& err) {
  // An option given as an empty string still selects a starter, and check_scenario_names then
  // refuses the empty part.
  const bool starter = !o.route.empty() || !o.train.empty();
  if (starter && !check_scenario_names("texts", o.route, o.train, err)) return exit_status::failure;
  const scenario_identity id = starter ? scenario_identity{o.route, o.train} : shipped_identity();
  const std::string line_path = join_path(o.dir, line_file_name(id));
  const std::string train_path = join_path(o.dir, train_file_name(id));
  // false asks for an exclusive lock, which `held` keeps for the rest of the run, across both the
  // existence check and the write.
  const auto held = take_folder_lock(fs, o.dir, false, o.wait, err);
  if (!held) return exit_status::failure;
  if (!o.force) {
    for (const std::string& path : {line_path, train_path}) {
      // A limit of 0 reads nothing: whatever stands at the name, only a
      // missing file may be written.
      std::string none;
      // Any result but not-found, a read failure included, counts as taken, and the check stops
      // before anything is written.
      if (const io_result r = fs.read_file(path, none, 0); !r.not_found()) {
        failure_line(err) << path << ": already there; nothing was written (--force replaces it)\n";
        return exit_status::failure;
      }
    }
  }
  io_result written;
  if (starter) {
    // The texts are made before the set, so the lambdas' references stay valid while write_files
    // calls them.
    const std::string line_text = starter_line_text(), train_text = starter_train_text();
    const std::vector<file_to_write> set{
        {line_path, [&line_text](byte_sink& s) { s.append(line_text); }, durability::durable},
        {train_path, [&train_text](byte_sink& s) { s.append(train_text); }, durability::durable}};
    written = fs.write_files(set);
  } else {
    written = write_source_texts(id, fs, o.dir, durability::durable);
  }
  if (!written) {
    failure_line(err) << written.message << "\n";
    return exit_status::failure;
  }
  // Only the file names are printed, not the folder.
  out << "wrote " << line_file_name(id) << " " << train_file_name(id) << "\n";
  return exit_status::done;
}

}  // namespace sb
