#include "platform/module.h"

#include <dlfcn.h>

#include "platform/program_folder.h"

namespace sb {

void* module_symbol(const std::string& file, const char* symbol, std::string& why) {
  const std::string path = program_folder() + "/" + file;
  // Kept loaded for the rest of the run: what it made may live as long.
  void* module = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (module == nullptr) {
    const char* e = ::dlerror();
    why = e ? e : path + ": cannot be loaded";
    return nullptr;
  }
  void* entry = ::dlsym(module, symbol);
  if (entry == nullptr) why = path + ": no " + symbol;
  return entry;
}

}  // namespace sb
