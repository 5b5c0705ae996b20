/*
 * Registers the lsp subcommand and runs the language server as a loop: each chunk read from
 * standard input, up to 64 KiB, goes to lsp::server::receive, and whatever the server appends to a
 * reused output string is written to standard output before the next read.
 */
#include "app/lsp_command.h"

#include <CLI/CLI.hpp>

#include <string>
#include <vector>

#include "lsp/server.h"
#include "platform/message_stream.h"

namespace sb {

CLI::App* add_lsp_command(CLI::App& app) {
  return app.add_subcommand(
      "lsp",
      "Serve editors as a language server over standard input and output: the check's diagnostics as you type, "
      "hover, completion and the rest. Reads the texts, writes no file.");
}

exit_status run_lsp(file_system& fs) {
  lsp::server server(fs);
  std::vector<char> buffer(size_t{1} << 16);
  std::string out;
  while (!server.exited()) {
    const long n = read_standard_input(buffer.data(), buffer.size());
    if (n <= 0) break;
    out.clear();
    server.receive(std::string_view(buffer.data(), static_cast<size_t>(n)), out);
    if (!out.empty() && !write_standard_output(out)) break;
  }
  // The result is done only when the server has exited with exit code zero; input that ends first,
  // or a failed write, gives fault.
  return server.exit_code() == 0 && server.exited() ? exit_status::done : exit_status::fault;
}

}  // namespace sb
