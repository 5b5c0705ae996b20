/*
 * Maps file: URIs to paths and back, works out which scenario (a line text and its train text) a
 * path belongs to, and keeps the editor's open texts plus one state per scenario, keyed by both
 * paths. open, replace, saved and close only mark states stale. checked and check_stale run the
 * check through open_texts_first, so open texts shadow the disk. fresh hands out each newly
 * checked state once. replace and find see only texts that open has added.
 */
#include "lsp/workspace.h"

#include <algorithm>
#include <cctype>

namespace sb::lsp {

namespace {

#ifdef _WIN32
constexpr bool windows = true;
#else
constexpr bool windows = false;
#endif

bool is_separator(char c) { return c == '/' || (windows && c == '\\'); }

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool ends_with(std::string_view s, std::string_view end) {
  return s.size() >= end.size() && s.substr(s.size() - end.size()) == end;
}

struct split_path {
  std::string folder;
  std::string name;
};
split_path split(const std::string& path) {
  size_t i = path.size();
  while (i > 0 && !is_separator(path[i - 1])) --i;
  // "a/b.txt" gives {"a", "b.txt"}, "/b.txt" keeps the root as {"/", "b.txt"}, and a bare "b.txt"
  // gets folder ".".
  if (i == 0) return {".", path};
  return {path.substr(0, i == 1 ? 1 : i - 1), path.substr(i)};
}

constexpr std::string_view line_suffix = "_linea.txt";
constexpr std::string_view train_suffix = "-.txt";

}  // namespace

std::string path_of_uri(std::string_view uri) {
  constexpr std::string_view scheme = "file://";
  if (uri.size() < scheme.size()) return {};
  for (size_t i = 0; i < scheme.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(uri[i])) != scheme[i]) return {};
  std::string_view rest = uri.substr(scheme.size());
  const size_t slash = rest.find('/');
  if (slash == std::string_view::npos) return {};
  const std::string_view host = rest.substr(0, slash);
  rest = rest.substr(slash);
  if (const size_t q = rest.find_first_of("?#"); q != std::string_view::npos) rest = rest.substr(0, q);
  std::string path;
  // Any host other than empty or "localhost" is kept as a leading "//host".
  if (!host.empty() && host != "localhost") path = "//" + std::string(host);
  for (size_t i = 0; i < rest.size(); ++i) {
    // A '%' is decoded only when two hex digits follow it; otherwise it is copied as it stands.
    if (rest[i] == '%' && i + 2 < rest.size() && hex_value(rest[i + 1]) >= 0 && hex_value(rest[i + 2]) >= 0) {
      path += static_cast<char>(hex_value(rest[i + 1]) * 16 + hex_value(rest[i + 2]));
      i += 2;
    } else {
      path += rest[i];
    }
  }
  // A decoded NUL would cut the path short when it is handed to the system, so such a URI gives no
  // path.
  if (path.find('\0') != std::string::npos) return {};
  if constexpr (windows) {
    // "/C:/folder" names drive C:.
    if (path.size() >= 3 && path[0] == '/' && std::isalpha(static_cast<unsigned char>(path[1])) && path[2] == ':')
      path.erase(0, 1);
    std::replace(path.begin(), path.end(), '/', '\\');
  }
  return path;
}

std::string uri_of_path(const std::string& path) {
  std::string p = path;
  if constexpr (windows) {
    std::replace(p.begin(), p.end(), '\\', '/');
    if (p.size() >= 2 && p[1] == ':') p.insert(0, "/");
  }
  static constexpr char digits[] = "0123456789ABCDEF";
  std::string uri = "file://";
  for (const char ch : p) {
    const auto c = static_cast<unsigned char>(ch);
    // Every other byte is escaped in uppercase hex, one byte at a time: a space becomes %20, and
    // the byte 0xE9 becomes %E9.
    if (std::isalnum(c) || ch == '/' || ch == '-' || ch == '.' || ch == '_' || ch == '~' || ch == ':') {
      uri += ch;
    } else {
      uri += '%';
      uri += digits[c >> 4];
      uri += digits[c & 15];
    }
  }
  return uri;
}

io_result open_texts_first::read_file(const std::string& path, std::string& contents, size_t limit) {
  const auto it = open_.find(path);
  if (it == open_.end()) return disk_.read_file(path, contents, limit);
  // An open text is held to the same size limit a read from the disk would get.
  if (it->second.text.size() > limit)
    return io_result::failure(path, std::to_string(it->second.text.size()) + " bytes, more than the " +
                                        std::to_string(limit) + " a text may have");
  contents = it->second.text;
  return io_result::success();
}

io_result open_texts_first::write_files(std::span<const file_to_write> files) {
  // Every write fails; the message names the first path when there is one.
  return io_result::failure(files.empty() ? std::string() : files.front().path, "the language server writes nothing");
}

bool workspace::exists(const std::string& folder, const std::string& name) {
  // A text open in the editor counts as existing even when it is not yet on the disk.
  if (open_.count(join_path(folder, name)) != 0) return true;
  const std::vector<std::string> names = disk_.file_names(folder);
  return std::find(names.begin(), names.end(), name) != names.end();
}

std::optional<scenario_pair> workspace::pair_of(const std::string& path) {
  const auto [folder, name] = split(path);
  scenario_pair p;
  p.folder = folder;
  // A line text is "R_linea.txt" with a non-empty R.
  if (ends_with(name, line_suffix) && name.size() > line_suffix.size()) {
    p.id.route_name = name.substr(0, name.size() - line_suffix.size());
    // The partner: a train text of the route, the editor's before the disk's.
    const std::string prefix = p.id.route_name + "_";
    const auto train_of = [&](const std::string& n) -> std::optional<std::string> {
      // Accepts only "R_<number>-.txt" where the number is non-empty and holds no '_', and returns
      // that number.
      if (n.size() <= prefix.size() + train_suffix.size() || n.compare(0, prefix.size(), prefix) != 0 ||
          !ends_with(n, train_suffix))
        return std::nullopt;
      std::string number = n.substr(prefix.size(), n.size() - prefix.size() - train_suffix.size());
      if (number.find('_') != std::string::npos) return std::nullopt;
      return number;
    };
    std::optional<std::string> best;
    for (const auto& [open_path, text] : open_) {
      const auto [f, n] = split(open_path);
      if (f != folder) continue;
      // The smallest number wins by string order, so "10" beats "9".
      if (const auto number = train_of(n); number && (!best || *number < *best)) best = number;
    }
    // The disk is consulted only when no open text of the same folder is a train text of this
    // route.
    if (!best)
      for (const std::string& n : disk_.file_names(folder))
        if (const auto number = train_of(n); number && (!best || *number < *best)) best = number;
    // With no train text anywhere, the number stays empty.
    p.id.train_number = best.value_or("");
  } else if (ends_with(name, train_suffix)) {
    const std::string stem = name.substr(0, name.size() - train_suffix.size());
    // A route name may hold "_": the split whose line text is there wins,
    // else the last one.
    size_t chosen = stem.rfind('_');
    // For the stem "a_b_3", "a_b_linea.txt" is tried first, then "a_linea.txt". If neither exists,
    // the last '_' split stays. A stem starting with '_' gives no pair.
    if (chosen == std::string::npos || chosen == 0) return std::nullopt;
    for (size_t at = chosen; at != std::string::npos && at > 0; at = stem.rfind('_', at - 1)) {
      if (exists(folder, stem.substr(0, at) + std::string(line_suffix))) {
        chosen = at;
        break;
      }
      if (at == 0) break;
    }
    p.id.route_name = stem.substr(0, chosen);
    p.id.train_number = stem.substr(chosen + 1);
  } else {
    return std::nullopt;
  }
  p.line_path = join_path(folder, line_file_name(p.id));
  p.train_path = join_path(folder, train_file_name(p.id));
  return p;
}

void workspace::mark_stale(const std::string& path) {
  for (auto& [key, s] : states_)
    if (s->pair.line_path == path || s->pair.train_path == path) s->stale = true;
}

void workspace::open(const std::string& uri, std::string text, int64_t version) {
  const std::string path = path_of_uri(uri);
  if (path.empty()) return;
  open_[path] = {uri, std::move(text), version};
  if (const auto p = pair_of(path)) {
    // Both paths, joined by a newline, make the key, so a line text and a train text that resolve
    // to the same pair share one state.
    const std::string key = p->line_path + '\n' + p->train_path;
    key_of_[path] = key;
    auto& s = states_[key];
    if (!s) {
      s = std::make_unique<scenario_state>();
      s->pair = *p;
    }
  }
  // A new state starts stale by default; this also marks every existing state the path belongs to.
  mark_stale(path);
}

void workspace::replace(const std::string& uri, std::string text, int64_t version) {
  const std::string path = path_of_uri(uri);
  const auto it = open_.find(path);
  if (it == open_.end()) return;
  it->second.text = std::move(text);
  it->second.version = version;
  mark_stale(path);
}

void workspace::saved(const std::string& uri) { mark_stale(path_of_uri(uri)); }

void workspace::close(const std::string& uri, std::vector<std::string>& forget) {
  const std::string path = path_of_uri(uri);
  // Closing a text that is not open changes nothing.
  if (open_.erase(path) == 0) return;
  key_of_.erase(path);
  for (auto it = states_.begin(); it != states_.end();) {
    scenario_state& s = *it->second;
    // A state whose two texts are both closed is dropped, and the URIs it last published are
    // handed back to be cleared.
    if (open_.count(s.pair.line_path) == 0 && open_.count(s.pair.train_path) == 0) {
      forget.insert(forget.end(), s.published.begin(), s.published.end());
      it = states_.erase(it);
      continue;
    }
    if (s.pair.line_path == path || s.pair.train_path == path) s.stale = true;
    ++it;
  }
}

open_text* workspace::find(const std::string& uri) {
  const auto it = open_.find(path_of_uri(uri));
  return it == open_.end() ? nullptr : &it->second;
}

void workspace::check(scenario_state& s) {
  open_texts_first fs(disk_, open_);
  const check_options o{s.pair.id, 1, s.pair.folder, ""};
  // The check replaces the last build and takes its plan, and the plan
  // its own last build left, when the line text is the same: an edit of
  // the train text computes no plan.
  s.report = check_scenario(o, fs, &s.build, &s.plan);
  s.stale = false;
  s.fresh = true;
}

scenario_state* workspace::checked(const std::string& uri) {
  const std::string path = path_of_uri(uri);
  if (path.empty()) return nullptr;
  scenario_state* found = nullptr;
  // key_of_ covers only texts that were opened. The scan also finds a state through a partner path
  // read from the disk.
  if (const auto key = key_of_.find(path); key != key_of_.end())
    if (const auto it = states_.find(key->second); it != states_.end()) found = it->second.get();
  if (!found)
    for (auto& [key, s] : states_)
      if (s->pair.line_path == path || s->pair.train_path == path) {
        found = s.get();
        break;
      }
  // Only a stale state is checked again; otherwise the last report is returned as it is.
  if (found && found->stale) check(*found);
  return found;
}

void workspace::check_stale() {
  for (auto& [key, s] : states_)
    if (s->stale) check(*s);
}

std::vector<scenario_state*> workspace::fresh() {
  std::vector<scenario_state*> out;
  for (auto& [key, s] : states_)
    if (s->fresh) {
      // Clearing the flag makes each check come out of fresh once.
      s->fresh = false;
      out.push_back(s.get());
    }
  return out;
}

}  // namespace sb::lsp
