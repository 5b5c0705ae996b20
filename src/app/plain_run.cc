#include "app/plain_run.h"

#include <ostream>
#include <span>
#include <vector>

#include "app/errore.h"
#include "app/tool_options.h"
#include "builder/compile_step.h"
#include "builder/scenario_files.h"
#include "documents/documents.h"
#include "platform/desktop.h"

namespace sb {

namespace {

exit_status io_failure(const io_result& r, std::ostream& err) {
  failure_line(err) << r.message << "\n";
  return exit_status::failure;
}

// Holds back the sets written through it and writes them later as one:
// the papers and the compiled files then go to the disk together, with
// one wait for all of them, and change together. Reads and removals go
// through at once.
class one_set_later : public file_system {
 public:
  explicit one_set_later(file_system& inner) : inner_(inner) {}
  io_result read_file(const std::string& path, std::string& contents, size_t limit) override {
    return inner_.read_file(path, contents, limit);
  }
  io_result write_files(std::span<const file_to_write> files) override {
    held_.insert(held_.end(), files.begin(), files.end());
    return io_result::success();
  }
  io_result remove_file(const std::string& path) override { return inner_.remove_file(path); }
  locked_folder lock_folder(const std::string& folder) override { return inner_.lock_folder(folder); }
  locked_folder wait_for_folder(const std::string& folder, const lock_request& how) override {
    return inner_.wait_for_folder(folder, how);
  }
  std::string stored_name(const std::string& folder, const std::string& name) override {
    return inner_.stored_name(folder, name);
  }
  // Everything held, as one set.
  io_result write_held() { return held_.empty() ? io_result::success() : inner_.write_files(held_); }

 private:
  file_system& inner_;
  std::vector<file_to_write> held_;
};

exit_status report(const compile_result& built, std::ostream& err, desktop_use use) {
  if (!built.io) return io_failure(built.io, err);
  if (!built.error) return exit_status::done;
  if (stops_the_build(built.error->code)) return errore(std::to_string(code_of(built.error->code)), use);
  // The files are written all the same; the failure is never hidden.
  err << describe(*built.error) << "\n";
  return exit_status::fault;
}

}  // namespace

exit_status run_plain(const std::string& folder, file_system& fs, std::ostream& err, std::ostream& notes,
                      desktop_use use, double wait_seconds) {
  const scenario_identity id = shipped_identity();
  scenario_model model;
  model.route_name = id.route_name;
  model.train_number = id.train_number;
  const auto window = show_wait_window(use);
  // Runs that share the folder take turns: each writes its texts, reads
  // them back and deletes them while no other run touches them.
  const auto held = take_folder_lock(fs, folder, false, wait_seconds, notes, err);
  if (!held) return exit_status::failure;

  // The source texts are never synced: the compile step reads them back
  // and deletes them before the lock goes. The papers and the compiled
  // files are written last, as one set: every content synced in one go,
  // one record, one folder sync. A build that writes no compiled file
  // leaves the papers whole all the same, and a failure to read the texts
  // leaves them as well.
  if (const io_result r = write_source_texts(id, fs, folder, durability::transient); !r) return io_failure(r, err);
  one_set_later last(fs);
  if (const io_result r = write_papers(id, last, folder, durability::durable); !r) return io_failure(r, err);
  compile_result built = memorizza_percorso(model, 1, last, folder, write_policy::always);
  if (io_result written = last.write_held(); !written && built.io) built.io = std::move(written);
  return report(built, err, use);
}

exit_status compile_and_report(scenario_model& model, file_system& fs, const std::string& folder, std::ostream& err,
                               desktop_use use) {
  return report(memorizza_percorso(model, 1, fs, folder, write_policy::always), err, use);
}

}  // namespace sb
