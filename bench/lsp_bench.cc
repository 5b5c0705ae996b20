// The language server on the largest scenario the format allows (1000 km):
// the full re-check after one keystroke, on clean texts and on texts with
// 100 errors, and a hover and a completion on the checked texts. Each
// figure includes the framing, the JSON and the diagnostics sent.
#include <benchmark/benchmark.h>

#include <nlohmann/json.hpp>

#include <string>

#include "builder/scenario_files.h"
#include "lsp/json_rpc.h"
#include "lsp/server.h"
#include "lsp/workspace.h"
#include "support/memory_file_system.h"
#include "support/synthetic_scenario.h"

namespace {

using json = nlohmann::json;
constexpr const char* folder = "/bench";

// The largest scenario with 100 signals more, each in a cell another
// signal holds: 100 errors, each found by a build of its own.
std::string with_100_errors(std::string train) {
  std::string extra;
  // The positions are 1500 × (6i + 5) metres: 7500 for i = 0, 16500 for i = 1, up to 898500 for i
  // = 99.
  for (int i = 0; i < 100; ++i) extra += "segnale,   " + std::to_string(1500 * (6 * i + 5)) + ",   2, 1, 0,  0, 0,    2,  1,0,0, 0\r\n";
  // The rows go in just ahead of the "[codici]" heading.
  const size_t at = train.find("[codici]");
  train.insert(at, extra);
  return train;
}

// Zero-based line of the first occurrence of `what`, found by counting '\n' before it; LSP
// positions are zero-based too.
int line_of(const std::string& text, const std::string& what) {
  const size_t at = text.find(what);
  int line = 0;
  for (size_t i = 0; i < at; ++i) line += text[i] == '\n';
  return line;
}

class session {
 public:
  // Drives an in-process server with framed JSON-RPC messages; each send leaves in out_ only what
  // the server wrote back for that one message.
  session(const sb::synthetic_scenario& s, const std::string& train_text) : id_{s.route_name, s.train_number} {
    line_uri_ = sb::lsp::uri_of_path(sb::join_path(folder, sb::line_file_name(id_)));
    train_uri_ = sb::lsp::uri_of_path(sb::join_path(folder, sb::train_file_name(id_)));
    // Initialize goes first, before the two documents are opened.
    send({{"jsonrpc", "2.0"}, {"id", 0}, {"method", "initialize"}, {"params", json::object()}});
    open(line_uri_, s.line_text);
    open(train_uri_, train_text);
    signal_line_ = line_of(train_text, "[segnali]") + 300;
    // Counted from the reply to the train text's didOpen, the last message sent, so it is the
    // check of both opened texts.
    diagnostics_ = count_diagnostics();
  }
  const std::string& train_uri() const { return train_uri_; }
  int signal_line() const { return signal_line_; }
  size_t diagnostics() const { return diagnostics_; }

  // One blank after the keyword's comma, typed and then taken back: the
  // values stay, the text changes, every keystroke is checked.
  void keystroke() {
    // version_ starts at 1, so the first call (version 2) removes the character at column 8, and
    // the next (version 3) inserts a blank there.
    const bool typing = (++version_ % 2) == 1;
    const json at = {{"line", signal_line_}, {"character", 8}};
    const json to = {{"line", signal_line_}, {"character", typing ? 8 : 9}};
    send({{"jsonrpc", "2.0"},
          {"method", "textDocument/didChange"},
          {"params",
           {{"textDocument", {{"uri", train_uri_}, {"version", version_}}},
            {"contentChanges", {{{"range", {{"start", at}, {"end", to}}}, {"text", typing ? " " : ""}}}}}}});
  }
  // The id is taken from version_, so ids keep growing from one request to the next.
  void request(const std::string& method, int line, int character) {
    send({{"jsonrpc", "2.0"},
          {"id", ++version_},
          {"method", method},
          {"params",
           {{"textDocument", {{"uri", train_uri_}}}, {"position", {{"line", line}, {"character", character}}}}}});
  }
  const std::string& sent() const { return out_; }

 private:
  void open(const std::string& uri, const std::string& text) {
    send({{"jsonrpc", "2.0"},
          {"method", "textDocument/didOpen"},
          {"params", {{"textDocument", {{"uri", uri}, {"languageId", "scenario"}, {"version", 1}, {"text", text}}}}}});
  }
  void send(const json& message) {
    // Cleared first, so sent() and count_diagnostics see only the latest reply.
    out_.clear();
    server_.receive(sb::lsp::framed(message.dump()), out_);
  }
  size_t count_diagnostics() const {
    size_t n = 0;
    sb::lsp::frame_reader frames;
    frames.append(out_);
    // Sums the diagnostics over every publishDiagnostics notification in the reply and skips every
    // other message.
    while (auto f = frames.next()) {
      const json m = json::parse(f->bytes);
      if (m.value("method", "") == "textDocument/publishDiagnostics") n += m["params"]["diagnostics"].size();
    }
    return n;
  }

  sb::scenario_identity id_;
  sb::test::memory_file_system disk_;
  // Declared after disk_, so disk_ is already constructed when the server takes it.
  sb::lsp::server server_{disk_};
  std::string out_, line_uri_, train_uri_;
  int signal_line_ = 0;
  size_t diagnostics_ = 0;
  // Starts at 1, the version each didOpen sends.
  int64_t version_ = 1;
};

const sb::synthetic_scenario& largest() {
  // Built once on first use and shared by every benchmark.
  static const sb::synthetic_scenario s = sb::largest_scenario();
  return s;
}

void keystroke(benchmark::State& state, bool errors) {
  // Opening and the first full check happen in the constructor, outside the timed loop.
  session s(largest(), errors ? with_100_errors(largest().train_text) : largest().train_text);
  for (auto _ : state) s.keystroke();
  // This figure is from the opening check, not from any keystroke.
  state.counters["diagnostics"] = static_cast<double>(s.diagnostics());
  // The size of the reply to the last keystroke only.
  state.counters["sent_bytes"] = static_cast<double>(s.sent().size());
}

void ask(benchmark::State& state, const char* method, int character) {
  session s(largest(), largest().train_text);
  for (auto _ : state) {
    s.request(method, s.signal_line(), character);
    benchmark::DoNotOptimize(s.sent().data());
  }
  state.counters["reply_bytes"] = static_cast<double>(s.sent().size());
}

BENCHMARK_CAPTURE(keystroke, clean, false)->Name("lsp/keystroke_recheck/clean")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(keystroke, errors_100, true)->Name("lsp/keystroke_recheck/100_errors")->Unit(benchmark::kMillisecond);
// Character 12 on the signal line for the hover; character 0 for the completion.
BENCHMARK_CAPTURE(ask, hover, "textDocument/hover", 12)->Name("lsp/hover")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ask, completion, "textDocument/completion", 0)->Name("lsp/completion")->Unit(benchmark::kMillisecond);

}  // namespace

// This program brings its own main and has no register_benchmarks, so it does not use
// bench_main.cc.
BENCHMARK_MAIN();
