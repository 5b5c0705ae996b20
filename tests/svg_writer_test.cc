/*
 * Checks the SVG writer's number formatting and text escaping against fixed expected strings.
 */
#include "app/svg_writer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace sb {
namespace {

TEST(SvgNumber, FixedDecimalsWithoutTrailingZerosAndNeverNan) {
  const struct {
    double v;
    int decimals;
    const char* text;
  } cases[] = {
      {0.0, 1, "0"},        {3.0, 1, "3"},          {-1.5, 1, "-1.5"},        {0.126, 2, "0.13"},
      {-0.04, 1, "0"},      {1e6, 1, "1000000"},    {364.9, 1, "364.9"},      {2.25, 3, "2.25"},
      {std::nan(""), 1, "0"}, {std::numeric_limits<double>::infinity(), 1, "0"},
  };
  // For example, 0.126 at 2 decimals rounds to 0.13, -0.04 at 1 loses its sign as 0, and NaN or
  // infinity is written as 0.
  for (const auto& c : cases) EXPECT_EQ(svg::number(c.v, c.decimals), c.text) << c.v;
}

TEST(SvgEscape, MarkupCharactersWindows1252AndControlBytes) {
  EXPECT_EQ(svg::escape("A&B<C>\"'"), "A&amp;B&lt;C&gt;&quot;&apos;");
  // Windows-1252, as the simulator shows the names, written as UTF-8.
  EXPECT_EQ(svg::escape("CITT\xC0 \x80"), "CITT\xC3\x80 \xE2\x82\xAC");
  // The explicit length 6 keeps the embedded NUL in the string; bytes 0x01, 0x00 and 0x9d each
  // come out as backslash-x escapes.
  EXPECT_EQ(svg::escape(std::string("a\x01" "b\0c\x9d", 6)), "a\\x01b\\x00c\\x9d");
}

}  // namespace
}  // namespace sb
