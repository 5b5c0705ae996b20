// The live server of `serve` with cpp-httplib: built as the module
// scenario-builder-serve.so, which links Debian's libcpp-httplib.
#include <httplib.h>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

#include "app/live_server.h"

namespace sb {

namespace {

using namespace std::chrono_literals;

class httplib_server final : public live_server {
 public:
  httplib_server() {
    // The library's default lets a second server share the port
    // (SO_REUSEPORT) and take half the requests; a port is one server's.
    server_.set_socket_options([](socket_t sock) {
      int yes = 1;
      setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, reinterpret_cast<const char*>(&yes), sizeof(yes));
    });
    server_.Get("/", [this](const httplib::Request&, httplib::Response& res) {
      const std::lock_guard held(lock_);
      res.set_header("Cache-Control", "no-store");
      res.set_content(page_, "text/html; charset=utf-8");
    });
    server_.Get("/model.json", [this](const httplib::Request&, httplib::Response& res) {
      const std::lock_guard held(lock_);
      res.set_header("Cache-Control", "no-store");
      res.set_content(model_, "application/json");
    });
    // One event at once (the page may have missed a build while it
    // loaded), then one for each build, and a comment every second that
    // finds a page gone.
    server_.Get("/events", [this](const httplib::Request&, httplib::Response& res) {
      res.set_header("Cache-Control", "no-store");
      auto told = std::make_shared<uint64_t>(0);
      res.set_chunked_content_provider("text/event-stream", [this, told](size_t, httplib::DataSink& sink) {
        std::unique_lock held(lock_);
        changed_.wait_for(held, 1s, [&] { return stopping_ || version_ != *told; });
        if (stopping_) {
          sink.done();
          return true;
        }
        std::string message = ":\n\n";
        if (version_ != *told) {
          *told = version_;
          message = "data: " + std::to_string(*told) + "\n\n";
        }
        held.unlock();
        return sink.write(message.data(), message.size());
      });
    });
  }

  int bind(int port) override {
    if (port == 0) return server_.bind_to_any_port("127.0.0.1");
    return server_.bind_to_port("127.0.0.1", port) ? port : -1;
  }
  void start() override {
    listening_ = std::thread([this] { server_.listen_after_bind(); });
  }
  void publish(std::string page, std::string model) override {
    {
      const std::lock_guard held(lock_);
      page_ = std::move(page);
      model_ = std::move(model);
      ++version_;
    }
    changed_.notify_all();
  }
  void stop() override {
    {
      const std::lock_guard held(lock_);
      stopping_ = true;
    }
    changed_.notify_all();
    server_.stop();
    if (listening_.joinable()) listening_.join();
  }
  ~httplib_server() override { stop(); }

 private:
  httplib::Server server_;
  std::thread listening_;
  std::mutex lock_;
  std::condition_variable changed_;
  std::string page_, model_;
  uint64_t version_ = 0;
  bool stopping_ = false;
};

}  // namespace

}  // namespace sb

sb::live_server* sb_live_server() { return new sb::httplib_server(); }
