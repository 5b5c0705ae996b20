// Reads the two source texts of a scenario back into the model: the line
// text, then the train text, one field at a time, calling the recorders.
// The two phases work on the texts' bytes; only the frame,
// `memorizza_dati`, reads and deletes the files.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "builder/error_codes.h"
#include "builder/build_observer.h"
#include "builder/scenario_model.h"
#include "platform/file_system.h"

namespace sb {

// How a phase ended. Its fault, if any, is recorded in the model's
// `error_code` and `error_position` as well.
struct phase_outcome {
  bool reader_ends = false;          // a failure ended the reader: no phase follows
  std::optional<build_error> error;  // the fault this phase recorded
};

// The two texts' names, as messages give them.
struct text_names {
  std::string line;
  std::string train;
};

// A place in a text: line and column from 1, 0 when none.
struct source_place {
  int line = 0;
  int column = 0;
};

// What the line text hands on to the train text: the next free board row,
// and where each kilometric progression now in rows 81 to 83 was read
// (the train text's end steps check them).
struct line_carry {
  int board_slot = table_row::first_board;
  std::array<source_place, 3> progression_rows{};
};

// The plan a build made of a line text, kept to serve the next build of
// the very same text with the same geometry flag: the plan depends on
// nothing else, so that build takes it instead of computing its million
// points again. What that build reads, checks, tells and writes is the same.
struct known_plan {
  std::string line_text;
  int32_t geometry_flag = 0;
  track_plan_t plan;

  bool serves(std::string_view text, int32_t j) const {
    return plan.exists() && geometry_flag == j && line_text == text;
  }
};

// The line phase of a build, kept whole to serve the next build of the
// very same line text from the very same model: the phase depends on
// nothing else, so that build takes the model, the carry and the outcome
// the phase left instead of reading the text again. Only a phase that began
// on a model without cells and plan is kept (that model costs nothing to
// copy). Its plan is not kept here: the build that takes the phase takes
// the plan from its `known_plan`, and a phase that made a plan serves only
// with one. A watched build that takes the phase tells its observer
// `line_text_as_before`, then the phase's fault as the phase tells it;
// whoever passes a kept phase to a build gives that build's observer what
// the build that kept it was told of the line text.
struct known_line_phase {
  bool kept = false;
  std::string line_text;
  scenario_model entry;  // the model as the phase found it
  scenario_model left;   // as the phase left it, without its plan
  bool made_plan = false;
  line_carry carry;
  phase_outcome outcome;
};

// With `given`, the plan a build of this same text made: it is moved into
// the model where the route length creates the plan, and no step of it is
// computed again.
phase_outcome read_line_text(scenario_model& model, std::string_view text, const text_names& names,
                             line_carry& carry, build_observer* seen = nullptr, track_plan_t* given = nullptr);
// The train text, after the line text.
phase_outcome read_train_text(scenario_model& model, std::string_view text, const text_names& names,
                              const line_carry& carry, build_observer* seen = nullptr);

struct reader_result {
  io_result io;                      // an input/output failure that ended the run
  std::optional<build_error> error;  // the fault the reader leaves in the model
};

// Reads folder/R_linea.txt and folder/R_T-.txt into `model`, records the
// first failure, and deletes each text once read (when `fs` deletes). With
// an observer, tells it what it sees in each text.
// With `known`, a plan it serves is taken from there. With `phase`, a line
// phase it serves is taken from there, and otherwise this build's line
// phase is kept there when it can be (or none is): the phase there is
// always the last build's.
reader_result memorizza_dati(scenario_model& model, file_system& fs, const std::string& folder,
                             build_observer* seen = nullptr, known_plan* known = nullptr,
                             known_line_phase* phase = nullptr);

}  // namespace sb
