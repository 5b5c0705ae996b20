// `scenario-builder texts`: two source texts for an author to start from.
#pragma once

#include <iosfwd>
#include <string>

#include "app/exit_status.h"
#include "platform/file_system.h"

namespace CLI {
class App;
}

namespace sb {

struct texts_options {
  std::string dir = ".";
  std::string route, train;  // both empty: the shipped scenario
  bool force = false;        // replace texts already there
  double wait = default_lock_wait;  // seconds, for the folder lock
};

CLI::App* add_texts_command(CLI::App& app, texts_options& options);

// Writes Ortesa-Vildoro_linea.txt and Ortesa-Vildoro_418-.txt into the
// folder, byte for byte as the plain run writes them, or the starter
// scenario's two texts under the names given, and nothing else. Refuses,
// writing nothing, when either text is there already, unless forced.
// 0 written, 2 a usage or input/output failure.
exit_status run_texts(const texts_options& options, file_system& fs, std::ostream& out, std::ostream& err);

}  // namespace sb
