// The compile step alone, in memory, on the shipped scenario and on the
// largest one the format allows; and each compiled-file encoder alone.
#include "bench_main.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "builder/compile_step.h"
#include "builder/compiled_files.h"
#include "builder/scenario_files.h"
#include "documents/documents.h"
#include "support/memory_file_system.h"
#include "support/synthetic_scenario.h"

namespace {

using sb::scenario_model;

constexpr const char* folder = "/bench";

// Uses a fixed route name and train number, with the two texts rendered from the line and train
// documents.
sb::synthetic_scenario shipped_scenario() {
  return {"Ortesa-Vildoro", "418", sb::testo_linea().render(), sb::testo_treno().render()};
}

// Puts the two texts where the reader looks for them (it deletes them).
void lay_texts(const sb::synthetic_scenario& s, sb::test::memory_file_system& fs) {
  const sb::scenario_identity id{s.route_name, s.train_number};
  // Clearing both maps drops the last build's outputs and sizes, so the sums taken afterwards
  // count one build only.
  fs.files.clear();
  fs.written_sizes.clear();
  // Only the sizes of the compiled files are kept: the product streams
  // them to disk and holds none of them whole.
  fs.keep_written = false;
  fs.files[sb::join_path(folder, sb::line_file_name(id))] = s.line_text;
  fs.files[sb::join_path(folder, sb::train_file_name(id))] = s.train_text;
}

// error_code is -1 when no file was written and the model's code otherwise; output_bytes sums the
// sizes of every written file.
struct compile_outcome {
  int32_t error_code = 0;
  size_t output_bytes = 0;
};

compile_outcome compile_once(const sb::synthetic_scenario& s, sb::test::memory_file_system& fs, scenario_model& model) {
  // A fresh model on each call, so nothing from an earlier compile carries into this one.
  model = scenario_model{};
  model.route_name = s.route_name;
  model.train_number = s.train_number;
  lay_texts(s, fs);
  // Geometry 1 is the value the compile command passes when --no-plan is not given, so the plan
  // file is built too.
  const sb::compile_result r = sb::memorizza_percorso(model, 1, fs, folder, sb::write_policy::always);
  compile_outcome o;
  o.error_code = r.files_written ? model.error_code : -1;
  for (const auto& [path, size] : fs.written_sizes) o.output_bytes += size;
  return o;
}

// A benchmark of a failing build would measure the wrong thing: stop.
scenario_model compiled_or_die(const sb::synthetic_scenario& s) {
  sb::test::memory_file_system fs;
  scenario_model model;
  const compile_outcome o = compile_once(s, fs, model);
  // A nonzero code also covers -1, a build that wrote nothing.
  if (o.error_code != 0) {
    std::fprintf(stderr, "scenario %s does not build: error %d\n", s.route_name.c_str(), o.error_code);
    std::exit(1);
  }
  return model;
}

// Only the compile call is timed: resetting the model, laying out the texts and summing the output
// sizes all run with timing paused.
void compile_step(benchmark::State& state, const sb::synthetic_scenario& s) {
  sb::test::memory_file_system fs;
  scenario_model model;
  size_t output_bytes = 0;
  for (auto _ : state) {
    state.PauseTiming();
    model = scenario_model{};
    model.route_name = s.route_name;
    model.train_number = s.train_number;
    lay_texts(s, fs);
    state.ResumeTiming();
    const sb::compile_result r = sb::memorizza_percorso(model, 1, fs, folder, sb::write_policy::always);
    benchmark::DoNotOptimize(r.files_written);
    state.PauseTiming();
    // A failed build ends the benchmark with an error rather than report the time of a partial
    // run.
    if (!r.files_written || model.error_code != 0) {
      state.SkipWithError("the build failed");
      break;
    }
    output_bytes = 0;
    for (const auto& [path, size] : fs.written_sizes) output_bytes += size;
    state.ResumeTiming();
  }
  // Throughput counts the compiled output, not the input texts; output_bytes holds the figure from
  // the last iteration.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * output_bytes));
  state.counters["output_bytes"] = static_cast<double>(output_bytes);
}

// Takes the encoder's chunks as the disk would, without keeping them.
class counting_sink : public sb::byte_sink {
 public:
  // The bytes are only counted, so DoNotOptimize keeps the encoder's work from being dropped as
  // unused.
  void append(std::string_view bytes) override {
    size += bytes.size();
    benchmark::DoNotOptimize(bytes.data());
  }
  size_t size = 0;
};

// Each iteration encodes once into a fresh sink; the byte count of the last run sets the
// throughput and the counter.
template <typename Encode>
void encoder(benchmark::State& state, Encode encode) {
  size_t bytes = 0;
  for (auto _ : state) {
    counting_sink out;
    encode(out);
    bytes = out.size;
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
  state.counters["output_bytes"] = static_cast<double>(bytes);
}

void register_all() {
  // The models are built once, checked, and kept for the encoders.
  static const sb::synthetic_scenario shipped = shipped_scenario();
  static const sb::synthetic_scenario largest = sb::largest_scenario();
  // Both statics are built on the first call, and either scenario failing to build exits the
  // program before any benchmark is registered.
  static const scenario_model shipped_model = compiled_or_die(shipped);
  static const scenario_model largest_model = compiled_or_die(largest);

  benchmark::RegisterBenchmark("compile_step/shipped", compile_step, shipped)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("compile_step/largest", compile_step, largest)->Unit(benchmark::kMillisecond);

  for (const auto& [name, model] : {std::pair{"shipped", &shipped_model}, std::pair{"largest", &largest_model}}) {
    // m is a plain copy of the pointer to a static model, which outlives every registered
    // benchmark, for the lambdas to capture.
    const scenario_model* m = model;
    benchmark::RegisterBenchmark((std::string("encode_plan_file/") + name).c_str(), [m](benchmark::State& st) {
      encoder(st, [m](sb::byte_sink& out) { sb::encode_plan_file(m->track_plan, out); });
    })->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark((std::string("encode_table_file/") + name).c_str(), [m](benchmark::State& st) {
      encoder(st, [m](sb::byte_sink& out) { sb::encode_table_file(m->scenario_table, out); });
    })->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark((std::string("encode_cell_file/") + name).c_str(), [m](benchmark::State& st) {
      encoder(st, [m](sb::byte_sink& out) { sb::encode_cell_file(m->cells, out); });
    })->Unit(benchmark::kMicrosecond);
  }
}

}  // namespace

void register_benchmarks() { register_all(); }
