// The cell file: one line (or record) per cell with an item, a value or an
// approach mark, every cell with --all.
#include <array>
#include <initializer_list>
#include <ostream>

#include "app/compiled_dumps.h"

namespace sb {

namespace {

// The item's values as its kind packs them; which of the four raw values
// the kind uses is marked in `used`.
std::vector<named_value> item_values(const track_cell& c, std::array<bool, 4>& used) {
  // Fills `out` with the named values for the cell's kind and records in `used` which of value_1
  // to value_4 those names consume, so that `cell_values` can add the rest raw. A kind that
  // consumes nothing leaves every entry of `used` false.
  std::vector<named_value> out;
  // Takes 0-based indexes into `used`: 0 is value_1, 3 is value_4.
  auto uses = [&](std::initializer_list<int> which) {
    for (int i : which) used[static_cast<size_t>(i)] = true;
  };
  switch (c.kind) {
    // `unpack_signal` decodes all four raw values into eight fields, so all four are marked used
    // and none of them is repeated raw.
    case cell_kind::signal: {
      const signal_values v = unpack_signal(c);
      uses({0, 1, 2, 3});
      out = {number_value("s1", v.s1), number_value("d1", v.d1), number_value("s2", v.s2),
             number_value("d2", v.d2), number_value("s3", v.s3), number_value("d3", v.d3),
             number_value("rapp", v.rapp), number_value("sx*3+dx", v.sides)};
      break;
    }
    // The start and the end of a slowdown share one layout: speed, its step and f_tt in the first
    // three values; value_4, if not 0, is shown raw.
    case cell_kind::slowdown_end:
    case cell_kind::slowdown_start:
      uses({0, 1, 2});
      out = {number_value("v", c.value_1), number_value("d_v", c.value_2), number_value("f_tt", c.value_3)};
      break;
    case cell_kind::slowdown_warning:
      uses({0, 1});
      out = {number_value("v", c.value_1), number_value("d_v", c.value_2)};
      break;
    // The approach cell reuses value_1 and value_2 for a step and its speed step, not for a speed,
    // so it gets its own names.
    case cell_kind::slowdown_approach:
      uses({0, 1});
      out = {number_value("step", c.value_1), number_value("d_v_step", c.value_2)};
      break;
    case cell_kind::speed_indicator: {
      const indicator_values v = unpack_indicator(c);
      uses({0, 1, 2, 3});
      out = {number_value("vas", v.vas), number_value("vad", v.vad), number_value("vbs", v.vbs),
             number_value("vbd", v.vbd), number_value("vcs", v.vcs), number_value("vcd", v.vcd),
             number_value("strisces", v.strisces), number_value("strisced", v.strisced)};
      break;
    }
    // Both kinds carry a row number in value_1, and nothing else the dump names.
    case cell_kind::station_end:
    case cell_kind::indication_board:
      uses({0});
      out = {number_value("row", c.value_1)};
      break;
    case cell_kind::reduction_point:
      uses({0});
      out = {number_value("value", c.value_1)};
      break;
    // Any other kind, including kind 0, gets no named values; with `used` all false, `cell_values`
    // then shows each non-zero raw value as value_N.
    default:
      break;
  }
  return out;
}

}  // namespace

// Whatever cell 1 holds, its first two values carry the marker and the og
// code once the scenario has been stamped. Values the kind does not use
// are shown raw when they are not 0, so nothing in the cell goes unseen.
std::vector<named_value> cell_values(const track_cell& c, size_t index) {
  // Held in an array so the loop below can reach the four values by index.
  const std::array<int64_t, 4> raw{c.value_1, c.value_2, c.value_3, c.value_4};
  std::array<bool, 4> used{};
  std::vector<named_value> out;
  // Cell 1 is read as marker and og code whatever its kind, and `item_values` is not consulted for
  // it, so its value_3 and value_4 only appear raw.
  if (index == 1) {
    used = {true, true, false, false};
    out = {number_value("marker", c.value_1), number_value("og_code", c.value_2)};
  } else {
    out = item_values(c, used);
  }
  // Names an unused value by its 1-based place: a non-zero raw[2] on a slowdown warning shows as
  // "value_3 …".
  for (size_t i = 0; i < 4; ++i)
    if (!used[i] && raw[i] != 0) out.push_back(number_value("value_" + num(int64_t(i) + 1), raw[i]));
  // The signal time is shown for any kind, after the kind's own values.
  if (c.signal_time != 0) out.push_back(number_value("time", c.signal_time));
  return out;
}

// Speed, gradient and adhesion run along the whole line; a cell counts as
// used when an item, a value or an approach mark is in it.
bool cell_is_used(const track_cell& c) {
  // The speed, gradient, adhesion and mountain codes are not looked at, so a cell that only
  // carries those is not used.
  return c.kind != 0 || c.value_1 != 0 || c.value_2 != 0 || c.value_3 != 0 || c.value_4 != 0 ||
         c.signal_time != 0 || c.approach_code != 0;
}

namespace {

// Gives "ok", or e.g. "expected 7" when `expected` is 7 and the value differs.
std::string marker_check(int64_t value, int64_t expected) {
  return value == expected ? "ok" : "expected " + num(expected);
}

// A filter by kind shows the cells of those kinds (--all adds nothing to
// it); one by chainage keeps what would be shown within it.
template <class Each>
void for_shown_cells(const std::vector<track_cell>& cells, const dump_options& o, Each each) {
  // Calls `each(index, cell)` in index order; the index is passed on because `cell_values` singles
  // out cell 1 and the chainage is derived from it.
  const item_filter& f = o.items;
  for (size_t i = 0; i < cells.size(); ++i) {
    const track_cell& c = cells[i];
    // `cell_kinds` has 256 entries, one for each value of the 8-bit kind, so any kind indexes it.
    const bool chosen = f.by_kind ? f.cell_kinds[c.kind] : o.all || cell_is_used(c);
    // The chainage test applies whether or not kinds were chosen; an absent bound lets every
    // chainage through.
    if (chosen && f.within(chainage_of_cell(static_cast<int64_t>(i)))) each(i, c);
  }
}

// One line per shown cell, the raw values first and then the decoded ones joined into a single
// quoted field, so a comma inside them stays in one column.
void cells_csv(const std::vector<track_cell>& cells, const dump_options& o, std::ostream& out) {
  out << "index,chainage,kind,kind_name,value_1,value_2,value_3,value_4,decoded,signal_time,"
         "approach_code,mountain_kind,speed_kmh,gradient_per_mille,adhesion\n";
  for_shown_cells(cells, o, [&](size_t i, const track_cell& c) {
    const auto index = static_cast<int64_t>(i);
    out << num(index) << ',' << num(chainage_of_cell(index)) << ',' << num(c.kind) << ','
        << csv_field(cell_kind_name(c.kind)) << ',' << num(c.value_1) << ',' << num(c.value_2) << ',' << num(c.value_3)
        << ',' << num(c.value_4) << ',' << csv_field(join_values(cell_values(c, i))) << ',' << num(c.signal_time)
        << ',' << num(c.approach_code) << ',' << num(c.mountain_kind) << ',' << num(speed_kmh(c.speed_code))
        << ',' << num(gradient_per_mille(c.gradient_code)) << ',' << num(c.adhesion) << '\n';
  });
}

// The cell_1 summary is written before, and apart from, the filter, so it is present even when
// cell 1 is not among the shown cells.
void cells_json(const std::vector<track_cell>& cells, const dump_options& o, std::ostream& out) {
  out << "{\"file\": " << json_name(o.path)
      << ", \"kind\": \"cells\", \"cell_count\": " << num(static_cast<int64_t>(cells.size())) << ", \"cell_1\": ";
  // Cell 1 exists only when there are at least two cells; with zero or one cell the summary is
  // null.
  if (cells.size() > 1)
    out << "{\"marker\": " << num(cells[1].value_1)
        << ", \"marker_ok\": " << (cells[1].value_1 == cell_marker ? "true" : "false")
        << ", \"og_code\": " << num(cells[1].value_2) << "}";
  else
    out << "null";
  out << ", \"cells\": [";
  bool first = true;
  for_shown_cells(cells, o, [&](size_t i, const track_cell& c) {
    const auto index = static_cast<int64_t>(i);
    out << (first ? "\n" : ",\n") << "  {\"index\": " << num(index)
        << ", \"chainage\": " << num(chainage_of_cell(index)) << ", \"kind\": " << num(c.kind)
        << ", \"kind_name\": " << json_string(cell_kind_name(c.kind)) << ", \"values\": [" << num(c.value_1) << ", "
        << num(c.value_2) << ", " << num(c.value_3) << ", " << num(c.value_4)
        << "], \"decoded\": " << json_object(cell_values(c, i)) << ", \"signal_time\": " << num(c.signal_time)
        << ", \"approach_code\": " << num(c.approach_code) << ", \"mountain_kind\": " << num(c.mountain_kind)
        << ", \"speed_kmh\": " << num(speed_kmh(c.speed_code))
        << ", \"gradient_per_mille\": " << num(gradient_per_mille(c.gradient_code))
        << ", \"adhesion\": " << num(c.adhesion) << "}";
    first = false;
  });
  // With no cell shown the array closes as "[]"; otherwise the last record gets its own line break
  // before "]".
  out << (first ? "]}\n" : "\n]}\n");
}

// Prints a header (count, index range, chainage of the last cell, and the cell 1 check), then a
// fixed-width table of the shown cells.
void cells_text(const std::vector<track_cell>& cells, const dump_options& o, std::ostream& out) {
  const auto count = static_cast<int64_t>(cells.size());
  out << "cell file " << o.path << "\n";
  out << "cells: " << num(count);
  // The range is left out for an empty file, where count - 1 would be -1.
  if (count > 0) out << " (0 to " << num(count - 1) << ", chainage 0 to " << num(chainage_of_cell(count - 1)) << " m)";
  out << "\n";
  if (count > 1)
    out << "cell 1: marker " << num(cells[1].value_1) << " (" << marker_check(cells[1].value_1, cell_marker)
        << "), og code " << num(cells[1].value_2) << "\n";
  else
    out << "cell 1: missing, no marker and no og code\n";
  out << "speed in km/h, gradient in per mille\n";
  out << "\n  cell  chainage  kind                       approach  mountain   speed  gradient  "
         "adhesion  values\n";
  for_shown_cells(cells, o, [&](size_t i, const track_cell& c) {
    const auto index = static_cast<int64_t>(i);
    const std::string values = join_values(cell_values(c, i));
    // The gradient goes through `signed_num`, so that a climb and a fall of the same size differ
    // by their sign in the column.
    out << pad_left(num(index), 6) << ' ' << pad_left(num(chainage_of_cell(index)), 9) << "  "
        << pad_right(cell_kind_name(c.kind), 26) << ' ' << pad_left(num(c.approach_code), 8) << "  "
        << pad_left(num(c.mountain_kind), 8) << "  " << pad_left(num(speed_kmh(c.speed_code)), 6) << "  "
        << pad_left(signed_num(gradient_per_mille(c.gradient_code)), 8) << "  " << pad_left(num(c.adhesion), 8)
        << (values.empty() ? "" : "  " + values) << "\n";
  });
}

// A name --kind takes for items, the cell kinds it selects, and whether it also selects the
// table's station rows or board rows.
struct item_kind {
  std::string_view name;
  std::initializer_list<uint8_t> cells;
  bool stations, boards;
};

// The order here is the order `item_kind_names` lists them in. Only "station" selects station rows
// and only "board" selects board rows.
constexpr item_kind item_kinds[] = {
    {"signal", {cell_kind::signal}, false, false},
    {"slowdown",
     {cell_kind::slowdown_end, cell_kind::slowdown_start, cell_kind::slowdown_warning, cell_kind::slowdown_approach},
     false, false},
    {"indicator", {cell_kind::speed_indicator}, false, false},
    {"station", {cell_kind::station_end}, true, false},
    {"mountain", {cell_kind::mountain_marker}, false, false},
    {"reduction", {cell_kind::reduction_point, cell_kind::reduction_point_no_value}, false, false},
    {"board", {cell_kind::indication_board}, false, true},
};

}  // namespace

// Adds to the filter and never clears it, so several names combine: "signal" then "board" sets the
// signal and indication board kinds and `boards`, while `stations` stays as it was. An unknown
// name changes nothing and returns false.
bool choose_items(std::string_view name, item_filter& filter) {
  for (const item_kind& k : item_kinds) {
    if (k.name != name) continue;
    filter.by_kind = true;
    for (const uint8_t c : k.cells) filter.cell_kinds[c] = true;
    filter.stations = filter.stations || k.stations;
    filter.boards = filter.boards || k.boards;
    return true;
  }
  return false;
}

// Joins the names in table order with ", ", giving "signal, slowdown, indicator, station,
// mountain, reduction, board".
std::string item_kind_names() {
  std::string s;
  for (const item_kind& k : item_kinds) s += (s.empty() ? "" : ", ") + std::string(k.name);
  return s;
}

// Text is the fallback: the text case leaves the switch, and the call after it writes the text
// dump.
void dump_cells(const std::vector<track_cell>& cells, const dump_options& o, std::ostream& out) {
  switch (o.format) {
    case output_format::csv: return cells_csv(cells, o, out);
    case output_format::json: return cells_json(cells, o, out);
    case output_format::text: break;
  }
  cells_text(cells, o, out);
}

}  // namespace sb
