// Modules beside the program, loaded only by the command that needs them,
// so that the others never load their libraries.
#pragma once

#include <string>

namespace sb {

// The module `file`, kept loaded for the rest of the run: beside the
// program where it was built (or unpacked), or, installed, in the
// package's own folder under lib/ (a program in PREFIX/bin has its modules
// in PREFIX/lib/scenario-builder, so that bin holds programs only). Looked
// for relative to the program, so any prefix serves. Null, with the reason
// in `why`, when it cannot be loaded.
void* load_module(const std::string& file, std::string& why);
// The address of `symbol` in that module.
void* module_symbol(const std::string& file, const char* symbol, std::string& why);

}  // namespace sb
