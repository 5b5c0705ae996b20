#include "builder/compile_step.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <sstream>

#include "builder/compiled_files.h"
#include "builder/scenario_files.h"
#include "check/reader_log.h"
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

namespace sb {
namespace {

// Everything a watched build told, written out to compare two records whole.
std::string record_of(const reader_log& log) {
  std::ostringstream o;
  const auto error_of = [&](const build_error& e) {
    o << code_of(e.code) << '@' << e.file << ':' << e.line << ':' << e.column << ' '
      << (e.chainage ? std::to_string(*e.chainage) : "-") << ' ' << e.detail << '|' << e.message << '\n';
  };
  for (const text_seen* t : {&log.line, &log.train}) {
    o << "text " << t->file << ' ' << t->read << ' ' << t->text.size() << ' ' << t->line_starts.size() << ' '
      << t->generale_field << ' ' << t->general_block_end << '\n' << t->text << '\n';
    for (const field_seen& f : t->fields)
      o << f.line << ':' << f.column << ' ' << f.begin << '-' << f.end << ' ' << f.next_line << '\n';
    for (const keyword_field_seen& k : t->keyword_fields)
      o << "keyword " << k.field << ' ' << k.comments_passed << '/' << k.comments_allowed << ' ' << k.in_general_block
        << ' ' << (k.passed_over ? k.passed_over->keyword : "-") << '\n';
    for (const row_seen& r : t->rows) {
      o << "row " << r.keyword << ' ' << r.info->keyword << ' ' << r.keyword_field << ' ' << r.first_value << ' '
        << r.values_read << '/' << r.values_due << ' ' << r.in_general_block << r.complete << ' ' << r.table_row
        << ' ' << r.curvature << " placed";
      for (const auto& [cell, kind] : r.placed) o << ' ' << cell << ':' << int(kind);
      o << " refused";
      for (const int64_t cell : r.refused) o << ' ' << cell;
      o << " marked";
      for (const int64_t cell : r.marked) o << ' ' << cell;
      for (const stored_value& v : r.stored)
        o << " stored " << v.value << ':' << v.written << '>' << v.stored << ':' << int(v.how) << ':' << v.cell << ':'
          << v.what;
      o << '\n';
    }
    for (const int32_t r : t->row_of_field) o << r << ' ';
    o << '\n';
  }
  for (const build_error& e : log.reader_faults) error_of(e);
  o << "ended ";
  if (log.ended_with) error_of(*log.ended_with);
  for (const pass_fault_seen& p : log.pass_faults) {
    o << "pass " << p.slowdown_cell << ' ' << (p.signal_cell ? std::to_string(*p.signal_cell) : "-") << ' ';
    error_of(p.fault);
  }
  for (const point_seen& p : log.points_added) o << "point " << p.cell << ' ' << p.slowdown_cell << ' ' << p.lowered << '\n';
  return o.str();
}

// A record that counts the builds that took a line phase.
class counting_log : public reader_log {
 public:
  using reader_log::reader_log;
  void line_text_as_before() override {
    ++taken;
    reader_log::line_text_as_before();
  }
  int taken = 0;
};

struct watched_build {
  explicit watched_build(const text_names& names) : log(names) {}
  scenario_model m;
  counting_log log;
  compile_result result;
  std::map<std::string, std::string> files;
};

void build_watched(watched_build& b, const std::string& line, const std::string& train, int32_t j,
                   known_plan* known = nullptr, known_line_phase* phase = nullptr) {
  test::memory_file_system fs;
  fs.files = {{test::kLineFile, line}, {test::kTrainFile, train}};
  b.m.route_name = "Prova";
  b.m.train_number = "7";
  b.result = memorizza_percorso(b.m, j, fs, test::kFolder, write_policy::always, &b.log, known, phase);
  b.files = fs.files;
}

// A build that takes the line phase of the build before it, as the check's
// builds do when only train rows were left out, is the build that reads the
// line text again: the same model and plan, the same files, the same fault
// and the same record of both texts. A phase is taken only for the same
// line text from the same model: not after an edit in the line text, nor
// for the other geometry flag.
TEST(CompileStep, AKeptLinePhaseServesOnlyTheSameTextFromTheSameModel) {
  const std::string line = test::line_text({"curvad3, 1000, 600", "pendenza, 500, 4", "montagna, 3000, 4000, 11",
                                            "cartello_indicatore, 2000, Km 2", "indicatori_vmax, 6000, 100,110,0,0,0,0,0,0"});
  const std::string beyond = test::line_text({"pendenza, 500, 4", "cartello_indicatore, 99000, lontano"});
  const std::string too_long = test::line_text({"pendenza, 500, 4"}, "2000000");
  const std::string two_signals = test::train_text({"velocita, 0, 100", "segnale, 4000, 2,4,0,0,0,2,1,0,0,0",
                                                    "segnale, 4000, 2,4,0,0,0,2,1,0,0,0"});
  std::string one_left_out = two_signals;
  const size_t second = one_left_out.rfind("segnale");
  std::fill(one_left_out.begin() + static_cast<std::ptrdiff_t>(second),
            one_left_out.begin() + static_cast<std::ptrdiff_t>(one_left_out.find('\r', second)), ' ');
  std::string line_edited = line;
  line_edited.replace(line_edited.find("Km 2"), 4, "    ");
  const struct {
    const char* what;
    std::string line_before, line;
    std::string train_before, train;
    int32_t j_before, j;
    bool taken;
  } cases[] = {
      {"a train row left out", line, line, two_signals, one_left_out, 1, 1, true},
      {"no plan", line, line, two_signals, one_left_out, 0, 0, true},
      {"a fault of the line text the train text meets", beyond, beyond, two_signals, one_left_out, 1, 1, true},
      {"a fault that ends the reader", too_long, too_long, two_signals, one_left_out, 1, 1, true},
      {"a line row left out", line, line_edited, two_signals, two_signals, 1, 1, false},
      {"the other geometry flag", line, line, two_signals, one_left_out, 1, 0, false},
  };
  const text_names names{"Prova_linea.txt", "Prova_7-.txt"};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    known_plan known;
    known_line_phase phase;
    watched_build before(names);
    build_watched(before, c.line_before, c.train_before, c.j_before, &known, &phase);
    EXPECT_TRUE(phase.kept);
    if (before.m.track_plan.exists()) known = {c.line_before, c.j_before, std::move(before.m.track_plan)};

    watched_build reused(names), fresh(names);
    reused.log.line_as_before_from(&before.log.line, true);
    build_watched(reused, c.line, c.train, c.j, &known, &phase);
    build_watched(fresh, c.line, c.train, c.j);
    EXPECT_EQ(reused.log.taken, c.taken ? 1 : 0);
    EXPECT_TRUE(reused.m == fresh.m) << "the models differ";
    EXPECT_EQ(reused.result.error, fresh.result.error);
    EXPECT_EQ(reused.files, fresh.files);
    EXPECT_EQ(record_of(reused.log), record_of(fresh.log));
    // The phase left there is always the last build's.
    EXPECT_TRUE(phase.kept);
    EXPECT_EQ(phase.line_text, c.line);
  }
}

// A build without a line text keeps no phase: the one there is no longer
// the last build's.
TEST(CompileStep, ABuildWithoutLineTextKeepsNoPhase) {
  known_line_phase phase;
  test::memory_file_system fs;
  fs.files = {{test::kLineFile, test::line_text({})}, {test::kTrainFile, test::train_text({})}};
  scenario_model m;
  m.route_name = "Prova";
  m.train_number = "7";
  memorizza_percorso(m, 1, fs, test::kFolder, write_policy::never, nullptr, nullptr, &phase);
  ASSERT_TRUE(phase.kept);
  scenario_model again;
  again.route_name = "Prova";
  again.train_number = "7";
  memorizza_percorso(again, 1, fs, test::kFolder, write_policy::never, nullptr, nullptr, &phase);
  EXPECT_FALSE(phase.kept);
}

}  // namespace
}  // namespace sb
