/*
 * Runs the built program's `texts` command in temporary folders and checks what it leaves. By
 * default it writes the two shipped texts; with a route and train it writes starter texts under
 * those names. An existing text makes it refuse unless --force is given, and it rejects bad names.
 * The starter scenario is then passed through `check`, `check --strict` and `compile` to show that
 * it gives no diagnostics. Each run goes through run_program, so every result is an exit status
 * plus stdout and stderr.
 */
#include "app/texts_command.h"

#include <gtest/gtest.h>

#include "documents/documents.h"
#include "documents/starter_texts.h"
#include "support/test_support.h"

namespace sb {
namespace {

// The two shipped texts, byte for byte as the plain run writes them, and
// nothing else.
TEST(TextsCommand, LeavesExactlyTheTwoShippedTexts) {
  test::temp_folder dir;
  const auto r = test::run_program(test::program_path(), {"texts", "--dir", dir.path()});
  EXPECT_EQ(r.exit_status, 0) << r.err;
  EXPECT_EQ(test::list_folder(dir.path()),
            (std::vector<std::string>{"Ortesa-Vildoro_418-.txt", "Ortesa-Vildoro_linea.txt"}));
  // A byte-for-byte match with the documents library's renderers: anything `texts` writes must
  // equal what they produce.
  EXPECT_EQ(test::read_bytes(dir.file("Ortesa-Vildoro_linea.txt")), testo_linea().render());
  EXPECT_EQ(test::read_bytes(dir.file("Ortesa-Vildoro_418-.txt")), testo_treno().render());
  // The folder `none` is never created, so this run must exit 2 with the path in its error.
  const auto missing = test::run_program(test::program_path(), {"texts", "--dir", dir.file("none")});
  EXPECT_EQ(missing.exit_status, 2);
  EXPECT_NE(missing.err.find(dir.file("none")), std::string::npos);
}

// An author's edits are never lost to a second `texts`: either text there
// already refuses the whole run, which writes nothing; --force replaces.
TEST(TextsCommand, ReplacesATextOnlyWhenForced) {
  // Each case creates only one of the pair, holding "edited". The refusal therefore shows that one
  // existing text is enough to block both.
  const struct {
    const char* what;
    std::vector<std::string> there;
    std::vector<std::string> args;
  } cases[] = {
      {"shipped line text", {"Ortesa-Vildoro_linea.txt"}, {}},
      {"shipped train text", {"Ortesa-Vildoro_418-.txt"}, {}},
      {"starter line text", {"Mia_linea.txt"}, {"--route", "Mia", "--train", "3"}},
      {"starter train text", {"Mia_3-.txt"}, {"--route", "Mia", "--train", "3"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    test::temp_folder dir;
    for (const std::string& name : c.there) test::write_bytes(dir.file(name), "edited");
    std::vector<std::string> args{"texts", "--dir", dir.path()};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const auto refused = test::run_program(test::program_path(), args);
    EXPECT_EQ(refused.exit_status, 2);
    EXPECT_EQ(refused.err, "scenario-builder: " + dir.file(c.there[0]) +
                               ": already there; nothing was written (--force replaces it)\n");
    // Only the pre-existing file remains: its missing partner was not written either.
    EXPECT_EQ(test::list_folder(dir.path()), c.there);
    EXPECT_EQ(test::read_bytes(dir.file(c.there[0])), "edited");
    args.push_back("--force");
    const auto forced = test::run_program(test::program_path(), args);
    EXPECT_EQ(forced.exit_status, 0) << forced.err;
    // With --force both texts are present, and the edited one has been replaced.
    EXPECT_EQ(test::list_folder(dir.path()).size(), 2u);
    EXPECT_NE(test::read_bytes(dir.file(c.there[0])), "edited");
  }
}

// The starter scenario under the author's names checks without a single
// diagnostic and compiles; its names are the files' alone.
TEST(TextsCommand, StarterScenarioChecksCleanAndCompiles) {
  test::temp_folder dir;
  const auto r = test::run_program(test::program_path(),
                                   {"texts", "--route", "Linea-Nuova", "--train", "2041", "--dir", dir.path()});
  ASSERT_EQ(r.exit_status, 0) << r.err;
  EXPECT_EQ(r.out, "wrote Linea-Nuova_linea.txt Linea-Nuova_2041-.txt\n");
  EXPECT_EQ(test::list_folder(dir.path()),
            (std::vector<std::string>{"Linea-Nuova_2041-.txt", "Linea-Nuova_linea.txt"}));
  EXPECT_EQ(test::read_bytes(dir.file("Linea-Nuova_linea.txt")), starter_line_text());
  EXPECT_EQ(test::read_bytes(dir.file("Linea-Nuova_2041-.txt")), starter_train_text());

  const std::vector<std::string> scenario{"--route", "Linea-Nuova", "--train", "2041", "--dir", dir.path()};
  auto args = scenario;
  args.insert(args.begin(), "check");
  const auto check = test::run_program(test::program_path(), args);
  EXPECT_EQ(check.exit_status, 0) << check.out << check.err;
  EXPECT_EQ(check.out, "Linea-Nuova 2041: 0 errors, 0 warnings\n") << check.err;
  EXPECT_EQ(check.err, "");
  // `args` is rebuilt from `scenario` before each command, so flags from one run do not carry into
  // the next.
  args = scenario;
  // Inserting the list at the front puts "check" before "--strict".
  args.insert(args.begin(), {"check", "--strict"});
  EXPECT_EQ(test::run_program(test::program_path(), args).exit_status, 0);
  args = scenario;
  args.insert(args.begin(), "compile");
  const auto compile = test::run_program(test::program_path(), args);
  EXPECT_EQ(compile.exit_status, 0) << compile.err;
  EXPECT_EQ(compile.err, "");
  // A substring match: only the counts line is fixed, not the rest of the compile output.
  EXPECT_NE(compile.out.find("2 stations, 1 signal, 1 slowdown"), std::string::npos) << compile.out;

  // Names the files cannot carry, or a route without its train.
  for (const std::vector<std::string>& bad :
       {std::vector<std::string>{"--route", "../x", "--train", "1"}, {"--route", "R", "--train", "linea"},
        {"--route", "R"}, {"--train", "1"}}) {
    // Every bad name set, including a route given without a train or a train without a route, must
    // make the run exit 2.
    std::vector<std::string> a{"texts", "--dir", dir.path()};
    a.insert(a.end(), bad.begin(), bad.end());
    const auto refused = test::run_program(test::program_path(), a);
    EXPECT_EQ(refused.exit_status, 2) << bad[0] << " " << bad[1];
  }
  // The count also covers the refused runs above: any file they created would push it past five.
  EXPECT_EQ(test::list_folder(dir.path()).size(), 5u) << "texts and compiled files only";
}

}  // namespace
}  // namespace sb
