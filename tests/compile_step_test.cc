#include "builder/compile_step.h"

#include <gtest/gtest.h>

#include "builder/compiled_files.h"
#include "builder/scenario_files.h"
#include "support/reader_fixture.h"
#include "support/synthetic_scenario.h"

namespace sb {
namespace {

compile_result build(test::memory_file_system& fs, scenario_model& m, write_policy policy) {
  m.route_name = "Prova";
  m.train_number = "7";
  return memorizza_percorso(m, 1, fs, test::kFolder, policy);
}

// A code of the protection pass belongs to no row, but the error still
// gives its chainage; it stands over an item left beyond the cells.
TEST(CompileStep, ThePassesLastFaultStandsWithItsChainage) {
  test::memory_file_system fs;
  fs.files[test::kLineFile] = test::line_text({"cartello_indicatore, 3950, A", "cartello_indicatore, 3900, B"});
  fs.files[test::kTrainFile] =
      test::train_text({"segnale, 4000, 2,4,0,0,0,2,1,0,0,0", "rallentamento, 6000, 60, 200, 0, 0, 0"});
  scenario_model m;
  const compile_result r = build(fs, m, write_policy::always);
  ASSERT_TRUE(r.error);
  EXPECT_EQ(*r.error, (build_error{error::no_room_before_warning, 4050, {}, 0, {}}));
  EXPECT_EQ(m.error_code, 11);
  EXPECT_EQ(m.error_position, 4050);
  EXPECT_TRUE(r.files_written);
}

// The stop codes write nothing, whatever the policy; an authors' build
// writes nothing on any fault.
TEST(CompileStep, WhatIsWrittenOnAFault) {
  const struct {
    std::string line, train;
    write_policy policy;
    error code;
    bool written;
  } cases[] = {
      {test::line_text({"cartello_indicatore, 0, A"}), test::train_text({}), write_policy::always,
       error::marker_in_use, false},
      {test::line_text({}), test::train_text({"abbattimento, 1000, 1", "abbattimento, 1000, 0"}),
       write_policy::always, error::reduction_cell_taken, true},
      {test::line_text({}), test::train_text({"abbattimento, 1000, 1", "abbattimento, 1000, 0"}),
       write_policy::only_without_error, error::reduction_cell_taken, false},
  };
  for (const auto& c : cases) {
    test::memory_file_system fs;
    fs.files[test::kLineFile] = c.line;
    fs.files[test::kTrainFile] = c.train;
    scenario_model m;
    const compile_result r = build(fs, m, c.policy);
    ASSERT_TRUE(r.error);
    EXPECT_EQ(r.error->code, c.code);
    EXPECT_EQ(r.files_written, c.written);
    EXPECT_EQ(fs.files.count(join_path(test::kFolder, "Prova_7.dat")), c.written ? 1u : 0u);
  }
}

// A failure on the last compiled file leaves none of the three written.
TEST(CompileStep, TheCompiledFilesAreWrittenAsOneSet) {
  test::failing_file_system fs(join_path(test::kFolder, "Prova_7.dat"));
  fs.files[test::kLineFile] = test::line_text({});
  fs.files[test::kTrainFile] = test::train_text({});
  scenario_model m;
  const compile_result r = build(fs, m, write_policy::always);
  EXPECT_FALSE(r.io);
  EXPECT_EQ(r.io.message, join_path(test::kFolder, "Prova_7.dat") + ": No space left on device");
  EXPECT_FALSE(r.files_written);
  EXPECT_TRUE(fs.files.empty());
}

}  // namespace
}  // namespace sb

namespace sb {
namespace {

// A build that takes the plan a build of the same line text made is the
// build that computes it: the same model, the same files. A plan of
// another text, or of the other geometry flag, is not taken.
TEST(CompileStep, AKnownPlanServesOnlyItsOwnText) {
  const synthetic_scenario big = largest_scenario();
  const std::string folder = "/plan";
  const scenario_identity id{big.route_name, big.train_number};
  const std::string twice = "[generale]\r\nlunghezza percorso, 30000\r\nlunghezza percorso, 40000\r\n[curve]\r\n"
                            "curvad3, 3600, 600\r\ncurvas2, 9000, 800\r\n[fine]\r\n";
  struct texts {
    const char* what;
    std::string line, train;
  };
  for (const texts& t : {texts{"the largest scenario", big.line_text, big.train_text},
                         texts{"two route lengths", twice, big.train_text}}) {
    SCOPED_TRACE(t.what);
    const auto build = [&](const std::string& line, int32_t j, known_plan* known, test::memory_file_system& fs) {
      fs.files = {{join_path(folder, line_file_name(id)), line}, {join_path(folder, train_file_name(id)), t.train}};
      scenario_model m;
      m.route_name = id.route_name;
      m.train_number = id.train_number;
      memorizza_percorso(m, j, fs, folder, write_policy::always, nullptr, known);
      return m;
    };
    test::memory_file_system plain_fs, known_fs, other_fs;
    const scenario_model plain = build(t.line, 1, nullptr, plain_fs);
    known_plan known{t.line, 1, plain.track_plan};
    const scenario_model again = build(t.line, 1, &known, known_fs);
    EXPECT_FALSE(known.plan.exists()) << "the plan was not taken";
    EXPECT_EQ(again.cells, plain.cells);
    EXPECT_EQ(again.scenario_table, plain.scenario_table);
    EXPECT_TRUE(again.track_plan.x == plain.track_plan.x && again.track_plan.y == plain.track_plan.y);
    EXPECT_EQ(known_fs.files, plain_fs.files);

    known = {t.line + "\r\n", 1, plain.track_plan};
    build(t.line, 1, &known, other_fs);
    EXPECT_TRUE(known.plan.exists()) << "a plan of another text was taken";
    known = {t.line, 1, plain.track_plan};
    build(t.line, 0, &known, other_fs);
    EXPECT_TRUE(known.plan.exists()) << "a plan was taken by a build without plan";
  }
}

}  // namespace
}  // namespace sb
