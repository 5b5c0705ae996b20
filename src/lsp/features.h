// What the editor asks of a text, answered from the last check of its
// scenario: the diagnostics, what the build made of a row, the rows the
// section takes, the fields of the row being typed, the outline, the
// check's mends and the text in columns. Every answer is JSON of the
// language server protocol; positions are in UTF-16 code units.
#pragma once

#include <nlohmann/json.hpp>

#include <string>

#include "lsp/text_codec.h"
#include "lsp/workspace.h"

namespace sb::lsp {

using json = nlohmann::json;

// One text of a checked scenario, as the editor holds it.
struct text_view {
  const scenario_state& state;
  bool line_text;           // which of the pair
  std::string_view bytes;   // the text as the check read it
  text_encoding encoding;
  std::string uri;
  // The URIs of the scenario's two texts.
  std::string line_uri;
  std::string train_uri;

  const text_seen* seen() const;  // null when the check's build did not read it
  text_role role() const { return line_text ? text_role::line : text_role::train; }
};

struct position {
  int line = 0;       // from 0
  int character = 0;  // UTF-16 code units
};
position position_of(const json& p);

// The diagnostics of each of the two texts, by URI.
json diagnostics_of(const text_view& line, const text_view& train);

json hover(const text_view& v, position at);
json completion(const text_view& v, position at);
json signature_help(const text_view& v, position at);
json inlay_hints(const text_view& v, int first_line, int last_line);
json document_symbols(const text_view& v);
json definition(const text_view& v, position at);
json code_actions(const text_view& v, int first_line, int last_line);
json formatting(const text_view& v);

}  // namespace sb::lsp
