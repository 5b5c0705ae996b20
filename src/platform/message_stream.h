// Standard input and output as plain bytes, for a program that talks with
// another over them (the language server): a read returns what has come,
// without waiting for more, and no byte is translated.
#pragma once

#include <cstddef>
#include <string_view>

namespace sb {

// Up to `size` bytes, as many as have come (waiting for the first); 0 at
// the end of the input; -1 when it cannot be read.
long read_standard_input(char* buffer, size_t size);
// Every byte, or false.
bool write_standard_output(std::string_view bytes);

}  // namespace sb
