// Writes the texts of the largest scenario the format allows into a
// folder, for tests that run the program on it (the route viewer's frame
// times in the browser).
#include <cstdio>
#include <fstream>
#include <string>
#include <utility>

#include "support/synthetic_scenario.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: write_largest FOLDER\n");
    return 2;
  }
  const sb::synthetic_scenario s = sb::largest_scenario();
  const std::string folder = argv[1];
  for (const auto& [name, text] : {std::pair{s.route_name + "_linea.txt", s.line_text},
                                   std::pair{s.route_name + "_" + s.train_number + "-.txt", s.train_text}}) {
    std::ofstream out(folder + "/" + name, std::ios::binary);
    out << text;
    if (!out.flush()) {
      std::fprintf(stderr, "write_largest: cannot write %s\n", name.c_str());
      return 2;
    }
  }
  std::printf("%s %s\n", s.route_name.c_str(), s.train_number.c_str());
  return 0;
}
