#include "platform/module.h"

#include <dlfcn.h>

#include "platform/program_folder.h"

namespace sb {

void* load_module(const std::string& file, std::string& why) {
  const std::string folder = program_folder();
  const std::string beside = folder + "/" + file;
  for (const std::string& path : {beside, folder + "/../lib/scenario-builder/" + file}) {
    // Kept loaded for the rest of the run: what it made may live as long.
    if (void* module = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL)) return module;
    // The reason given is the first place's: where a built program has it.
    if (path == beside) {
      const char* e = ::dlerror();
      why = e ? e : path + ": cannot be loaded";
    }
  }
  return nullptr;
}

void* module_symbol(const std::string& file, const char* symbol, std::string& why) {
  void* module = load_module(file, why);
  if (module == nullptr) return nullptr;
  void* entry = ::dlsym(module, symbol);
  if (entry == nullptr) why = file + ": no " + symbol;
  return entry;
}

}  // namespace sb
