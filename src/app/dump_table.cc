// The table file: the 87 rows named by their use.
#include <array>
#include <ostream>
#include <set>
#include <string_view>

#include "app/compiled_dumps.h"
#include "builder/windows_1252.h"

namespace sb {

namespace {

// What a table row is used for, as `classify_rows` decides it; `empty` comes first, so a
// value-initialised array starts with every row empty.
enum class row_use {
  empty,
  station,
  board,
  progression,
  train_and_route,
  scenery_and_identity,
  repetition_and_clock,
  other
};

// `other` leaves the switch, so the name after it is "other".
std::string use_name(row_use u) {
  switch (u) {
    case row_use::empty: return "empty";
    case row_use::station: return "station";
    case row_use::board: return "board";
    case row_use::progression: return "progression";
    case row_use::train_and_route: return "train and route";
    case row_use::scenery_and_identity: return "scenery and identity";
    case row_use::repetition_and_clock: return "repetition and clock";
    case row_use::other: break;
  }
  return "other";
}

// A row between the stations and the boards that fits neither is shown
// raw as "other".
std::array<row_use, table_rows> classify_rows(const scenario_table_t& t) {
  // Starts with every row `empty`. The loop covers rows 0 to `first_board`. The station range is
  // tested before the board range, so a row in both counts as a station; a non-default row in
  // neither counts as other. Rows after `first_board` are set only by the fixed assignments below,
  // and those assignments override whatever the loop set.
  std::array<row_use, table_rows> use{};
  const int stations_end = station_rows_end(t), boards_begin = board_rows_begin(t);
  for (int i = 0; i <= table_row::first_board; ++i) {
    row_use& u = use[static_cast<size_t>(i)];
    if (i >= table_row::first_station && i < stations_end)
      u = row_use::station;
    else if (i >= boards_begin)
      u = row_use::board;
    else if (!(t[static_cast<size_t>(i)] == table_entry{}))
      u = row_use::other;
  }
  // Both ends are included, from the row of the largest progression value to that of the smallest.
  for (int i = table_row::progression_largest; i <= table_row::progression_smallest; ++i)
    use[static_cast<size_t>(i)] = row_use::progression;
  use[table_row::train_and_route] = row_use::train_and_route;
  use[table_row::scenery_and_identity] = row_use::scenery_and_identity;
  use[table_row::repetition_and_clock] = row_use::repetition_and_clock;
  return use;
}

// Every field of a row in one fixed order, the same order as the CSV columns between "use" and
// "clock".
std::vector<named_value> raw_fields(const table_entry& e) {
  return {number_value("kind", e.kind),           number_value("range_start", e.range_start),
          number_value("range_end", e.range_end), number_value("position", e.position),
          number_value("flag_a", e.flag_a),       text_value("text", e.text),
          number_value("value_a", e.value_a),     number_value("value_b", e.value_b),
          number_value("value_c", e.value_c),     number_value("value_d", e.value_d),
          number_value("value_e", e.value_e),     number_value("flag_d", e.flag_d),
          number_value("stop_value", e.stop_value), number_value("flag_c", e.flag_c),
          number_value("flag_b", e.flag_b),       number_value("time_of_day", e.time_of_day)};
}

// A field named after its use, and the raw fields it shows.
struct shown_field {
  // The value shown under its use name.
  named_value value;
  // The raw fields this value stands for, which `row_fields` then leaves out. It is empty for a
  // derived value such as a station's length.
  std::vector<std::string_view> from;
};

// Gives a row's fields under the names of its use. Empty and other rows get none, so only their
// raw fields are shown.
std::vector<shown_field> fields_by_use(const table_entry& e, row_use use) {
  switch (use) {
    case row_use::station:
      return {{text_value("name", e.text), {"text"}},
              {number_value("type", e.kind), {"kind"}},
              {number_value("position", e.position), {"position"}},
              {number_value("start", e.range_start), {"range_start"}},
              {number_value("end", e.range_end), {"range_end"}},
              {number_value("length", int64_t{e.range_end} - e.range_start), {}},
              {word_value("time", clock_of_seconds(e.time_of_day)), {"time_of_day"}}};
    case row_use::board: return {{text_value("text", e.text), {"text"}}};
    case row_use::progression:
      return {{number_value("start", e.range_start), {"range_start"}},
              {number_value("value", e.range_end), {"range_end"}},
              {number_value("flag", e.position), {"position"}}};
    case row_use::train_and_route:
      return {{number_value("braked_mass_percent", e.range_start), {"range_start"}},
              {number_value("route_length", e.range_end), {"range_end"}},
              {number_value("coaches", e.position), {"position"}}};
    case row_use::scenery_and_identity:
      return {{number_value("scenery_uno", e.range_start), {"range_start"}},
              {number_value("scenery_tre", e.range_end), {"range_end"}},
              {number_value("scenery_due", e.position), {"position"}},
              {text_value("route", e.text), {"text"}},
              {number_value("marker", e.value_a), {"value_a"}},
              {number_value("st_code", e.time_of_day), {"time_of_day"}}};
    case row_use::repetition_and_clock:
      return {{number_value("repetition_start", e.range_start), {"range_start"}},
              {number_value("repetition_end", e.range_end), {"range_end"}},
              {number_value("repetition_system", e.position), {"position"}},
              {text_value("train", e.text), {"text"}},
              {number_value("sand", e.value_a), {"value_a"}},
              {word_value("clock", clock_of(e.value_c, e.value_d, e.value_e)), {"value_c", "value_d", "value_e"}}};
    case row_use::empty:
    case row_use::other: break;
  }
  return {};
}

// The row's fields named after their use; a station shows every other
// field too, any other row those that are not 0.
std::vector<named_value> row_fields(const table_entry& e, row_use use) {
  // Collects the names of the raw fields already covered by a use field, then adds the remaining
  // raw fields. For a board row with text "X" and only flag_a = 2 set, the result is text "X",
  // then flag_a 2. An empty row gives nothing.
  std::vector<named_value> out;
  std::set<std::string> shown;
  for (const shown_field& f : fields_by_use(e, use)) {
    for (const std::string_view name : f.from) shown.insert(std::string(name));
    out.push_back(f.value);
  }
  for (const named_value& f : raw_fields(e)) {
    if (shown.count(f.name) != 0 || (use != row_use::station && f.is_zero())) continue;
    out.push_back(f);
  }
  return out;
}

// With items chosen, only the station and board rows that match: their
// chainage is the station's position, and a board's row holds none, so a
// board row is kept by kind alone.
bool row_shown(const table_entry& e, row_use use, const item_filter& f) {
  // With no filter every row is shown. With a filter, only station and board rows can pass; every
  // other row, including the fixed rows, is hidden.
  if (!f.active()) return true;
  if (use == row_use::station) return (!f.by_kind || f.stations) && f.within(e.position);
  // A board row has no chainage, so any --from or --to hides every board row, even when "board"
  // was chosen.
  if (use == row_use::board) return (!f.by_kind || f.boards) && !f.from && !f.to;
  return false;
}

// Gives the CSV's clock column: only station rows and the repetition row have a clock; for any
// other row it is empty.
std::string row_clock(const table_entry& e, row_use use) {
  if (use == row_use::station) return clock_of_seconds(e.time_of_day);
  if (use == row_use::repetition_and_clock) return clock_of(e.value_c, e.value_d, e.value_e);
  return {};
}

// Writes every shown row with all its raw fields, text passed through `shown_text` and quoted for
// CSV, and numbers as they are.
void table_csv(const scenario_table_t& t, const dump_options& o, std::ostream& out) {
  const auto use = classify_rows(t);
  out << "row,use,kind,range_start,range_end,position,flag_a,text,value_a,value_b,value_c,"
         "value_d,value_e,flag_d,stop_value,flag_c,flag_b,time_of_day,clock\n";
  for (size_t i = 0; i < t.size(); ++i) {
    if (!row_shown(t[i], use[i], o.items)) continue;
    out << num(static_cast<int64_t>(i)) << ',' << csv_field(use_name(use[i]));
    for (const named_value& f : raw_fields(t[i]))
      out << ',' << (f.t == named_value::type::text ? csv_field(shown_text(f.text)) : num(f.number));
    out << ',' << row_clock(t[i], use[i]) << '\n';
  }
}

void table_json(const scenario_table_t& t, const dump_options& o, std::ostream& out) {
  const auto use = classify_rows(t);
  // The marker and st code come from this fixed row and are printed whatever the filter shows.
  const table_entry& identity = t[table_row::scenery_and_identity];
  out << "{\"file\": " << json_name(o.path) << ", \"kind\": \"table\", \"marker\": " << num(identity.value_a)
      << ", \"marker_ok\": " << (identity.value_a == table_marker ? "true" : "false")
      << ", \"st_code\": " << num(identity.time_of_day) << ", \"rows\": [";
  bool first = true;
  for (size_t i = 0; i < t.size(); ++i) {
    if (!row_shown(t[i], use[i], o.items)) continue;
    out << (first ? "\n" : ",\n") << "  {\"row\": " << num(static_cast<int64_t>(i))
        << ", \"use\": " << json_string(use_name(use[i])) << ", \"decoded\": " << json_object(row_fields(t[i], use[i]))
        << ", \"fields\": " << json_object(raw_fields(t[i])) << "}";
    first = false;
  }
  out << (first ? "]}\n" : "\n]}\n");
}

void table_text(const scenario_table_t& t, const dump_options& o, std::ostream& out) {
  const auto use = classify_rows(t);
  const table_entry& identity = t[table_row::scenery_and_identity];
  // Counts the text bytes of all rows, shown or not.
  size_t text_bytes = 0;
  for (const table_entry& e : t) text_bytes += e.text.size();
  out << "table file " << o.path << "\n";
  out << "rows: 87, texts " << num(static_cast<int64_t>(text_bytes)) << " bytes\n";
  out << "marker " << num(identity.value_a) << " ("
      << (identity.value_a == table_marker ? std::string("ok") : "expected " + num(table_marker))
      << "), st code " << num(identity.time_of_day) << "\n\n";
  for (size_t i = 0; i < t.size(); ++i) {
    if (!row_shown(t[i], use[i], o.items)) continue;
    // Without --all a run of empty rows is written as one line: rows 40, 41 and 42 empty give
    // "rows 40 to 42  empty". A lone empty row falls through and prints as "row 40  empty". No
    // empty row passes an active filter, so runs are collapsed only in unfiltered dumps.
    if (use[i] == row_use::empty && !o.all) {
      size_t last = i;
      while (last + 1 < t.size() && use[last + 1] == row_use::empty) ++last;
      if (last > i) {
        out << "rows " << num(static_cast<int64_t>(i)) << " to " << num(static_cast<int64_t>(last)) << "  empty\n";
        // Jumps to the run's last row, so that the loop's increment resumes after the run.
        i = last;
        continue;
      }
    }
    const std::string fields = join_values(row_fields(t[i], use[i]));
    // A row with no fields to show gets only its use name; otherwise the name is padded to 21
    // columns so the fields line up.
    out << "row " << pad_left(num(static_cast<int64_t>(i)), 2) << "  "
        << (fields.empty() ? use_name(use[i]) : pad_right(use_name(use[i]), 21) + " " + fields) << "\n";
  }
}

}  // namespace

// Text is the fallback here too: only csv and json return early.
void dump_table(const scenario_table_t& table, const dump_options& o, std::ostream& out) {
  switch (o.format) {
    case output_format::csv: return table_csv(table, o, out);
    case output_format::json: return table_json(table, o, out);
    case output_format::text: break;
  }
  table_text(table, o, out);
}

}  // namespace sb
