/*
 * Tests the plot command, which reads a route's compiled cell, table and plan files and draws them
 * as an SVG picture. The compiled_line fixture builds the three files in an in-memory file system,
 * and its plot helper calls run_plot on them, returning the status, the stderr text and whatever
 * was written at /out/p.svg. The unit tests spoil one file or one name at a time and check the
 * exit status and the single line on stderr. The last test runs the real program after a plain run
 * to check output paths, pipes, picture names and standard output.
 */
#include "app/plot_command.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <sstream>
#include <string>

#include "builder/compiled_files.h"
#include "support/memory_file_system.h"
#include "support/test_support.h"

namespace sb {
namespace {

// Compiled files of a 5 km line with one timed station, in memory.
struct compiled_line {
  // Every file lives in this map, keyed by its full path, so a test can erase, cut or overwrite a
  // file before plotting.
  test::memory_file_system fs;
  std::string cells_path = join_path("/c", "R_7.dat");
  std::string table_path = join_path("/c", "R_7.sim");
  std::string plan_path = join_path("/c", "R_linea.dat");

  compiled_line() {
    // Only the first 99 of the 101 cells get a speed and a gradient code; the last two keep their
    // defaults.
    std::vector<track_cell> cells(101);
    for (int i = 0; i < 99; ++i) {
      cells[i].speed_code = 20;
      cells[i].gradient_code = 103;
    }
    cells[30].kind = cell_kind::signal;
    scenario_table_t table{};
    // The station's time_of_day of 3600 seconds shows in the picture as "01:00", and its position
    // of 2300 lies inside the range 2000 to 2600.
    table[table_row::first_station] = {
        .range_start = 2000, .range_end = 2600, .position = 2300, .text = "ZETA", .time_of_day = 3600};
    // These texts carry the same route "R" and train "7" as the file names R_7.dat and R_7.sim.
    table[table_row::scenery_and_identity].text = "R";
    table[table_row::repetition_and_clock].text = "7";
    track_plan_t plan;
    // The plan has 5001 points, one per metre from 0 to 5000 along y with x held at 0: a straight
    // 5 km line.
    for (int m = 0; m <= 5000; ++m) {
      plan.x.push_back(plan_number::of_real(0));
      plan.y.push_back(plan_number::of_real(m));
    }
    fs.files[cells_path] = encode_cell_file(cells);
    fs.files[table_path] = encode_table_file(table);
    fs.files[plan_path] = encode_plan_file(plan);
  }

  struct outcome {
    int status;
    std::string err;
    std::string svg;
  };
  // The train is always "7" and only the route varies. A picture that was never written comes back
  // as an empty svg.
  outcome plot(const std::string& route = "R") {
    plot_options o;
    o.route = route;
    o.train = "7";
    o.dir = "/c";
    o.svg = "/out/p.svg";
    std::ostringstream out, err;
    const int status = to_int(run_plot(o, fs, out, err));
    const auto it = fs.files.find(o.svg);
    return {status, err.str(), it == fs.files.end() ? "" : it->second};
  }
};

TEST(PlotCommand, DrawsFromTheThreeFilesOrWithoutThePlan) {
  compiled_line l;
  const auto full = l.plot();
  EXPECT_EQ(full.status, 0) << full.err;
  EXPECT_EQ(full.err, "");
  EXPECT_NE(full.svg.find("ZETA 01:00"), std::string::npos);
  EXPECT_EQ(full.svg.find("no plan file"), std::string::npos);

  // The old picture is erased too, so the second svg can only come from this run. Without the plan
  // file the plot still succeeds and says so in the picture.
  l.fs.files.erase(l.plan_path);
  l.fs.files.erase("/out/p.svg");
  const auto bare = l.plot();
  EXPECT_EQ(bare.status, 0) << bare.err;
  EXPECT_NE(bare.svg.find("no plan file"), std::string::npos);
  EXPECT_NE(bare.svg.find("ZETA 01:00"), std::string::npos);
}

// A missing file gives status 2, while a damaged one gives status 1 and names the byte where
// reading failed. Changing the plan's first byte to 9 fails at byte 0.
TEST(PlotCommand, MissingOrDamagedFilesAndBadNames) {
  const struct {
    const char* what;
    void (*spoil)(compiled_line&);
    const char* route;
    int status;
    const char* message;  // part of the one line on stderr
  } cases[] = {
      {"missing cells", [](compiled_line& l) { l.fs.files.erase(l.cells_path); }, "R", 2, "R_7.dat: "},
      {"missing table", [](compiled_line& l) { l.fs.files.erase(l.table_path); }, "R", 2, "R_7.sim: "},
      {"cells cut", [](compiled_line& l) { l.fs.files[l.cells_path].pop_back(); }, "R", 1,
       "R_7.dat: bad cell file at byte "},
      {"table cut", [](compiled_line& l) { l.fs.files[l.table_path].resize(100); }, "R", 1,
       "R_7.sim: bad table file at byte "},
      {"plan tag", [](compiled_line& l) { l.fs.files[l.plan_path][0] = 9; }, "R", 1,
       "R_linea.dat: bad plan file at byte 0"},
      {"route with a folder", [](compiled_line&) {}, "../R", 2, "cannot be part of a file name"},
  };
  // Each case gets a fresh fixture, so spoils never pile up.
  for (const auto& c : cases) {
    compiled_line l;
    c.spoil(l);
    const auto r = l.plot(c.route);
    EXPECT_EQ(r.status, c.status) << c.what;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << c.what << ": " << r.err;
    // The first newline must also be the last character, so stderr holds exactly one line.
    EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << c.what << ": one line";
    EXPECT_EQ(r.svg, "") << c.what << ": no picture";
  }
}

// End to end: the real program plots the files that a plain run leaves in the folder.
TEST(PlotCommand, ProgramPlotsThePlainRunsFiles) {
  test::temp_folder dir;
  ASSERT_EQ(test::run_program(test::program_path(), {"--dir", dir.path()}).exit_status, 0);
  const auto ok = test::run_program(test::program_path(), {"plot", "--route", "Ortesa-Vildoro", "--train", "418",
                                                          "--dir", dir.path(), "--svg", dir.file("line.svg")});
  EXPECT_EQ(ok.exit_status, 0) << ok.err;
  const std::string svg = test::read_bytes(dir.file("line.svg"));
  EXPECT_EQ(svg.rfind("<?xml", 0), 0u);
  EXPECT_NE(svg.find("VILDORO CENTRALE"), std::string::npos);
  EXPECT_EQ(svg.substr(svg.size() - 7), "</svg>\n");

  const auto unwritable = test::run_program(
      test::program_path(), {"plot", "--route", "Ortesa-Vildoro", "--train", "418", "--dir", dir.path(), "--svg",
                             dir.file("no/such/folder.svg")});
  EXPECT_EQ(unwritable.exit_status, 2);
  // The error names the missing parent folder, not the picture file.
  EXPECT_EQ(unwritable.err, "scenario-builder: " + dir.file("no/such") + ": No such file or directory\n");

  // A pipe at --svg is left as it is; "-" is the standard output.
#ifndef _WIN32
  const std::string pipe = dir.file("pipe.svg");
  // After the refusal, stat confirms the path is still a FIFO and has not been replaced by a
  // regular file.
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0644), 0);
  const auto device = test::run_program(test::program_path(), {"plot", "--route", "Ortesa-Vildoro", "--train", "418",
                                                              "--dir", dir.path(), "--svg", pipe});
  EXPECT_EQ(device.exit_status, 2);
  EXPECT_EQ(device.err, "scenario-builder: " + pipe + ": not a regular file\n");
  struct stat after;
  ASSERT_EQ(::stat(pipe.c_str(), &after), 0);
  EXPECT_TRUE(S_ISFIFO(after.st_mode));
#endif
  // Only a picture's name is written: a text named by mistake stays.
  test::write_bytes(dir.file("notes.txt"), "mine");
  // Every name that does not end in .svg is refused before anything is written. "line.svg.txt"
  // shows the check looks at the end of the name, and /dev/null is refused too.
  for (const std::string name : {"notes.txt", "line.png", "svg", "line.svg.txt", "/dev/null"}) {
    const std::string path = name[0] == '/' ? name : dir.file(name);
    const auto refused = test::run_program(test::program_path(), {"plot", "--route", "Ortesa-Vildoro", "--train",
                                                                 "418", "--dir", dir.path(), "--svg", path});
    EXPECT_EQ(refused.exit_status, 2) << name;
    EXPECT_EQ(refused.err, "scenario-builder: plot: " + path +
                               ": the picture's name must end in .svg (or be - for standard output)\n");
  }
  EXPECT_EQ(test::read_bytes(dir.file("notes.txt")), "mine");
  EXPECT_FALSE(std::filesystem::exists(dir.file("line.png")));
  // An upper-case .SVG is accepted, so the ending is compared without regard to case.
  const auto capitals = test::run_program(test::program_path(), {"plot", "--route", "Ortesa-Vildoro", "--train",
                                                                "418", "--dir", dir.path(), "--svg", dir.file("L.SVG")});
  EXPECT_EQ(capitals.exit_status, 0) << capitals.err;
  const auto to_stdout = test::run_program(test::program_path(), {"plot", "--route", "Ortesa-Vildoro", "--train",
                                                                 "418", "--dir", dir.path(), "--svg", "-"});
  EXPECT_EQ(to_stdout.exit_status, 0) << to_stdout.err;
  // The picture sent to standard output matches the file written earlier byte for byte.
  EXPECT_EQ(to_stdout.out, svg);

  const auto wrong_train = test::run_program(test::program_path(), {"plot", "--route", "Ortesa-Vildoro", "--train",
                                                                   "9", "--dir", dir.path(), "--svg", "x.svg"});
  // Train 9 was never compiled, so the error names its missing cell file.
  EXPECT_EQ(wrong_train.exit_status, 2);
  EXPECT_NE(wrong_train.err.find("Ortesa-Vildoro_9.dat"), std::string::npos) << wrong_train.err;

  const auto no_svg = test::run_program(test::program_path(), {"plot", "--route", "R", "--train", "7"});
  EXPECT_EQ(no_svg.exit_status, 2);
  const auto help = test::run_program(test::program_path(), {"plot", "--help"});
  EXPECT_EQ(help.exit_status, 0);
  EXPECT_NE(help.out.find("--svg"), std::string::npos);
}

}  // namespace
}  // namespace sb
