// Between the editor's text (Unicode, positions in UTF-16 code units) and
// the bytes the reader reads (columns in bytes). The texts are single-byte
// Windows-1252 text; an editor told so writes them as such, and the server
// then holds the same bytes. An editor that keeps UTF-8 writes UTF-8, and
// the server holds that, so that the check warns as it would on the disk.
#pragma once

#include <string>
#include <string_view>

namespace sb::lsp {

enum class text_encoding { utf8, windows_1252 };

// The bytes the editor writes for its text, received as UTF-8. A
// character Windows-1252 lacks becomes "?", as the editor would write it.
std::string bytes_of(std::string_view utf8, text_encoding e);
// UTF-8 for a client, from bytes of a text.
std::string shown_text(std::string_view bytes, text_encoding e);

// UTF-16 code units in the first `bytes` bytes of a line, and the bytes in
// its first `units` code units (a whole character at most past the end).
int units_of(std::string_view line, size_t bytes, text_encoding e);
size_t bytes_of_units(std::string_view line, int units, text_encoding e);

}  // namespace sb::lsp
