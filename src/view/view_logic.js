// The route viewer's logic that needs no page: the view window and its
// zoom, the URL hash, the search, the kilometre posts, the tooltip's lines.
// The page and the tests (node --test) share it.
(function (root) {
  'use strict';

  const CELL = 50;
  // The closest the view comes: 20 m across the whole profile.
  const NARROWEST = 20;

  function clamp(v, lo, hi) { return v < lo ? lo : v > hi ? hi : v; }

  // The line's extent in metres: the last cell's end.
  function lineEnd(model) { return Math.max(CELL, model.cell_count * model.cell_metres); }

  // A view is the stretch of chainage [from, to] the profile shows.
  function fit(model) { return { from: 0, to: lineEnd(model) }; }

  function limit(view, model) {
    const end = lineEnd(model);
    let w = clamp(view.to - view.from, NARROWEST, end);
    let from = clamp(view.from, 0, end - w);
    return { from, to: from + w };
  }

  // Zooms by `factor` (above 1 comes closer) keeping chainage `at` where it is.
  function zoom(view, factor, at, model) {
    const w = clamp((view.to - view.from) / factor, NARROWEST, lineEnd(model));
    const share = (at - view.from) / (view.to - view.from);
    return limit({ from: at - share * w, to: at - share * w + w }, model);
  }

  function pan(view, metres, model) {
    return limit({ from: view.from + metres, to: view.to + metres }, model);
  }

  // A view around one place, `width` metres wide.
  function around(centre, width, model) {
    return limit({ from: centre - width / 2, to: centre + width / 2 }, model);
  }

  // "#c=12500&w=3000": centre and width, whole metres.
  function toHash(view) {
    const c = Math.round((view.from + view.to) / 2), w = Math.round(view.to - view.from);
    return '#c=' + c + '&w=' + w;
  }
  function fromHash(hash, model) {
    const m = /^#?c=(-?\d+(?:\.\d+)?)&w=(\d+(?:\.\d+)?)$/.exec(hash || '');
    if (!m) return null;
    return around(Number(m[1]), Number(m[2]), model);
  }

  // The kilometric progressions give the posts beside the track: from a
  // progression's start on, the posts read its value plus the distance
  // covered. Progressions of all zeros give none.
  function activeProgressions(model) {
    return (model.progressions || []).filter(p => p.start !== 0 || p.value !== 0)
      .sort((a, b) => a.start - b.start);
  }
  function postAt(chainage, model) {
    let p = null;
    for (const q of activeProgressions(model)) if (q.start <= chainage) p = q;
    return p ? p.value + (chainage - p.start) : null;
  }
  // The chainage where the posts read `post` metres; the first stretch
  // that reaches it wins. Without progressions a post is the chainage.
  function chainageOfPost(post, model) {
    const ps = activeProgressions(model);
    if (ps.length === 0) return post;
    for (let i = 0; i < ps.length; i++) {
      const end = i + 1 < ps.length ? ps[i + 1].start : lineEnd(model);
      const c = ps[i].start + (post - ps[i].value);
      if (c >= ps[i].start && c <= end) return c;
    }
    return null;
  }

  // What a search names: a cell ("cell 120", "#120"), a chainage ("12500",
  // "12500 m"), a kilometre post ("km 12.5", "12+500", "12.5 km") or a
  // station or board by its name. Gives {chainage, width, label} or null.
  function search(query, model) {
    const q = String(query || '').trim();
    if (!q) return null;
    let m;
    if ((m = /^(?:cell\s*|#)(\d+)$/i.exec(q))) {
      const cell = Number(m[1]);
      if (cell >= model.cell_count) return null;
      return { chainage: cell * model.cell_metres, width: 20 * model.cell_metres, label: 'cell ' + cell, cell };
    }
    if ((m = /^(-?\d+)\s*m?$/i.exec(q))) {
      const c = Number(m[1]);
      if (c < 0 || c > lineEnd(model)) return null;
      return { chainage: c, width: 2000, label: c + ' m' };
    }
    if ((m = /^(?:km\s*)?(\d+)\+(\d{1,3})$/i.exec(q)) || (m = /^km\s*(\d+(?:[.,]\d+)?)$/i.exec(q)) ||
        (m = /^(\d+(?:[.,]\d+)?)\s*km$/i.exec(q))) {
      const post = m[2] !== undefined ? Number(m[1]) * 1000 + Number(m[2].padEnd(3, '0')) :
        Math.round(Number(m[1].replace(',', '.')) * 1000);
      const c = chainageOfPost(post, model);
      if (c === null || c < 0 || c > lineEnd(model)) return null;
      return { chainage: c, width: 2000, label: 'km ' + formatKm(post) };
    }
    const needle = q.toLowerCase();
    const stations = model.stations || [];
    const exact = stations.find(s => s.name.toLowerCase() === needle);
    const s = exact || stations.find(s => s.name.toLowerCase().includes(needle));
    if (s) {
      const span = Math.max(s.end - s.start, 200);
      return { chainage: (s.start + s.end) / 2, width: span * 3, label: s.name, station: s };
    }
    const b = (model.boards || []).find(b => b.text.toLowerCase().includes(needle));
    if (b) return { chainage: b.cell * model.cell_metres, width: 2000, label: b.text };
    return null;
  }

  // "12.345" for 12345 m; posts keep three decimals.
  function formatKm(metres) {
    const sign = metres < 0 ? '-' : '';
    const a = Math.abs(Math.round(metres));
    return sign + Math.floor(a / 1000) + '.' + String(a % 1000).padStart(3, '0');
  }
  function signed(v) { return v > 0 ? '+' + v : String(v); }

  // A round step that divides `span` into at most about `most` parts.
  function niceStep(span, most) {
    if (!(span > 0)) return 1;
    const raw = span / Math.max(1, most);
    const mag = Math.pow(10, Math.floor(Math.log10(raw)));
    for (const k of [1, 2, 5, 10]) if (k * mag >= raw) return k * mag;
    return 10 * mag;
  }

  // The elevation at each cell's start, adding up the gradients from the
  // origin (per mille over 50 m each).
  function elevations(model) {
    const g = model.cells.gradient, out = new Float64Array(g.length + 1);
    for (let i = 0; i < g.length; i++) out[i + 1] = out[i] + g[i] * model.cell_metres / 1000;
    return out;
  }

  // The items by cell, for the tooltip.
  function indexItems(model) {
    const byCell = new Map();
    for (const it of model.items || []) byCell.set(it.cell, it);
    return byCell;
  }

  // The tooltip of a cell: its values as the cell dump prints them, and
  // the rows behind them.
  function tooltipLines(model, cell, byCell) {
    if (cell < 0 || cell >= model.cell_count) return [];
    const c = model.cells, it = (byCell || indexItems(model)).get(cell);
    const ch = cell * model.cell_metres;
    const post = postAt(ch, model);
    const lines = [
      'cell ' + cell + '  chainage ' + ch + ' m' + (post !== null ? '  km post ' + formatKm(post) : ''),
      'kind ' + (it ? it.name : 'empty'),
      'approach ' + c.approach[cell] + '  mountain ' + c.mountain[cell],
      'speed ' + c.speed[cell] + ' km/h  gradient ' + signed(c.gradient[cell]) + ' per mille  adhesion ' +
        c.adhesion[cell],
    ];
    if (it && it.values) lines.push('values ' + it.values);
    if (it && it.src) lines.push('from ' + it.src + ' (' + it.row + ')');
    if (it && it.approach_src) lines.push('approach code from ' + it.approach_src + ' (' + it.approach_row + ')');
    if (it && it.pass)
      lines.push((it.pass === 'lowered' ? 'lowered' : 'added') + ' by the protection pass' +
        (it.pass_for ? ' for the slowdown at ' + it.pass_for : ''));
    for (const d of model.diagnostics || [])
      if (d.at !== null && d.at !== undefined && Math.floor(d.at / model.cell_metres) === cell)
        lines.push(d.severity + (d.code !== null ? ' ' + d.code : '') + ': ' + d.message);
    return lines;
  }

  // The cells [first, last] that a view shows.
  function visibleCells(view, model) {
    const first = Math.max(0, Math.floor(view.from / model.cell_metres) - 1);
    const last = Math.min(model.cell_count - 1, Math.ceil(view.to / model.cell_metres) + 1);
    return [first, last];
  }

  const api = {
    CELL, NARROWEST, clamp, lineEnd, fit, limit, zoom, pan, around, toHash, fromHash, postAt, chainageOfPost,
    activeProgressions, search, formatKm, signed, niceStep, elevations, indexItems, tooltipLines, visibleCells,
  };
  if (typeof module === 'object' && module.exports) module.exports = api;
  else root.SBView = api;
})(this);
