// `scenario-builder lsp`: the language server for authors' editors, over
// standard input and output.
#pragma once

#include "app/exit_status.h"
#include "platform/file_system.h"

namespace CLI {
class App;
}

namespace sb {

CLI::App* add_lsp_command(CLI::App& app);

// Serves until the client says exit or the input ends: 0 after a shutdown
// request, 1 otherwise, as the protocol asks.
exit_status run_lsp(file_system& fs);

}  // namespace sb
