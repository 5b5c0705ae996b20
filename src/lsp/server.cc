/*
 * Takes raw bytes in receive and writes framed replies and notifications to the caller's string.
 * Each frame is parsed as a JSON-RPC message in handle; requests go through request to the feature
 * functions, and notifications go through notification to the workspace. impl holds the workspace,
 * the frame reader, the encoding chosen at initialize, and an output pointer that is set only
 * during receive. initialize must come before any other request; after shutdown, requests fail and
 * notifications are dropped; exit stops all further reading. After each message the scenarios the
 * workspace reports as fresh publish their diagnostics.
 */
#include "lsp/server.h"

#include <nlohmann/json.hpp>

#include <exception>
#include <new>
#include <optional>

#include "lsp/features.h"

namespace sb::lsp {

namespace {

// JSON-RPC's and the protocol's error codes.
constexpr int parse_error = -32700;
constexpr int invalid_request = -32600;
constexpr int method_not_found = -32601;
constexpr int invalid_params = -32602;
constexpr int internal_error = -32603;
constexpr int server_not_initialized = -32002;

struct request_error {
  int code;
  std::string message;
};

// The replace handler puts a replacement character in place of invalid UTF-8 in a string instead
// of letting dump throw.
std::string dumped(const json& j) { return j.dump(-1, ' ', false, json::error_handler_t::replace); }

// No message of the protocol nests deeper than a dozen levels; copying or
// walking a value nested a million deep would take the stack with it.
constexpr int deepest_nesting = 256;

// Brackets are counted on the raw body before parsing, so the recursive parser never sees deep
// input. escaped keeps \" from ending a string. Closing brackets only lower the count, and only
// depth beyond deepest_nesting refuses the body.
bool nested_too_deep(std::string_view body) {
  int depth = 0;
  bool in_string = false, escaped = false;
  for (const char c : body) {
    if (in_string) {
      if (escaped)
        escaped = false;
      else if (c == '\\')
        escaped = true;
      else if (c == '"')
        in_string = false;
    } else if (c == '"') {
      in_string = true;
    } else if (c == '[' || c == '{') {
      if (++depth > deepest_nesting) return true;
    } else if (c == ']' || c == '}') {
      --depth;
    }
  }
  return false;
}

}  // namespace

struct server::impl {
  explicit impl(file_system& disk) : texts(disk) {}

  workspace texts;
  frame_reader frames;
  text_encoding encoding = text_encoding::utf8;
  bool initialized = false;
  // Set by receive for the length of one call and reset to null afterward; send called outside
  // receive would dereference null.
  std::string* out = nullptr;

  void send(const json& message) { out->append(framed(dumped(message))); }
  void reply(const json& id, json result) { send({{"jsonrpc", "2.0"}, {"id", id}, {"result", std::move(result)}}); }
  void fail(const json& id, int code, const std::string& message) {
    send({{"jsonrpc", "2.0"}, {"id", id}, {"error", {{"code", code}, {"message", message}}}});
  }

  // Diagnostics must name a text by the URI the client opened it under, or the editor would not
  // match them to that text.
  std::string uri_of(const std::string& path) {
    // The client's own spelling of an open text's URI.
    if (open_text* t = texts.find(uri_of_path(path))) return t->uri;
    return uri_of_path(path);
  }

  std::optional<text_view> view(const scenario_state& s, const std::string& uri) {
    const std::string path = path_of_uri(uri);
    const bool line = workspace::is_line_text(s, path);
    const build_record* b = s.build.get();
    std::string_view bytes;
    if (b) bytes = line ? b->log.line.text : b->log.train.text;
    // An open text's bytes take precedence over what the build read; with neither present, bytes
    // stays empty.
    if (open_text* t = texts.find(uri)) bytes = t->text;
    return text_view{s, line, bytes, encoding, uri, uri_of(s.pair.line_path), uri_of(s.pair.train_path)};
  }

  void publish(scenario_state& s) {
    const std::string line_uri = uri_of(s.pair.line_path), train_uri = uri_of(s.pair.train_path);
    const text_view line = *view(s, line_uri);
    const text_view train = *view(s, train_uri);
    const json all = diagnostics_of(line, train);
    for (const auto& [uri, list] : all.items()) {
      // No train text was found: there is none to tell.
      if (s.pair.id.train_number.empty() && uri == train_uri) continue;
      json params = {{"uri", uri}, {"diagnostics", list}};
      if (open_text* t = texts.find(uri)) params["version"] = t->version;
      send({{"jsonrpc", "2.0"}, {"method", "textDocument/publishDiagnostics"}, {"params", params}});
    }
    s.published = {line_uri, train_uri};
  }

  // An empty diagnostics list clears the editor's markers for each URI the workspace has let go.
  void forget(const std::vector<std::string>& uris) {
    for (const std::string& uri : uris)
      send({{"jsonrpc", "2.0"},
            {"method", "textDocument/publishDiagnostics"},
            {"params", {{"uri", uri}, {"diagnostics", json::array()}}}});
  }

  std::string text_of(const json& p) {
    return bytes_of(p.at("textDocument").at("text").get_ref<const std::string&>(), encoding);
  }

  void apply_change(open_text& t, const json& change) {
    const std::string replacement = bytes_of(change.at("text").get_ref<const std::string&>(), encoding);
    if (!change.contains("range")) {
      t.text = replacement;
      return;
    }
    const json& range = change.at("range");
    const position from = position_of(range.at("start")), to = position_of(range.at("end"));
    // A line past the end of the text maps to the text's end. The character is measured in the
    // client's units against the line without its CR and converted to bytes: for "ab\ncd" at
    // {1,1}, start is 3 and, with ASCII in UTF-8, the offset is 4.
    const auto offset = [&](position p) {
      size_t start = 0;
      for (int l = 0; l < p.line; ++l) {
        const size_t end = t.text.find('\n', start);
        if (end == std::string::npos) return t.text.size();
        start = end + 1;
      }
      size_t end = t.text.find('\n', start);
      if (end == std::string::npos) end = t.text.size();
      std::string_view line(t.text.data() + start, end - start);
      if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
      return start + bytes_of_units(line, p.character, encoding);
    };
    const size_t a = offset(from), b = offset(to);
    // Throwing here leaves the caller's copy unapplied, so the open text keeps its earlier bytes.
    if (b < a) throw request_error{invalid_params, "a change whose end is before its start"};
    t.text.replace(a, b - a, replacement);
  }

  // A document's scenario, checked on its present text; the error to
  // reply when there is none.
  scenario_state& scenario_of(const json& p, std::string& uri) {
    // uri is filled before the lookup, so callers hold it even when the error is thrown.
    uri = p.at("textDocument").at("uri").get<std::string>();
    scenario_state* s = texts.checked(uri);
    if (s == nullptr) throw request_error{invalid_params, "not a text of a scenario the server holds: " + uri};
    return *s;
  }

  // Change kind 2 is incremental sync, which apply_change handles through ranges; the UTF-16
  // position encoding matches the units that position_of reads.
  json capabilities() const {
    return {{"positionEncoding", "utf-16"},
            {"textDocumentSync", {{"openClose", true}, {"change", 2}, {"save", {{"includeText", false}}}}},
            {"hoverProvider", true},
            {"completionProvider", {{"triggerCharacters", json::array({"["})}, {"resolveProvider", false}}},
            {"signatureHelpProvider", {{"triggerCharacters", json::array({","})}, {"retriggerCharacters", json::array({" "})}}},
            {"inlayHintProvider", true},
            {"documentSymbolProvider", true},
            {"definitionProvider", true},
            {"codeActionProvider", {{"codeActionKinds", json::array({"quickfix"})}}},
            {"documentFormattingProvider", true}};
  }

  json request(const std::string& method, const json& p, server& owner) {
    if (method == "initialize") {
      if (initialized) throw request_error{invalid_request, "initialize was sent already"};
      initialized = true;
      if (p.contains("initializationOptions") && p["initializationOptions"].is_object()) {
        const json& o = p["initializationOptions"];
        // Only "windows-1252" switches the encoding; any other value keeps UTF-8 for every text
        // decoded from then on.
        if (o.contains("encoding") && o["encoding"] == "windows-1252") encoding = text_encoding::windows_1252;
      }
      return {{"capabilities", capabilities()}, {"serverInfo", {{"name", "scenario-builder"}, {"version", SB_VERSION}}}};
    }
    if (method == "shutdown") {
      // The reply is null; after this, handle refuses further requests and drops notifications
      // until exit.
      owner.shut_down_ = true;
      return nullptr;
    }
    std::string uri;
    // The text a request is about, checked first if an edit is pending.
    const auto text = [&] { return *view(scenario_of(p, uri), uri); };
    if (method == "textDocument/hover") {
      return hover(text(), position_of(p.at("position")));
    }
    if (method == "textDocument/completion") {
      return completion(text(), position_of(p.at("position")));
    }
    if (method == "textDocument/signatureHelp") {
      return signature_help(text(), position_of(p.at("position")));
    }
    if (method == "textDocument/inlayHint") {
      const json& r = p.at("range");
      // Only the lines of the range are used; its characters are ignored.
      return inlay_hints(text(), position_of(r.at("start")).line, position_of(r.at("end")).line);
    }
    if (method == "textDocument/documentSymbol") {
      return document_symbols(text());
    }
    if (method == "textDocument/definition") {
      return definition(text(), position_of(p.at("position")));
    }
    if (method == "textDocument/codeAction") {
      const json& r = p.at("range");
      return code_actions(text(), position_of(r.at("start")).line, position_of(r.at("end")).line);
    }
    if (method == "textDocument/formatting") {
      return formatting(text());
    }
    throw request_error{method_not_found, "no such method: " + method};
  }

  void notification(const std::string& method, const json& p) {
    if (method == "textDocument/didOpen") {
      const json& d = p.at("textDocument");
      texts.open(d.at("uri").get<std::string>(), text_of(p), d.value("version", int64_t{0}));
    } else if (method == "textDocument/didChange") {
      const json& d = p.at("textDocument");
      const std::string uri = d.at("uri").get<std::string>();
      open_text* t = texts.find(uri);
      // A change to a text that is not open is ignored.
      if (t == nullptr) return;
      // The changes are applied to a copy, so that a bad one leaves the
      // text as it was.
      open_text changed = *t;
      for (const json& c : p.at("contentChanges")) apply_change(changed, c);
      // When the client sends no version, the text's version is one past its previous one.
      texts.replace(uri, std::move(changed.text), d.value("version", t->version + 1));
    } else if (method == "textDocument/didSave") {
      texts.saved(p.at("textDocument").at("uri").get<std::string>());
    } else if (method == "textDocument/didClose") {
      std::vector<std::string> gone;
      // close fills gone with the URIs the workspace no longer holds, and their diagnostics are
      // cleared.
      texts.close(p.at("textDocument").at("uri").get<std::string>(), gone);
      forget(gone);
    }
    // Any other notification, "$/" ones included, needs nothing.
  }

  void handle(const std::string& body, server& owner) {
    if (nested_too_deep(body))
      return fail(nullptr, invalid_request, "nested deeper than " + std::to_string(deepest_nesting) + " levels");
    json message = json::parse(body, nullptr, false);
    if (message.is_discarded()) return fail(nullptr, parse_error, "the body is no JSON");
    if (!message.is_object()) return fail(nullptr, invalid_request, "a message is a JSON object");
    const bool has_id = message.contains("id");
    json id = has_id ? message["id"] : json();
    if (has_id && !id.is_string() && !id.is_number_integer() && !id.is_null())
      return fail(nullptr, invalid_request, "an id is a number or a string");
    if (!message.contains("method")) {
      // A reply to a request of ours: the server sends none, so it is dropped.
      if (message.contains("result") || message.contains("error")) return;
      return fail(id, invalid_request, "a message without a method");
    }
    if (!message["method"].is_string()) return fail(id, invalid_request, "a method is a string");
    const std::string method = message["method"].get<std::string>();
    // Clients write a request without parameters with params null too.
    const json none = json::object();
    // A missing or null params is read as an empty object.
    const json& params = message.contains("params") && !message["params"].is_null() ? message["params"] : none;
    if (!params.is_object() && !params.is_array()) return fail(id, invalid_request, "params are an object or an array");
    if (!has_id) {
      if (method == "exit") {
        owner.exited_ = true;
        return;
      }
      // exit is honoured at any time, but other notifications are dropped before initialize and
      // after shutdown.
      if (!initialized || owner.shut_down_) return;
      try {
        notification(method, params);
      } catch (const json::exception&) {
        // A notification has no reply: a bad one changes nothing.
      } catch (const request_error&) {
      } catch (const std::exception&) {
      }
      return;
    }
    // A request before initialize gets the protocol's -32002, not a method error.
    if (!initialized && method != "initialize") return fail(id, server_not_initialized, "initialize comes first");
    if (owner.shut_down_) return fail(id, invalid_request, "the server is shut down");
    try {
      reply(id, request(method, params, owner));
    } catch (const request_error& e) {
      fail(id, e.code, e.message);
    } catch (const json::exception& e) {
      // A missing or wrongly typed field, reached through at() or get(), becomes invalid_params.
      fail(id, invalid_params, std::string("bad params: ") + e.what());
    } catch (const std::bad_alloc&) {
      fail(id, internal_error, "out of memory");
    } catch (const std::exception& e) {
      fail(id, internal_error, e.what());
    }
  }
};

server::server(file_system& disk) : impl_(std::make_unique<impl>(disk)) {}
server::~server() = default;

void server::receive(std::string_view bytes, std::string& out) {
  impl_->out = &out;
  impl_->frames.append(bytes);
  // Once exit is seen, no further frames are read; their bytes stay pending.
  while (!exited_) {
    std::optional<frame> f = impl_->frames.next();
    if (!f) break;
    if (f->what == frame::kind::bad_header) {
      // A refused header is reported with a null id, and the loop goes on because the reader is
      // already resyncing.
      impl_->fail(nullptr, parse_error, "bad header: " + f->bytes);
      continue;
    }
    impl_->handle(f->bytes, *this);
    // A request checks the scenario it asks about; its diagnostics go out
    // with the reply.
    for (scenario_state* s : impl_->texts.fresh()) impl_->publish(*s);
  }
  // Stale scenarios are checked only after the available frames are handled, so a burst of edits
  // leads to one check.
  if (!exited_) {
    impl_->texts.check_stale();
    for (scenario_state* s : impl_->texts.fresh()) impl_->publish(*s);
  }
  impl_->out = nullptr;
}

}  // namespace sb::lsp
