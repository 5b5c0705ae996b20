/*
 * Tests the scenario check by running check_scenario on a line text and a train text held in an
 * in-memory file system, then comparing the diagnostics it reports. A parameterised table pairs
 * each author mistake with the exact warnings it must raise, written as name, file letter and
 * line. Plain tests pin the wording of chosen messages, the class shown with each warning, the
 * JSON for the shipped scenario, and the run that finds several independent errors at once. They
 * also check that watching a build writes the same bytes, and that a reused build record and plan
 * leave the report and first build unchanged.
 */
#include "check/scenario_check.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include "app/diagnostics_output.h"
#include "builder/compiled_files.h"
#include "check/text_warnings.h"
#include "documents/documents.h"
#include "support/memory_file_system.h"
#include "support/reader_fixture.h"

namespace sb {
namespace {

using test::crlf;
using test::line_text;
using test::train_text;

// Every check runs on a file system holding just these two texts, for route "Prova" and train "7"
// in test::kFolder; the geometry flag defaults to 1.
check_report check(const std::string& line, const std::string& train, int32_t geometry = 1) {
  test::memory_file_system fs;
  fs.files[test::kLineFile] = line;
  fs.files[test::kTrainFile] = train;
  // The empty string is the last field of the request, as in every call in these tests.
  const check_report r = check_scenario({{"Prova", "7"}, geometry, test::kFolder, ""}, fs);
  // The check deletes and writes nothing.
  EXPECT_EQ(fs.files.size(), 2u);
  return r;
}

// "name@file:line" for every warning, file "L" or "T", to compare whole.
std::vector<std::string> warnings(const check_report& r) {
  // Keeps warnings only, in report order; errors and notes are dropped. Any file not named
  // Prova_linea.txt is labelled "T".
  std::vector<std::string> out;
  for (const diagnostic& d : r.diagnostics)
    if (d.level == severity::warning)
      out.push_back(d.name + "@" + (d.file == "Prova_linea.txt" ? "L" : "T") + ":" + std::to_string(d.line));
  return out;
}

// The train text used wherever the line text is under test: a single velocita row from chainage 0.
const std::string kTrain = train_text({"velocita, 0, 100"});
// A line text with no rows beyond those line_text supplies; the messages below show its route as
// 10000 m long.
const std::string kLine = line_text({});

// One author mistake: its name becomes the test name, and expected lists its warnings in the form
// warnings() builds, order included.
struct mistake {
  const char* name;
  std::string line, train;
  std::vector<std::string> expected;
};

// Lets gtest print the case name instead of the struct's bytes when a case fails.
void PrintTo(const mistake& m, std::ostream* os) { *os << m.name; }

class AuthorMistake : public ::testing::TestWithParam<mistake> {};

TEST_P(AuthorMistake, IsWarnedAboutAtItsLine) {
  const mistake& m = GetParam();
  const check_report r = check(m.line, m.train);
  // Stops the case at once if the report's io flag is false, before any diagnostics are compared.
  ASSERT_TRUE(r.io);
  std::string shown;
  // Collects every diagnostic's full text, so a failing comparison prints the whole report.
  for (const diagnostic& d : r.diagnostics) shown += diagnostic_text(d);
  // Most of these train texts give no adhesion: that warning has cases of
  // its own, and is left out of the others.
  std::vector<std::string> found = warnings(r);
  // Most train texts here have no aderenza row, so they would all carry this warning. It is
  // dropped unless the case expects it. For example, no_adhesion_row expects
  // "no-adhesion-at-origin@T:0" and keeps its list whole, while misspelt_keyword loses the extra
  // entry.
  const auto adhesion = [](const std::string& w) { return w.rfind("no-adhesion-at-origin@", 0) == 0; };
  if (std::none_of(m.expected.begin(), m.expected.end(), adhesion))
    found.erase(std::remove_if(found.begin(), found.end(), adhesion), found.end());
  // Compared as ordered vectors, so order and repeats matter: unread_fields expects unread-fields
  // at T:2, then speed-rounded before unread-fields at T:3.
  EXPECT_EQ(found, m.expected) << shown;
  // Every mistake here must be a warning only; a single error fails the case.
  EXPECT_EQ(count(r.diagnostics).errors, 0) << shown;
}

// A complete stazione row at 3000 m named ALFA. comma_in_a_name appends ", NUOVA" to it to give
// one extra field, and station_times_go_back follows it with a row at 6000 m whose time fields are
// lower.
const std::string station = "stazione, 3000, 2, 200, 0,0,0, 0,0,0, 0,0,0, 0, 8,10,0, ALFA";

INSTANTIATE_TEST_SUITE_P(
    Warnings, AuthorMistake,
    ::testing::Values(
        mistake{"misspelt_keyword", kLine, train_text({"velocita, 0, 100", "segnalle, 2000, 2,4,0,0,0,2,1,0,0,0"}),
                {"unknown-keyword@T:3"}},
        mistake{"prose_is_fine", line_text({"# curves follow the valley"}), kTrain, {}},
        mistake{"commented_out_row", kLine, train_text({"velocita, 0, 100", "// velocita, 3000, 60"}),
                {"commented-out-row@T:3"}},
        mistake{"unread_fields", kLine, train_text({"velocita, 0, 100, 5", "velocita, 1000, 12,5"}),
                {"unread-fields@T:2", "speed-rounded@T:3", "unread-fields@T:3"}},
        mistake{"blank_inside_a_number", kLine, train_text({"velocita, 0, 100", "velocita, 9 000, 80"}),
                {"off-grid@T:3", "unread-fields@T:3"}},
        mistake{"comma_in_a_name", kLine, train_text({"velocita, 0, 100", station + ", NUOVA"}),
                {"unread-fields@T:3"}},
        mistake{"row_spans_lines", kLine, train_text({"velocita, 0, 100", "segnale, 2000, 2,4,0,0,0,2,1,0,0", "0"}),
                {"row-spans-lines@T:3"}},
        mistake{"train_without_generale", kLine, crlf({"velocita, 0, 100", "[fine]"}), {"passed-over@T:1"}},
        mistake{"misspelt_generale", kLine, crlf({"[generalle]", "velocita, 0, 100", "[fine]"}),
                {"passed-over@T:1"}},
        mistake{"rows_before_generale", crlf({"pendenza, 100, 1", "[generale]", "lunghezza percorso, 10000",
                                              "[curve]", "[fine]"}),
                kTrain, {"passed-over@L:1"}},
        mistake{"unknown_section", line_text({"[salite]"}), kTrain, {"unknown-section@L:4"}},
        mistake{"comment_allowance_used_up", line_text({"- a -", "- b -", "- c -"}), kTrain,
                {"comment-not-skipped@L:6"}},
        mistake{"body_row_in_general_block", crlf({"[generale]", "lunghezza percorso, 10000", "pendenza, 100, 2",
                                                   "[curve]", "[fine]"}),
                kTrain, {"row-not-read-here@L:3"}},
        mistake{"gradients_out_of_order", line_text({"pendenza, 3000, 2", "pendenza, 1000, 4"}), kTrain,
                {"out-of-order@L:5"}},
        mistake{"speeds_out_of_order", kLine, train_text({"velocita, 0, 100", "velocita, 3000, 80", "velocita, 2000, 60"}),
                {"out-of-order@T:4"}},
        mistake{"curves_overlap", line_text({"curvad4, 1000, 500", "curvas2, 1200, 300"}), kTrain,
                {"curves-overlap@L:5"}},
        mistake{"gradient_out_of_range", line_text({"pendenza, 1000, 200"}), kTrain, {"gradient-range@L:4"}},
        mistake{"speed_not_a_multiple_of_5", kLine, train_text({"velocita, 0, 102"}), {"speed-rounded@T:2"}},
        mistake{"reduction_value_narrowed", kLine, train_text({"velocita, 0, 100", "abbattimento, 1000, 40000"}),
                {"value-narrowed@T:3"}},
        mistake{"adhesion_wraps", kLine, train_text({"velocita, 0, 100", "aderenza, 0, 300"}), {"byte-wraps@T:3"}},
        mistake{"clock_out_of_range", kLine, train_text({"velocita, 0, 100", "orologio, 25 10 0"}), {"clock-range@T:3"}},
        mistake{"station_time_out_of_range", kLine,
                train_text({"velocita, 0, 100", "stazione, 3000, 2, 200, 0,0,0, 0,0,0, 0,0,0, 0, 8,75,0, ALFA"}),
                {"time-range@T:3"}},
        mistake{"station_times_go_back", kLine,
                train_text({"velocita, 0, 100", station,
                            "stazione, 6000, 2, 200, 0,0,0, 0,0,0, 0,0,0, 0, 8,5,0, BETA"}),
                {"time-order@T:4"}},
        mistake{"item_beyond_the_route", kLine, train_text({"velocita, 0, 100", "segnale, 12000, 2,4,0,0,0,2,1,0,0,0"}),
                {"route-too-short@L:2", "beyond-route@T:3"}},
        mistake{"item_off_the_grid", kLine, train_text({"velocita, 0, 100", "segnale, 2010, 2,4,0,0,0,2,1,0,0,0"}),
                {"off-grid@T:3"}},
        mistake{"utf8_name", line_text({"cartello_indicatore, 2000, Citt\xC3\xA0"}), kTrain, {"utf8-text@L:4"}},
        mistake{"control_characters", line_text({"cartello_indicatore, 2000, Km\x01"}), kTrain,
                {"control-characters@L:4"}},
        mistake{"long_text", line_text({"cartello_indicatore, 2000, " + std::string(60, 'K')}), kTrain,
                {"long-text@L:4"}},
        mistake{"cr_line_ends", kLine, "[generale]\rvelocita, 0, 100\r[fine]\r", {"no-speed-at-origin@T:0", "cr-line-ends@T:1", "unknown-keyword@T:1"}},
        mistake{"utf16_file", kLine, std::string("\xFF\xFE[\0g\0", 6), {"utf16-file@T:1"}},
        mistake{"empty_train_file", kLine, "", {"passed-over@T:1"}},
        mistake{"station_without_its_name", kLine,
                train_text({"velocita, 0, 100", "stazione, 3000, 2, 200, 0,0,0, 0,0,0, 0,0,0, 0, 8,10,0", station}),
                {"row-spans-lines@T:3"}},
        mistake{"keyword_of_the_other_text", line_text({"segnale, 4000, 2,4,0,0,0,2,1,0,0,0"}), kTrain,
                {"other-text-row@L:4"}},
        mistake{"hyphen_in_a_keyword", line_text({"cartello-indicatore, 3000, Km 3"}), kTrain,
                {"hyphen-in-keyword@L:4"}},
        mistake{"header_with_a_hyphen", crlf({"[generale]", "lunghezza percorso, 10000", "[curve - valle]",
                                              "curvad3, 1000, 500", "[fine]"}),
                kTrain, {"row-not-read-here@L:4"}},
        mistake{"comment_at_the_end_of_a_row", line_text({"pendenza, 0, 5, -- the climb", "pendenza, 1000, 3, -- flat"}),
                kTrain, {}},
        mistake{"no_adhesion_row", kLine, train_text({"velocita, 0, 100"}), {"no-adhesion-at-origin@T:0"}},
        mistake{"first_adhesion_row_late", kLine,
                train_text({"velocita, 0, 100", "aderenza, 1000, 100", "segnale, 650, 2,4,0,0,0,2,1,0,0,0"}),
                {"no-adhesion-at-origin@T:3"}},
        mistake{"first_adhesion_row_before_the_items", kLine,
                train_text({"velocita, 0, 100", "aderenza, 1000, 100", "segnale, 2000, 2,4,0,0,0,2,1,0,0,0"}), {}},
        mistake{"adhesion_from_the_origin", kLine, train_text({"velocita, 0, 100", "aderenza, 0, 100"}), {}},
        mistake{"no_speed_row", kLine, train_text({"aderenza, 0, 100"}), {"no-speed-at-origin@T:0"}},
        mistake{"first_speed_row_late", kLine,
                train_text({"velocita, 1000, 100", "aderenza, 0, 100", "segnale, 650, 2,4,0,0,0,2,1,0,0,0"}),
                {"no-speed-at-origin@T:2"}},
        mistake{"speed_0_as_written", kLine, train_text({"velocita, 0, 0", "velocita, 1000, 100"}), {}},
        mistake{"right_curve_read_as_left", line_text({"curva destra 3, 1000, 500"}), kTrain, {"curve-side@L:4"}},
        mistake{"left_curve_as_written", line_text({"curva sinistra 3, 1000, 500", "curvas2, 2000, 100"}), kTrain, {}},
        mistake{"stop_without_a_time", kLine,
                train_text({"velocita, 0, 100", "stazione, 3000, 2, 200, 0,0,0, 0,0,0, 0,0,0, 70, 0,0,0, ALFA"}),
                {"stop-without-time@T:3"}},
        mistake{"mountain_kind_without_markers", line_text({"montagna, 2000, 3000, 1"}), kTrain,
                {"mountain-without-markers@L:4"}},
        mistake{"mountain_kind_with_markers", line_text({"montagna, 2000, 3000, 11"}), kTrain, {}},
        mistake{"mountain_kind_past_a_byte", line_text({"montagna, 2000, 3000, 300"}), kTrain, {"byte-wraps@L:4"}},
        mistake{"station_name_in_quotes", kLine,
                train_text({"velocita, 0, 100", "stazione, 3000, 2, 200, 0,0,0, 0,0,0, 0,0,0, 0, 8,10,0, \"ALFA\""}),
                {"quoted-text@T:3"}},
        mistake{"route_too_short", kLine, train_text({"velocita, 0, 100", "segnale, 12000, 2,4,0,0,0,2,1,0,0,0"}),
                {"route-too-short@L:2", "beyond-route@T:3"}},
        mistake{"signals_30_m_apart", kLine,
                train_text({"velocita, 0, 100", "segnale, 2000, 2,4,0,0,0,2,1,0,0,0", "segnale, 2030, 2,4,0,0,0,2,1,0,0,0"}),
                {"off-grid@T:4", "signals-close@T:4"}}),
    [](const auto& info) { return std::string(info.param.name); });

// What the messages say, where a plain one would mislead.
TEST(ScenarioCheck, MessagesSayWhatWasWrittenAndWhereItBelongs) {
  // One message to find word for word in a check's report.
  struct said {
    const char* name;
    std::string line, train;
    // For errors this holds the error code as decimal text, matched as at the id computed below.
    std::string diagnostic;  // the name, or the error code
    std::string message;
  };
  // Each message must equal the diagnostic's whole text. "stations out of order" is found by code
  // "22", not by a name.
  const said cases[] = {
      {"keyword of the other text", line_text({"segnale, 4000, 2,4,0,0,0,2,1,0,0,0"}), kTrain, "other-text-row",
       "nothing is read on this line: `segnale` rows belong in the train text"},
      {"hyphen", line_text({"cartello-indicatore, 3000, Km 3"}), kTrain, "hyphen-in-keyword",
       "nothing is read on this line: \"cartello-indicatore\" holds \"-\", so it is passed over as a comment; the "
       "hyphen is part of no keyword: write `cartello_indicatore`"},
      {"mountain kind as written", line_text({"montagna, 2000, 3000, 300"}), kTrain, "byte-wraps",
       "mountain kind 300 is stored as 34 with markers: a kind above 10 is that kind less 10 with markers, held in "
       "one byte (0 to 255)"},
      {"narrowed value", kLine, train_text({"velocita, 0, 100", "abbattimento, 1000, 40000"}), "value-narrowed",
       "a reduction value of 40000 is stored as -25536: its compiled field holds -32768 to 32767"},
      {"packed value as its fields were written", kLine,
       train_text({"velocita, 0, 100", "segnale, 4000, 2,4000,0,0,0,2,1,0,0,0"}), "value-narrowed",
       "s1 4000 and d1 1 are stored as -25535 (s1 \u00d7 10 + d1, kept in 16 bits: -32768 to 32767)"},
      {"approach codes past a byte", kLine, train_text({"velocita, 0, 100", "segnale, 6000, 90,4,0,0,0,2,1,0,0,0"}),
       "byte-wraps",
       "sx 90 and dx 2 make the approach codes (sx \u00d7 3 + dx) \u00d7 10 + 1 to 4 pass one byte: the last is "
       "stored as 164"},
      {"stations out of order", kLine,
       train_text({"velocita, 0, 100", "stazione, 6000, 2, 200, 0,0,0, 0,0,0, 0,0,0, 0, 8,10,0, ALFA",
                   "stazione, 3000, 2, 200, 0,0,0, 0,0,0, 0,0,0, 0, 8,20,0, BETA"}),
       "22",
       "station begins less than 350 m after the end of the previous one: it comes before the station at line 3 "
       "(6000 m); write stations in increasing chainage"},
      {"route too short", kLine, train_text({"velocita, 0, 100", "segnale, 12000, 2,4,0,0,0,2,1,0,0,0"}),
       "route-too-short",
       "the route is 10000 m long, but the signal at line 3 of Prova_7-.txt stands at 12000 m; make the route at "
       "least 12000 m long"},
      {"route too short for the cells", kLine, train_text({"velocita, 0, 100", "segnale, 16950, 2,4,0,0,0,2,1,0,0,0"}),
       "route-too-short",
       "the route is 10000 m long, but the signal at line 3 of Prova_7-.txt stands at 16950 m; make the route at "
       "least 16950 m long"},
      {"signals 30 m apart", kLine,
       train_text({"velocita, 0, 100", "segnale, 2000, 2,4,0,0,0,2,1,0,0,0", "segnale, 2030, 2,4,0,0,0,2,1,0,0,0"}),
       "signals-close",
       "this signal stands 30 m from the signal at line 3 (2000 m): they land in cells 41 and 42, one beside the "
       "other; put signals at least 50 m apart, on the grid"},
  };
  for (const said& c : cases) {
    // Tags any failure in this loop with the case it came from.
    SCOPED_TRACE(c.name);
    const check_report r = check(c.line, c.train);
    std::string shown;
    bool found = false;
    for (const diagnostic& d : r.diagnostics) {
      shown += diagnostic_text(d);
      // A diagnostic carrying a code is matched by its number through code_of; any other is
      // matched by its name.
      const std::string id = d.code ? std::to_string(code_of(*d.code)) : d.name;
      // The id and the message must match on the same diagnostic; all other diagnostics in the
      // report are ignored.
      if (id == c.diagnostic && d.message == c.message) found = true;
    }
    // On failure, prints every diagnostic the check gave.
    EXPECT_TRUE(found) << shown;
  }
}

// Each warning has one class, and the class is shown with it.
TEST(ScenarioCheck, EveryWarningHasItsClass) {
  // Names must be pairwise distinct: each pair i < k is compared once, so n kinds cost n(n-1)/2
  // comparisons.
  const auto kinds = warning_kinds();
  for (size_t i = 0; i < kinds.size(); ++i)
    for (size_t k = i + 1; k < kinds.size(); ++k) EXPECT_NE(kinds[i].name, kinds[k].name);
  // One gradient out of range and one misspelt keyword, "pendneza"; kTrain adds the no-adhesion
  // warning as the third entry.
  const check_report r = check(line_text({"pendenza, 1000, 200", "pendneza, 2000, 1"}), kTrain);
  std::vector<std::string> shown;
  for (const diagnostic& d : r.diagnostics)
    if (d.level == severity::warning) shown.push_back(d.name + ": " + std::string(class_name(d.kind)));
  // Expected in report order: both line-text warnings come before the train-text one.
  EXPECT_EQ(shown, (std::vector<std::string>{"gradient-range: stored as", "unknown-keyword: not read",
                                             "no-adhesion-at-origin: stored as"}));
  ASSERT_FALSE(r.diagnostics.empty());
  // The first diagnostic's text shows its name and class in brackets, followed by a newline.
  EXPECT_NE(diagnostic_text(r.diagnostics[0]).find("[gradient-range, stored as]\n"), std::string::npos);
}

// The rendered shipped texts must give an empty JSON report with both counts at zero, so any new
// finding on them fails this test.
TEST(ScenarioCheck, TheShippedScenarioIsClean) {
  const check_report r = check(testo_linea().render(), testo_treno().render());
  std::ostringstream json;
  print_json(r.diagnostics, json);
  EXPECT_EQ(json.str(), "{\"diagnostics\": [], \"errors\": 0, \"warnings\": 0}\n");
}

// After each fault the row at fault is left out and the build is made
// again: independent faults are all found in one run, at their rows.
TEST(ScenarioCheck, FindsEveryIndependentErrorInOneRun) {
  // Both texts are seeded with faults at separate rows: two cartello rows 10 m apart, a gradient
  // value "x", a segnale with one value short, two signals 10 m apart and a station at 6010 m.
  // Each fault must be reported once, at its own row.
  const check_report r =
      check(line_text({"cartello_indicatore, 1000, A", "cartello_indicatore, 1010, B", "pendenza, 2000, x"}),
            train_text({"velocita, 0, 100", "segnale, 3000, 2,4,0,0,0,2,1,0,0", "segnale, 4000, 2,4,0,0,0,2,1,0,0,0",
                        "segnale, 4010, 2,4,0,0,0,2,1,0,0,0", "stazione, 6010, 2, 200, 0,0,0, 0,0,0, 0,0,0, 0, 0,0,0, A"}));
  std::vector<std::string> errors;
  // Collected as "code@file:line"; every error here is assumed to carry a code.
  for (const diagnostic& d : r.diagnostics)
    if (d.level == severity::error)
      errors.push_back(std::to_string(code_of(*d.code)) + "@" + d.file + ":" + std::to_string(d.line));
  // Five errors, in file order, with the line text first.
  EXPECT_EQ(errors, (std::vector<std::string>{"6@Prova_linea.txt:5", "25@Prova_linea.txt:6", "25@Prova_7-.txt:3",
                                              "16@Prova_7-.txt:5", "8@Prova_7-.txt:6"}));
  // Only the first comes from a build of the texts as they are.
  ASSERT_FALSE(r.diagnostics.empty());
  // The first error comes from a build of the texts as written, so its message names nothing left
  // out.
  EXPECT_EQ(r.diagnostics[0].message.find("left out"), std::string::npos);
  // The last error comes from a rebuild with earlier faulty rows left out, and says so.
  EXPECT_NE(r.diagnostics.back().message.find("left out"), std::string::npos);
}

TEST(ScenarioCheck, MessagesSayWhatHoldsACellAndWhichRowIsShort) {
  // Gives the line and message of the first error in the report, or "no error" when there is none.
  const auto message_of = [](const check_report& r) {
    for (const diagnostic& d : r.diagnostics)
      if (d.level == severity::error) return std::to_string(d.line) + ": " + d.message;
    return std::string("no error");
  };
  EXPECT_EQ(message_of(check(kLine, train_text({"velocita, 0, 100", "rallentamento, 6000, 60, 200, 0, 0, 0",
                                                "segnale, 4800, 2,4,0,0,0,2,1,0,0,0"}))),
            "4: the cell of a signal is already taken: taken by the warning point of the slowdown at line 3, "
            "6000 m");
  // The segnale row comes first and holds 10 of its 11 values, so its reading runs into the next
  // line, whose first field "velocita" is not a number.
  EXPECT_EQ(message_of(check(kLine, train_text({"segnale, 2000, 2,4,0,0,0,2,1,0,0", "velocita, 0, 100"}))),
            "2: unreadable scenario text: row `segnale` at line 2 has 10 of its 11 values; the next field, at "
            "line 3, is read in their place (\"velocita\" is not a number)");
  // A signal at 300 m: the message says its cells would fall before the line's origin.
  EXPECT_EQ(message_of(check(kLine, train_text({"segnale, 300, 2,4,0,0,0,2,1,0,0,0"}))),
            "2: the item's cells would fall before the origin of the line");
  EXPECT_EQ(message_of(check(line_text({"cartello_indicatore, 3950, A", "cartello_indicatore, 3900, B"}),
                             train_text({"segnale, 4000, 2,4,0,0,0,2,1,0,0,0",
                                         "rallentamento, 6000, 60, 200, 0, 0, 0"}))),
            "3: no room for a speed-reduction point in front of a signal before a slowdown warning point: in "
            "front of the signal at line 2, 4000 m, which stands before the warning point of the slowdown at "
            "line 3, 6000 m");
}

// Watching the build changes no byte of what it writes.
TEST(ScenarioCheck, CompileWritesTheSameBytesWithItsWarnings) {
  // Two text pairs: the shipped scenario, and texts that raise several warnings (gradient range,
  // overlapping curves, rounded speed, off-grid signal, narrowed value).
  for (const auto& [line, train] :
       {std::pair{testo_linea().render(), testo_treno().render()},
        std::pair{line_text({"pendenza, 1000, 200", "curvad4, 1000, 500", "curvas2, 1200, 300"}),
                  train_text({"velocita, 0, 102", "segnale, 2010, 2,4,0,0,0,2,1,0,0,0", "abbattimento, 1000, 40000"})}}) {
    // Index 0 holds the plain build's files and index 1 the watched build's. Both use
    // write_policy::always, so warnings never hold back a write.
    std::map<std::string, std::string> outputs[2];
    for (int watched = 0; watched < 2; ++watched) {
      test::memory_file_system fs;
      fs.files[test::kLineFile] = line;
      fs.files[test::kTrainFile] = train;
      scenario_model m;
      m.route_name = "Prova";
      m.train_number = "7";
      if (watched)
        compile_with_warnings(m, 1, fs, {{"Prova", "7"}, 1, test::kFolder, ""}, write_policy::always);
      else
        memorizza_percorso(m, 1, fs, test::kFolder, write_policy::always);
      // The whole map is kept, source texts included, so any extra, missing or changed file shows
      // in the comparison.
      outputs[watched] = fs.files;
    }
    // The plain build's file system must hold exactly three entries; the equality then shows the
    // watched build left the same entries with the same bytes.
    EXPECT_EQ(outputs[0].size(), 3u);
    EXPECT_TRUE(outputs[0] == outputs[1]);
  }
}

// The check that replaces the record of an earlier one (as the language
// server does at each edit) reuses that record's plan, and the plan the
// earlier check's last build left; what it reports and the first build it
// hands out are those of a check without either. A record of another line
// text, or of the other geometry flag, serves no build.
TEST(ScenarioCheck, AReplacedRecordChangesNothingReported) {
  // Two curves and a cartello row; this is the line text the second check always reads.
  const std::string line = line_text({"curvad3, 1000, 600", "curvas2, 3000, 400", "cartello_indicatore, 2000, A"});
  std::string other_line = line;
  // Moves the second curve's start from 3000 to 5000, so a record made from this text belongs to a
  // different line text.
  other_line.replace(other_line.find("3000"), 4, "5000");
  // Two signals at the same chainage and a zero abbattimento value, so the check has findings to
  // report.
  const std::string train = train_text({"velocita, 0, 100", "segnale, 4000, 2,4,0,0,0,2,1,0,0,0",
                                        "segnale, 4000, 2,4,0,0,0,2,1,0,0,0", "abbattimento, 2000, 0"});
  std::string edited = train;
  // Replaces the first "100" found in the train text with "110", so the second check reads a
  // changed train text.
  edited.replace(edited.find("100"), 3, "110");
  // Cases cover a record from the same line text, from another line text, and from a check with
  // geometry 0.
  const struct {
    const char* what;
    std::string line_before;
    int32_t geometry_before;
  } cases[] = {{"the same line text", line, 1}, {"another line text", other_line, 1}, {"no plan before", line, 0}};
  // Each call gets a fresh file system. first receives the build record, and plan, when not null,
  // carries the known plan from one call to the next.
  const auto checked = [](const std::string& l, const std::string& t, int32_t geometry,
                          std::unique_ptr<build_record>* first, known_plan* plan) {
    test::memory_file_system fs;
    fs.files = {{test::kLineFile, l}, {test::kTrainFile, t}};
    return check_scenario({{"Prova", "7"}, geometry, test::kFolder, ""}, fs, first, plan);
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::unique_ptr<build_record> record, fresh;
    known_plan plan;
    // Seeds the record and plan with a check of the earlier line text and geometry.
    checked(c.line_before, train, c.geometry_before, &record, &plan);
    // Replaces the seeded record, reusing it and the plan it left, with the same line and edited
    // train at geometry 1.
    const check_report again = checked(line, edited, 1, &record, &plan);
    // The reference check: a fresh record and no known plan.
    const check_report alone = checked(line, edited, 1, &fresh, nullptr);
    // The reused record and plan must change no diagnostic, in count, order or text.
    EXPECT_EQ(again.diagnostics, alone.diagnostics);
    // Both checks must hand out a first build; otherwise the comparisons below would read through
    // null.
    ASSERT_TRUE(record && fresh);
    // The first build's model and its error flag must match those of the check without reuse.
    EXPECT_TRUE(record->model == fresh->model) << "the first builds differ";
    EXPECT_EQ(record->result.error, fresh->result.error);
  }
}

}  // namespace
}  // namespace sb
