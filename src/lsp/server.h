// The language server: JSON-RPC messages in, replies and diagnostics out,
// one message at a time, in order. Bad input of any kind gets the error
// reply the protocol names, or is dropped where the protocol says so; the
// server writes no file.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "lsp/json_rpc.h"
#include "lsp/text_codec.h"
#include "lsp/workspace.h"

namespace sb::lsp {

class server {
 public:
  explicit server(file_system& disk);
  ~server();

  // Takes the bytes that came, in pieces of any size; appends what to send,
  // framed, to `out`. The edits among them are checked once, after the last.
  void receive(std::string_view bytes, std::string& out);
  // The client said exit.
  bool exited() const { return exited_; }
  // 0 after a shutdown request, 1 otherwise, as the protocol asks.
  int exit_code() const { return shut_down_ ? 0 : 1; }

 private:
  struct impl;
  std::unique_ptr<impl> impl_;
  bool exited_ = false;
  bool shut_down_ = false;
};

}  // namespace sb::lsp
