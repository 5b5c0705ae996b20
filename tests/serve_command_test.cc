// `serve` as a person runs it: the address first, only its own page and
// data, a new build when a text changes, errors over the last good build,
// nothing written, and an end on Ctrl-C. (In a browser: tests/browser.)
#include <gtest/gtest.h>
#include <httplib.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

#include "support/golden.h"
#include "support/test_support.h"

namespace sb {
namespace {

// The first line the program prints, waiting at most ten seconds.
std::string first_line(int fd) {
  std::string line;
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (std::chrono::steady_clock::now() < until) {
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, 100) <= 0) continue;
    char c;
    if (read(fd, &c, 1) != 1) break;
    if (c == '\n') return line;
    line += c;
  }
  return line;
}

// Asks for the model until `holds` is in it, for at most `seconds`.
bool model_comes_to_hold(httplib::Client& c, const std::string& holds, int seconds) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  while (std::chrono::steady_clock::now() < until) {
    if (const auto r = c.Get("/model.json"); r && r->body.find(holds) != std::string::npos) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return false;
}

TEST(ServeCommand, FollowsTheTextsServesOnlyItsOwnAndEndsOnCtrlC) {
  test::temp_folder dir;
  const std::string train = test::read_bytes(test::test_data("../examples/valle/Valle_101-.txt"));
  test::write_bytes(dir.file("Valle_linea.txt"), test::read_bytes(test::test_data("../examples/valle/Valle_linea.txt")));
  test::write_bytes(dir.file("Valle_101-.txt"), train);
  test::run_options o;
  o.talk = true;
  test::child_program serve(test::program_path(), {"serve", "--route", "Valle", "--train", "101", "--dir", dir.path()}, o);
  const std::string address = first_line(serve.output());
  const std::string prefix = "http://127.0.0.1:";
  ASSERT_EQ(address.rfind(prefix, 0), 0u) << address;
  ASSERT_EQ(address.back(), '/');
  const int port = std::stoi(address.substr(prefix.size()));

  // The port is its own: a second server is refused it.
  const test::run_result second = test::run_program(
      test::program_path(), {"serve", "--route", "Valle", "--train", "101", "--dir", dir.path(), "--port", std::to_string(port)});
  EXPECT_EQ(second.exit_status, 2);
  EXPECT_NE(second.err.find("cannot listen on 127.0.0.1:" + std::to_string(port)), std::string::npos) << second.err;
  EXPECT_EQ(second.out, "");

  httplib::Client c("127.0.0.1", port);
  const auto page = c.Get("/");
  ASSERT_TRUE(page);
  EXPECT_EQ(page->status, 200);
  EXPECT_NE(page->body.find("<meta name=\"sb-live\""), std::string::npos);
  for (const char* path : {"/nothing", "/Valle_linea.txt", "/../Valle_linea.txt", "/%2e%2e/Valle_linea.txt",
                           "/model.json/../Valle_101-.txt", "//etc/passwd"}) {
    const auto r = c.Get(path);
    ASSERT_TRUE(r) << path;
    EXPECT_EQ(r->status, 404) << path;
  }
  EXPECT_TRUE(model_comes_to_hold(c, "\"COLLE\"", 1));

  std::string renamed = train;
  renamed.replace(renamed.find("COLLE"), 5, "COLLINA");
  test::write_bytes(dir.file("Valle_101-.txt"), renamed);
  EXPECT_TRUE(model_comes_to_hold(c, "\"COLLINA\"", 3));

  // A signal in the cell of another: its error, over the route built last.
  std::string faulty = renamed;
  faulty.replace(faulty.find("[codici]"), 8, "segnale,   1810,   2, 4, 0,  0, 0,    2,  1,0,0, 0\r\n[codici]");
  test::write_bytes(dir.file("Valle_101-.txt"), faulty);
  EXPECT_TRUE(model_comes_to_hold(c, "\"stale\":true", 3));
  const auto stale = c.Get("/model.json");
  ASSERT_TRUE(stale);
  EXPECT_NE(stale->body.find("\"COLLINA\""), std::string::npos);
  EXPECT_NE(stale->body.find("\"code\":16"), std::string::npos);

  ASSERT_EQ(kill(serve.pid(), SIGINT), 0);
  const test::run_result end = serve.wait();
  EXPECT_EQ(end.exit_status, 0) << end.err;
  EXPECT_EQ(test::list_folder(dir.path()), (std::vector<std::string>{"Valle_101-.txt", "Valle_linea.txt"}));
}

}  // namespace
}  // namespace sb
