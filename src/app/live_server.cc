// The live server of `serve` with Boost.Beast over Boost.Asio, headers
// only: the same code on Linux and Windows. Everything the server holds
// (the page, the model, the open connections) lives on its one thread;
// `publish` and `stop` hand their work to that thread, so nothing here
// needs a lock. The error-code forms of every call are used: a failure
// ends one connection, never the program.
#include "app/live_server.h"

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/http/empty_body.hpp>
#include <boost/beast/http/parser.hpp>
#include <boost/beast/http/read.hpp>
#include <boost/beast/http/string_body.hpp>
#include <boost/beast/http/write.hpp>

#include <chrono>
#include <cstdint>
#include <deque>
#include <optional>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace sb {

namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;
using error_code = boost::system::error_code;
using namespace std::chrono_literals;

std::string_view as_view(beast::string_view s) { return {s.data(), s.size()}; }

// What every connection reads from: kept by the server, touched only on its
// thread.
struct published {
  std::string page, model;
  uint64_t version = 0;
  uint16_t port = 0;
};

// One connection: requests for the page and the model, answered in turn
// while the browser keeps the connection, until one asks for `/events`;
// from then on it carries events only, one for each build, and a comment
// every second that finds a page gone.
class connection : public std::enable_shared_from_this<connection> {
 public:
  connection(tcp::socket socket, const published& now) : stream_(std::move(socket)), now_(now), beat_(stream_.get_executor()) {}

  void begin() { read_request(); }

  // A new build: its event, for a connection that carries events.
  void tell() {
    if (events_) send("data: " + std::to_string(now_.version) + "\n\n");
  }

  void end() {
    beat_.cancel();
    error_code ignored;
    stream_.socket().shutdown(tcp::socket::shutdown_both, ignored);
    stream_.close();
  }

 private:
  void read_request() {
    parser_.emplace();
    // A request is a line and a few headers; none has a body.
    parser_->header_limit(16 * 1024);
    parser_->body_limit(0);
    // A browser keeps an idle connection open; one that says nothing for
    // this long is let go.
    stream_.expires_after(60s);
    http::async_read(stream_, buffer_, *parser_, [self = shared_from_this()](error_code e, std::size_t) {
      if (e) return self->end();
      self->answer(self->parser_->get());
    });
  }

  // Its own three paths (a query aside) and nothing else: no path reaches
  // a file.
  void answer(const http::request<http::empty_body>& req) {
    std::string_view target = as_view(req.target());
    target = target.substr(0, target.find('?'));
    const bool ours = target == "/" || target == "/model.json" || target == "/events";
    http::status status = http::status::ok;
    // A page of another site may reach 127.0.0.1 through a name of its
    // own that resolves here; its requests carry that name, and are
    // refused.
    if (!host_is_ours(as_view(req[http::field::host]))) {
      status = http::status::forbidden;
    } else if (!ours) {
      status = http::status::not_found;
    } else if (req.method() != http::verb::get && req.method() != http::verb::head) {
      status = http::status::method_not_allowed;
    }
    if (status == http::status::ok && target == "/events" && req.method() == http::verb::get) return open_events(req);

    auto res = std::make_shared<http::response<http::string_body>>(status, req.version());
    res->set(http::field::cache_control, "no-store");
    if (status == http::status::ok) {
      const bool page = target == "/";
      res->set(http::field::content_type, page ? "text/html; charset=utf-8" : "application/json");
      res->body() = page ? now_.page : now_.model;
    } else {
      res->set(http::field::content_type, "text/plain; charset=utf-8");
      res->body() = std::string(http::obsolete_reason(status)) + "\n";
    }
    res->keep_alive(req.keep_alive() && status != http::status::forbidden);
    res->prepare_payload();
    // HEAD: the length of what GET would send, without it.
    if (req.method() == http::verb::head) res->body().clear();
    stream_.expires_after(30s);
    http::async_write(stream_, *res, [self = shared_from_this(), res](error_code e, std::size_t) {
      if (e || !res->keep_alive()) return self->end();
      self->read_request();
    });
  }

  bool host_is_ours(std::string_view host) const {
    const std::string port = ":" + std::to_string(now_.port);
    return host == "127.0.0.1" + port || host == "localhost" + port;
  }

  // The answer's head, then the event of the build shown now: the page may
  // have missed one while it loaded. The stream has no length; it ends
  // when the connection does.
  void open_events(const http::request<http::empty_body>& req) {
    events_ = true;
    std::string head = "HTTP/1." + std::to_string(req.version() % 10) +
                       " 200 OK\r\n"
                       "Content-Type: text/event-stream\r\n"
                       "Cache-Control: no-store\r\n"
                       "Connection: close\r\n\r\n";
    send(std::move(head));
    tell();
    beat();
  }

  void beat() {
    beat_.expires_after(1s);
    beat_.async_wait([self = shared_from_this()](error_code e) {
      if (e) return;
      if (self->waiting_.empty()) self->send(":\n\n");
      self->beat();
    });
  }

  // Messages go out one write at a time, in order.
  void send(std::string message) {
    waiting_.push_back(std::move(message));
    if (waiting_.size() == 1) write_next();
  }

  void write_next() {
    // A page that stops reading is let go rather than kept with its
    // messages piling up.
    stream_.expires_after(10s);
    asio::async_write(stream_, asio::buffer(waiting_.front()), [self = shared_from_this()](error_code e, std::size_t) {
      if (e) return self->end();
      self->waiting_.pop_front();
      if (!self->waiting_.empty()) self->write_next();
    });
  }

  beast::tcp_stream stream_;
  const published& now_;
  asio::steady_timer beat_;
  beast::flat_buffer buffer_;
  std::optional<http::request_parser<http::empty_body>> parser_;
  std::deque<std::string> waiting_;
  bool events_ = false;
};

class beast_server final : public live_server {
 public:
  int bind(int port) override {
    const tcp::endpoint at(asio::ip::make_address_v4("127.0.0.1"), static_cast<uint16_t>(port));
    error_code e;
    acceptor_.open(at.protocol(), e);
    if (e) return -1;
#ifdef _WIN32
    // Windows lets a second socket take a port bound with SO_REUSEADDR; this
    // one is refused to any other.
    acceptor_.set_option(asio::detail::socket_option::boolean<SOL_SOCKET, SO_EXCLUSIVEADDRUSE>(true), e);
#else
    // A port just left by an earlier run may be taken again at once; a
    // port in use by a server is still refused.
    acceptor_.set_option(tcp::acceptor::reuse_address(true), e);
#endif
    if (!e) acceptor_.bind(at, e);
    if (!e) acceptor_.listen(asio::socket_base::max_listen_connections, e);
    if (e) {
      acceptor_.close(e);
      return -1;
    }
    now_.port = acceptor_.local_endpoint(e).port();
    return e ? -1 : now_.port;
  }

  void start() override {
    accept();
    running_ = std::thread([this] { io_.run(); });
  }

  void publish(std::string page, std::string model) override {
    auto next = std::make_shared<std::pair<std::string, std::string>>(std::move(page), std::move(model));
    asio::post(io_, [this, next] {
      now_.page = std::move(next->first);
      now_.model = std::move(next->second);
      ++now_.version;
      for_each_open([](connection& c) { c.tell(); });
    });
  }

  void stop() override {
    if (!running_.joinable()) return;
    asio::post(io_, [this] {
      error_code ignored;
      acceptor_.close(ignored);
      retry_.cancel();
      for_each_open([](connection& c) { c.end(); });
      io_.stop();
    });
    running_.join();
  }

  ~beast_server() override { stop(); }

 private:
  void accept() {
    acceptor_.async_accept([this](error_code e, tcp::socket socket) {
      if (e == asio::error::operation_aborted || !acceptor_.is_open()) return;
      if (e) {
        // Out of descriptors, say: asking again at once would spin, so the
        // next connection is taken a little later.
        retry_.expires_after(100ms);
        retry_.async_wait([this](error_code late) {
          if (!late) accept();
        });
        return;
      }
      std::erase_if(open_, [](const std::weak_ptr<connection>& w) { return w.expired(); });
      auto c = std::make_shared<connection>(std::move(socket), now_);
      open_.push_back(c);
      c->begin();
      accept();
    });
  }

  // Connections that are gone are dropped from the list on the way.
  template <class F>
  void for_each_open(F f) {
    std::erase_if(open_, [](const std::weak_ptr<connection>& w) { return w.expired(); });
    for (const std::weak_ptr<connection>& w : open_) {
      if (const auto c = w.lock()) f(*c);
    }
  }

  // Declared first, so that it outlives the sockets and timers bound to it.
  asio::io_context io_{1};
  tcp::acceptor acceptor_{io_};
  asio::steady_timer retry_{io_};
  published now_;
  std::vector<std::weak_ptr<connection>> open_;
  std::thread running_;
};

}  // namespace

std::unique_ptr<live_server> make_live_server() { return std::make_unique<beast_server>(); }

}  // namespace sb
