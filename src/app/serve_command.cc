#include "app/serve_command.h"

#include <CLI/CLI.hpp>

#include <chrono>
#include <memory>
#include <ostream>
#include <thread>

#include "app/check_command.h"
#include "app/diagnostics_output.h"
#include "app/live_server.h"
#include "app/route_model.h"
#include "app/text_output.h"
#include "app/tool_options.h"
#include "app/view_command.h"
#include "builder/scenario_files.h"
#include "platform/interrupt.h"

namespace sb {

namespace {

using namespace std::chrono_literals;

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
  bool rebuild(live_server* server, std::ostream& err) {
    std::unique_ptr<route_build> b = build_route(o_.route, o_.train, o_.dir, o_.wait, fs_, err);
    if (!b) return false;
    const std::vector<diagnostic>& diagnostics = b->report.diagnostics;
    print_text(diagnostics, err);
    err << o_.route << " " << o_.train << ": " << counts_text(count(diagnostics)) << "\n";
    err.flush();
    const bool clean = b->clean();
    const route_build& shown = clean || !good_ ? *b : *good_;
    model_ = route_model_json(*shown.build, diagnostics, clean ? nullptr : b->build.get());
    model_.insert(model_.size() - 1, std::string(",\"stale\":") + (&shown == b.get() ? "false" : "true"));
    if (clean) good_ = std::move(b);
    if (server) publish(*server);
    return true;
  }
  void publish(live_server& server) const { server.publish(view_page(o_.route + " " + o_.train, model_, true), model_); }

 private:
  const serve_options& o_;
  file_system& fs_;
  std::unique_ptr<route_build> good_;
  std::string model_;
};

}  // namespace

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
  const std::unique_ptr<live_server> server = make_live_server();
  route_service service(o, fs);
  std::string texts = texts_now(fs, o);
  if (!service.rebuild(nullptr, err)) return exit_status::failure;
  const int port = server->bind(o.port);
  if (port < 0) {
    failure_line(err) << "cannot listen on 127.0.0.1" << (o.port ? ":" + num(o.port) : std::string()) << "\n";
    return exit_status::failure;
  }
  service.publish(*server);
  catch_interrupts();
  out << "http://127.0.0.1:" << port << "/\n";
  out.flush();
  server->start();
  while (!interrupt_requested()) {
    std::this_thread::sleep_for(200ms);
    std::string now = texts_now(fs, o);
    if (now == texts) continue;
    texts = std::move(now);
    service.rebuild(server.get(), err);
  }
  server->stop();
  err << "stopped\n";
  return exit_status::done;
}

}  // namespace sb
