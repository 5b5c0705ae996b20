/*
 * Backs the scenario model with a small mutex-guarded cache of plan column blocks, equality for
 * plan columns and resets for the table. It packs and unpacks signal and indicator values, and
 * finds where the station rows end and the board rows begin. Packing keeps only the low bits when
 * it narrows, and unpacking splits with integer division. A round trip therefore gives back what
 * the packed cell holds rather than what was written.
 */
#include "builder/scenario_model.h"

#include <array>
#include <mutex>
#include <utility>

#include "builder/rounding.h"
#include "platform/memory.h"

namespace sb {

namespace {

// The check and the language server build the same texts again and again,
// a plan of megabytes each time: the blocks of a released plan are kept
// for the next one, which so takes memory already backed instead of
// megabytes the system must map and clear anew. Two plans' columns.
struct kept_block {
  void* p = nullptr;
  size_t bytes = 0;
};
// kept_lock guards kept_blocks in both storage functions; a slot is free when its p is null.
std::mutex kept_lock;
std::array<kept_block, 4> kept_blocks;

}  // namespace

void* allocate_plan_storage(size_t bytes) {
  {
    const std::lock_guard<std::mutex> hold(kept_lock);
    // Only a block of exactly the requested size is reused, and its slot is emptied so that no
    // other caller can take it.
    for (kept_block& k : kept_blocks)
      if (k.p != nullptr && k.bytes == bytes) return std::exchange(k, kept_block{}).p;
  }
  return allocate_backed(bytes);
}

void release_plan_storage(void* p, size_t bytes) noexcept {
  if (p == nullptr) return;
  {
    const std::lock_guard<std::mutex> hold(kept_lock);
    // A released block goes into the first empty slot, and when all four are taken it goes back to
    // the system; kept blocks stay held until a request of the same size takes them.
    for (kept_block& k : kept_blocks)
      if (k.p == nullptr) {
        k = {p, bytes};
        return;
      }
  }
  release_backed(p, bytes);
}

plan_column::plan_column(std::initializer_list<plan_number> numbers) {
  for (const plan_number& n : numbers) push_back(n);
}

bool plan_column::operator==(const plan_column& other) const {
  if (size() != other.size()) return false;
  // Compares through operator[], which reads 0 for empty numbers, so unwritten values never decide
  // equality.
  for (size_t i = 0; i < size(); ++i)
    if (!((*this)[i] == other[i])) return false;
  return true;
}

void clear_scenario_table(scenario_model& model) {
  for (table_entry& row : model.scenario_table) row = table_entry{};
}

namespace {

// a × 10 + b on the low 16 bits of both.
int64_t ten_times_plus(int32_t a, int32_t b) { return int64_t{low16(a)} * 10 + low16(b); }

// The packed value back as (value ÷ 10, value mod 10), as the packing
// would give it for digits 0 to 9.
void split_tens(int16_t packed, int64_t& tens, int64_t& units) {
  // Division truncates toward zero, so −23 gives −2 and −3.
  tens = packed / 10;
  units = packed % 10;
}

}  // namespace

int64_t speed_code_of(int64_t kmh) { return round_div(kmh, 5); }

std::array<int64_t, 4> signal_sums(int32_t sx, int32_t s1, int32_t s2, int32_t s3, int32_t rapp, int32_t dx,
                                   int32_t d1, int32_t d2, int32_t d3) {
  // sx × 3 + dx is cut to 16 bits before it becomes the last digit, so sx 2, dx 1 and rapp 4 give
  // sides 7 and a sum of 47.
  const int16_t sides = low16(int64_t{low16(sx)} * 3 + low16(dx));
  return {ten_times_plus(s1, d1), ten_times_plus(s2, d2), ten_times_plus(s3, d3), ten_times_plus(rapp, sides)};
}

packed_values pack_signal(int32_t sx, int32_t s1, int32_t s2, int32_t s3, int32_t rapp, int32_t dx,
                          int32_t d1, int32_t d2, int32_t d3) {
  const std::array<int64_t, 4> sums = signal_sums(sx, s1, s2, s3, rapp, dx, d1, d2, d3);
  return {low16(sums[0]), low16(sums[1]), low16(sums[2]), low16(sums[3])};
}

signal_values unpack_signal(const track_cell& c) {
  signal_values v{};
  split_tens(c.value_1, v.s1, v.d1);
  split_tens(c.value_2, v.s2, v.d2);
  split_tens(c.value_3, v.s3, v.d3);
  split_tens(c.value_4, v.rapp, v.sides);
  return v;
}

bool pack_indicator_speed(int32_t left, int32_t right, int16_t& packed) {
  // round(left × 20 + right / 5), exactly: (100 left + right) / 5.
  const int64_t v = round_div(int64_t{left} * 100 + right, 5);
  // On false, packed is left untouched.
  if (v < INT16_MIN || v > INT16_MAX) return false;
  packed = static_cast<int16_t>(v);
  return true;
}

indicator_values unpack_indicator(const track_cell& c) {
  indicator_values v{};
  const auto speeds = [](int16_t packed, int64_t& left, int64_t& right) {
    // For example, 2016 gives a left speed of 100 and a right speed of 80.
    left = packed / 100 * 5;
    right = packed % 100 * 5;
  };
  speeds(c.value_1, v.vas, v.vad);
  speeds(c.value_2, v.vbs, v.vbd);
  speeds(c.value_3, v.vcs, v.vcd);
  split_tens(c.value_4, v.strisces, v.strisced);
  return v;
}

bool is_station_row(const scenario_table_t& table, int row) {
  if (row < table_row::first_station || row >= station_rows_end(table)) return false;
  return true;
}

int station_rows_end(const scenario_table_t& table) {
  int r = table_row::first_station;
  // Stops at the first row whose fields other than text are all default; if rows 1 to 80 all hold
  // numbers, it returns 81.
  for (; r <= table_row::first_board; ++r) {
    table_entry numbers = table[static_cast<size_t>(r)];
    numbers.text.clear();
    if (numbers == table_entry{}) break;
  }
  return r;
}

int board_rows_begin(const scenario_table_t& table) {
  const int stations_end = station_rows_end(table);
  int b = table_row::first_board;
  // Walks down from row 80 while each row holds nonempty text and nothing else, never going below
  // the stations. Text-only rows 78 to 80 above a row 77 that is not text-only give 78, and no
  // such row at all gives 81.
  for (; b >= stations_end; --b) {
    table_entry text_only{};
    text_only.text = table[static_cast<size_t>(b)].text;
    if (text_only.text.empty() || !(table[static_cast<size_t>(b)] == text_only)) break;
  }
  return b + 1;
}

std::string cell_kind_name(uint8_t kind) {
  switch (kind) {
    case cell_kind::empty: return "empty";
    case cell_kind::signal: return "signal";
    case cell_kind::slowdown_end: return "slowdown end";
    case cell_kind::slowdown_start: return "slowdown start";
    case cell_kind::slowdown_warning: return "slowdown warning";
    case cell_kind::slowdown_approach: return "slowdown approach";
    case cell_kind::speed_indicator: return "speed indicator";
    case cell_kind::station_end: return "station end";
    case cell_kind::mountain_marker: return "mountain marker";
    case cell_kind::reduction_point: return "reduction point";
    case cell_kind::reduction_point_no_value: return "reduction point, no value";
    case cell_kind::indication_board: return "indication board";
    default: break;
  }
  // std::to_string gets the byte promoted to an integer, so an unknown kind prints as a number.
  return "unknown kind " + std::to_string(kind);
}

}  // namespace sb
