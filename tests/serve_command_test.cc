// `serve` as a person runs it: the address first, only its own page and
// data, a new build when a text changes, errors over the last good build,
// nothing written, and an end on Ctrl-C. (In a browser: tests/browser.)
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/read_until.hpp>
#include <boost/asio/streambuf.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/http/empty_body.hpp>
#include <boost/beast/http/read.hpp>
#include <boost/beast/http/string_body.hpp>
#include <boost/beast/http/write.hpp>
#include <chrono>
#include <istream>
#include <string>
#include <thread>

#include "support/golden.h"
#include "support/test_support.h"

namespace sb {
namespace {

namespace asio = boost::asio;
namespace http = boost::beast::http;
using tcp = asio::ip::tcp;

struct answer {
  int status = 0;  // 0: no answer
  std::string body;
};

// One GET on a connection of its own, naming the host as a browser would.
answer get(int port, const std::string& target, std::string host = "") {
  asio::io_context io;
  tcp::socket s(io);
  boost::system::error_code e;
  s.connect(tcp::endpoint(asio::ip::make_address_v4("127.0.0.1"), static_cast<uint16_t>(port)), e);
  if (e) return {};
  http::request<http::empty_body> req(http::verb::get, target, 11);
  req.set(http::field::host, host.empty() ? "127.0.0.1:" + std::to_string(port) : host);
  http::write(s, req, e);
  boost::beast::flat_buffer buffer;
  http::response<http::string_body> res;
  if (!e) http::read(s, buffer, res, e);
  if (e) return {};
  return {static_cast<int>(res.result_int()), res.body()};
}

// The event stream as a page reads it: the answer's head, then its events
// and comments, one at a time.
class event_stream {
 public:
  explicit event_stream(int port) : s_(io_) {
    s_.connect(tcp::endpoint(asio::ip::make_address_v4("127.0.0.1"), static_cast<uint16_t>(port)));
    const std::string req = "GET /events HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) + "\r\n\r\n";
    asio::write(s_, asio::buffer(req));
    head_ = next("\r\n\r\n");
  }
  const std::string& head() const { return head_; }
  // The next event's data, passing over comments.
  std::string next_event() {
    for (;;) {
      const std::string message = next("\n\n");
      if (message.rfind("data: ", 0) == 0) return message.substr(6, message.size() - 8);
      if (message.empty()) return "";
    }
  }

 private:
  std::string next(const char* end) {
    boost::system::error_code e;
    const std::size_t n = asio::read_until(s_, buffer_, end, e);
    if (e) return "";
    std::string message(n, '\0');
    std::istream(&buffer_).read(message.data(), static_cast<std::streamsize>(n));
    return message;
  }
  asio::io_context io_;
  tcp::socket s_;
  asio::streambuf buffer_;
  std::string head_;
};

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
bool model_comes_to_hold(int port, const std::string& holds, int seconds) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  while (std::chrono::steady_clock::now() < until) {
    if (get(port, "/model.json").body.find(holds) != std::string::npos) return true;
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

  const answer page = get(port, "/");
  EXPECT_EQ(page.status, 200);
  EXPECT_NE(page.body.find("<meta name=\"sb-live\""), std::string::npos);
  EXPECT_EQ(get(port, "/?from=bookmark").status, 200);
  for (const char* path : {"/nothing", "/Valle_linea.txt", "/../Valle_linea.txt", "/%2e%2e/Valle_linea.txt",
                           "/model.json/../Valle_101-.txt", "//etc/passwd", "/model.json%00", "*"}) {
    EXPECT_EQ(get(port, path).status, 404) << path;
  }
  // A page of another site whose name resolves to 127.0.0.1 gets nothing.
  for (const char* host : {"example.com", "127.0.0.1", "localhost:1", "127.0.0.1.example.com:80"}) {
    EXPECT_EQ(get(port, "/model.json", host).status, 403) << host;
  }
  EXPECT_EQ(get(port, "/model.json", "localhost:" + std::to_string(port)).status, 200);
  EXPECT_TRUE(model_comes_to_hold(port, "\"COLLE\"", 1));

  // An open page hears of each build: one event at once, one when a text
  // changes.
  event_stream events(port);
  EXPECT_NE(events.head().find("text/event-stream"), std::string::npos) << events.head();
  const std::string first = events.next_event();
  EXPECT_NE(first, "");
  std::string renamed = train;
  renamed.replace(renamed.find("COLLE"), 5, "COLLINA");
  test::write_bytes(dir.file("Valle_101-.txt"), renamed);
  const std::string second_event = events.next_event();
  EXPECT_NE(second_event, "");
  EXPECT_NE(second_event, first);
  EXPECT_TRUE(model_comes_to_hold(port, "\"COLLINA\"", 1));

  // A signal in the cell of another: its error, over the route built last.
  std::string faulty = renamed;
  faulty.replace(faulty.find("[codici]"), 8, "segnale,   1810,   2, 4, 0,  0, 0,    2,  1,0,0, 0\r\n[codici]");
  test::write_bytes(dir.file("Valle_101-.txt"), faulty);
  EXPECT_TRUE(model_comes_to_hold(port, "\"stale\":true", 3));
  const answer stale = get(port, "/model.json");
  EXPECT_NE(stale.body.find("\"COLLINA\""), std::string::npos);
  EXPECT_NE(stale.body.find("\"code\":16"), std::string::npos);

  ASSERT_EQ(kill(serve.pid(), SIGINT), 0);
  const test::run_result end = serve.wait();
  EXPECT_EQ(end.exit_status, 0) << end.err;
  EXPECT_EQ(test::list_folder(dir.path()), (std::vector<std::string>{"Valle_101-.txt", "Valle_linea.txt"}));
}

}  // namespace
}  // namespace sb
