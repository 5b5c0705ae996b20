// `scenario-builder view`: builds an author's texts as check does, writing
// no compiled file, and writes one self-contained HTML page that draws the
// route with everything the build put in its cells.
#pragma once

#include <iosfwd>
#include <memory>
#include <string>

#include "app/exit_status.h"
#include "check/scenario_check.h"
#include "platform/file_system.h"

namespace CLI {
class App;
}

namespace sb {

struct view_options {
  std::string route;
  std::string train;
  std::string dir = ".";
  std::string html;  // the page to write; empty: ROUTE_TRAIN.html in dir
  double wait = default_lock_wait;  // seconds, for the folder lock
};

CLI::App* add_view_command(CLI::App& app, view_options& options);

// 0 written (errors in the texts are drawn on the page, as check reports
// them, and give 1), 2 usage or input/output failure.
exit_status run_view(const view_options& options, file_system& fs, std::ostream& out, std::ostream& err);

// One build of the route for the viewer: the check's report and the build
// `compile` would write.
struct route_build {
  check_report report;
  std::unique_ptr<build_record> build;
  bool clean() const;  // built without an error
};
// Builds under the folder's shared lock; on failure says why on `err` and
// gives nothing.
std::unique_ptr<route_build> build_route(const std::string& route, const std::string& train, const std::string& dir,
                                         double wait, file_system& fs, std::ostream& err);

// The page around a model: its style, its script and the model inside.
// A live page listens for the server's news of a rebuild.
std::string view_page(const std::string& title, const std::string& model_json, bool live);

}  // namespace sb
