// What the README and the man page show an author must be what the program
// does: every example command they hold is run, taken from the files
// themselves, so that a change to either side that parts them fails here.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "builder/compiled_files.h"
#include "support/test_support.h"

namespace sb {
namespace {

namespace fs = std::filesystem;

const fs::path source_tree = fs::path(SB_TEST_DATA).parent_path();

std::vector<std::string> lines_of(const fs::path& file) {
  std::ifstream in(file);
  std::vector<std::string> lines;
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  return lines;
}

std::vector<std::string> words_of(const std::string& command) {
  std::istringstream in(command);
  std::vector<std::string> words;
  for (std::string w; in >> w;) words.push_back(w);
  return words;
}

// One command the README shows, "    $ scenario-builder ...", with the
// lines of output it shows under it ("..." marks lines left out).
struct shown_run {
  int line = 0;
  std::vector<std::string> args;
  std::vector<std::string> output;
};

std::vector<shown_run> readme_runs() {
  const std::vector<std::string> lines = lines_of(source_tree / "README.md");
  const std::string prompt = "    $ scenario-builder ";
  std::vector<shown_run> runs;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (lines[i].rfind(prompt, 0) != 0) continue;
    shown_run r;
    r.line = static_cast<int>(i) + 1;
    r.args = words_of(lines[i].substr(prompt.size()));
    for (size_t k = i + 1; k < lines.size() && lines[k].rfind("    ", 0) == 0 && lines[k].rfind(prompt, 0) != 0;
         ++k) {
      const std::string shown = lines[k].substr(4);
      if (shown.find_first_not_of(' ') != std::string::npos && shown != "...") r.output.push_back(shown);
    }
    runs.push_back(r);
  }
  return runs;
}

// The man page's EXAMPLES, as a person types them: its no-fill blocks,
// with groff's \- read as a hyphen.
std::vector<std::string> man_page_examples() {
  std::vector<std::string> commands;
  bool in_examples = false, in_block = false;
  for (std::string l : lines_of(source_tree / "docs" / "scenario-builder.1")) {
    if (l.rfind(".SH", 0) == 0) in_examples = l == ".SH EXAMPLES";
    if (!in_examples) continue;
    if (l == ".nf" || l == ".fi") {
      in_block = l == ".nf";
      continue;
    }
    if (!in_block) continue;
    for (size_t p; (p = l.find("\\-")) != std::string::npos;) l.replace(p, 2, "-");
    commands.push_back(l);
  }
  return commands;
}

// Whether `shown` are lines of `output`, in order.
bool shows(const std::string& output, const std::vector<std::string>& shown, std::string& missing) {
  std::istringstream in(output);
  size_t next = 0;
  for (std::string l; next < shown.size() && std::getline(in, l);)
    if (l == shown[next]) ++next;
  if (next < shown.size()) missing = shown[next];
  return next == shown.size();
}

// The README's examples run where it says they do: the plain run's files in
// the current folder and in build/, the scenario Prova of its three
// mistakes, a damaged R_7.sim, and the examples as in the source tree.
TEST(DocumentedExamples, EveryReadmeCommandGivesWhatTheReadmeShows) {
  test::temp_folder top;
  ASSERT_EQ(test::run_program(test::program_path(), {"--dir", top.path()}).exit_status, 0);
  fs::create_directory(top.file("build"));
  ASSERT_EQ(test::run_program(test::program_path(), {"--dir", top.file("build")}).exit_status, 0);
  for (const char* name : {"Prova_linea.txt", "Prova_7-.txt"})
    fs::copy_file(source_tree / "tests" / "examples" / "readme" / name, top.file(name));
  fs::copy(source_tree / "examples", top.file("examples"), fs::copy_options::recursive);
  // Row 1 "ORTESA" ends at byte 73; row 2, nameless, would hold flag_d at
  // byte 100, where the file ends.
  scenario_table_t table{};
  table[1].text = "ORTESA";
  test::write_bytes(top.file("R_7.sim"), encode_table_file(table).substr(0, 100));

  const std::vector<shown_run> runs = readme_runs();
  ASSERT_GE(runs.size(), 7u) << "the README's examples were not found";
  for (const shown_run& r : runs) {
    std::string command;
    for (const std::string& a : r.args) command += " " + a;
    SCOPED_TRACE("README.md:" + std::to_string(r.line) + ":" + command);
    const auto ran = test::run_program(test::program_path(), r.args, top.path());
    // An example that shows a fault shows the status that goes with it.
    bool shows_fault = false;
    for (const std::string& l : r.output)
      for (const char* fault : {"error ", "\"severity\": \"error\"", ": bad "})
        shows_fault = shows_fault || l.find(fault) != std::string::npos;
    EXPECT_EQ(ran.exit_status, shows_fault ? 1 : 0) << ran.err;
    std::string missing;
    EXPECT_TRUE(shows(ran.out + ran.err, r.output, missing))
        << "the README shows a line the program does not print:\n" << missing << "\nit prints:\n"
        << ran.out << ran.err;
  }
  EXPECT_TRUE(fs::is_regular_file(top.file("line.svg")));
}

// The man page's examples, one after the other in an empty folder: each
// ends with status 0. The installed examples are the source tree's.
TEST(DocumentedExamples, EveryManPageExampleRuns) {
  test::temp_folder top;
  const std::vector<std::string> commands = man_page_examples();
  ASSERT_GE(commands.size(), 5u) << "the man page's examples were not found";
  const std::string installed = "/usr/share/scenario-builder/examples/";
  for (const std::string& command : commands) {
    SCOPED_TRACE("man page: " + command);
    std::vector<std::string> words = words_of(command);
    ASSERT_FALSE(words.empty());
    if (words[0] == "mkdir" && words.size() == 2) {
      ASSERT_TRUE(fs::create_directory(top.file(words[1])));
    } else if (words[0] == "cp" && words.size() == 4 && words[1] == "-r" && words[2].rfind(installed, 0) == 0) {
      fs::copy(source_tree / "examples" / words[2].substr(installed.size()), top.file(words[3]),
               fs::copy_options::recursive);
    } else {
      ASSERT_EQ(words[0], "scenario-builder") << "an example this test cannot run";
      words.erase(words.begin());
      const auto ran = test::run_program(test::program_path(), words, top.path());
      EXPECT_EQ(ran.exit_status, 0) << ran.out << ran.err;
      EXPECT_EQ(ran.err, "");
    }
  }
  EXPECT_TRUE(fs::is_regular_file(top.file("prova.svg")));
  EXPECT_TRUE(fs::is_regular_file(top.file("valle/Valle_101.dat")));
}

}  // namespace
}  // namespace sb
