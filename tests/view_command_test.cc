// `view`: the page it writes and the model of the route inside it, taken
// from the build and what the build told.
#include "app/view_command.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <functional>
#include <sstream>
#include <string>

#include "support/golden.h"
#include "support/memory_file_system.h"
#include "support/test_support.h"

namespace sb {
namespace {

using nlohmann::json;

struct valle {
  test::memory_file_system fs;
  std::string line = test::read_bytes(test::test_data("../examples/valle/Valle_linea.txt"));
  std::string train = test::read_bytes(test::test_data("../examples/valle/Valle_101-.txt"));

  struct outcome {
    int status;
    std::string err, page;
    json model;
  };
  outcome view() {
    fs.files["/v/Valle_linea.txt"] = line;
    fs.files["/v/Valle_101-.txt"] = train;
    view_options o;
    o.route = "Valle";
    o.train = "101";
    o.dir = "/v";
    std::ostringstream out, err;
    outcome r{to_int(run_view(o, fs, out, err)), err.str(), {}, {}};
    const auto it = fs.files.find("/v/Valle_101.html");
    if (it == fs.files.end()) return r;
    r.page = it->second;
    const std::string open = "<script type=\"application/json\" id=\"sb-model\">";
    const size_t from = r.page.find(open) + open.size();
    r.model = json::parse(r.page.substr(from, r.page.find("</script>", from) - from));
    return r;
  }
};

const json* find_if(const json& list, const std::function<bool(const json&)>& test) {
  for (const json& e : list)
    if (test(e)) return &e;
  return nullptr;
}

TEST(ViewCommand, ThePageHoldsTheRouteAndNeedsNothingElse) {
  valle v;
  const auto r = v.view();
  ASSERT_EQ(r.status, 0) << r.err;
  // Only the page is written: no compiled file, the texts untouched.
  EXPECT_EQ(v.fs.files.size(), 3u);
  EXPECT_EQ(v.fs.files["/v/Valle_linea.txt"], v.line);
  // Scripts and style are inside; nothing names another file or a server.
  for (const char* outside : {"src=", "href=", "http://", "https://", "@import", "url("})
    EXPECT_EQ(r.page.find(outside), std::string::npos) << outside;

  const json& m = r.model;
  EXPECT_EQ(m["route"], "Valle");
  const size_t cells = m["cell_count"];
  for (const char* column : {"kind", "speed", "gradient", "adhesion", "mountain", "approach"})
    EXPECT_EQ(m["cells"][column].size(), cells) << column;
  EXPECT_EQ(m["plan"].size(), cells);
  EXPECT_EQ(m["diagnostics"].size(), 0u);

  // A signal: its values as the cell dump prints them, its row, the cells
  // of its approach codes.
  const json* signal = find_if(m["items"], [](const json& i) { return i["cell"] == 37; });
  ASSERT_NE(signal, nullptr);
  EXPECT_EQ((*signal)["name"], "signal");
  EXPECT_EQ((*signal)["values"], "s1=4 d1=1 s2=0 d2=0 s3=0 d3=0 rapp=0 sx*3+dx=8");
  EXPECT_EQ((*signal)["src"], "Valle_101-.txt:29");
  EXPECT_EQ(m["signals"][0]["approach"], json::parse("[[35,81],[33,82],[31,83],[29,84]]"));
  const json* approach = find_if(m["items"], [](const json& i) { return i["cell"] == 35; });
  ASSERT_NE(approach, nullptr);
  EXPECT_EQ((*approach)["approach_src"], "Valle_101-.txt:29");

  // The slowdown and the points the protection pass added for it, told
  // apart from the author's (Valle has none of those).
  EXPECT_EQ(m["slowdowns"], json::parse(R"([{"warning":247,"start":271,"end":283,"speed":60,"approach":[],
                                             "src":"Valle_101-.txt:27"}])"));
  int added = 0;
  for (const json& i : m["items"])
    if (i["name"] == "reduction point") {
      EXPECT_EQ(i["pass"], "added");
      EXPECT_EQ(i["pass_for"], "Valle_101-.txt:27");
      ++added;
    }
  EXPECT_GT(added, 0);

  // Stations, boards, curves and the mountain zone, each with its row.
  ASSERT_EQ(m["stations"].size(), 3u);
  EXPECT_EQ(m["stations"][1]["name"], "PONTE ROSSO");
  EXPECT_EQ(m["stations"][1]["clock"], "08:24:30");
  EXPECT_EQ(m["stations"][1]["src"], "Valle_101-.txt:23");
  const json* board = find_if(m["boards"], [](const json& b) { return b["kind"] == "indication"; });
  ASSERT_NE(board, nullptr);
  EXPECT_EQ((*board)["text"], "(Km 5+000)");
  EXPECT_EQ((*board)["cell"], 101);
  EXPECT_EQ(m["curves"].size(), 10u);
  EXPECT_EQ(m["curves"][0]["side"], "left");
  EXPECT_EQ(m["curves"][1]["side"], "right");
  EXPECT_GT(m["curves"][0]["radius"], m["curves"][1]["radius"]);  // sharpness 2 is gentler than 3
  EXPECT_EQ(m["mountains"][0]["src"], "Valle_linea.txt:38");
}

TEST(ViewCommand, ErrorsAreDrawnAtTheirChainage) {
  valle v;
  // A second signal in the cell of the one at 1800 m, and a gradient the
  // cell cannot hold, whose warning has no chainage of its own.
  v.train.replace(v.train.find("[codici]"), 8, "segnale,   1810,   2, 4, 0,  0, 0,    2,  1,0,0, 0\r\n[codici]");
  v.line.replace(v.line.find("pendenza,   1500,    5"), 22, "pendenza,   1500,  200");
  const auto r = v.view();
  EXPECT_EQ(r.status, 1);
  ASSERT_FALSE(r.page.empty());
  ASSERT_EQ(r.model["errors"], 1);
  const json* e = find_if(r.model["diagnostics"], [](const json& d) { return d["severity"] == "error"; });
  ASSERT_NE(e, nullptr);
  EXPECT_EQ((*e)["code"], 16);
  EXPECT_EQ((*e)["chainage"], 1810);
  EXPECT_EQ((*e)["at"], 1810);
  const json* w = find_if(r.model["diagnostics"], [](const json& d) { return d["name"] == "gradient-range"; });
  ASSERT_NE(w, nullptr);
  EXPECT_EQ((*w)["chainage"], 1500);  // the warning's own: its row's
  EXPECT_EQ((*w)["at"], 1500);
  EXPECT_NE(r.err.find("error 16"), std::string::npos);
}

TEST(ViewCommand, TextsOfTheScenarioCannotEndTheScript) {
  valle v;
  v.line.replace(v.line.find("(Km 5+000)"), 10, "</script><b>");
  const auto r = v.view();
  ASSERT_EQ(r.status, 0) << r.err;
  const json* board = find_if(r.model["boards"], [](const json& b) { return b["cell"] == 101; });
  ASSERT_NE(board, nullptr);
  EXPECT_EQ((*board)["text"], "</script><b>");
}

}  // namespace
}  // namespace sb
