#include "builder/scenario_reader.h"

#include <optional>
#include <utility>

#include "builder/scenario_files.h"

namespace sb {

namespace {

// Deletes a source text; one already gone is no failure.
io_result remove_text(file_system& fs, const std::string& path) {
  io_result r = fs.remove_file(path);
  return r.not_found() ? io_result::success() : r;
}

// A kept line phase serves a build of its text from its model, and with
// its plan when it made one.
bool phase_serves(const known_line_phase& kept, std::string_view text, const scenario_model& m,
                  const known_plan* known) {
  return kept.kept && kept.line_text == text && m == kept.entry &&
         (!kept.made_plan || (known != nullptr && known->serves(text, m.geometry_flag)));
}

// The build takes what the kept phase left, as if it had read the text.
phase_outcome take_phase(const known_line_phase& kept, scenario_model& m, line_carry& carry, known_plan* known,
                         build_observer* seen) {
  m = kept.left;
  if (kept.made_plan) m.track_plan = std::exchange(known->plan, track_plan_t{});
  carry = kept.carry;
  if (seen) {
    seen->line_text_as_before();
    if (kept.outcome.error) seen->reader_fault(*kept.outcome.error);
  }
  return kept.outcome;
}

// Keeps what the phase left, all but its plan, which stays in the model.
void keep_phase(known_line_phase& kept, std::string_view text, scenario_model&& entry, scenario_model& m,
                const line_carry& carry, const phase_outcome& outcome) {
  kept.kept = true;
  kept.line_text = text;
  kept.entry = std::move(entry);
  kept.made_plan = m.track_plan.exists();
  track_plan_t plan = std::move(m.track_plan);
  m.track_plan = {};
  kept.left = m;
  m.track_plan = std::move(plan);
  kept.carry = carry;
  kept.outcome = outcome;
}

// The line phase of a build, read or taken from `phase`.
phase_outcome line_phase(scenario_model& m, std::string_view text, const text_names& names, line_carry& carry,
                         build_observer* seen, known_plan* known, known_line_phase* phase) {
  if (phase && phase_serves(*phase, text, m, known)) return take_phase(*phase, m, carry, known, seen);
  // A model with cells or a plan would cost as much to keep as to read.
  const bool keep = phase && !m.has_cells() && !m.track_plan.exists();
  if (phase) phase->kept = false;
  std::optional<scenario_model> entry;
  if (keep) entry = m;
  track_plan_t* given = known && known->serves(text, m.geometry_flag) ? &known->plan : nullptr;
  const phase_outcome outcome = read_line_text(m, text, names, carry, seen, given);
  if (keep) keep_phase(*phase, text, std::move(*entry), m, carry, outcome);
  return outcome;
}

}  // namespace

reader_result memorizza_dati(scenario_model& m, file_system& fs, const std::string& folder, build_observer* seen,
                             known_plan* known, known_line_phase* phase) {
  const scenario_identity id{m.route_name, m.train_number};
  const text_names names{line_file_name(id), train_file_name(id)};
  const std::string line_path = join_path(folder, names.line), train_path = join_path(folder, names.train);
  reader_result result;

  m.scenario_table[table_row::scenery_and_identity].text = m.route_name;
  m.scenario_table[table_row::repetition_and_clock].text = m.train_number;

  // An unreadable text takes both texts with it, wherever it was found.
  const auto finish = [&](const phase_outcome& outcome, const std::string& read_path) {
    if (outcome.error) result.error = outcome.error;
    result.io = remove_text(fs, read_path);
    if (result.io && result.error && result.error->code == error::unreadable_text)
      result.io = remove_text(fs, train_path);
    return result.io.ok() && !outcome.reader_ends;
  };

  std::string text;
  if (io_result r = fs.read_file(line_path, text, largest_source_text); !r) {
    // No line phase: none is kept from this build.
    if (phase) phase->kept = false;
    if (!r.not_found()) {
      result.io = r;
      return result;
    }
    m.error_code = code_of(error::no_line_file);
    result.error = build_error{error::no_line_file, std::nullopt, names.line, 0, {}};
    if (seen) seen->reader_fault(*result.error);
    return result;
  }
  line_carry carry;
  if (!finish(line_phase(m, text, names, carry, seen, known, phase), line_path)) return result;

  if (io_result r = fs.read_file(train_path, text, largest_source_text); !r) {
    if (!r.not_found()) {
      result.io = r;
      return result;
    }
    m.error_code = code_of(error::unreadable_text);
    result.error = build_error{error::unreadable_text, std::nullopt, names.train, 0, "the train file does not exist"};
    if (seen) seen->reader_fault(*result.error);
    return result;
  }
  finish(read_train_text(m, text, names, carry, seen), train_path);
  return result;
}

}  // namespace sb
