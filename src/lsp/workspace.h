// The texts an editor holds open and the checks of the scenarios they
// belong to. An open text is read from the editor's copy, never from the
// disk; its partner, when the editor does not hold it, from the disk. A
// check runs on the texts as they are when it runs, so it is never stale;
// edits that come together are checked once, after the last.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "builder/scenario_files.h"
#include "check/scenario_check.h"
#include "platform/file_system.h"

namespace sb::lsp {

// The path of a file: URI; empty for any other URI.
std::string path_of_uri(std::string_view uri);
std::string uri_of_path(const std::string& path);

// The two texts of one scenario.
struct scenario_pair {
  std::string folder;
  scenario_identity id;
  std::string line_path;
  std::string train_path;
};

struct open_text {
  std::string uri;
  std::string text;  // as the editor holds it, UTF-8
  int64_t version = 0;
};

// A scenario with its last check.
struct scenario_state {
  scenario_pair pair;
  bool stale = true;
  bool fresh = false;  // checked since its diagnostics were last given
  check_report report;
  std::unique_ptr<build_record> build;
  known_plan plan;  // the last build's plan, for the next check of the same line text
  std::vector<std::string> published;  // URIs last given diagnostics
};

// The open texts first, then the disk; writes nothing, removes nothing.
class open_texts_first : public file_system {
 public:
  open_texts_first(file_system& disk, const std::map<std::string, open_text>& open) : disk_(disk), open_(open) {}
  io_result read_file(const std::string& path, std::string& contents, size_t limit) override;
  io_result write_files(std::span<const file_to_write>) override;
  io_result remove_file(const std::string&) override { return io_result::success(); }
  locked_folder lock_folder(const std::string&) override { return {}; }

 private:
  file_system& disk_;
  const std::map<std::string, open_text>& open_;
};

class workspace {
 public:
  explicit workspace(file_system& disk) : disk_(disk) {}

  // Each marks stale every scenario the text belongs to.
  void open(const std::string& uri, std::string text, int64_t version);
  void replace(const std::string& uri, std::string text, int64_t version);
  // Scenarios that no open text belongs to any more are dropped; their
  // URIs are added to `forget`, to be told they have no diagnostics.
  void close(const std::string& uri, std::vector<std::string>& forget);
  void saved(const std::string& uri);

  open_text* find(const std::string& uri);
  // The scenario a text belongs to, checked afresh when it is stale; null
  // when the text is not a scenario text.
  scenario_state* checked(const std::string& uri);
  // Checks every stale scenario.
  void check_stale();
  // The scenarios checked since they were last asked for, each once.
  std::vector<scenario_state*> fresh();
  // Which text of its scenario a path is.
  static bool is_line_text(const scenario_state& s, const std::string& path) { return s.pair.line_path == path; }

 private:
  std::optional<scenario_pair> pair_of(const std::string& path);
  void mark_stale(const std::string& path);
  void check(scenario_state& s);
  bool exists(const std::string& folder, const std::string& name);

  file_system& disk_;
  std::map<std::string, open_text> open_;  // by path
  std::map<std::string, std::unique_ptr<scenario_state>> states_;  // by line path + train path
  std::map<std::string, std::string> key_of_;  // the scenario of each open text
};

}  // namespace sb::lsp
