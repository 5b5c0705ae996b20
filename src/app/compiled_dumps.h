// What `inspect` prints of each kind of compiled file, in each format.
#pragma once

#include <array>
#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/text_output.h"
#include "builder/scenario_model.h"

namespace sb {

// The items a dump is narrowed to (`inspect --kind signal,station
// --from M --to M`): cells of those kinds, and the table's station and
// board rows, within the chainages. Nothing chosen: the whole file.
struct item_filter {
  bool by_kind = false;
  std::array<bool, 256> cell_kinds{};  // by cell kind, when by_kind
  bool stations = false, boards = false;  // table rows, when by_kind
  std::optional<int64_t> from, to;     // metres, both ends included

  bool active() const { return by_kind || from || to; }
  bool within(int64_t chainage) const { return (!from || chainage >= *from) && (!to || chainage <= *to); }
};

// The names --kind takes for items, each with the cells and table rows it
// chooses; false for a name that is none of them.
bool choose_items(std::string_view name, item_filter& filter);
// Those names, for help and messages: "signal, slowdown, ...".
std::string item_kind_names();

struct dump_options {
  std::string path;  // the file, as the person named it
  bool all = false;  // every cell, row or point, not only the used ones
  output_format format = output_format::text;
  item_filter items = {};
};

// One cell as the cell dump shows it (the name of its kind is the
// builder's `cell_kind_name`): its values as the kind packs them (cell
// `index` of the file), and whether it is one of the cells shown without
// --all.
std::vector<named_value> cell_values(const track_cell& c, size_t index);
bool cell_is_used(const track_cell& c);

void dump_cells(const std::vector<track_cell>& cells, const dump_options& o, std::ostream& out);
void dump_table(const scenario_table_t& table, const dump_options& o, std::ostream& out);
void dump_plan(const track_plan_t& plan, const dump_options& o, std::ostream& out);

}  // namespace sb
