#include "platform/module.h"

namespace sb {

// The Windows program is one file: no module is built for it.
void* load_module(const std::string& file, std::string& why) {
  why = file + " is not built for Windows";
  return nullptr;
}

void* module_symbol(const std::string& file, const char*, std::string& why) {
  why = file + " is not built for Windows";
  return nullptr;
}

}  // namespace sb
