/*
 * Implements the in-memory file systems. Reads and writes go to the `files` map, keyed by full
 * path, while `written_sizes` and `kept` record every write even when the contents are dropped.
 * `write_files` runs each file's content producer into a sink: a string sink when `keep_written`,
 * otherwise a counting sink that only measures it. `failing_file_system` runs every producer of a
 * set before storing any of them. Locks share a counter through a shared_ptr, so a lock can
 * outlive the file system that issued it.
 */
#include "memory_file_system.h"

#include <vector>

namespace sb::test {

namespace {
constexpr const char* no_such_file = "No such file or directory";

// Counts bytes without keeping them.
class counting_sink : public byte_sink {
 public:
  void append(std::string_view bytes) override { size += bytes.size(); }
  size_t size = 0;
};

// Held while it lives; the count outlives the file system if need be.
class counted_lock : public folder_lock {
 public:
  explicit counted_lock(std::shared_ptr<int> held) : held_(std::move(held)) { ++*held_; }
  ~counted_lock() override { --*held_; }

 private:
  std::shared_ptr<int> held_;
};
}  // namespace

io_result memory_file_system::read_file(const std::string& path, std::string& contents, size_t limit) {
  const auto it = files.find(path);
  if (it == files.end()) return io_result::missing(path, no_such_file);
  // A file larger than `limit` fails instead of being cut short; a size equal to `limit` still
  // reads.
  if (it->second.size() > limit) return io_result::failure(path, std::to_string(it->second.size()) + " bytes, more than the " + std::to_string(limit) + " bytes such a file may have");
  contents = it->second;
  return io_result::success();
}

io_result memory_file_system::write_files(std::span<const file_to_write> set) {
  for (const file_to_write& f : set) {
    kept[f.path] = f.keep;
    if (keep_written) {
      string_sink out;
      f.content(out);
      written_sizes[f.path] = out.bytes.size();
      files[f.path] = std::move(out.bytes);
    } else {
      counting_sink out;
      f.content(out);
      written_sizes[f.path] = out.size;
      // Drops any earlier contents, so a read after an unkept write finds the file missing, not
      // stale bytes.
      files.erase(f.path);
    }
  }
  return io_result::success();
}

io_result memory_file_system::remove_file(const std::string& path) {
  // A path written with `keep_written` false exists only in `written_sizes`, so it is missing only
  // when neither map holds it.
  if (files.erase(path) + written_sizes.erase(path) == 0) return io_result::missing(path, no_such_file);
  return io_result::success();
}

io_result failing_file_system::write_files(std::span<const file_to_write> set) {
  for (const file_to_write& f : set) {
    string_sink out;
    f.content(out);
    // The failing path's producer has already run; returning here leaves the whole set unwritten,
    // including files that came before it.
    if (f.path == fail_on_) return io_result::failure(f.path, "No space left on device");
  }
  return memory_file_system::write_files(set);
}

}  // namespace sb::test

namespace sb::test {

std::vector<std::string> memory_file_system::file_names(const std::string& folder) {
  std::vector<std::string> names;
  const std::string prefix = join_path(folder, "");
  // Keeps paths longer than the prefix with no separator after it, so a nested path such as prefix
  // + "a/b.txt" is skipped.
  for (const auto& [path, bytes] : files)
    if (path.size() > prefix.size() && path.compare(0, prefix.size(), prefix) == 0 &&
        path.find_first_of("/\\", prefix.size()) == std::string::npos)
      names.push_back(path.substr(prefix.size()));
  return names;
}

locked_folder memory_file_system::lock_folder(const std::string&) {
  ++locks_taken;
  return {io_result::success(), std::make_unique<counted_lock>(held_locks)};
}

}  // namespace sb::test
