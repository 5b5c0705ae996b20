// The HTTP side of `serve`: one page, its model and news of each new model,
// on 127.0.0.1. It lives in a module beside the program
// (scenario-builder-serve.so), loaded only by `serve`, so that the other
// commands do not load the HTTP library and what it needs (TLS,
// compression) at every start.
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
  // Answers requests on threads of its own until `stop`: `/` the page,
  // `/model.json` the model, `/events` one server-sent event at once and
  // one for each `publish`; 404 for anything else.
  virtual void start() = 0;
  virtual void publish(std::string page, std::string model) = 0;
  virtual void stop() = 0;
};

// The module's server; null, with the reason in `why`, when the module or
// its library is missing.
std::unique_ptr<live_server> load_live_server(std::string& why);

}  // namespace sb

// The module's one entry point.
extern "C" sb::live_server* sb_live_server();
