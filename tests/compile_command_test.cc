// `scenario-builder compile` on authors' own texts.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <sstream>

#include "app/check_command.h"
#include "app/compile_command.h"
#include "app/tool_options.h"
#include "builder/scenario_files.h"
#include "documents/documents.h"
#include "support/memory_file_system.h"
#include "support/reader_fixture.h"
#include "support/test_support.h"

namespace sb {
namespace {

using test::list_folder;
using test::read_bytes;
using test::run_program;
using test::temp_folder;
using test::write_bytes;

// Runs the built program as `compile --route Prova --train 7 --dir <folder>` and appends `extra`
// after these, so a test's flags come last; it returns the exit status and what went to stdout and
// stderr.
test::run_result compile(const temp_folder& dir, std::vector<std::string> extra = {}) {
  std::vector<std::string> args{"compile", "--route", "Prova", "--train", "7", "--dir", dir.path()};
  args.insert(args.end(), extra.begin(), extra.end());
  return run_program(test::program_path(), args);
}

// The reference files come from a run given only `--dir`. The same texts are then written under
// the authors' names, and the compiled files must match them byte for byte. The train text's name
// ends in `-`, but the `.sim` and `.dat` names do not.
TEST(CompileCommand, GivesTheSameFilesAsThePlainRun) {
  temp_folder plain, own;
  // ASSERT rather than EXPECT, because every comparison below reads the plain run's files.
  ASSERT_EQ(run_program(test::program_path(), {"--dir", plain.path()}).exit_status, 0);
  write_bytes(own.file("Ortesa-Vildoro_linea.txt"), testo_linea().render());
  write_bytes(own.file("Ortesa-Vildoro_418-.txt"), testo_treno().render());
  const auto r = run_program(test::program_path(), {"compile", "--route", "Ortesa-Vildoro", "--train", "418",
                                                    "--dir", own.path()});
  EXPECT_EQ(r.exit_status, 0) << r.err;
  // `==` inside EXPECT_TRUE is used instead of EXPECT_EQ, so a mismatch prints only the file name
  // and not the whole bytes.
  for (const char* name : {"Ortesa-Vildoro_linea.dat", "Ortesa-Vildoro_418.sim", "Ortesa-Vildoro_418.dat"})
    EXPECT_TRUE(read_bytes(own.file(name)) == read_bytes(plain.file(name))) << name;
  // The sources stay, untouched.
  EXPECT_EQ(read_bytes(own.file("Ortesa-Vildoro_linea.txt")), testo_linea().render());
  EXPECT_EQ(read_bytes(own.file("Ortesa-Vildoro_418-.txt")), testo_treno().render());
}

TEST(CompileCommand, AnErrorNamesFileLineAndPositionAndWritesNothing) {
  temp_folder dir;
  write_bytes(dir.file("Prova_linea.txt"), test::line_text({}));
  write_bytes(dir.file("Prova_7-.txt"), test::train_text({"velocita, 0, 100"}));
  // An empty line text and a single speed row build cleanly. The summary line gives the counts,
  // and the cell count is the same 341 that NoPlanLeavesAnExistingPlanFile checks through the
  // `.dat` size.
  const auto good = compile(dir);
  ASSERT_EQ(good.exit_status, 0);
  EXPECT_EQ(good.out,
            "Prova 7: 0 stations, 0 signals, 0 slowdowns, 341 cells, plan 17001 points; wrote Prova_linea.dat "
            "Prova_7.sim Prova_7.dat\n");
  // `--quiet` drops the summary line of a successful build.
  EXPECT_EQ(compile(dir, {"--quiet"}).out, "");
  // Keeps the good build's cells so the failing build below can be shown to leave them unchanged.
  const std::string good_cells = read_bytes(dir.file("Prova_7.dat"));

  write_bytes(dir.file("Prova_7-.txt"),
              test::train_text({"velocita, 0, 100", "segnale, 2000, 2,4,0,0,0,2,1,0,0,0",
                                "segnale, 2010, 2,4,0,0,0,2,1,0,0,0"}));
  const auto r = compile(dir);
  // Status 1 is a fault in the texts; the usage failures later in this file give 2.
  EXPECT_EQ(r.exit_status, 1);
  // The file as the author named it, folder included, the line and column
  // of the row, and the row under the message.
  EXPECT_EQ(r.err, dir.file("Prova_7-.txt") +
                       ":4:1: error 16 at 2010 m: the cell of a signal is already taken: taken by the signal at "
                       "line 3, 2000 m\n"
                       "    4 | segnale, 2010, 2,4,0,0,0,2,1,0,0,0\n"
                       "      | ^~~~~~~\n" +
                       dir.file("Prova_7-.txt") +
                       ":4:10: warning: 2010 m is not on the 50 m grid: the signal lands in cell 41, the cell of "
                       "one at 2000 m [off-grid, stored as]\n"
                       "    4 | segnale, 2010, 2,4,0,0,0,2,1,0,0,0\n"
                       "      |          ^~~~\n");
  // A failed build prints no summary.
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(read_bytes(dir.file("Prova_7.dat")), good_cells);  // the last good build stays
}

// check: every fault and warning, counted; --strict counts warnings as
// errors; nothing is written.
TEST(CheckCommand, ExitStatusesAndFormats) {
  temp_folder dir;
  write_bytes(dir.file("Prova_linea.txt"), test::line_text({"pendenza, 1000, 200"}));
  write_bytes(dir.file("Prova_7-.txt"), test::train_text({"velocita, 0, 100", "aderenza, 0, 100"}));
  // Builds the same arguments as `compile` above, but for the `check` subcommand.
  const auto check = [&](std::vector<std::string> extra) {
    std::vector<std::string> args{"check", "--route", "Prova", "--train", "7", "--dir", dir.path()};
    args.insert(args.end(), extra.begin(), extra.end());
    return run_program(test::program_path(), args);
  };
  auto r = check({});
  // Without `--strict`, a warning alone leaves the exit status at 0.
  EXPECT_EQ(r.exit_status, 0) << r.err;
  EXPECT_NE(r.out.find("[gradient-range, stored as]"), std::string::npos);
  EXPECT_NE(r.out.find("Prova 7: 0 errors, 1 warning\n"), std::string::npos);
  r = check({"--strict"});
  EXPECT_EQ(r.exit_status, 1);
  EXPECT_NE(r.out.find("Prova 7: 0 errors, 1 warning (--strict: the warning counts as an error)\n"), std::string::npos);
  r = check({"--format", "json"});
  // Doubles each backslash so the path can be compared with the path as it appears in the JSON
  // text.
  std::string json_path;  // Windows paths carry backslashes, escaped in JSON
  for (char c : dir.file("Prova_linea.txt")) (c == '\\' ? json_path += "\\\\" : json_path += c);
  // `rfind(prefix, 0) == 0` tests that the output begins with this prefix.
  EXPECT_EQ(r.out.rfind("{\"diagnostics\": [{\"file\": \"" + json_path +
                            "\", \"line\": 4, \"column\": 17, \"severity\": \"warning\", \"code\": null, "
                            "\"name\": \"gradient-range\", \"class\": \"stored as\", \"chainage\": 1000, ",
                        0),
            0u)
      << r.out;
  EXPECT_NE(r.out.find("], \"errors\": 0, \"warnings\": 1}"), std::string::npos) << r.out;
  // With --strict a warning is shown and counted as an error.
  r = check({"--format", "json", "--strict"});
  EXPECT_NE(r.out.find("\"severity\": \"error\", \"code\": null, \"name\": \"gradient-range\""), std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("], \"errors\": 1, \"warnings\": 0}"), std::string::npos) << r.out;
  // `check` wrote nothing: the folder holds only the two texts, listed in byte order.
  EXPECT_EQ(list_folder(dir.path()), (std::vector<std::string>{"Prova_7-.txt", "Prova_linea.txt"}));
  // A value that is not a number is a fault in the texts (status 1). An unknown format is a usage
  // failure (status 2).
  write_bytes(dir.file("Prova_7-.txt"), test::train_text({"velocita, 0, x"}));
  EXPECT_EQ(check({}).exit_status, 1);
  EXPECT_EQ(check({"--format", "xml"}).exit_status, 2);
  // A usage failure, to a reader of JSON, is a JSON object on stdout.
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"check", "--route", "Prova", "--format", "json"},
        std::vector<std::string>{"check", "--route", "Prova", "--train", "7", "--format=json", "--bogus"},
        std::vector<std::string>{"check", "--route", "a/b", "--train", "7", "--format", "json"}}) {
    r = run_program(test::program_path(), args);
    EXPECT_EQ(r.exit_status, 2);
    EXPECT_EQ(r.out.rfind("{\"error\": {\"kind\": \"usage\", \"message\": \"", 0), 0u) << r.out;
    // The only newline is the last character, so the JSON object takes exactly one line.
    EXPECT_EQ(r.out.find('\n'), r.out.size() - 1) << r.out;
    EXPECT_NE(r.err, "");
  }
}

// A warning of text not read refuses the build, unless accepted; --strict
// refuses on values stored otherwise than written as well.
TEST(CompileCommand, RefusesTextItDidNotRead) {
  temp_folder dir;
  write_bytes(dir.file("Prova_linea.txt"), test::line_text({"pendenza, 1000, 200"}));
  // The misspelt keyword `segnalle` gives an "unread" warning. In both texts, the line text's
  // gradient row still gives the "stored as" warning.
  const std::string misspelt = test::train_text({"velocita, 0, 100", "aderenza, 0, 100", "segnalle, 2000, 2,4,0,0,0,2,1,0,0,0"});
  const std::string clean = test::train_text({"velocita, 0, 100", "aderenza, 0, 100"});
  struct run {
    const char* name;
    const std::string& train;
    std::vector<std::string> extra;
    int status;
    const char* told;  // in stderr's last line, empty when none
  };
  // The last case fails even on the clean text, because the line text's gradient warning is of the
  // "stored as" kind that `--strict` refuses.
  const run runs[] = {
      {"not read", misspelt, {}, 1,
       "Prova 7: nothing written: 1 warning says part of the texts is not read; mend the texts, or give "
       "--accept-unread to build the bytes the simulator's own reading of them gives\n"},
      {"accepted", misspelt, {"--accept-unread"}, 0, ""},
      {"strict", misspelt, {"--accept-unread", "--strict"}, 1,
       "Prova 7: nothing written: 1 warning says a value or an item is stored otherwise than written, and "
       "--strict refuses it\n"},
      {"stored as only", clean, {}, 0, ""},
      {"stored as, strict", clean, {"--strict"}, 1, "--strict refuses it\n"},
  };
  for (const run& c : runs) {
    SCOPED_TRACE(c.name);
    // Deletes the previous case's outputs so the file count at the end reflects this case only.
    for (const char* name : {"Prova_linea.dat", "Prova_7.sim", "Prova_7.dat"}) std::remove(dir.file(name).c_str());
    write_bytes(dir.file("Prova_7-.txt"), c.train);
    const auto r = compile(dir, c.extra);
    EXPECT_EQ(r.exit_status, c.status) << r.err;
    const std::string told = c.told;
    if (!told.empty()) {
      // Compares only the tail of stderr. The `min` keeps the start index from wrapping below zero
      // when stderr is shorter than the expected text.
      EXPECT_EQ(r.err.substr(r.err.size() - std::min(r.err.size(), told.size())), told) << r.err;
    }
    // Five files on success are the two texts and the three compiled files; two means nothing was
    // written.
    EXPECT_EQ(list_folder(dir.path()).size(), c.status == 0 ? 5u : 2u);
  }
}

TEST(CompileCommand, NoPlanLeavesAnExistingPlanFile) {
  temp_folder dir;
  // With `--no-plan` the curve row is not read, and the build still succeeds.
  write_bytes(dir.file("Prova_linea.txt"), test::line_text({"curvaX, 1000, 100"}));  // not read without plan
  write_bytes(dir.file("Prova_7-.txt"), test::train_text({}));
  write_bytes(dir.file("Prova_linea.dat"), "old");
  const auto r = compile(dir, {"--no-plan"});
  EXPECT_EQ(r.exit_status, 0) << r.err;
  // The existing plan file is neither rewritten nor removed.
  EXPECT_EQ(read_bytes(dir.file("Prova_linea.dat")), "old");
  // 15 bytes for each of the 341 cells.
  EXPECT_EQ(read_bytes(dir.file("Prova_7.dat")).size(), 15u * 341);
}

TEST(CompileCommand, NamesThatCannotBeFileNamesAreUsageErrors) {
  // The rejected names are the empty name, a leading dot, either path separator, a control
  // character and non-ASCII bytes. Spaces, hyphens and parentheses pass.
  for (const char* bad : {"", ".hidden", "a/b", "a\\b", "tab\there", "\xc3\xa9t\xc3\xa9"})
    EXPECT_FALSE(is_safe_name_part(bad)) << bad;
  for (const char* good : {"Ortesa-Vildoro", "418", "Linea 2 (nuova)"}) EXPECT_TRUE(is_safe_name_part(good)) << good;
  temp_folder dir;
  const auto r = run_program(test::program_path(),
                             {"compile", "--route", "../x", "--train", "7", "--dir", dir.path()});
  EXPECT_EQ(r.exit_status, 2);
  EXPECT_NE(r.err.find("cannot be part of a file name"), std::string::npos);
  // Leaving out `--train` is a usage failure.
  const auto missing = run_program(test::program_path(), {"compile", "--route", "x"});
  EXPECT_EQ(missing.exit_status, 2);
}

// Names that would make two of a scenario's files one, in any letter case,
// are refused before anything is read; a name the system cannot hold is an
// input/output failure, not a missing text.
TEST(CompileCommand, NamesThatClashOrAreTooLongEndTheRun) {
  // A train named `linea` gives a train `.dat` with the same name as the line `.dat`. The clash is
  // reported as that pair of names.
  EXPECT_EQ(clashing_files({"R", "linea"}), (std::pair<std::string, std::string>{"R_linea.dat", "R_linea.dat"}));
  // Names are compared without regard to letter case.
  EXPECT_TRUE(clashing_files({"R", "LINEA"}));
  EXPECT_FALSE(clashing_files({"R", "linea2"}));
  EXPECT_FALSE(clashing_files({"Ortesa-Vildoro", "418"}));
  temp_folder dir;
  // Each of the three commands refuses before it reads anything. `plot` also needs its `--svg`
  // target.
  for (const char* tool : {"compile", "check", "plot"}) {
    std::vector<std::string> args{tool, "--route", "R", "--train", "linea", "--dir", dir.path()};
    if (std::string(tool) == "plot") args.insert(args.end(), {"--svg", dir.file("x.svg")});
    const auto r = run_program(test::program_path(), args);
    EXPECT_EQ(r.exit_status, 2) << tool;
    EXPECT_EQ(r.err, "scenario-builder: " + std::string(tool) +
                         ": route R with train linea would give two files one name: R_linea.dat and R_linea.dat\n");
  }
  // Not even the `.svg` file was created.
  EXPECT_TRUE(list_folder(dir.path()).empty());

  // A 300-character route passes the name checks but is too long for the system. The OS message
  // comes back naming the line text's path, with status 2.
  const std::string long_route(300, 'r');
  const auto r = run_program(test::program_path(), {"compile", "--route", long_route, "--train", "7", "--dir", dir.path()});
  EXPECT_EQ(r.exit_status, 2);
  EXPECT_EQ(r.err, "scenario-builder: " + dir.file(long_route + "_linea.txt") + ": File name too long\n");
}

// A folder that finds its files whatever the letter case, as Windows does.
class case_blind_file_system : public test::memory_file_system {
 public:
  // Scans the stored paths for one equal to `folder/name` apart from ASCII case. A match differs
  // only in case, so its last `name.size()` characters are the name as stored. With no match, the
  // name is returned as given.
  std::string stored_name(const std::string& folder, const std::string& name) override {
    const std::string path = join_path(folder, name);
    for (const auto& [stored, bytes] : files)
      if (same_but_for_ascii_case(stored, path)) return stored.substr(stored.size() - name.size());
    return name;
  }
};

// Names become the compiled files' names and are stamped into the table:
// texts found under another letter case are refused, with the names to give.
TEST(CompileCommand, TextsNamedInAnotherCaseAreRefused) {
  const struct {
    const char* route;
    const char* train;
    const char* said;  // empty: compiled
  } cases[] = {
      {"Ortesa-Vildoro", "418A", ""},
      {"ortesa-vildoro", "418A",
       "the texts are named Ortesa-Vildoro_linea.txt and Ortesa-Vildoro_418A-.txt: use --route Ortesa-Vildoro"},
      {"Ortesa-Vildoro", "418a", "the texts are named Ortesa-Vildoro_418A-.txt: use --train 418A"},
      {"ORTESA-VILDORO", "418a",
       "the texts are named Ortesa-Vildoro_linea.txt and Ortesa-Vildoro_418A-.txt: use --route Ortesa-Vildoro "
       "--train 418A"},
  };
  // Each case runs through both commands, directly against the in-memory folder.
  for (const auto& c : cases) {
    for (const std::string tool : {"compile", "check"}) {
      SCOPED_TRACE(std::string(c.route) + " " + c.train + " " + tool);
      case_blind_file_system fs;
      fs.files[join_path("d", "Ortesa-Vildoro_linea.txt")] = testo_linea().render();
      fs.files[join_path("d", "Ortesa-Vildoro_418A-.txt")] = testo_treno().render();
      std::ostringstream out, err;
      exit_status status;
      if (tool == "compile") {
        compile_options o;
        o.route = c.route;
        o.train = c.train;
        o.dir = "d";
        status = run_compile(o, fs, out, err);
      } else {
        check_command_options o;
        o.route = c.route;
        o.train = c.train;
        o.dir = "d";
        status = run_check(o, fs, out, err);
      }
      // An empty `said` marks the one case whose names match the stored case exactly.
      if (*c.said == '\0') {
        EXPECT_EQ(status, exit_status::done) << err.str();
        continue;
      }
      EXPECT_EQ(status, exit_status::failure);
      EXPECT_EQ(err.str(), "scenario-builder: " + tool + ": " + c.said + "\n");
      // The refused run added no file to the two texts.
      EXPECT_EQ(fs.files.size(), 2u);
    }
  }
}

// The real disk: Windows finds the texts in another case and the run is
// refused; a system that compares names with their case finds none.
TEST(CompileCommand, TheDiskTellsTheStoredCase) {
  temp_folder dir;
  write_bytes(dir.file("Prova_linea.txt"), testo_linea().render());
  write_bytes(dir.file("Prova_7-.txt"), testo_treno().render());
  // `prova` differs from the stored `Prova` only in case.
  const auto r = run_program(test::program_path(), {"compile", "--route", "prova", "--train", "7", "--dir", dir.path()});
#ifdef _WIN32
  EXPECT_EQ(r.exit_status, 2);
  EXPECT_EQ(r.err, "scenario-builder: compile: the texts are named Prova_linea.txt and Prova_7-.txt: use --route Prova\n");
#else
  // Elsewhere the lowercase name finds no line text. That is a fault of the texts (status 1), not
  // a usage refusal.
  EXPECT_EQ(r.exit_status, 1);
  EXPECT_EQ(r.err, dir.file("prova_linea.txt") + ": error 101: the line file does not exist\n");
#endif
  // Either way nothing was written.
  EXPECT_EQ(list_folder(dir.path()).size(), 2u);
  disk_file_system disk;
  // On the real disk, a name already in its stored case comes back unchanged, and so does one that
  // is not there at all.
  EXPECT_EQ(disk.stored_name(dir.path(), "Prova_linea.txt"), "Prova_linea.txt");
  EXPECT_EQ(disk.stored_name(dir.path(), "absent.txt"), "absent.txt");
}

}  // namespace
}  // namespace sb
