// `scenario-builder serve`: the route viewer's page on 127.0.0.1, built
// again whenever one of the two texts changes on disk; open pages take
// each build without losing their view. Writes no file.
#pragma once

#include <iosfwd>
#include <string>

#include "app/exit_status.h"
#include "platform/file_system.h"

namespace CLI {
class App;
}

namespace sb {

struct serve_options {
  std::string route;
  std::string train;
  std::string dir = ".";
  int port = 0;  // 0: one the system finds free
  double wait = default_lock_wait;  // seconds, for the folder lock
};

CLI::App* add_serve_command(CLI::App& app, serve_options& options);

// Prints "http://127.0.0.1:PORT/" as its first line and serves until
// Ctrl-C: 0 then, 2 when the port cannot be had or the first build fails
// for want of its texts.
exit_status run_serve(const serve_options& options, file_system& fs, std::ostream& out, std::ostream& err);

}  // namespace sb
