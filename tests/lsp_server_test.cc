// The language server, fed framed bytes in-process as a client sends them,
// its replies and notifications read back: the JSON-RPC edge cases, the
// diagnostics of both texts against the check's, and the features.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <filesystem>

#include "builder/compile_step.h"
#include "builder/scenario_files.h"
#include "check/scenario_check.h"
#include "lsp/json_rpc.h"
#include "lsp/server.h"
#include "lsp/workspace.h"
#include "support/golden.h"
#include "support/memory_file_system.h"
#include "support/test_support.h"

namespace sb {
namespace {

using json = nlohmann::json;

#ifdef _WIN32
// The folder is an absolute path in the platform's own form, so uri_of_path makes a file URI of it
// on either system.
const std::string folder = "C:\\texts";
#else
const std::string folder = "/texts";
#endif

// line_path and train_path place this pair's two text names in folder, and the URIs are what a
// client sends for them.
const scenario_identity prova{"Prova", "7"};
std::string line_path() { return join_path(folder, line_file_name(prova)); }
std::string train_path() { return join_path(folder, train_file_name(prova)); }
std::string line_uri() { return lsp::uri_of_path(line_path()); }
std::string train_uri() { return lsp::uri_of_path(train_path()); }

// clean_line and clean_train check with no diagnostic; both end their lines with CRLF.
const std::string clean_line = "[generale]\r\nlunghezza percorso, 20000\r\n[pendenze]\r\npendenza, 0, 0\r\n[fine]\r\n";
const std::string clean_train =
    "[generale]\r\nvelocita, 0, 100\r\n[segnali]\r\nsegnale, 2000, 2,4,0,0,0,2,1,0,0,0\r\n"
    "segnale, 5000, 2,4,0,0,0,2,1,0,0,0\r\naderenza, 0, 100\r\n[fine]\r\n";
const std::string taken_train =
    "[generale]\r\nvelocita, 0, 100\r\n[segnali]\r\nsegnale, 2000, 2,4,0,0,0,2,1,0,0,0\r\n"
    "segnale, 2000, 2,4,0,0,0,2,1,0,0,0\r\naderenza, 0, 100\r\n[fine]\r\n";

// A client in the test: what it sends is framed as an editor frames it,
// and everything the server sends is kept in order.
class client {
 public:
  // disk is declared before server so that it is built first, since the server is constructed from
  // it and reads the texts that are not open from it.
  test::memory_file_system disk;
  lsp::server server{disk};
  // Every message the server sent, replies and notifications alike, in the order it sent them.
  std::vector<json> received;

  // Feeds the bytes in one call and splits everything the server wrote into frames. Each frame
  // must be a body and is parsed as JSON, so a malformed reply fails the test here.
  void raw(std::string_view bytes) {
    std::string out;
    server.receive(bytes, out);
    lsp::frame_reader frames;
    frames.append(out);
    while (auto f = frames.next()) {
      ASSERT_EQ(f->what, lsp::frame::kind::body);
      received.push_back(json::parse(f->bytes));
    }
  }
  void send(const json& message) { raw(lsp::framed(message.dump())); }
  void notify(const std::string& method, const json& params) {
    send({{"jsonrpc", "2.0"}, {"method", method}, {"params", params}});
  }
  // The reply to a request, after everything sent before it.
  json request(const std::string& method, const json& params) {
    // Ids count up from 1 on each client, so each reply is found by its own id.
    const int id = next_id_++;
    send({{"jsonrpc", "2.0"}, {"id", id}, {"method", method}, {"params", params}});
    return reply(id);
  }
  // A reply is the first message with this id and no method; null when none came, which
  // error_code_of reads as 0.
  json reply(const json& id) const {
    for (const json& m : received)
      if (m.contains("id") && m["id"] == id && !m.contains("method")) return m;
    return nullptr;
  }
  // Other requests are refused until initialize has succeeded, as the refusal test below shows.
  void initialize() { ASSERT_TRUE(request("initialize", {{"capabilities", json::object()}}).contains("result")); }
  void open(const std::string& uri, const std::string& text, int version = 1) {
    notify("textDocument/didOpen",
           {{"textDocument", {{"uri", uri}, {"languageId", "scenario"}, {"version", version}, {"text", text}}}});
  }
  // A content change with no range replaces the whole text.
  void replace(const std::string& uri, const std::string& text, int version) {
    notify("textDocument/didChange",
           {{"textDocument", {{"uri", uri}, {"version", version}}}, {"contentChanges", {{{"text", text}}}}});
  }
  // Every publishDiagnostics params for uri, oldest first. last_diagnostics returns null JSON when
  // none was sent, which differs from the empty array of a text with no fault.
  std::vector<json> published(const std::string& uri) const {
    std::vector<json> out;
    for (const json& m : received)
      if (m.value("method", "") == "textDocument/publishDiagnostics" && m["params"]["uri"] == uri)
        out.push_back(m["params"]);
    return out;
  }
  json last_diagnostics(const std::string& uri) const {
    const std::vector<json> all = published(uri);
    return all.empty() ? json() : all.back()["diagnostics"];
  }
  // Request params for a place in a text, with line and character counted from 0.
  json at(const std::string& uri, int line, int character) const {
    return {{"textDocument", {{"uri", uri}}}, {"position", {{"line", line}, {"character", character}}}};
  }

 private:
  int next_id_ = 1;
};

// 0 when there is no reply, or when the reply carries no error code.
int error_code_of(const json& reply) { return reply.is_null() ? 0 : reply["error"].value("code", 0); }

// ---- JSON-RPC ----

TEST(LspProtocol, FramesInPiecesOfAnySizeAreRead) {
  client c;
  const std::string one = lsp::framed(R"({"jsonrpc":"2.0","id":1,"method":"initialize","params":{}})");
  const std::string two = lsp::framed(R"({"jsonrpc":"2.0","id":2,"method":"shutdown"})");
  const std::string both = one + two;
  // The two framed requests are fed one byte at a time, so every header and body arrives split;
  // both must be answered, and nothing else may be sent.
  for (const char b : both) c.raw(std::string_view(&b, 1));
  EXPECT_TRUE(c.reply(1).contains("result"));
  EXPECT_TRUE(c.reply(2).contains("result"));
  EXPECT_EQ(c.received.size(), 2u);
}

TEST(LspProtocol, HeadersAreReadAsClientsWriteThem) {
  client c;
  const std::string body = R"({"jsonrpc":"2.0","id":7,"method":"initialize","params":{}})";
  // A lower-case header name and an extra Content-Type header are both accepted.
  c.raw("content-length: " + std::to_string(body.size()) +
        "\r\nContent-Type: application/vscode-jsonrpc; charset=utf-8\r\n\r\n" + body);
  EXPECT_TRUE(c.reply(7).contains("result"));
}

TEST(LspProtocol, BadMessagesGetTheProtocolsErrorAndTheServerGoesOn) {
  struct bad {
    const char* what;
    std::string bytes;
    int code;
  };
  // JSON-RPC's codes: -32700 for bytes that do not read as a message, -32600 for a message that is
  // no valid request (a second initialize included), -32601 for an unknown method, and -32602 for
  // params the method cannot use.
  const std::vector<bad> cases = {
      {"no Content-Length", "Content-Type: x\r\n\r\n{}", -32700},
      {"a length that is no number", "Content-Length: 12a\r\n\r\n", -32700},
      {"a header line without a colon", "Content-Length 5\r\n\r\n", -32700},
      {"a length beyond any body", "Content-Length: 99999999999\r\n\r\n", -32700},
      {"a body that is no JSON", lsp::framed("{\"jsonrpc\": \"2.0\", \"id\": 1, "), -32700},
      {"a body that is not UTF-8 JSON", lsp::framed("\xff\xfe{}"), -32700},
      {"a batch", lsp::framed(R"([{"jsonrpc":"2.0","id":1,"method":"shutdown"}])"), -32600},
      {"a number", lsp::framed("42"), -32600},
      {"an id that is an object", lsp::framed(R"({"jsonrpc":"2.0","id":{},"method":"shutdown"})"), -32600},
      {"no method", lsp::framed(R"({"jsonrpc":"2.0","id":3})"), -32600},
      {"a method that is no string", lsp::framed(R"({"jsonrpc":"2.0","id":3,"method":5})"), -32600},
      {"params that are a string", lsp::framed(R"({"jsonrpc":"2.0","id":3,"method":"shutdown","params":"x"})"), -32600},
      {"an unknown method", lsp::framed(R"({"jsonrpc":"2.0","id":3,"method":"textDocument/fly"})"), -32601},
      {"a hover without a position",
       lsp::framed(R"({"jsonrpc":"2.0","id":3,"method":"textDocument/hover","params":{"textDocument":{"uri":"file:///x/Prova_7-.txt"}}})"),
       -32602},
      {"a position that is text",
       lsp::framed(R"({"jsonrpc":"2.0","id":3,"method":"textDocument/hover","params":{"textDocument":{"uri":"file:///x"},"position":"a"}})"),
       -32602},
      {"a text the server does not hold",
       lsp::framed(R"({"jsonrpc":"2.0","id":3,"method":"textDocument/hover","params":{"textDocument":{"uri":"http://x/y"},"position":{"line":0,"character":0}}})"),
       -32602},
      {"params nested a million deep",
       lsp::framed("{\"jsonrpc\":\"2.0\",\"id\":3,\"method\":\"x\",\"params\":" + std::string(1000000, '[') +
                   std::string(1000000, ']') + "}"),
       -32600},
      {"a second initialize", lsp::framed(R"({"jsonrpc":"2.0","id":3,"method":"initialize","params":{}})"), -32600},
  };
  // Each case runs on a fresh, initialized client and must draw exactly one reply, the error. A
  // shutdown must then still be answered, showing that the server read on.
  for (const bad& b : cases) {
    SCOPED_TRACE(b.what);
    client c;
    c.initialize();
    const size_t before = c.received.size();
    c.raw(b.bytes);
    ASSERT_EQ(c.received.size(), before + 1);
    EXPECT_EQ(error_code_of(c.received.back()), b.code) << c.received.back().dump();
    // The next message is read and answered all the same.
    EXPECT_TRUE(c.request("shutdown", json::object()).contains("result"));
  }
}

TEST(LspProtocol, NotificationsAndRepliesGetNoAnswer) {
  client c;
  c.initialize();
  const size_t before = c.received.size();
  // Notifications never get a reply, even malformed ones or ones for a text that is not open. A
  // message carrying a result is a client's reply, and the server does not answer it either.
  c.notify("$/cancelRequest", {{"id", 1}});
  c.notify("workspace/didChangeConfiguration", {{"settings", nullptr}});
  c.notify("textDocument/didChange", {{"textDocument", {{"uri", train_uri()}}}, {"contentChanges", json::array()}});
  c.notify("textDocument/didOpen", {{"textDocument", "not an object"}});
  c.send({{"jsonrpc", "2.0"}, {"id", 99}, {"result", nullptr}});
  EXPECT_EQ(c.received.size(), before);
}

TEST(LspProtocol, RequestsBeforeInitializeAndAfterShutdownAreRefused) {
  client c;
  // Before initialize, a request gets -32002, LSP's code for a server not yet initialized; the
  // string id "a" is matched as given.
  c.send({{"jsonrpc", "2.0"}, {"id", "a"}, {"method", "textDocument/hover"}, {"params", json::object()}});
  EXPECT_EQ(error_code_of(c.reply("a")), -32002);
  c.initialize();
  EXPECT_TRUE(c.request("shutdown", nullptr).contains("result"));
  // After shutdown, requests are refused with -32600, but the server runs on until the exit
  // notification, which then ends it with 0.
  EXPECT_EQ(error_code_of(c.request("textDocument/hover", json::object())), -32600);
  EXPECT_FALSE(c.server.exited());
  c.notify("exit", json::object());
  EXPECT_TRUE(c.server.exited());
  EXPECT_EQ(c.server.exit_code(), 0);
}

TEST(LspProtocol, ExitWithoutShutdownEndsWithOne) {
  client c;
  c.initialize();
  // An exit without a shutdown before it ends the server with code 1.
  c.notify("exit", nullptr);
  EXPECT_TRUE(c.server.exited());
  EXPECT_EQ(c.server.exit_code(), 1);
}

TEST(LspProtocol, AChangeThatCannotApplyLeavesTheText) {
  client c;
  c.initialize();
  c.disk.files[line_path()] = clean_line;
  c.open(train_uri(), clean_train);
  c.notify("textDocument/didChange",
           {{"textDocument", {{"uri", train_uri()}, {"version", 2}}},
            {"contentChanges",
             {{{"range", {{"start", {{"line", 3}, {"character", 5}}}, {"end", {{"line", 3}, {"character", 1}}}}},
               {"text", "x"}}}}});
  EXPECT_EQ(c.last_diagnostics(train_uri()), json::array());
  EXPECT_NE(c.request("textDocument/hover", c.at(train_uri(), 3, 10))["result"], nullptr);
}

// A whole session with one byte damaged, at every place in turn: the
// server answers what it can and never fails (the sanitizer build watches
// every access).
TEST(LspProtocol, ADamagedByteAnywhereIsSurvived) {
  std::string session;
  // The session holds what one client sends, in order: initialize, the open of taken_train, the
  // requests at a position, the requests over a range, a change, the requests on the whole text,
  // and shutdown.
  const auto add = [&](const json& m) { session += lsp::framed(m.dump()); };
  add({{"jsonrpc", "2.0"}, {"id", 1}, {"method", "initialize"}, {"params", json::object()}});
  add({{"jsonrpc", "2.0"},
       {"method", "textDocument/didOpen"},
       {"params", {{"textDocument", {{"uri", train_uri()}, {"version", 1}, {"text", taken_train}}}}}});
  for (const char* method : {"textDocument/hover", "textDocument/completion", "textDocument/signatureHelp",
                             "textDocument/definition"})
    add({{"jsonrpc", "2.0"},
         {"id", method},
         {"method", method},
         {"params", {{"textDocument", {{"uri", train_uri()}}}, {"position", {{"line", 4}, {"character", 12}}}}}});
  const json whole = {{"start", {{"line", 0}, {"character", 0}}}, {"end", {{"line", 9}, {"character", 0}}}};
  for (const char* method : {"textDocument/inlayHint", "textDocument/codeAction"})
    add({{"jsonrpc", "2.0"},
         {"id", method},
         {"method", method},
         {"params", {{"textDocument", {{"uri", train_uri()}}}, {"range", whole}, {"context", json::object()}}}});
  add({{"jsonrpc", "2.0"},
       {"method", "textDocument/didChange"},
       {"params",
        {{"textDocument", {{"uri", train_uri()}, {"version", 2}}},
         {"contentChanges", {{{"range", whole}, {"text", "segnale, 1"}}}}}}});
  for (const char* method : {"textDocument/documentSymbol", "textDocument/formatting"})
    add({{"jsonrpc", "2.0"}, {"id", method}, {"method", method}, {"params", {{"textDocument", {{"uri", train_uri()}}}}}});
  add({{"jsonrpc", "2.0"}, {"id", 9}, {"method", "shutdown"}});
  // Every ninth byte is damaged in turn with a digit, a quote and a byte that is not UTF-8. Each
  // run gets a fresh server and disk, and every frame it writes must still be valid JSON.
  for (size_t at = 0; at < session.size(); at += 9) {
    for (const char damage : {'9', '"', '\xff'}) {
      std::string bytes = session;
      bytes[at] = damage;
      test::memory_file_system disk;
      disk.files[line_path()] = clean_line;
      lsp::server server(disk);
      std::string out;
      server.receive(bytes, out);
      lsp::frame_reader frames;
      frames.append(out);
      while (auto f = frames.next()) ASSERT_TRUE(json::accept(f->bytes)) << at;
    }
  }
}

// ---- diagnostics ----

TEST(LspDiagnostics, ACleanScenarioHasNone) {
  client c;
  c.initialize();
  c.open(line_uri(), clean_line);
  c.open(train_uri(), clean_train);
  EXPECT_EQ(c.last_diagnostics(line_uri()), json::array());
  EXPECT_EQ(c.last_diagnostics(train_uri()), json::array());
}

TEST(LspDiagnostics, BothTextsOfThePairAreToldFromTheOpenOne) {
  client c;
  c.initialize();
  c.disk.files[line_path()] = clean_line;
  // Only the train text is open and the line text comes from disk; the pair is checked together.
  c.open(train_uri(), taken_train);
  const json d = c.last_diagnostics(train_uri());
  ASSERT_EQ(d.size(), 1u) << d.dump();
  // Severity 1 is LSP's error. The range starts on the repeated signal's line and ends after the
  // seven characters of segnale.
  EXPECT_EQ(d[0]["severity"], 1);
  EXPECT_EQ(d[0]["code"], "signal-cell-taken");
  EXPECT_EQ(d[0]["source"], "scenario-builder");
  EXPECT_EQ(d[0]["range"]["start"]["line"], 4);
  EXPECT_EQ(d[0]["range"]["end"]["character"], 7);
  // The related row is the one that holds the cell.
  const json& related = d[0]["relatedInformation"][0]["location"];
  EXPECT_EQ(related["uri"], train_uri());
  EXPECT_EQ(related["range"]["start"]["line"], 3);
  EXPECT_EQ(c.last_diagnostics(line_uri()), json::array());
  // The publish carries the version of the text it was computed on.
  EXPECT_EQ(c.published(train_uri()).back()["version"], 1);
}

TEST(LspDiagnostics, OpenTextsOverrideTheDiskAndTheLastEditWins) {
  client c;
  c.initialize();
  c.disk.files[line_path()] = clean_line;
  c.disk.files[train_path()] = taken_train;
  // The open clean text is checked, not the taken_train on disk.
  c.open(train_uri(), clean_train);
  EXPECT_EQ(c.last_diagnostics(train_uri()), json::array());
  const size_t told = c.published(train_uri()).size();
  // Edits that come together are checked once, on the last of them.
  std::string together;
  // Versions 2 to 5 alternate, with the odd ones clean, so version 5 is clean. Fed in one raw
  // call, they give a single publish, for version 5.
  for (int v = 2; v <= 5; ++v)
    together += lsp::framed(json({{"jsonrpc", "2.0"},
                                  {"method", "textDocument/didChange"},
                                  {"params",
                                   {{"textDocument", {{"uri", train_uri()}, {"version", v}}},
                                    {"contentChanges", {{{"text", v % 2 ? clean_train : taken_train}}}}}}})
                                .dump());
  c.raw(together);
  ASSERT_EQ(c.published(train_uri()).size(), told + 1);
  EXPECT_EQ(c.published(train_uri()).back()["version"], 5);
  EXPECT_EQ(c.last_diagnostics(train_uri()), json::array());
  c.replace(train_uri(), taken_train, 6);
  EXPECT_EQ(c.last_diagnostics(train_uri()).size(), 1u);
  // An incremental edit moves the second signal off the first one's cell.
  c.notify("textDocument/didChange",
           {{"textDocument", {{"uri", train_uri()}, {"version", 7}}},
            {"contentChanges",
             {{{"range", {{"start", {{"line", 4}, {"character", 9}}}, {"end", {{"line", 4}, {"character", 10}}}}},
               {"text", "5"}}}}});
  EXPECT_EQ(c.last_diagnostics(train_uri()), json::array());
  // Nothing was written to the author's files.
  EXPECT_EQ(c.disk.files[train_path()], taken_train);
  // written_sizes stays empty: neither the edits nor the checks wrote to disk.
  EXPECT_TRUE(c.disk.written_sizes.empty());
}

TEST(LspDiagnostics, ClosingTheLastTextClearsThem) {
  client c;
  c.initialize();
  c.disk.files[line_path()] = clean_line;
  c.open(train_uri(), taken_train);
  // Closing the only open text publishes empty diagnostics for both texts of the pair.
  c.notify("textDocument/didClose", {{"textDocument", {{"uri", train_uri()}}}});
  EXPECT_EQ(c.last_diagnostics(train_uri()), json::array());
  EXPECT_EQ(c.last_diagnostics(line_uri()), json::array());
}

// Every fault and warning the check reports on a case appears in the
// editor at the same line and column, with the same severity and name.
TEST(LspDiagnostics, EveryCaseAgreesWithTheCheck) {
  namespace fs = std::filesystem;
  // At least 40 cases must be compared, so that a folder read wrongly cannot pass with none.
  int cases = 0;
  for (const auto& entry : fs::directory_iterator(test::test_data("cases"))) {
    const std::string dir = entry.path().string();
    // A line text alone has no train number to check it with.
    if (!entry.is_directory() || fs::exists(entry.path() / "args") ||
        !fs::exists(entry.path() / train_file_name(prova)))
      continue;
    SCOPED_TRACE(dir);
    client c;
    c.initialize();
    bool opened = false;
    for (const std::string& name : {line_file_name(prova), train_file_name(prova)}) {
      if (!fs::exists(entry.path() / name)) continue;
      c.disk.files[join_path(folder, name)] = test::read_bytes((entry.path() / name).string());
    }
    // The check runs on a copy of the disk holding the same texts the server will read.
    test::memory_file_system disk = c.disk;
    const check_report expected = check_scenario({prova, 1, folder, ""}, disk);
    // Only the first text found is opened, the line text when present; the other is read from
    // disk.
    for (const std::string& name : {line_file_name(prova), train_file_name(prova)})
      if (c.disk.files.count(join_path(folder, name)) != 0 && !opened) {
        c.open(lsp::uri_of_path(join_path(folder, name)), c.disk.files[join_path(folder, name)]);
        opened = true;
      }
    if (!opened) continue;
    ++cases;
    std::vector<std::tuple<std::string, int, int, int, std::string>> got, want;
    for (const std::string& name : {line_file_name(prova), train_file_name(prova)})
      for (const json& d : c.last_diagnostics(lsp::uri_of_path(join_path(folder, name))))
        got.emplace_back(name, d["range"]["start"]["line"].get<int>(), d["range"]["start"]["character"].get<int>(),
                         d["severity"].get<int>(), d["code"].get<std::string>());
    // The check counts lines and columns from 1 and LSP from 0, so both drop by one and are
    // clamped at 0. A diagnostic on any file but the train text is filed under the line text, and
    // any level other than error becomes 2, LSP's warning.
    for (const diagnostic& d : expected.diagnostics)
      want.emplace_back(d.file == train_file_name(prova) ? d.file : line_file_name(prova), std::max(0, d.line - 1),
                        std::max(0, d.column - 1), d.level == severity::error ? 1 : 2, d.name);
    // Sorting compares the two lists regardless of order, while still counting duplicates.
    std::sort(got.begin(), got.end());
    std::sort(want.begin(), want.end());
    EXPECT_EQ(got, want);
  }
  EXPECT_GE(cases, 40);
}

// ---- features ----

class LspFeatures : public ::testing::Test {
 protected:
  // Each feature test starts initialized, with the clean line text on disk and the train text left
  // for the test to open.
  void SetUp() override {
    c.initialize();
    c.disk.files[line_path()] = clean_line;
  }
  client c;
};

TEST_F(LspFeatures, HoverNamesTheFieldsAndWhatTheBuildDid) {
  c.open(train_uri(), clean_train);
  const json r = c.request("textDocument/hover", c.at(train_uri(), 3, 10));
  const std::string md = r["result"]["contents"]["value"];
  for (const char* part : {"**segnale**", "posizione", "| m |", "2000", "cells: 41 (signal)"})
    EXPECT_NE(md.find(part), std::string::npos) << part << "\n" << md;
  EXPECT_TRUE(c.request("textDocument/hover", c.at(train_uri(), 2, 1))["result"].is_null());
}

TEST_F(LspFeatures, CompletionOffersTheSectionsRowsWithSnippets) {
  c.open(train_uri(), clean_train + "\r\n");
  // (4,0) is the start of a row in [segnali]. The only row offered there is segnale, as a snippet
  // (insertTextFormat 2) whose first placeholder follows the keyword.
  const json items = c.request("textDocument/completion", c.at(train_uri(), 4, 0))["result"]["items"];
  ASSERT_EQ(items.size(), 1u) << items.dump();
  EXPECT_EQ(items[0]["label"], "segnale");
  EXPECT_EQ(items[0]["insertTextFormat"], 2);
  EXPECT_EQ(items[0]["insertText"].get<std::string>().rfind("segnale, ${1:", 0), 0u);
  // After the keyword, nothing is offered.
  EXPECT_TRUE(c.request("textDocument/completion", c.at(train_uri(), 3, 12))["result"]["items"].empty());
}

TEST_F(LspFeatures, SignatureHelpFollowsTheFieldBeingTyped) {
  c.open(train_uri(), clean_train);
  struct at {
    int character;
    int active;
  };
  // The active field is the count of commas before the cursor, less the one after the keyword.
  // Character 14 follows the comma at 13, giving field 1; 16 sits before the comma at 16, still
  // field 1; 17 is past it, field 2. The row has 11 parameters: the position and ten values.
  for (const at a : {at{9, 0}, at{12, 0}, at{14, 1}, at{16, 1}, at{17, 2}}) {
    const json r = c.request("textDocument/signatureHelp", c.at(train_uri(), 3, a.character))["result"];
    EXPECT_EQ(r["activeParameter"], a.active) << a.character;
    EXPECT_EQ(r["signatures"][0]["parameters"].size(), 11u);
  }
}

TEST_F(LspFeatures, DefinitionLeadsFromATakenCellToItsHolder) {
  c.open(train_uri(), taken_train);
  const json r = c.request("textDocument/definition", c.at(train_uri(), 4, 3))["result"];
  EXPECT_EQ(r["uri"], train_uri());
  EXPECT_EQ(r["range"]["start"]["line"], 3);
}

TEST_F(LspFeatures, CodeActionsAreTheChecksMends) {
  struct mend {
    std::string train;
    int line;
    std::string title_part;
    std::string new_text;
  };
  // Each row has one fault: a misspelt keyword, a position of 2010 for which 2000 is offered, and
  // a signal one value short, mended by appending ", 0" under a title that contains tempo.
  const std::vector<mend> cases = {
      {"[generale]\r\nvelocita, 0, 100\r\n[segnali]\r\nsegnalle, 2000, 2,4,0,0,0,2,1,0,0,0\r\n[fine]\r\n", 3, "segnale",
       "segnale"},
      {"[generale]\r\nvelocita, 0, 100\r\n[segnali]\r\nsegnale, 2010, 2,4,0,0,0,2,1,0,0,0\r\n[fine]\r\n", 3, "2000",
       "2000"},
      {"[generale]\r\nvelocita, 0, 100\r\n[segnali]\r\nsegnale, 2000, 2,4,0,0,0,2,1,0,0\r\n[fine]\r\n", 3, "tempo",
       ", 0"},
  };
  for (const mend& m : cases) {
    SCOPED_TRACE(m.train);
    // A fresh client per case keeps one case's texts and diagnostics apart from the next.
    client fresh;
    fresh.initialize();
    fresh.disk.files[line_path()] = clean_line;
    fresh.open(train_uri(), m.train);
    const json actions = fresh.request(
        "textDocument/codeAction",
        {{"textDocument", {{"uri", train_uri()}}},
         {"range", {{"start", {{"line", m.line}, {"character", 0}}}, {"end", {{"line", m.line}, {"character", 0}}}}},
         {"context", {{"diagnostics", json::array()}}}})["result"];
    // Exactly one action per row, whose edit on the train text has the mend as its new text.
    ASSERT_EQ(actions.size(), 1u) << actions.dump();
    EXPECT_NE(actions[0]["title"].get<std::string>().find(m.title_part), std::string::npos) << actions.dump();
    EXPECT_EQ(actions[0]["edit"]["changes"][train_uri()][0]["newText"], m.new_text);
  }
}

TEST_F(LspFeatures, SymbolsListSectionsStationsAndSlowdowns) {
  // Cutting the last 8 bytes removes "[fine]\r\n", so the slowdown section comes before a new
  // [fine].
  const std::string train = clean_train.substr(0, clean_train.size() - 8) +
                            "[rallentamenti]\r\nrallentamento,  13500,    60,  600, 0,  0,  60\r\n[fine]\r\n";
  c.open(train_uri(), train);
  const json s = c.request("textDocument/documentSymbol", {{"textDocument", {{"uri", train_uri()}}}})["result"];
  std::vector<std::string> names;
  for (const json& section : s) {
    names.push_back(section["name"]);
    for (const json& child : section["children"]) names.push_back(child["name"]);
  }
  // Sections are the top-level symbols. The slowdown is a child named by its position and speed,
  // while the signals give no symbol.
  EXPECT_EQ(names, (std::vector<std::string>{"[generale]", "[segnali]", "[rallentamenti]",
                                             "slowdown at 13500 m, 60 km/h", "[fine]"}));
}

TEST_F(LspFeatures, InlayHintsNameEachFieldAndTheCell) {
  c.open(train_uri(), clean_train);
  const json hints = c.request("textDocument/inlayHint",
                               {{"textDocument", {{"uri", train_uri()}}},
                                {"range", {{"start", {{"line", 3}, {"character", 0}}}, {"end", {{"line", 3}, {"character", 0}}}}}})["result"];
  // Eleven field-name hints plus one for the cell; the first sits at character 9, where 2000
  // starts, and the last names cell 41.
  ASSERT_EQ(hints.size(), 12u) << hints.dump();
  EXPECT_EQ(hints[0]["label"], "posizione:");
  EXPECT_EQ(hints[0]["position"]["character"], 9);
  EXPECT_EQ(hints[11]["label"], "cell 41");
}

// Formatting puts the rows of the example into columns and changes no
// byte the build writes.
TEST_F(LspFeatures, FormattingChangesNoValue) {
  const std::string dir = test::test_data("../examples/valle");
  const scenario_identity valle{"Valle", "101"};
  client v;
  v.initialize();
  std::map<std::string, std::string> texts;
  for (const std::string& name : {line_file_name(valle), train_file_name(valle)})
    texts[join_path(folder, name)] = test::read_bytes(join_path(dir, name));
  for (const auto& [path, text] : texts) v.open(lsp::uri_of_path(path), text);
  // Builds the given texts on a fresh memory disk, expecting no error, and returns every file that
  // disk then holds.
  const auto compiled = [&](const std::map<std::string, std::string>& sources) {
    test::memory_file_system fs;
    fs.files = sources;
    scenario_model m;
    m.route_name = valle.route_name;
    m.train_number = valle.train_number;
    const compile_result r = memorizza_percorso(m, 1, fs, folder, write_policy::only_without_error);
    EXPECT_FALSE(r.error.has_value());
    return fs.files;
  };
  const auto before = compiled(texts);
  int edited = 0;
  for (auto& [path, text] : texts) {
    const json edits =
        v.request("textDocument/formatting", {{"textDocument", {{"uri", lsp::uri_of_path(path)}}},
                                              {"options", {{"tabSize", 2}, {"insertSpaces", true}}}})["result"];
    // Applied from the last, so that earlier ranges stay where they were.
    std::vector<std::string> lines = test::split_crlf_lines(text);
    // Each edit must start at character 0 and end on its own line, and the test takes its new text
    // as that whole line, replaced by index.
    for (const json& e : edits) {
      const int l = e["range"]["start"]["line"];
      ASSERT_EQ(e["range"]["start"]["character"], 0);
      ASSERT_EQ(e["range"]["end"]["line"], l);
      lines[static_cast<size_t>(l)] = e["newText"];
      ++edited;
    }
    // The lines are joined back with a CRLF after each one.
    text.clear();
    for (const std::string& l : lines) text += l + "\r\n";
  }
  // More than ten lines must have changed, so the comparison below is not between two unformatted
  // copies.
  EXPECT_GT(edited, 10);
  // Building the formatted texts must leave a file map equal to the one built before formatting.
  EXPECT_EQ(compiled(texts), before);
}

}  // namespace
}  // namespace sb
