#include "builder/windows_1252.h"

#include <gtest/gtest.h>

#include "app/diagnostics_output.h"
#include "app/text_output.h"
#include "builder/error_codes.h"

namespace sb {
namespace {

// Every place a text of the scenario is shown decodes it the same way:
// what the simulator shows, and a visible \xNN for what it shows nothing of.
TEST(Windows1252, ShownAsTheSimulatorShowsIt) {
  const struct {
    std::string bytes, shown;
  } cases[] = {
      {"PONTE ROSSO", "PONTE ROSSO"},
      {"Citt\xe0", "Citt\xc3\xa0"},
      {"\x80\x8a\x9f", "\xe2\x82\xac\xc5\xa0\xc5\xb8"},
      {"\xa0\xff", "\xc2\xa0\xc3\xbf"},
      {"\x81\x8d\x8f\x90\x9d", "\\x81\\x8d\\x8f\\x90\\x9d"},
      {std::string("\0\t\r\x1b\x7f", 5), "\\x00\\x09\\x0d\\x1b\\x7f"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(shown_text(c.bytes), c.shown) << c.bytes;
    EXPECT_EQ(sb::quoted(c.bytes), "\"" + c.shown + "\"") << "inspect: " << c.bytes;
    EXPECT_EQ(quoted_for_message(c.bytes), "\"" + c.shown + "\"") << "message: " << c.bytes;
  }
  EXPECT_EQ(shown_text("a\tb", true), "a\tb");
  EXPECT_EQ(windows_1252_char(0x81), no_character);
  EXPECT_EQ(windows_1252_char(0), char32_t{0});
  EXPECT_EQ(shown_width("Citt\xc3\xa0 \xe2\x82\xac"), 7u);
}

// The caret stands under the field, counted in characters shown: a letter
// of two UTF-8 bytes before it moves it by one column, an escaped byte by
// four.
TEST(Windows1252, CaretUnderTheFieldAfterLettersBeyondAscii) {
  diagnostic d;
  d.file = "R_linea.txt";
  d.line = 3;
  d.column = 26;  // the "1" of "12x"
  d.name = "test";
  d.message = "m";
  d.source = "cartello_indicatore, \xe8\x81, 12x";
  d.width = 3;
  const std::string text = diagnostic_text(d);
  EXPECT_NE(text.find("    3 | cartello_indicatore, \xc3\xa8\\x81, 12x\n"), std::string::npos) << text;
  EXPECT_NE(text.find("      | " + std::string(21 + 1 + 4 + 2, ' ') + "^~~\n"), std::string::npos) << text;
}

}  // namespace
}  // namespace sb
