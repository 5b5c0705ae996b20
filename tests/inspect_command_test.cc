/*
 * Exercises the inspect command on compiled files built in memory. small_line, small_table and
 * hook_plan are encoded with the builder's encoders and stored in a memory_file_system. They are
 * then dumped through run_inspect, and the text, CSV or JSON output is searched line by line. The
 * file's kind is told from its name unless inspect_options gives one, and an item filter narrows
 * the dump by item kind and chainage. The last test runs the built program on real files to check
 * its exit statuses and messages: 0 on success, 1 for bytes that do not decode as the kind, and 2
 * for a missing file or a refused option.
 */
#include "app/inspect_command.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <initializer_list>
#include <sstream>
#include <string>
#include <vector>

#include "builder/compiled_files.h"
#include "support/memory_file_system.h"
#include "support/test_support.h"

namespace sb {
namespace {

// Everything one run_inspect call leaves: its exit status as an int, and what it wrote to stdout
// and stderr; status starts at -1, a value none of these tests expects.
struct dump {
  int status = -1;
  std::string out;
  std::string err;
};

// Runs run_inspect on one path of fs with fresh streams. The defaults ask for text, leave out the
// bare cells, and tell the kind from the file's name.
dump inspect(file_system& fs, const std::string& path, bool all = false, output_format format = output_format::text,
             compiled_kind kind = compiled_kind::unknown) {
  std::ostringstream out, err;
  const inspect_options o{path, all, format, kind};
  const int status = to_int(run_inspect(o, fs, out, err));
  return {status, out.str(), err.str()};
}

// True only when some whole line equals line exactly, so a longer line that merely contains it
// does not count.
bool has_line(const std::string& text, const std::string& line) {
  std::istringstream in(text);
  for (std::string l; std::getline(in, l);)
    if (l == line) return true;
  return false;
}

// Nine cells, 50 m apart in the dumps (cell 8 at 400 m), each with speed code 12, gradient code
// 100 and adhesion 100. The dumps show these as 60, 0 and 100, so speed code 18 on cell 7 shows as
// 90, and gradient codes 104 and 95 show as +4 and -5.
std::vector<track_cell> small_line() {
  std::vector<track_cell> cells(9);
  for (track_cell& c : cells) {
    c.speed_code = 12;
    c.gradient_code = 100;
    c.adhesion = 100;
  }
  // Cell 1 carries the marker and og code that the dump's cell 1 summary reports; 5121 is reported
  // as ok.
  cells[1].value_1 = 5121;
  cells[1].value_2 = 2411;
  // Cell 3 differs from a bare cell only in its approach and gradient codes, and that is enough
  // for it to be listed without all.
  cells[3].approach_code = 82;
  cells[3].gradient_code = 104;
  // s1 3 d1 2, s2 4 d2 1, rapp 1, sx 2 dx 2
  cells[5] = {1, 32, 41, 0, 18, 101, 0, 0, 12, 100, 100};
  cells[7] = {3, 60, 60, 1, 0, 0, 0, 2, 18, 95, 100};
  cells[8] = {6, 2828, 1412, 0, 21, 0, 0, 0, 12, 100, 100};
  return cells;
}

TEST(InspectCells, DecodesItemsAndTheMarkersOfCell1) {
  test::memory_file_system fs;
  // Named like a train's compiled file, R_7.dat is read as cells without a kind being given.
  fs.files["/d/R_7.dat"] = encode_cell_file(small_line());
  const dump d = inspect(fs, "/d/R_7.dat");
  ASSERT_EQ(d.status, 0) << d.err;
  // Nine cells are indices 0 to 8, and at 50 m each the last lies at 400 m.
  EXPECT_TRUE(has_line(d.out, "cells: 9 (0 to 8, chainage 0 to 400 m)")) << d.out;
  EXPECT_TRUE(has_line(d.out, "cell 1: marker 5121 (ok), og code 2411")) << d.out;
  const std::vector<std::string> lines = {
      "     1        50  empty                             0         0      60         0       100"
      "  marker=5121 og_code=2411",
      "     3       150  empty                            82         0      60        +4       100",
      "     5       250  signal                            0         0      60         0       100"
      "  s1=3 d1=2 s2=4 d2=1 s3=0 d3=0 rapp=1 sx*3+dx=8 time=101",
      "     7       350  slowdown start                    0         2      90        -5       100"
      "  v=60 d_v=60 f_tt=1",
      "     8       400  speed indicator                   0         0      60         0       100"
      "  vas=140 vad=140 vbs=70 vbd=60 vcs=0 vcd=0 strisces=2 strisced=1",
  };
  // Each expected row must appear as a whole line; the message shows the missing row and the whole
  // dump.
  for (const std::string& line : lines) EXPECT_TRUE(has_line(d.out, line)) << line << "\n" << d.out;
  // Cells with nothing but the line's speed, gradient and adhesion are left
  // out unless every cell is asked for.
  EXPECT_EQ(d.out.find("\n     0 "), std::string::npos);
  EXPECT_EQ(d.out.find("\n     2 "), std::string::npos);
  // With all set, the bare cells 0 and 2 are listed too, at 0 m and 100 m.
  const dump all = inspect(fs, "/d/R_7.dat", true);
  EXPECT_NE(all.out.find("\n     0         0  empty"), std::string::npos) << all.out;
  EXPECT_NE(all.out.find("\n     2       100  empty"), std::string::npos);

  // A cell 1 without the marker says so.
  std::vector<track_cell> unstamped = small_line();
  // Only the marker is zeroed: the og code still shows as 2411, and the line names the 5121 it
  // expected.
  unstamped[1].value_1 = 0;
  fs.files["/d/R_7.dat"] = encode_cell_file(unstamped);
  EXPECT_TRUE(has_line(inspect(fs, "/d/R_7.dat").out, "cell 1: marker 0 (expected 5121), og code 2411"));
}

TEST(InspectCells, CsvAndJson) {
  test::memory_file_system fs;
  fs.files["/d/R_7.dat"] = encode_cell_file(small_line());
  // In the CSV row, cell 5's stored values follow its index and chainage in their initialiser
  // order. The kind's name and the decoded text are placed between them, and speed and gradient
  // appear decoded as 60 and 0.
  const dump csv = inspect(fs, "/d/R_7.dat", false, output_format::csv);
  ASSERT_EQ(csv.status, 0);
  EXPECT_TRUE(has_line(csv.out, "5,250,1,signal,32,41,0,18,s1=3 d1=2 s2=4 d2=1 s3=0 d3=0 rapp=1 "
                                "sx*3+dx=8 time=101,101,0,0,60,0,100"))
      << csv.out;
  // The JSON dump gives cell 1's check as an object, with marker_ok true for 5121.
  const dump json = inspect(fs, "/d/R_7.dat", false, output_format::json);
  ASSERT_EQ(json.status, 0);
  EXPECT_NE(json.out.find("\"cell_1\": {\"marker\": 5121, \"marker_ok\": true, \"og_code\": 2411}"),
            std::string::npos)
      << json.out;
  // Cell 7's slowdown is decoded from its second to fourth values (60, 60, 1) as v, d_v and f_tt.
  EXPECT_NE(json.out.find("\"decoded\": {\"v\": 60, \"d_v\": 60, \"f_tt\": 1}"), std::string::npos);
}

// Only a few rows are filled and the rest are value-initialised. The dump shows an empty row as
// empty and merges the run from 2 to 79 into one line.
scenario_table_t small_table() {
  scenario_table_t t{};
  // The start 203500 and end 204300 give the dumped length of 800. The last field, 8*3600+12*60+5
  // = 29525 seconds, shows as time=08:12:05.
  t[table_row::first_station] = {2, 203500, 204300, 203900, 0, "Ortesa", 0, 0, 0, 0, 0, 0, 3, 0, 0,
                                 8 * 3600 + 12 * 60 + 5};
  t[table_row::first_board].text = "PL \"km\" 12,5\xe9";
  t[table_row::progression_largest] = {0, 1000, 5100, 1, 0, "", 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  t[table_row::train_and_route].range_start = 120;
  t[table_row::train_and_route].range_end = 358000;
  t[table_row::train_and_route].position = 10;
  // The scenery row holds the route name and the two values that the dump's first line reports as
  // marker and st code.
  t[table_row::scenery_and_identity] = {0, 1, 3, 2, 0, "Ortesa-Vildoro", 610, 0, 0, 0, 0, 0, 0, 0, 0, 32678};
  // The clock fields 7 and 5 show as clock=07:05:00.
  t[table_row::repetition_and_clock] = {0, 1000, 9000, 4, 0, "418", 50, 0, 7, 5, 0, 0, 0, 0, 0, 0};
  return t;
}

TEST(InspectTable, NamesEveryRowByItsUse) {
  test::memory_file_system fs;
  fs.files["R_7.sim"] = encode_table_file(small_table());
  // The .sim name alone makes the command read the file as a table.
  const dump d = inspect(fs, "R_7.sim");
  ASSERT_EQ(d.status, 0) << d.err;
  const std::vector<std::string> lines = {
      "marker 610 (ok), st code 32678",
      "row  0  empty",
      "row  1  station               name=\"Ortesa\" type=2 position=203900 start=203500 end=204300 "
      "length=800 time=08:12:05 flag_a=0 value_a=0 value_b=0 value_c=0 value_d=0 value_e=0 "
      "flag_d=0 stop_value=3 flag_c=0 flag_b=0",
      "rows 2 to 79  empty",
      "row 80  board                 text=\"PL \\\"km\\\" 12,5\xc3\xa9\"",
      "row 81  progression           start=1000 value=5100 flag=1",
      "row 84  train and route       braked_mass_percent=120 route_length=358000 coaches=10",
      "row 85  scenery and identity  scenery_uno=1 scenery_tre=3 scenery_due=2 "
      "route=\"Ortesa-Vildoro\" marker=610 st_code=32678",
      "row 86  repetition and clock  repetition_start=1000 repetition_end=9000 "
      "repetition_system=4 train=\"418\" sand=50 clock=07:05:00",
  };
  for (const std::string& line : lines) EXPECT_TRUE(has_line(d.out, line)) << line << "\n" << d.out;

  // A field that a fixed row does not use is still shown.
  scenario_table_t odd = small_table();
  odd[table_row::train_and_route].flag_b = 9;
  // Row 40 has no fixed use, so the dump names it other and lists only its non-zero field.
  odd[40].value_c = -7;  // between the stations and the boards: no use
  fs.files["R_7.sim"] = encode_table_file(odd);
  const dump o = inspect(fs, "R_7.sim");
  // flag_b has no use in the train-and-route row, yet it is appended after the named fields once
  // it is non-zero.
  EXPECT_TRUE(has_line(o.out, "row 84  train and route       braked_mass_percent=120 "
                              "route_length=358000 coaches=10 flag_b=9"))
      << o.out;
  EXPECT_TRUE(has_line(o.out, "row 40  other                 value_c=-7")) << o.out;

  const dump csv = inspect(fs, "R_7.sim", false, output_format::csv);
  // Each table field gets its own CSV column; the text field is quoted, doubling its inner quotes
  // and keeping the comma of 12,5 inside.
  EXPECT_TRUE(has_line(csv.out, "80,board,0,0,0,0,0,\"PL \"\"km\"\" 12,5\xc3\xa9\",0,0,0,0,0,0,0,0,0,0,"))
      << csv.out;
  const dump json = inspect(fs, "R_7.sim", false, output_format::json);
  EXPECT_NE(json.out.find("\"text\": \"PL \\\"km\\\" 12,5\\u00e9\""), std::string::npos) << json.out;
}

// Four points turning left twice by a right angle, then two empty ones.
track_plan_t hook_plan() {
  // x and y hold one entry per metre; the last two are default plan_numbers, which the dump counts
  // as empty.
  track_plan_t p;
  p.x = {plan_number::of_int16(0), plan_number::of_int16(0), plan_number::of_real(-1),
         plan_number::of_real(-1), {}, {}};
  p.y = {plan_number::of_int16(0), plan_number::of_int16(1), plan_number::of_real(1),
         plan_number::of_real(0.5), {}, {}};
  return p;
}

TEST(InspectPlan, SummaryAndPoints) {
  test::memory_file_system fs;
  fs.files["R_linea.dat"] = encode_plan_file(hook_plan());
  const dump d = inspect(fs, "R_linea.dat");
  ASSERT_EQ(d.status, 0) << d.err;
  // From (0,0) up to (0,1), left to (-1,1), then down to (-1,0.5): two left turns of 90 degrees
  // give a total of pi. Six points at metres 0 to 5 give a length of 5 m.
  for (const char* line :
       {"points: 6 per column (metres 0 to 5)", "length: 5 m", "filled: 4 points, 2 empty",
        "bounding box: x -1 to 0, y 0 to 1",
        "total turning: 3.141592653589793 rad (180 deg)"})
    EXPECT_TRUE(has_line(d.out, line)) << line << "\n" << d.out;

  const dump csv = inspect(fs, "R_linea.dat", false, output_format::csv);
  // Both columns are left blank for the empty points at metres 4 and 5.
  EXPECT_EQ(csv.out, "metre,x,y\n0,0,0\n1,0,1\n2,-1,1\n3,-1,0.5\n4,,\n5,,\n");
}

TEST(InspectCommand, KindByNameOrOptionAndFailures) {
  test::memory_file_system fs;
  fs.files["/d/R_7.sim"] = encode_table_file(small_table());
  // copy.bin holds the table's bytes under a name that tells no kind.
  fs.files["/d/copy.bin"] = fs.files["/d/R_7.sim"];
  fs.files["/d/R_linea.dat"] = encode_plan_file(hook_plan());
  // A name or a given kind that fits gives status 0, and no kind to be told or a missing file
  // gives 2. Bytes that do not decode as the kind asked give 1: read as cells, 199 whole cells of
  // 15 bytes end at byte 2985, leaving 2994 - 2985 = 9 bytes.
  struct {
    std::string path;
    compiled_kind kind;
    int status;
    std::string err;  // start of stderr
  } const cases[] = {
      {"/d/R_7.sim", compiled_kind::unknown, 0, ""},
      {"/d/copy.bin", compiled_kind::table, 0, ""},
      {"/d/copy.bin", compiled_kind::unknown, 2, "scenario-builder: /d/copy.bin: cannot tell the kind"},
      {"/d/none.sim", compiled_kind::unknown, 2, "scenario-builder: /d/none.sim: No such file or directory"},
      // 2994 bytes are not a whole number of cells.
      {"/d/R_7.sim", compiled_kind::cells, 1,
       "scenario-builder: /d/R_7.sim: bad cell file at byte 2985: the file ends inside cell 199, "
       "after 9 bytes of 15"},
      {"/d/R_linea.dat", compiled_kind::table, 1, "scenario-builder: /d/R_linea.dat: bad table file at byte "},
  };
  // Only the start of stderr is compared, so the plan-as-table case need not spell out its byte;
  // any failure must leave stdout empty.
  for (const auto& c : cases) {
    const dump d = inspect(fs, c.path, false, output_format::text, c.kind);
    EXPECT_EQ(d.status, c.status) << c.path << " " << kind_name(c.kind) << ": " << d.err;
    EXPECT_EQ(d.err.substr(0, c.err.size()), c.err);
    if (c.status != 0) {
      EXPECT_EQ(d.out, "");
    }
  }
}

// The index column of the cells a dump lists.
std::vector<int> listed_cells(const std::string& text) {
  // Only lines that begin with two integers and then a lower-case letter count as cell rows.
  // Summaries such as "cells: 9" and "cell 1: marker" fail the first conversion and are skipped.
  std::vector<int> cells;
  std::istringstream in(text);
  for (std::string l; std::getline(in, l);) {
    int index = 0, chainage = 0;
    // Room for the one letter that %1[a-z] stores plus its terminator.
    char kind[2];
    if (std::sscanf(l.c_str(), "%d %d %1[a-z]", &index, &chainage, kind) == 3) cells.push_back(index);
  }
  return cells;
}

// --kind chooses items, --from and --to a stretch; the file's kind may be
// named alongside. On cells 5 (signal), 7 (slowdown start), 8 (indicator).
TEST(InspectCells, ItemsByKindAndChainage) {
  test::memory_file_system fs;
  fs.files["R_7.dat"] = encode_cell_file(small_line());
  fs.files["R_7.sim"] = encode_table_file(small_table());
  fs.files["copy.bin"] = fs.files["R_7.dat"];
  // Runs inspect in text format with the given filter, expects status 0, and returns stdout.
  const auto shown = [&fs](const std::string& path, item_filter items, bool all = false,
                           compiled_kind kind = compiled_kind::unknown) {
    std::ostringstream out, err;
    const inspect_options o{path, all, output_format::text, kind, items};
    EXPECT_EQ(to_int(run_inspect(o, fs, out, err)), 0) << err.str();
    return out.str();
  };
  // Builds a filter from kind names, each of which choose_items must accept.
  const auto kinds = [](std::initializer_list<const char*> names) {
    item_filter f;
    for (const char* n : names) EXPECT_TRUE(choose_items(n, f)) << n;
    return f;
  };
  item_filter from_300;
  from_300.from = 300;
  // up_to_300 copies from_300, then clears its lower bound and sets an upper one of 300.
  item_filter up_to_300 = from_300;
  up_to_300.from.reset();
  up_to_300.to = 300;
  // signal and indicator, restricted to 300 to 350 m.
  item_filter signal_from_300 = kinds({"signal", "indicator"});
  signal_from_300.from = 300;
  signal_from_300.to = 350;
  const struct {
    const char* what;
    item_filter items;
    bool all;
    std::vector<int> cells;
  } cases[] = {
      {"none", {}, false, {1, 3, 5, 7, 8}},
      {"signal", kinds({"signal"}), false, {5}},
      {"slowdown and indicator", kinds({"slowdown", "indicator"}), false, {7, 8}},
      {"a kind with none", kinds({"board"}), true, {}},
      {"from 300 m", from_300, false, {7, 8}},
      {"up to 300 m, every cell", up_to_300, true, {0, 1, 2, 3, 4, 5, 6}},
      {"both", signal_from_300, false, {}},
  };
  // Unfiltered, the non-bare cells 1, 3, 5, 7 and 8 are listed. From 300 m keeps 7 (350 m) and 8
  // (400 m), and up to 300 m with all keeps 0 to 6, so the bound at cell 6's 300 m is inclusive.
  // The combined filter keeps nothing, since the signal at 250 m and the indicator at 400 m both
  // lie outside 300 to 350. A board filter stays empty even with all.
  for (const auto& c : cases) EXPECT_EQ(listed_cells(shown("R_7.dat", c.items, c.all)), c.cells) << c.what;
  // With the cells kind given, copy.bin is filtered just like R_7.dat.
  EXPECT_EQ(listed_cells(shown("copy.bin", kinds({"signal"}), false, compiled_kind::cells)), std::vector<int>{5});

  // Of the table, the station and board rows chosen, and nothing else.
  const std::string stations = shown("R_7.sim", kinds({"station"}));
  // A station filter on the table keeps row 1 and drops the board row 80 and the fixed row 84.
  EXPECT_NE(stations.find("row  1  station"), std::string::npos) << stations;
  EXPECT_EQ(stations.find("row 80"), std::string::npos) << stations;
  EXPECT_EQ(stations.find("row 84"), std::string::npos) << stations;
  EXPECT_NE(shown("R_7.sim", kinds({"board"})).find("row 80  board"), std::string::npos);
  item_filter far = kinds({"station"});
  // The station's position 203900 lies before 300000, so this lower bound drops it.
  far.from = 300000;
  EXPECT_EQ(shown("R_7.sim", far).find("row  1"), std::string::npos);

  item_filter none;
  // "cells" names a file kind, not an item kind, and "signals" names nothing; both are refused,
  // and the filter stays inactive.
  EXPECT_FALSE(choose_items("cells", none));
  EXPECT_FALSE(choose_items("signals", none));
  EXPECT_FALSE(none.active());
}

TEST(InspectProgram, ExitStatusesAndMessages) {
  test::temp_folder dir;
  const std::string table = encode_table_file(small_table());
  // Only the first 100 bytes of the table are written, so reading it fails at byte 100.
  test::write_bytes(dir.file("R_7.sim"), table.substr(0, 100));
  test::write_bytes(dir.file("R_7.dat"), encode_cell_file(small_line()));

  // The same checks run through the built program, which prints the cell 1 summary and exits with
  // 0.
  const auto ok = test::run_program(test::program_path(), {"inspect", dir.file("R_7.dat")});
  EXPECT_EQ(ok.exit_status, 0) << ok.err;
  EXPECT_NE(ok.out.find("cell 1: marker 5121 (ok), og code 2411"), std::string::npos);

  // Row 1 "Ortesa" spans bytes 34 to 73; row 2's flag_d would be byte 100.
  const auto cut = test::run_program(test::program_path(), {"inspect", dir.file("R_7.sim")});
  EXPECT_EQ(cut.exit_status, 1);
  EXPECT_EQ(cut.out, "");
  EXPECT_EQ(cut.err, "scenario-builder: " + dir.file("R_7.sim") +
                         ": bad table file at byte 100: row 2: the file ends before flag_d\n");
  const auto missing = test::run_program(test::program_path(), {"inspect", dir.file("no.dat")});
  EXPECT_EQ(missing.exit_status, 2);
  EXPECT_EQ(missing.err,
            "scenario-builder: " + dir.file("no.dat") + ": No such file or directory\n");

  const auto bad_format = test::run_program(
      test::program_path(), {"inspect", dir.file("R_7.dat"), "--format", "xml"});
  // An unknown --format value is refused with status 2.
  EXPECT_EQ(bad_format.exit_status, 2);

  // --kind takes the file's kinds and the items' in one list, refuses any
  // other name, and items on a plan file.
  const auto chosen = test::run_program(test::program_path(),
                                        {"inspect", dir.file("R_7.dat"), "--kind", "cells,signal", "--from", "200"});
  EXPECT_EQ(chosen.exit_status, 0) << chosen.err;
  EXPECT_EQ(listed_cells(chosen.out), std::vector<int>{5});
  const auto unknown = test::run_program(test::program_path(), {"inspect", dir.file("R_7.dat"), "--kind", "signals"});
  EXPECT_EQ(unknown.exit_status, 2);
  EXPECT_NE(unknown.err.find("\"signals\" is no kind"), std::string::npos) << unknown.err;
  test::write_bytes(dir.file("R_linea.dat"), encode_plan_file(hook_plan()));
  const auto plan = test::run_program(test::program_path(), {"inspect", dir.file("R_linea.dat"), "--to", "100"});
  EXPECT_EQ(plan.exit_status, 2);
  EXPECT_NE(plan.err.find("a plan file holds points, not items"), std::string::npos) << plan.err;

  const auto help = test::run_program(test::program_path(), {"inspect", "--help"});
  EXPECT_EQ(help.exit_status, 0);
  EXPECT_NE(help.out.find("--format"), std::string::npos);
}

}  // namespace
}  // namespace sb
