#include "app/serve_command.h"

#include <CLI/CLI.hpp>

#ifdef SB_HAVE_HTTPLIB
#include <httplib.h>
#endif

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <ostream>
#include <thread>

#include "app/check_command.h"
#include "app/diagnostics_output.h"
#include "app/route_model.h"
#include "app/text_output.h"
#include "app/tool_options.h"
#include "app/view_command.h"
#include "builder/scenario_files.h"
#include "platform/interrupt.h"

namespace sb {

#ifdef SB_HAVE_HTTPLIB
namespace {

using namespace std::chrono_literals;

// What the server hands out, replaced whole at each build.
struct served {
  std::mutex lock;
  std::condition_variable changed;
  std::string page, model;
  uint64_t version = 0;
  bool stopping = false;
};

// Both texts' bytes, or what stopped their reading: a change of either is
// a change of the scenario. Reading two small texts a few times a second
// costs nothing and catches what a time stamp may miss (an edit within the
// same second, a file put back as it was).
std::string texts_now(file_system& fs, const serve_options& o) {
  std::string all;
  const scenario_identity id{o.route, o.train};
  for (const std::string& name : {line_file_name(id), train_file_name(id)}) {
    std::string text;
    const io_result r = fs.read_file(join_path(o.dir, name), text, largest_source_text);
    all += r ? "+" + num(static_cast<int64_t>(text.size())) + ":" + text : "-" + r.message;
    all += '\n';
  }
  return all;
}

class route_service {
 public:
  route_service(const serve_options& o, file_system& fs) : o_(o), fs_(fs) {}

  // Builds the texts as they are now and publishes the page. A build with
  // errors shows its diagnostics over the last build without errors.
  bool rebuild(std::ostream& err) {
    std::unique_ptr<route_build> b = build_route(o_.route, o_.train, o_.dir, o_.wait, fs_, err);
    if (!b) return false;
    const std::vector<diagnostic> diagnostics = b->report.diagnostics;
    print_text(diagnostics, err);
    err << o_.route << " " << o_.train << ": " << counts_text(count(diagnostics)) << "\n";
    err.flush();
    const bool clean = b->clean();
    if (clean) good_ = std::move(b);
    const route_build& shown = good_ ? *good_ : *b;
    std::string model = route_model_json(*shown.build, diagnostics, clean ? nullptr : b->build.get());
    model.insert(model.size() - 1, std::string(",\"stale\":") + (clean || !good_ ? "false" : "true"));
    std::string page = view_page(o_.route + " " + o_.train, model, true);
    {
      const std::lock_guard held(out_.lock);
      out_.model = std::move(model);
      out_.page = std::move(page);
      ++out_.version;
    }
    out_.changed.notify_all();
    return true;
  }

  void routes(httplib::Server& server) {
    server.Get("/", [this](const httplib::Request&, httplib::Response& res) {
      const std::lock_guard held(out_.lock);
      res.set_header("Cache-Control", "no-store");
      res.set_content(out_.page, "text/html; charset=utf-8");
    });
    server.Get("/model.json", [this](const httplib::Request&, httplib::Response& res) {
      const std::lock_guard held(out_.lock);
      res.set_header("Cache-Control", "no-store");
      res.set_content(out_.model, "application/json");
    });
    // One event at once (the page may have missed a build while it
    // loaded), then one for each build, and a comment every second that
    // finds a page gone.
    server.Get("/events", [this](const httplib::Request&, httplib::Response& res) {
      res.set_header("Cache-Control", "no-store");
      auto told = std::make_shared<uint64_t>(0);
      res.set_chunked_content_provider("text/event-stream", [this, told](size_t, httplib::DataSink& sink) {
        std::unique_lock held(out_.lock);
        out_.changed.wait_for(held, 1s, [&] { return out_.stopping || out_.version != *told; });
        if (out_.stopping) {
          sink.done();
          return true;
        }
        std::string message = ":\n\n";
        if (out_.version != *told) {
          *told = out_.version;
          message = "data: " + num(static_cast<int64_t>(*told)) + "\n\n";
        }
        held.unlock();
        return sink.write(message.data(), message.size());
      });
    });
  }

  void stop() {
    {
      const std::lock_guard held(out_.lock);
      out_.stopping = true;
    }
    out_.changed.notify_all();
  }

 private:
  const serve_options& o_;
  file_system& fs_;
  std::unique_ptr<route_build> good_;
  served out_;
};

}  // namespace
#endif

CLI::App* add_serve_command(CLI::App& app, serve_options& o) {
  CLI::App* cmd = app.add_subcommand(
      "serve",
      "Serve the route viewer's page of ROUTE_linea.txt and ROUTE_TRAIN-.txt in DIR on 127.0.0.1, built again\n"
      "whenever a text changes; prints http://127.0.0.1:PORT/ first. Writes nothing. Ctrl-C ends it.\n"
      "Exit status: 0 ended by Ctrl-C, 2 usage or input/output failure.");
  add_scenario_options(*cmd, o.route, o.train, o.dir, "Folder of the texts");
  cmd->add_option("--port", o.port, "Port on 127.0.0.1 (default: one the system finds free)")
      ->check(CLI::Range(0, 65535))
      ->type_name("N");
  add_wait_option(*cmd, o.wait);
  return cmd;
}

exit_status run_serve(const serve_options& o, file_system& fs, std::ostream& out, std::ostream& err) {
  if (!check_scenario_names("serve", o.route, o.train, err)) return exit_status::failure;
#ifndef SB_HAVE_HTTPLIB
  (void)fs;
  (void)out;
  failure_line(err) << "serve: this build has no HTTP library (cpp-httplib); use view --html\n";
  return exit_status::failure;
#else
  route_service service(o, fs);
  std::string texts = texts_now(fs, o);
  if (!service.rebuild(err)) return exit_status::failure;

  httplib::Server server;
  // The library's default lets a second server share the port
  // (SO_REUSEPORT) and take half the requests; a port is one server's.
  server.set_socket_options([](socket_t sock) {
    int yes = 1;
    setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, reinterpret_cast<const char*>(&yes), sizeof(yes));
  });
  service.routes(server);
  const int port = o.port == 0 ? server.bind_to_any_port("127.0.0.1") : o.port;
  if (port < 0 || (o.port != 0 && !server.bind_to_port("127.0.0.1", o.port))) {
    failure_line(err) << "cannot listen on 127.0.0.1" << (o.port ? ":" + num(o.port) : std::string()) << "\n";
    return exit_status::failure;
  }
  catch_interrupts();
  out << "http://127.0.0.1:" << port << "/\n";
  out.flush();
  std::thread listening([&server] { server.listen_after_bind(); });
  while (!interrupt_requested()) {
    std::this_thread::sleep_for(200ms);
    std::string now = texts_now(fs, o);
    if (now == texts) continue;
    texts = std::move(now);
    service.rebuild(err);
  }
  service.stop();
  server.stop();
  listening.join();
  err << "stopped\n";
  return exit_status::done;
#endif
}

}  // namespace sb
