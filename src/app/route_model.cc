/*
 * Builds one JSON text describing a built route. A gathered index first ties each cell to the text
 * rows that placed an item there or marked its approach code, and to the speed-reduction points
 * the protection pass added or lowered. Each put_ writer then appends one part of the route to the
 * same string, and json_list supplies the brackets and commas. route_model_json writes the header
 * fields, then the parts in a fixed order, then the diagnostics, each placed at a chainage where
 * one can be found.
 */
#include "app/route_model.h"

#include <cmath>
#include <optional>
#include <utility>

#include "app/compiled_dumps.h"
#include "app/plot_parts.h"
#include "app/text_output.h"
#include "builder/track_plan.h"
#include "check/check_support.h"

namespace sb {

namespace {

// A row of a text, and the text it stands in.
struct row_at {
  // An empty row_at, with a null row, tests false and serialises as JSON null in source_or_null.
  const text_seen* text = nullptr;
  const row_seen* row = nullptr;
  explicit operator bool() const { return row != nullptr; }
};

// "Valle_101-.txt:40": the line of the row's keyword.
std::string source_of(const row_at& r) {
  // Both pointers must be set; callers check the row_at first.
  return r.text->file + ":" + num(r.text->fields[r.row->keyword_field].line);
}

// The row's value `i` as the reader read it; nothing when the row stopped
// before it.
bool value_of(const row_at& r, size_t i, int64_t& out) {
  // Values past those the reader read are absent, as are fields typed as text, so only numbers
  // come back. Positions beyond the info's field list are still read as numbers.
  if (i >= r.row->values_read) return false;
  const field_seen& f = r.text->fields[r.row->first_value + i];
  if (r.row->info->fields.size() > i && r.row->info->fields[i].type == field_type::text) return false;
  out = check::number_of(*r.text, f);
  return true;
}

// Appends a JSON array to a borrowed string: the bracket opens at construction, next adds the
// separator, and close must follow the last element.
class json_list {
 public:
  explicit json_list(std::string& out) : out_(out) { out_ += '['; }
  // Starts the next element.
  std::string& next() {
    // A comma precedes every element but the first.
    out_ += first_ ? "" : ",";
    first_ = false;
    return out_;
  }
  void close() { out_ += ']'; }

 private:
  std::string& out_;
  bool first_ = true;
};

// Indexes of the build by cell: every vector holds exactly cells entries, so inside() guards each
// lookup.
struct gathered {
  const build_record& b;
  const scenario_model& m;
  size_t cells = 0;
  // Who put the item into each cell, and who marked its approach code.
  std::vector<row_at> item_owner, approach_owner;
  // 1 a speed-reduction point the protection pass added, 2 one it lowered.
  std::vector<uint8_t> by_pass;
  std::vector<int64_t> pass_for;  // the slowdown cell the pass point serves

  // cells is the smaller of the model's cell count and last_cell + 1; it is zero when the model
  // has no cells or last_cell is negative.
  explicit gathered(const build_record& build) : b(build), m(build.model) {
    if (m.has_cells() && m.last_cell >= 0)
      cells = std::min(m.cells.size(), static_cast<size_t>(m.last_cell) + 1);
    item_owner.resize(cells);
    approach_owner.resize(cells);
    by_pass.assign(cells, 0);
    pass_for.assign(cells, -1);
    // The line text comes before the train text, and later rows overwrite earlier ones, so a
    // cell's owner is the last row that touched it and train rows win over line rows.
    for (const text_seen* t : {&b.log.line, &b.log.train})
      for (const row_seen& r : t->rows) {
        for (const auto& [cell, kind] : r.placed)
          if (inside(cell)) item_owner[static_cast<size_t>(cell)] = {t, &r};
        for (const int64_t cell : r.marked)
          if (inside(cell)) approach_owner[static_cast<size_t>(cell)] = {t, &r};
      }
    for (const point_seen& p : b.log.points_added)
      if (inside(p.cell)) {
        // A later point on the same cell replaces an earlier one.
        by_pass[static_cast<size_t>(p.cell)] = p.lowered ? 2 : 1;
        pass_for[static_cast<size_t>(p.cell)] = p.slowdown_cell;
      }
  }
  // Also rejects the -1 used below to mean none.
  bool inside(int64_t cell) const { return cell >= 0 && static_cast<size_t>(cell) < cells; }

  template <class Each>
  void rows_of(keyword_id id, Each each) const {
    // Same text order as the constructor; rows without info are skipped.
    for (const text_seen* t : {&b.log.line, &b.log.train})
      for (const row_seen& r : t->rows)
        if (r.info != nullptr && r.info->id == id) each(row_at{t, &r});
  }
};

std::string source_or_null(const row_at& r) { return r ? json_name(source_of(r)) : "null"; }

// Writes an object of six arrays, each g.cells long, where entry i describes cell i; speed is
// given in km/h, gradient per mille, and the other columns as raw codes.
void put_columns(const gathered& g, std::string& out) {
  const auto column = [&](const char* name, auto value) {
    out += '"';
    out += name;
    out += "\":";
    json_list l(out);
    for (size_t i = 0; i < g.cells; ++i) l.next() += num(value(g.m.cells[i]));
    l.close();
  };
  out += "{";
  column("kind", [](const track_cell& c) { return int64_t{c.kind}; });
  out += ',';
  column("speed", [](const track_cell& c) { return speed_kmh(c.speed_code); });
  out += ',';
  column("gradient", [](const track_cell& c) { return gradient_per_mille(c.gradient_code); });
  out += ',';
  column("adhesion", [](const track_cell& c) { return int64_t{c.adhesion}; });
  out += ',';
  column("mountain", [](const track_cell& c) { return int64_t{c.mountain_kind}; });
  out += ',';
  column("approach", [](const track_cell& c) { return int64_t{c.approach_code}; });
  out += "}";
}

// Every cell the dump shows without --all, with its kind and values as the
// dump prints them, and the rows behind it.
void put_items(const gathered& g, std::string& out) {
  json_list l(out);
  for (size_t i = 0; i < g.cells; ++i) {
    const track_cell& c = g.m.cells[i];
    const row_at& owner = g.item_owner[i];
    const row_at& marker = g.approach_owner[i];
    // A cell is listed when it is used, or when some row placed or marked it.
    if (!cell_is_used(c) && !owner && !marker) continue;
    std::string& o = l.next();
    o += "{\"cell\":" + num(static_cast<int64_t>(i)) + ",\"name\":" + json_string(cell_kind_name(c.kind)) +
         ",\"values\":" + json_string(join_values(cell_values(c, i))) + ",\"src\":" + source_or_null(owner) +
         ",\"row\":" + (owner ? json_string(owner.row->keyword) : "null");
    if (marker) o += ",\"approach_src\":" + source_or_null(marker) + ",\"approach_row\":" + json_string(marker.row->keyword);
    if (g.by_pass[i] != 0) {
      o += std::string(",\"pass\":") + (g.by_pass[i] == 2 ? "\"lowered\"" : "\"added\"");
      const int64_t s = g.pass_for[i];
      // pass_for is written only when the served slowdown cell is in range and has an owner.
      if (g.inside(s) && g.item_owner[static_cast<size_t>(s)])
        o += ",\"pass_for\":" + source_or_null(g.item_owner[static_cast<size_t>(s)]);
    }
    o += "}";
  }
  l.close();
}

void put_signals(const gathered& g, std::string& out) {
  json_list l(out);
  g.rows_of(keyword_id::segnale, [&](const row_at& r) {
    int64_t cell = -1;
    // The last signal placed by the row gives its cell; a row that placed none keeps -1 and is
    // skipped.
    for (const auto& [at, kind] : r.row->placed)
      if (kind == cell_kind::signal) cell = at;
    if (!g.inside(cell)) return;
    std::string& o = l.next();
    o += "{\"cell\":" + num(cell) + ",\"values\":" +
         json_string(join_values(cell_values(g.m.cells[static_cast<size_t>(cell)], static_cast<size_t>(cell)))) +
         ",\"approach\":";
    // The nested list writes into the same string, so it must close before the element continues.
    json_list a(o);
    for (const int64_t m : r.row->marked)
      if (g.inside(m))
        a.next() += "[" + num(m) + "," + num(g.m.cells[static_cast<size_t>(m)].approach_code) + "]";
    a.close();
    o += ",\"src\":" + source_or_null(r) + "}";
  });
  l.close();
}

void put_slowdowns(const gathered& g, std::string& out) {
  json_list l(out);
  g.rows_of(keyword_id::rallentamento, [&](const row_at& r) {
    int64_t warning = -1, start = -1, end = -1;
    std::vector<int64_t> approach;
    for (const auto& [at, kind] : r.row->placed) {
      if (kind == cell_kind::slowdown_warning) warning = at;
      if (kind == cell_kind::slowdown_start) start = at;
      if (kind == cell_kind::slowdown_end) end = at;
      if (kind == cell_kind::slowdown_approach) approach.push_back(at);
    }
    // A row without a start in range is skipped; a missing warning or end is written as null, and
    // the speed is read from value_1 of the start cell.
    if (!g.inside(start)) return;
    std::string& o = l.next();
    o += "{\"warning\":" + (g.inside(warning) ? num(warning) : "null") + ",\"start\":" + num(start) +
         ",\"end\":" + (g.inside(end) ? num(end) : "null") +
         ",\"speed\":" + num(g.m.cells[static_cast<size_t>(start)].value_1) + ",\"approach\":";
    json_list a(o);
    // Approach cells are listed as placed, without the range check.
    for (const int64_t c : approach) a.next() += num(c);
    a.close();
    o += ",\"src\":" + source_or_null(r) + "}";
  });
  l.close();
}

void put_stations(const gathered& g, std::string& out) {
  json_list l(out);
  const scenario_table_t& t = g.m.scenario_table;
  std::vector<row_at> from(table_rows);
  g.rows_of(keyword_id::stazione, [&](const row_at& r) {
    // Maps table rows to the stazione rows that filled them; row 0 and out-of-range rows are
    // ignored, and a later row for the same table row wins.
    if (r.row->table_row > 0 && r.row->table_row < table_rows) from[static_cast<size_t>(r.row->table_row)] = r;
  });
  // Rows that no stazione row filled still appear, with a null src.
  for (int i = table_row::first_station; i < station_rows_end(t); ++i) {
    const table_entry& e = t[static_cast<size_t>(i)];
    l.next() += "{\"row\":" + num(i) + ",\"name\":" + json_string(e.text) + ",\"type\":" + num(e.kind) +
                ",\"position\":" + num(e.position) + ",\"start\":" + num(e.range_start) +
                ",\"end\":" + num(e.range_end) + ",\"time\":" + num(e.time_of_day) +
                ",\"clock\":" + json_string(clock_of_seconds(e.time_of_day)) +
                ",\"src\":" + source_or_null(from[static_cast<size_t>(i)]) + "}";
  }
  l.close();
}

// Indication boards with their texts, and maximum-speed indicator boards
// with their values.
void put_boards(const gathered& g, std::string& out) {
  json_list l(out);
  // Both kinds go into one list, indication boards first; text comes from the row's scenario table
  // entry when it names one in range, and is empty otherwise.
  const auto board = [&](keyword_id id, uint8_t kind, const char* what) {
    g.rows_of(id, [&](const row_at& r) {
      for (const auto& [at, k] : r.row->placed) {
        if (k != kind || !g.inside(at)) continue;
        const track_cell& c = g.m.cells[static_cast<size_t>(at)];
        std::string text;
        if (r.row->table_row > 0 && r.row->table_row < table_rows)
          text = g.m.scenario_table[static_cast<size_t>(r.row->table_row)].text;
        l.next() += std::string("{\"kind\":\"") + what + "\",\"cell\":" + num(at) + ",\"text\":" + json_string(text) +
                    ",\"values\":" + json_string(join_values(cell_values(c, static_cast<size_t>(at)))) +
                    ",\"src\":" + source_or_null(r) + "}";
      }
    });
  };
  board(keyword_id::cartello_indicatore, cell_kind::indication_board, "indication");
  board(keyword_id::indicatori_vmax, cell_kind::speed_indicator, "speed");
  l.close();
}

// The curves as the plan was drawn from them: where each begins, how far
// it runs, and the curvature its keyword names.
void put_curves(const gathered& g, std::string& out) {
  json_list l(out);
  g.rows_of(keyword_id::curva, [&](const row_at& r) {
    int64_t start = 0, length = 0;
    // A curve needs a complete row and numeric start and length.
    if (!r.row->complete || !value_of(r, 0, start) || !value_of(r, 1, length)) return;
    const double k = curve_curvature(check::token(*r.text, r.text->fields[r.row->keyword_field]));
    if (k == 0.0) return;
    // The radius is the rounded inverse of the curvature and its sign picks the side: -0.002 gives
    // radius 500 on the left.
    l.next() += "{\"start\":" + num(start) + ",\"length\":" + num(length) +
                ",\"radius\":" + json_real(std::round(1.0 / std::abs(k))) + ",\"side\":\"" +
                (k < 0 ? "left" : "right") + "\",\"keyword\":" +
                json_string(check::token(*r.text, r.text->fields[r.row->keyword_field])) +
                ",\"src\":" + source_or_null(r) + "}";
  });
  l.close();
}

void put_mountains(const gathered& g, std::string& out) {
  json_list l(out);
  g.rows_of(keyword_id::montagna, [&](const row_at& r) {
    int64_t start = 0, end = 0, kind = 0;
    // A mountain needs three numeric values; markers counts every placement the row made.
    if (!r.row->complete || !value_of(r, 0, start) || !value_of(r, 1, end) || !value_of(r, 2, kind)) return;
    l.next() += "{\"start\":" + num(start) + ",\"end\":" + num(end) + ",\"written\":" + num(kind) +
                ",\"markers\":" + num(static_cast<int64_t>(r.row->placed.size())) + ",\"src\":" + source_or_null(r) +
                "}";
  });
  l.close();
}

void put_progressions(const gathered& g, std::string& out) {
  json_list l(out);
  // The bound is inclusive. value and flag are read from the entry's range_end and position
  // fields.
  for (int i = table_row::progression_largest; i <= table_row::progression_smallest; ++i) {
    const table_entry& e = g.m.scenario_table[static_cast<size_t>(i)];
    l.next() += "{\"row\":" + num(i) + ",\"start\":" + num(e.range_start) + ",\"value\":" + num(e.range_end) +
                ",\"flag\":" + num(e.position) + "}";
  }
  l.close();
}

// The plan at every cell's start, to a centimetre; null where the build
// left the plan without a value.
void put_plan(const gathered& g, std::string& out) {
  const track_plan_t& plan = g.m.track_plan;
  if (!plan.exists()) {
    out += "null";
    return;
  }
  json_list l(out);
  // Rounds to two decimals, so 12.3456 becomes 12.35.
  const auto cm = [](double v) { return json_real(std::round(v * 100) / 100); };
  for (size_t i = 0; i < g.cells; ++i) {
    plot::plan_point p{};
    // One entry per cell, null where plan_at finds no point, so indices line up with the cell
    // columns.
    if (plot::plan_at(plan, chainage_of_cell(static_cast<int64_t>(i)), p))
      l.next() += "[" + cm(p.x) + "," + cm(p.y) + "]";
    else
      l.next() += "null";
  }
  l.close();
}

// Whether a diagnostic's file, named as the author named it (perhaps with
// its folder), is the text the reader read.
bool names_text(const std::string& shown, const std::string& file) {
  // Otherwise shown must be strictly longer, end with file and have a folder separator just before
  // it: a shown name of data/a.txt matches a.txt, but xa.txt does not. The length test also keeps
  // the index in bounds.
  if (shown == file) return true;
  if (shown.size() <= file.size() || shown.compare(shown.size() - file.size(), file.size(), file) != 0) return false;
  const char before = shown[shown.size() - file.size() - 1];
  return before == '/' || before == '\\';
}

// Where a diagnostic is drawn: at its chainage, or else at the chainage
// its row begins with, when the row's first field is one.
std::optional<int64_t> drawn_at(const build_record& b, const diagnostic& d) {
  if (d.chainage) return *d.chainage;
  if (d.line == 0) return std::nullopt;
  for (const text_seen* t : {&b.log.line, &b.log.train}) {
    if (!names_text(d.file, t->file)) continue;
    const auto field = t->field_at(d.line, d.column);
    if (!field) continue;
    const row_seen* r = t->row_holding(*field);
    int64_t at = 0;
    // Only a row whose first field is in metres and reads as a number gives a chainage; the first
    // text that yields one wins.
    if (r == nullptr || r->info == nullptr || r->info->fields.empty() || r->info->fields[0].unit != "m" ||
        !value_of({t, r}, 0, at))
      continue;
    return at;
  }
  return std::nullopt;
}

std::string diagnostics_json(const std::vector<diagnostic>& diagnostics, const build_record& told_by) {
  std::string out;
  json_list l(out);
  for (const diagnostic& d : diagnostics) {
    const std::optional<int64_t> at = drawn_at(told_by, d);
    // An empty file name becomes null. The chainage is written as given, while at is the drawn
    // position from drawn_at.
    l.next() += "{\"file\":" + (d.file.empty() ? std::string("null") : json_name(d.file)) +
                ",\"line\":" + num(d.line) + ",\"column\":" + num(d.column) +
                ",\"severity\":" + (d.level == severity::error ? "\"error\"" : "\"warning\"") +
                ",\"code\":" + (d.code ? num(code_of(*d.code)) : "null") + ",\"name\":" + json_name(d.name) +
                ",\"chainage\":" + (d.chainage ? num(*d.chainage) : "null") +
                ",\"at\":" + (at ? num(*at) : "null") + ",\"message\":" + json_name(d.message) + "}";
  }
  l.close();
  return out;
}

}  // namespace

std::string route_model_json(const build_record& b, const std::vector<diagnostic>& diagnostics,
                             const build_record* told_by) {
  // The gathered index is built once and shared by every part.
  const gathered g(b);
  const scenario_model& m = b.model;
  const scenario_table_t& t = m.scenario_table;
  const diagnostic_counts c = count(diagnostics);
  std::string out;
  // Reserves 64 KiB plus 48 bytes per cell before appending.
  out.reserve(64 * 1024 + g.cells * 48);
  // route_length is the range_end of the train-and-route table row; repetition is the range pair
  // of the repetition-and-clock row.
  out += "{\"route\":" + json_name(m.route_name) + ",\"train\":" + json_name(m.train_number) +
         ",\"cell_metres\":" + num(metres_per_cell) + ",\"cell_count\":" + num(static_cast<int64_t>(g.cells)) +
         ",\"route_length\":" + num(t[table_row::train_and_route].range_end) +
         ",\"repetition\":[" + num(t[table_row::repetition_and_clock].range_start) + "," +
         num(t[table_row::repetition_and_clock].range_end) + "]" +
         ",\"errors\":" + num(c.errors) + ",\"warnings\":" + num(c.warnings);
  using part_writer = void (*)(const gathered&, std::string&);
  // Parts are written in this order, each as a key after a comma that continues the header object.
  static constexpr std::pair<const char*, part_writer> parts[] = {
      {"cells", put_columns}, {"items", put_items},       {"signals", put_signals},
      {"slowdowns", put_slowdowns}, {"stations", put_stations}, {"boards", put_boards},
      {"curves", put_curves}, {"mountains", put_mountains}, {"progressions", put_progressions},
      {"plan", put_plan}};
  for (const auto& [name, put] : parts) {
    out += ",\"";
    out += name;
    out += "\":";
    put(g, out);
  }
  // told_by, when given, is the build used to locate diagnostics; otherwise b is used. The
  // diagnostics come last and close the object.
  out += ",\"diagnostics\":" + diagnostics_json(diagnostics, told_by ? *told_by : b) + "}";
  return out;
}

}  // namespace sb
