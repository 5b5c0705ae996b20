// Modules beside the program, loaded only by the command that needs them,
// so that the others never load their libraries.
#pragma once

#include <string>

namespace sb {

// The address of `symbol` in the module `file` of the program's folder;
// null, with the reason in `why`, when it cannot be loaded.
void* module_symbol(const std::string& file, const char* symbol, std::string& why);

}  // namespace sb
