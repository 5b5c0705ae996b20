// The longitudinal profile: elevation, speed limit, stations, slowdowns,
// the rows of marks and the kilometre axis, along the chainage.
#include <algorithm>
#include <cmath>

#include "app/plot_parts.h"

namespace sb::plot {

namespace {

using svg::attr;
using svg::number;

// Font size of the station names; it also sets their minimum spacing (label_size + 3) and feeds
// the label band that frame_of reserves above the chart.
constexpr double label_size = 11;
// Height of one row of marks; with three rows the marks take 54 units between marks_top and
// marks_bottom.
constexpr double mark_row = 18;
// draw_marks sizes its row_names array by this count, so another row needs a name there as well.
constexpr int mark_rows = 3;

// Where everything of the profile stands: the chart, the rows of marks
// under it, and the scales of chainage, speed and elevation.
struct profile_frame {
  // Held by reference, so a frame must not outlive the line_data passed to frame_of.
  const line_data& d;
  // Pixel edges: the chart spans chart_top to chart_bottom, and the band of mark rows runs from
  // marks_top to marks_bottom just under it.
  double axis_left, axis_right, chart_top, chart_bottom, marks_top, marks_bottom, chart_w, chart_h;
  // The speed line walks the cells [first_cell, end_cell); the terrain also reads the elevation at
  // end_cell itself, the far edge of the last cell.
  int first_cell, end_cell;
  double speed_step, speed_max;
  // e_lo and e_hi end up as multiples of e_step; terrain_h is the part of the chart height the
  // elevation may use.
  double e_lo, e_hi, e_step, terrain_h;

  // Linear map with d.from at axis_left and d.to at axis_right; for from 0, to 10000 and chart_w
  // 800, chainage 2500 lands at axis_left + 200. Chainages outside the range fall outside the
  // axes, which is why clamp_x exists.
  double x_of(double chainage) const { return axis_left + (chainage - d.from) / (d.to - d.from) * chart_w; }
  double clamp_x(double x) const { return std::clamp(x, axis_left, axis_right); }
  // Speed 0 sits on chart_bottom and speed_max on chart_top.
  double y_of_speed(double v) const { return chart_bottom - v / speed_max * chart_h; }
  // e_lo sits 4 units above chart_bottom, so the lowest terrain stays off the frame, and e_hi sits
  // at chart_bottom - terrain_h; with terrain_h 100 and a 200..300 m range, 250 m lands 52 units
  // above chart_bottom.
  double y_of_elevation(double e) const {
    return chart_bottom - 4 - (e - e_lo) / (e_hi - e_lo) * (terrain_h - 4);
  }
  // Vertical middle of mark row r; row 1 sits at marks_top + 27.
  double row_mid(int r) const { return marks_top + r * mark_row + mark_row / 2; }
  // The first multiple of major_step at or after d.from; from 1200 with a step of 1000 gives 2000.
  double first_major() const { return std::ceil(d.from / d.major_step) * d.major_step; }
};

// Speed scale over the whole chart height; terrain in the lower part so
// that the two rarely cross.
void set_scales(profile_frame& f, const std::vector<track_cell>& cells) {
  const line_data& d = f.d;
  int top_speed = 0;
  // Truncates d.from down to the cell that holds it; end_cell is capped at d.filled, so cells past
  // the filled ones are never read.
  f.first_cell = static_cast<int>(d.from / cell_metres);
  f.end_cell = std::min(d.filled, static_cast<int>(std::ceil(d.to / cell_metres)));
  // A speed code times 5 gives km/h, so code 32 counts as 160.
  for (int i = f.first_cell; i < f.end_cell; ++i) top_speed = std::max(top_speed, cells[i].speed_code * 5);
  // The grid step is 50 km/h above 200 and 20 otherwise. speed_max rounds the top speed plus 10 up
  // to a whole step and is never below one step: 160 gives ceil(170 / 20) * 20 = 180, and an
  // all-zero range gives 20.
  f.speed_step = top_speed > 200 ? 50 : 20;
  f.speed_max = std::max(f.speed_step, std::ceil((top_speed + 10) / f.speed_step) * f.speed_step);

  f.e_lo = d.elevation[f.first_cell];
  f.e_hi = f.e_lo;
  // The bound is inclusive, matching the last vertex of the terrain polygon.
  for (int i = f.first_cell; i <= f.end_cell; ++i) {
    f.e_lo = std::min(f.e_lo, d.elevation[i]);
    f.e_hi = std::max(f.e_hi, d.elevation[i]);
  }
  // Flat stretches are widened to a 10 m span around their middle, so 100..104 becomes 97..107 and
  // the scale never divides by a near-zero range.
  if (f.e_hi - f.e_lo < 10) {
    const double mid = (f.e_hi + f.e_lo) / 2;
    f.e_lo = mid - 5;
    f.e_hi = mid + 5;
  }
  // The bounds are snapped outward to multiples of the nice_step result; with a step of 5, 97..107
  // becomes 95..110.
  f.e_step = nice_step(f.e_hi - f.e_lo, 4);
  f.e_lo = std::floor(f.e_lo / f.e_step) * f.e_step;
  f.e_hi = std::ceil(f.e_hi / f.e_step) * f.e_step;
  // Terrain keeps to the lower 42% of the chart, below most of the speed line.
  f.terrain_h = f.chart_h * 0.42;
}

profile_frame frame_of(const line_data& d, const std::vector<track_cell>& cells, box b) {
  // Room for the upright station names: their label width plus 16, kept between 40 and 190.
  const double label_band = std::clamp(label_width(d.stations, label_size) + 16, 40.0, 190.0);
  const double legend_h = 30, km_axis_h = 34;
  const double marks_top_gap = 6;
  // Everything starts at zero and is set below; the scales come last because set_scales needs
  // chart_h and chart_w.
  profile_frame f{d, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  // 96 units on the left hold the elevation scale and the row names; 58 on the right hold the
  // speed scale.
  f.axis_left = b.x + 96;
  f.axis_right = b.right() - 58;
  // The chart starts under the 28-unit title area and the station name band.
  f.chart_top = b.y + 28 + label_band;
  // From the box bottom upward the layout reserves the legend (30), the km axis (34), three mark
  // rows (54) and a 6-unit gap, 124 units in all.
  f.chart_bottom = b.bottom() - legend_h - km_axis_h - mark_rows * mark_row - marks_top_gap;
  f.marks_top = f.chart_bottom + marks_top_gap;
  f.marks_bottom = f.marks_top + mark_rows * mark_row;
  f.chart_h = f.chart_bottom - f.chart_top;
  f.chart_w = f.axis_right - f.axis_left;
  // Must follow the layout above, since the elevation scale is derived from chart_h.
  set_scales(f, cells);
  return f;
}

void draw_frame_and_grids(svg::writer& w, const profile_frame& f) {
  rect_at(w, f.axis_left, f.chart_top, f.chart_w, f.chart_h, "#ffffff", 1, "#bbbbbb");
  // Lines run from one step up to speed_max; the 0.5 slack keeps the top line despite rounding.
  for (double v = f.speed_step; v <= f.speed_max + 0.5; v += f.speed_step) {
    line_at(w, f.axis_left, f.y_of_speed(v), f.axis_right, f.y_of_speed(v), grid, 1);
    text_at(w, f.axis_right + 6, f.y_of_speed(v) + 4, number(v, 0), 10, "start", speed_colour);
  }
  text_at(w, f.axis_right + 6, f.chart_top - 8, "km/h", 10, "start", speed_colour, "bold");
  // Major chainage lines run through the chart and on down through the mark rows.
  for (double c = f.first_major(); c <= f.d.to + 0.5; c += f.d.major_step)
    line_at(w, f.x_of(c), f.chart_top, f.x_of(c), f.marks_bottom, grid, 1);
}

// The elevation is piecewise linear, so only its bends are kept.
void draw_terrain(svg::writer& w, const profile_frame& f, const std::vector<track_cell>& cells) {
  svg::points terrain;
  // The polygon opens on the baseline under the start of first_cell, which may lie slightly before
  // d.from.
  terrain.add(f.x_of(f.first_cell * cell_metres), f.chart_bottom);
  for (int i = f.first_cell; i <= f.end_cell; ++i) {
    // A vertex is kept at the two ends and wherever the gradient code changes. The short-circuit
    // means cells[i - 1] is never read at first_cell and cells[end_cell] is never read at all.
    const bool bend = i == f.first_cell || i == f.end_cell || cells[i].gradient_code != cells[i - 1].gradient_code;
    if (bend) terrain.add(f.x_of(i * cell_metres), f.y_of_elevation(f.d.elevation[i]));
  }
  // Back down to the baseline, so the fill closes under the profile.
  terrain.add(f.x_of(f.end_cell * cell_metres), f.chart_bottom);
  w.leaf("polygon", {{"points", terrain.str()}, {"fill", terrain_fill}, {"stroke", terrain_edge},
                     {"stroke-width", 1.2}, {"stroke-linejoin", "round"}});
  // One tick per e_step; the 1e-9 slack keeps the e_hi tick despite floating sums.
  for (double e = f.e_lo; e <= f.e_hi + 1e-9; e += f.e_step) {
    line_at(w, f.axis_left - 4, f.y_of_elevation(e), f.axis_left, f.y_of_elevation(e), terrain_edge, 1);
    text_at(w, f.axis_left - 7, f.y_of_elevation(e) + 4, number(e, 0), 10, "end", terrain_edge);
  }
  // The unit sits 14 units above the top tick.
  text_at(w, f.axis_left - 7, f.y_of_elevation(f.e_hi) - 14, "m", 10, "end", terrain_edge, "bold");
}

void draw_station_bands(svg::writer& w, const profile_frame& f) {
  for (const station_mark& s : f.d.stations) {
    // Stations lying wholly outside the range are skipped; partly visible ones are clamped to the
    // axes.
    if (s.end < f.d.from || s.start > f.d.to) continue;
    const double x1 = f.clamp_x(f.x_of(s.start)), x2 = f.clamp_x(f.x_of(s.end));
    // Bands are at least 2 units wide and centred on the clamped span, so a zero-length station at
    // x 300 covers 299 to 301. Timed stops get the stronger opacity.
    const double width = std::max(2.0, x2 - x1);
    rect_at(w, (x1 + x2 - width) / 2, f.chart_top, width, f.chart_h, s.timed() ? stop_colour : pass_colour,
            s.timed() ? 0.35 : 0.22);
  }
}

// A band at least a few pixels wide, the speed as a short line, and a flag
// naming the speed.
void draw_slowdowns(svg::writer& w, const profile_frame& f) {
  for (const slowdown_mark& s : f.d.slowdowns) {
    if (s.end < f.d.from || s.start > f.d.to) continue;
    const double x1 = f.clamp_x(f.x_of(s.start)), x2 = f.clamp_x(f.x_of(s.end));
    // Bands are at least 4 units wide and centred on the clamped span, as in the station bands.
    const double width = std::max(4.0, x2 - x1);
    const double left = (x1 + x2 - width) / 2;
    rect_at(w, left, f.chart_top, width, f.chart_h, slowdown_colour, 0.55);
    // The speed mark reaches 6 units past the band on each side.
    line_at(w, left - 6, f.y_of_speed(s.speed), left + width + 6, f.y_of_speed(s.speed), slowdown_colour, 2.5);
    // The flag flips to the left side when 120 units to the right of the band would pass
    // axis_right; a band ending at 700 with axis_right 780 gets an end-anchored flag at left - 5.
    const bool flag_left = left + width + 120 > f.axis_right;
    text_at(w, flag_left ? left - 5 : left + width + 5, f.chart_top + 16,
            "slowdown " + std::to_string(s.speed) + " km/h", 11, flag_left ? "end" : "start", slowdown_colour,
            "bold");
  }
}

// One run of the step line per stretch of equal speed code.
void draw_speed_limit(svg::writer& w, const profile_frame& f, const std::vector<track_cell>& cells) {
  svg::points speed;
  // Each pass advances j over a run of equal speed code and adds two points at that speed's
  // height. The polyline joins consecutive runs, which draws the vertical steps between them.
  for (int i = f.first_cell; i < f.end_cell;) {
    int j = i;
    while (j < f.end_cell && cells[j].speed_code == cells[i].speed_code) ++j;
    const double y = f.y_of_speed(cells[i].speed_code * 5.0);
    // The first and last runs are cut to d.from and d.to, since their cells can reach beyond the
    // shown range.
    speed.add(f.x_of(std::max(f.d.from, i * cell_metres)), y);
    speed.add(f.x_of(std::min(f.d.to, j * cell_metres)), y);
    i = j;
  }
  w.leaf("polyline", {{"points", speed.str()}, {"fill", "none"}, {"stroke", speed_colour}, {"stroke-width", 2.0},
                      {"stroke-linejoin", "miter"}});
}

// The end of the route proper. The cells beyond it, the 7000 m the line
// keeps after the route, are the overrun: greyed and named, so that no one
// reads them as part of the route.
void draw_route_end(svg::writer& w, const profile_frame& f) {
  const line_data& d = f.d;
  // Drawn only when the route ends strictly inside the shown range; returning before open keeps
  // the group balanced.
  if (!(d.route_length > d.from && d.route_length < d.to)) return;
  const double x = f.x_of(d.route_length);
  w.open("g", {{"id", "after-route"}});
  // Grey veil from the route end to the right edge, over both the chart and the mark rows.
  rect_at(w, x, f.chart_top, f.axis_right - x, f.marks_bottom - f.chart_top, "#9a9a9a", 0.18);
  line_at(w, x, f.chart_top, x, f.marks_bottom, ink, 1, "4 3");
  // Rotated -90 with an end anchor, the label runs down from just under chart_top, just left of
  // the dashed line.
  w.text("text",
         {{"transform", "translate(" + number(x - 4) + "," + number(f.chart_top + 6) + ") rotate(-90)"},
          {"font-size", 10.0},
          {"text-anchor", "end"},
          {"fill", ink}},
         "end of route");
  // The overrun is named only when more than 60 units of it are visible.
  if (f.axis_right - x > 60)
    text_at(w, (x + f.axis_right) / 2, f.chart_top + 32, "after the route", 10, "middle", muted);
  w.close();
}

// Above the chart, turned upright and spread so they never overlap; a
// leader joins a moved name to its station.
void draw_station_names(svg::writer& w, const profile_frame& f) {
  std::vector<const station_mark*> shown;
  // Names use the station's position, while the bands use its start and end.
  for (const station_mark& s : f.d.stations)
    if (s.position >= f.d.from && s.position <= f.d.to) shown.push_back(&s);
  // A stable sort keeps the input order of stations at equal positions.
  std::stable_sort(shown.begin(), shown.end(),
                   [](const station_mark* a, const station_mark* b) { return a->position < b->position; });
  std::vector<double> want;
  for (const station_mark* s : shown) want.push_back(f.x_of(s->position));
  // spread is given the sorted wanted positions, a minimum gap of label_size + 3 and the axis
  // limits; at[k] belongs to want[k].
  const std::vector<double> at = spread(want, label_size + 3, f.axis_left + 4, f.axis_right - 4);
  const double base = f.chart_top - 14;
  for (size_t k = 0; k < shown.size(); ++k) {
    const station_mark& s = *shown[k];
    // The leader goes up 5 units from the chart top, then slants to the label's spread position,
    // so it is straight when the name did not move.
    w.leaf("polyline", {{"points", number(want[k]) + "," + number(f.chart_top) + " " + number(want[k]) + "," +
                                       number(f.chart_top - 5) + " " + number(at[k]) + "," + number(base + 2)},
                        {"fill", "none"},
                        {"stroke", muted},
                        {"stroke-width", 0.8}});
    // Rotated -90, the glyphs lie to the left of the anchor; shifting the anchor right by 0.36 of
    // the size centres them on at[k].
    std::vector<attr> a{
        {"transform", "translate(" + number(at[k] + label_size * 0.36) + "," + number(base) + ") rotate(-90)"},
        {"font-size", label_size},
        {"fill", s.timed() ? stop_colour : ink}};
    if (s.timed()) a.emplace_back("font-weight", "bold");
    w.text("text", a, station_label(s));
  }
}

// One row per kind: signals, the slowdown with its warning point, the
// speed-reduction points.
void draw_marks(svg::writer& w, const profile_frame& f) {
  const line_data& d = f.d;
  const char* row_names[mark_rows] = {"signals", "slowdown", "reduction points"};
  for (int r = 0; r < mark_rows; ++r) {
    const double y = f.marks_top + r * mark_row;
    // Rows 0 and 2 are shaded, which sets the middle row apart.
    if (r % 2 == 0) rect_at(w, f.axis_left, y, f.chart_w, mark_row, "#f4f4f4");
    text_at(w, f.axis_left - 7, y + mark_row / 2 + 4, row_names[r], 10, "end", muted);
  }
  for (const double c : d.signals)
    if (c >= d.from && c <= d.to) line_at(w, f.x_of(c), f.row_mid(0) - 6, f.x_of(c), f.row_mid(0) + 6, signal_colour, 1.6);
  for (const slowdown_mark& s : d.slowdowns) {
    if (s.end < d.from || s.start > d.to) continue;
    const double x1 = f.clamp_x(f.x_of(s.start)), x2 = f.clamp_x(f.x_of(s.end));
    const double width = std::max(4.0, x2 - x1);
    // Slowdown bars use the same 4-unit minimum and centring as the chart bands, in the middle
    // row.
    rect_at(w, (x1 + x2 - width) / 2, f.row_mid(1) - 5, width, 10, slowdown_colour);
  }
  // The warning triangles are drawn after the bars, so they sit on top of them in the same row.
  for (const double c : d.warnings)
    if (c >= d.from && c <= d.to) {
      const double x = f.x_of(c), y = f.row_mid(1);
      svg::points tri;
      tri.add(x, y - 6);
      tri.add(x + 6, y + 5);
      tri.add(x - 6, y + 5);
      w.leaf("polygon", {{"points", tri.str()}, {"fill", "#ffffff"}, {"stroke", slowdown_colour}, {"stroke-width", 1.6}});
    }
  // Reduction points are dots in the bottom row.
  for (const double c : d.reductions)
    if (c >= d.from && c <= d.to)
      w.leaf("circle", {{"cx", f.x_of(c)}, {"cy", f.row_mid(2)}, {"r", 3.5}, {"fill", reduction_colour}});
}

void draw_km_axis(svg::writer& w, const profile_frame& f) {
  const line_data& d = f.d;
  line_at(w, f.axis_left, f.marks_bottom, f.axis_right, f.marks_bottom, ink, 1);
  // Minor ticks are 3 units long; major ones are 7 units long and labelled in km to one decimal,
  // so 12500 reads 12.5.
  for (double c = std::ceil(d.from / d.minor_step) * d.minor_step; c <= d.to + 0.5; c += d.minor_step)
    line_at(w, f.x_of(c), f.marks_bottom, f.x_of(c), f.marks_bottom + 3, ink, 0.8);
  for (double c = f.first_major(); c <= d.to + 0.5; c += d.major_step) {
    line_at(w, f.x_of(c), f.marks_bottom, f.x_of(c), f.marks_bottom + 7, ink, 1.2);
    text_at(w, f.x_of(c), f.marks_bottom + 19, number(c / 1000, 1), 11, "middle");
  }
  text_at(w, f.axis_right + 6, f.marks_bottom + 19, "km", 11, "start", ink, "bold");
}

void draw_legend(svg::writer& w, const profile_frame& f, box b) {
  double x = f.axis_left;
  const double y = b.bottom() - 10;
  // Each entry draws its swatch, writes its label 22 units to the right, then advances x by an
  // estimated label width of 0.56 × 11 per character plus 40. "speed limit" moves x about 108
  // units. The entries never wrap.
  auto entry = [&](const std::string& label, auto&& swatch) {
    swatch(x, y - 4);
    text_at(w, x + 22, y, label, 11, "start");
    x += 22 + label.size() * 11 * 0.56 + 18;
  };
  entry("elevation (from the gradients)",
        [&](double sx, double sy) { rect_at(w, sx, sy - 6, 16, 12, terrain_fill, 1, terrain_edge); });
  entry("speed limit", [&](double sx, double sy) { line_at(w, sx, sy, sx + 16, sy, speed_colour, 2.5); });
  entry("stop (scheduled time)", [&](double sx, double sy) { rect_at(w, sx, sy - 6, 16, 12, stop_colour, 0.5); });
  entry("station passed", [&](double sx, double sy) { rect_at(w, sx, sy - 6, 16, 12, pass_colour, 0.35); });
  entry("slowdown", [&](double sx, double sy) { rect_at(w, sx, sy - 6, 16, 12, slowdown_colour, 0.7); });
  entry("signal", [&](double sx, double sy) { line_at(w, sx + 8, sy - 6, sx + 8, sy + 6, signal_colour, 1.6); });
  entry("slowdown warning", [&](double sx, double sy) {
    svg::points tri;
    tri.add(sx + 8, sy - 6);
    tri.add(sx + 14, sy + 5);
    tri.add(sx + 2, sy + 5);
    w.leaf("polygon", {{"points", tri.str()}, {"fill", "#ffffff"}, {"stroke", slowdown_colour}, {"stroke-width", 1.6}});
  });
  entry("speed-reduction point", [&](double sx, double sy) {
    w.leaf("circle", {{"cx", sx + 8}, {"cy", sy}, {"r", 3.5}, {"fill", reduction_colour}});
  });
}

}  // namespace

void draw_profile(svg::writer& w, const line_data& d, const std::vector<track_cell>& cells, box b) {
  w.open("g", {{"id", "profile"}});
  text_at(w, b.x, b.y + 14, "Profile, km " + number(d.from / 1000, 1) + " to " + number(d.to / 1000, 1), 15,
          "start", ink, "bold");
  // Without filled cells a placeholder stands in for the chart; the group is still closed.
  if (d.filled == 0) {
    text_at(w, b.x + b.w / 2, b.y + b.h / 2, "no cells to draw", 14, "middle", muted);
    w.close();
    return;
  }
  const profile_frame f = frame_of(d, cells, b);
  // The calls run in paint order, so each layer covers the one before it: the bands cover the
  // terrain, the speed line covers the bands, and the route-end veil covers all three.
  draw_frame_and_grids(w, f);
  draw_terrain(w, f, cells);
  draw_station_bands(w, f);
  draw_slowdowns(w, f);
  draw_speed_limit(w, f, cells);
  draw_route_end(w, f);
  draw_station_names(w, f);
  draw_marks(w, f);
  draw_km_axis(w, f);
  draw_legend(w, f, b);
  w.close();
}

}  // namespace sb::plot
