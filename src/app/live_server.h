// The HTTP side of `serve`: one page, its model and news of each new model,
// on 127.0.0.1 (live_server.cc: Boost.Beast, on Linux and Windows alike).
#pragma once

#include <memory>
#include <string>

namespace sb {

class live_server {
 public:
  virtual ~live_server() = default;
  // Binds 127.0.0.1:`port` (0: a port the system finds free); the port
  // bound, or -1.
  virtual int bind(int port) = 0;
  // Answers requests on a thread of its own until `stop`: `/` the page,
  // `/model.json` the model, `/events` one server-sent event at once and
  // one for each `publish`; 404 for any other path, 403 for a request
  // that names another host.
  virtual void start() = 0;
  virtual void publish(std::string page, std::string model) = 0;
  virtual void stop() = 0;
};

std::unique_ptr<live_server> make_live_server();

}  // namespace sb
