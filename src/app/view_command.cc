/*
 * Adds the view subcommand and runs it. run_view checks the names, then build_route builds the
 * texts through check_scenario under the folder's shared lock, writing no compiled file, and
 * view_page wraps the model drawn from that build in the embedded page. The page goes to standard
 * output or to a file written under its folder's non-shared lock.
 */
#include "app/view_command.h"

#include <CLI/CLI.hpp>

#include <ostream>

#include "app/check_command.h"
#include "app/diagnostics_output.h"
#include "app/route_model.h"
#include "app/tool_options.h"
#include "view_files.h"

namespace sb {

namespace {

// Puts `with` where the page's file holds the mark `<!--NAME-->`.
void fill(std::string& page, std::string_view mark, std::string_view with) {
  // Only the first occurrence is replaced; a page without the mark is left as it was.
  const size_t at = page.find(mark);
  if (at != std::string::npos) page.replace(at, mark.size(), with);
}

// Inside a script element only "</" can end it early; "<\/" reads the
// same in JSON and in JavaScript.
std::string script_safe(std::string_view s) {
  // For "a</b" this gives "a<\/b": a backslash follows each '<' that has a '/' right after it, and
  // a trailing '<' is left alone.
  std::string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size(); ++i) {
    out += s[i];
    if (s[i] == '<' && i + 1 < s.size() && s[i + 1] == '/') out += '\\';
  }
  return out;
}

// Escapes the four characters below for the page's title; a single quote passes through unchanged.
std::string html_text(std::string_view s) {
  std::string out;
  for (const char c : s) {
    switch (c) {
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '&': out += "&amp;"; break;
      case '"': out += "&quot;"; break;
      default: out += c;
    }
  }
  return out;
}

}  // namespace

bool route_build::clean() const { return count(report.diagnostics).errors == 0; }

CLI::App* add_view_command(CLI::App& app, view_options& o) {
  CLI::App* cmd = app.add_subcommand(
      "view",
      "Build ROUTE_linea.txt and ROUTE_TRAIN-.txt in DIR as check does (no compiled file is written) and\n"
      "write one self-contained HTML page that draws the route: plan and profile, every item, diagnostics.\n"
      "Exit status: 0 written, 1 written and the texts have errors, 2 usage or input/output failure.");
  add_scenario_options(*cmd, o.route, o.train, o.dir, "Folder of the texts");
  cmd->add_option("--html", o.html, "The page to write (default ROUTE_TRAIN.html in DIR); - for standard output")
      ->type_name("OUT.html");
  add_wait_option(*cmd, o.wait);
  return cmd;
}

std::unique_ptr<route_build> build_route(const std::string& route, const std::string& train, const std::string& dir,
                                         double wait, file_system& fs, std::ostream& err) {
  // If the lock is not had, take_folder_lock has already said why on err, so this returns with no
  // further message.
  const auto held = take_folder_lock(fs, dir, true, wait, err);
  if (!held) return nullptr;
  if (!texts_named_as_given("view", route, train, fs, dir, err)) return nullptr;
  auto out = std::make_unique<route_build>();
  const check_options options{{route, train}, 1, dir, shown_folder(dir)};
  // The check fills out->build, the record the page is drawn from; errors in the texts stay in the
  // report, and only an input/output failure gives nothing.
  out->report = check_scenario(options, fs, &out->build);
  if (!out->report.io) {
    failure_line(err) << out->report.io.message << "\n";
    return nullptr;
  }
  return out;
}

std::string view_page(const std::string& title, const std::string& model_json, bool live) {
  std::string page(view_files::page_html);
  fill(page, "<!--TITLE-->", html_text(title));
  fill(page, "<!--STYLE-->", view_files::viewer_css);
  fill(page, "<!--LIVE-->", live ? "<meta name=\"sb-live\" content=\"events\">" : "");
  // The script goes in before the model: a model holds no mark.
  std::string script = script_safe(view_files::view_logic_js);
  script += script_safe(view_files::viewer_js);
  fill(page, "<!--SCRIPT-->", script);
  fill(page, "<!--MODEL-->", script_safe(model_json));
  return page;
}

exit_status run_view(const view_options& o, file_system& fs, std::ostream& out, std::ostream& err) {
  if (!check_scenario_names("view", o.route, o.train, err)) return exit_status::failure;
  const auto built = build_route(o.route, o.train, o.dir, o.wait, fs, err);
  if (!built) return exit_status::failure;
  const std::string page =
      view_page(o.route + " " + o.train, route_model_json(*built->build, built->report.diagnostics), false);
  // The status is fixed from the build before writing: a page with errors is still written and
  // gives fault, and only a failed write turns it into failure.
  const exit_status done = built->clean() ? exit_status::done : exit_status::fault;
  // What check would print, so that a page with errors does not go unnoticed.
  print_text(built->report.diagnostics, err);
  if (o.html == "-") {
    out << page;
    return out.flush() ? done : exit_status::failure;
  }
  // With route R1, train 42 and no --html, the page is written to join_path(dir, "R1_42.html").
  const std::string path = o.html.empty() ? join_path(o.dir, o.route + "_" + o.train + ".html") : o.html;
  // The lock is on the output's own folder, which --html may place outside the texts' folder.
  const auto writing = take_folder_lock(fs, folder_of_path(path), false, o.wait, err);
  if (!writing) return exit_status::failure;
  if (const io_result r = fs.write_file(path, page); !r) {
    failure_line(err) << r.message << "\n";
    return exit_status::failure;
  }
  return done;
}

}  // namespace sb
