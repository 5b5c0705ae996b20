// The route viewer's page: draws the model on two linked canvases (the
// plan and the profile along the chainage), follows the mouse and the
// keys, fills the tables and, on a served page, takes each rebuild.
(function () {
  'use strict';
  const V = window.SBView;
  const css = getComputedStyle(document.documentElement);
  const colour = name => css.getPropertyValue('--' + name).trim() || '#000';
  const C = {
    ink: colour('ink'), muted: colour('muted'), grid: colour('grid'), speed: colour('speed'),
    terrain: colour('terrain'), terrainEdge: colour('terrain-edge'), stop: colour('stop'), pass: colour('pass'),
    slow: colour('slow'), signal: colour('signal'), reduction: colour('reduction'), error: colour('error'),
    warning: colour('warning'),
  };
  const FONT = '11px system-ui, sans-serif';

  const $ = id => document.getElementById(id);
  const planCanvas = $('plan'), profileCanvas = $('profile'), tooltip = $('tooltip');

  let model = JSON.parse($('sb-model').textContent);
  let derived = derive(model);
  let view = V.fromHash(location.hash, model) || V.fit(model);
  let hoverCell = -1, mark = null;
  const frames = [];
  // What the browser tests read: the frame times, the labels the last
  // frame drew, and where a chainage lies on the screen.
  let drawn = [];
  window.__sbView = { frames, get view() { return view; }, get model() { return model; }, get hoverCell() { return hoverCell; },
    get drawn() { return drawn; }, updates: 0,
    screenPoint(ch) {
      const r = profileCanvas.getBoundingClientRect(), L = profileLayout(r.width, r.height);
      return { x: r.left + xOf(ch, L), y: r.top + (L.top + L.chartBottom) / 2 };
    } };

  function derive(m) {
    const d = { elevation: V.elevations(m), byCell: V.indexItems(m), minE: 0, maxE: 0, maxSpeed: 10 };
    for (const e of d.elevation) { if (e < d.minE) d.minE = e; if (e > d.maxE) d.maxE = e; }
    for (const s of m.cells.speed) if (s > d.maxSpeed) d.maxSpeed = s;
    d.reductions = (m.items || []).filter(it => it.name.startsWith('reduction point'));
    d.others = (m.items || []).filter(it => it.name === 'station end' || it.name === 'mountain marker');
    return d;
  }

  // ---- the page's furniture: title, counts, tables ----
  function furnish() {
    $('title').textContent = model.route + ' · train ' + model.train;
    document.title = model.route + ' ' + model.train + ' · route viewer';
    const counts = $('counts');
    counts.innerHTML = '';
    const e = document.createElement('span'), w = document.createElement('span');
    e.className = model.errors ? 'error' : '';
    e.textContent = model.errors + (model.errors === 1 ? ' error' : ' errors');
    w.className = model.warnings ? 'warning' : '';
    w.textContent = model.warnings + (model.warnings === 1 ? ' warning' : ' warnings');
    counts.append(e, ', ', w);
    const stale = $('stale');
    stale.hidden = !model.stale;
    stale.textContent = model.stale ? 'The texts have errors: the diagnostics are the new ones, the route drawn is the last build without errors.' : '';
    const stations = $('stations').tBodies[0];
    stations.innerHTML = '';
    for (const s of model.stations) {
      const tr = stations.insertRow();
      for (const t of [s.name, s.position + ' m', s.start + ' – ' + s.end + ' m', s.time ? s.clock : '', s.src || ''])
        tr.insertCell().textContent = t;
      tr.addEventListener('click', () => go({ chainage: (s.start + s.end) / 2, width: Math.max(s.end - s.start, 200) * 3, label: s.name }));
    }
    const diags = $('diagnostics').tBodies[0];
    diags.innerHTML = '';
    for (const d of model.diagnostics) {
      const tr = diags.insertRow();
      const sev = tr.insertCell();
      sev.className = d.severity;
      sev.textContent = d.severity + (d.code !== null ? ' ' + d.code : '');
      tr.insertCell().textContent = (d.file || '') + (d.line ? ':' + d.line : '');
      tr.insertCell().textContent = d.at !== null ? d.at + ' m' : '';
      tr.insertCell().textContent = d.message + (d.name ? ' [' + d.name + ']' : '');
      if (d.at !== null) tr.addEventListener('click', () => go({ chainage: d.at, width: 2000, label: d.name }));
    }
  }

  // ---- the view ----
  let hashTimer = 0;
  function setView(v) {
    view = V.limit(v, model);
    clearTimeout(hashTimer);
    hashTimer = setTimeout(() => history.replaceState(null, '', V.toHash(view)), 150);
    redraw();
  }
  function go(target) {
    if (!target) return;
    mark = target;
    $('found').textContent = target.label;
    setView(V.around(target.chainage, target.width, model));
  }
  window.addEventListener('hashchange', () => {
    const v = V.fromHash(location.hash, model);
    if (v) { view = v; redraw(); }
  });

  let pending = false;
  function redraw() {
    if (pending) return;
    pending = true;
    requestAnimationFrame(() => {
      pending = false;
      const t0 = performance.now();
      drawProfile();
      drawPlan();
      frames.push(performance.now() - t0);
      if (frames.length > 2000) frames.shift();
    });
  }

  function sized(canvas) {
    const dpr = window.devicePixelRatio || 1, w = canvas.clientWidth, h = canvas.clientHeight;
    if (canvas.width !== Math.round(w * dpr) || canvas.height !== Math.round(h * dpr)) {
      canvas.width = Math.round(w * dpr);
      canvas.height = Math.round(h * dpr);
    }
    const g = canvas.getContext('2d');
    g.setTransform(dpr, 0, 0, dpr, 0, 0);
    g.clearRect(0, 0, w, h);
    g.font = FONT;
    return { g, w, h };
  }

  // ---- the profile ----
  // The lanes under the chart, each with its height; curves take two rows
  // of labels, left-hand curves above the line and right-hand ones below.
  const LANES = ['curves', 'signals', 'boards', 'slowdowns', 'reductions', 'stations'];
  const LANE_TOP = { curves: 0 }, LANE_H = 20, CURVES_H = 36, LEFT = 52, RIGHT = 46;
  LANES.forEach((name, i) => { LANE_TOP[name] = i === 0 ? 0 : CURVES_H + (i - 1) * LANE_H; });
  const LANES_H = CURVES_H + (LANES.length - 1) * LANE_H;
  function profileLayout(w, h) {
    const axes = V.activeProgressions(model).length ? 40 : 24;
    const lanesTop = h - axes - LANES_H;
    return { left: LEFT, right: w - RIGHT, top: 22, chartBottom: Math.max(60, lanesTop - 6), lanesTop, axesTop: h - axes, h };
  }
  function xOf(ch, L) { return L.left + (ch - view.from) / (view.to - view.from) * (L.right - L.left); }
  function chOf(x, L) { return view.from + (x - L.left) / (L.right - L.left) * (view.to - view.from); }
  function laneY(name, L) { return L.lanesTop + LANE_TOP[name]; }
  function laneH(name) { return name === 'curves' ? CURVES_H : LANE_H; }

  function drawProfile() {
    const { g, w, h } = sized(profileCanvas);
    const L = profileLayout(w, h);
    drawn = [];
    const cm = model.cell_metres;
    const [first, last] = V.visibleCells(view, model);
    const cellX = i => xOf(i * cm, L);
    g.save();
    g.beginPath();
    g.rect(L.left, 0, L.right - L.left, h);
    g.clip();

    // Grid and the two scales.
    const step = V.niceStep(view.to - view.from, Math.max(2, Math.floor((L.right - L.left) / 90)));
    g.strokeStyle = C.grid;
    g.lineWidth = 1;
    for (let t = Math.ceil(view.from / step) * step; t <= view.to; t += step) {
      const x = Math.round(xOf(t, L)) + 0.5;
      g.beginPath(); g.moveTo(x, L.top); g.lineTo(x, L.axesTop); g.stroke();
    }
    // Mountain zones: a band at the top, darker where the build put markers.
    const cells = model.cells;
    for (let i = first; i <= last; i++) {
      if (!cells.mountain[i]) continue;
      let j = i;
      while (j + 1 <= last && cells.mountain[j + 1] === cells.mountain[i]) j++;
      g.fillStyle = 'rgba(110,90,60,.25)';
      g.fillRect(cellX(i), 4, Math.max(1, cellX(j + 1) - cellX(i)), 12);
      g.fillStyle = C.ink;
      if (cellX(j + 1) - cellX(i) > 70) g.fillText('mountain ' + cells.mountain[i], cellX(i) + 3, 14);
      i = j;
    }
    // Stations and slowdowns as bands behind the chart.
    for (const s of model.stations) {
      const x0 = xOf(s.start, L), x1 = xOf(s.end, L);
      if (x1 < L.left || x0 > L.right) continue;
      g.fillStyle = s.time ? 'rgba(42,127,98,.14)' : 'rgba(138,138,138,.14)';
      g.fillRect(x0, L.top, Math.max(1, x1 - x0), L.chartBottom - L.top);
    }
    for (const s of model.slowdowns) {
      const x0 = cellX(s.start), x1 = cellX(s.end !== null ? s.end : s.start + 1);
      g.fillStyle = 'rgba(232,113,10,.18)';
      g.fillRect(x0, L.top, Math.max(1, x1 - x0), L.chartBottom - L.top);
    }
    // Elevation, filled.
    const e = derived.elevation, span = Math.max(1, derived.maxE - derived.minE);
    const yE = v => L.chartBottom - (v - derived.minE) / span * (L.chartBottom - L.top) * 0.45;
    const stride = Math.max(1, Math.floor((last - first) / (2 * (L.right - L.left))));
    g.beginPath();
    g.moveTo(cellX(first), L.chartBottom);
    for (let i = first; i <= last + 1; i += stride) g.lineTo(cellX(i), yE(e[Math.min(i, e.length - 1)]));
    g.lineTo(cellX(last + 1), L.chartBottom);
    g.closePath();
    g.fillStyle = C.terrain;
    g.fill();
    g.strokeStyle = C.terrainEdge;
    g.stroke();
    // Speed limit and adhesion as step lines.
    const top = v => L.top + 4 + (1 - v) * (L.chartBottom - L.top - 8);
    const stepLine = (values, scale, style, width) => {
      g.beginPath();
      g.strokeStyle = style;
      g.lineWidth = width;
      let y = top(values[first] / scale);
      g.moveTo(cellX(first), y);
      for (let i = first + 1; i <= last; i++) {
        if (values[i] === values[i - 1]) continue;
        const x = cellX(i);
        g.lineTo(x, y);
        y = top(values[i] / scale);
        g.lineTo(x, y);
      }
      g.lineTo(cellX(last + 1), y);
      g.stroke();
    };
    const speedScale = Math.ceil(derived.maxSpeed / 20) * 20 * 1.15;
    stepLine(cells.adhesion, 255, 'rgba(40,150,160,.9)', 1);
    stepLine(cells.speed, speedScale, C.speed, 2);

    // The lanes.
    g.lineWidth = 1;
    for (const name of LANES) {
      g.strokeStyle = C.grid;
      const y = laneY(name, L) + laneH(name) - 0.5;
      g.beginPath(); g.moveTo(L.left, y); g.lineTo(L.right, y); g.stroke();
    }
    const perPixel = (view.to - view.from) / (L.right - L.left);
    const labels = perPixel < 12;
    // Curves: above the lane's middle to the left, below to the right.
    const lastCurveLabel = { left: -1e9, right: -1e9 };
    for (const c of model.curves) {
      const x0 = xOf(c.start, L), x1 = xOf(c.start + c.length, L);
      if (x1 < L.left || x0 > L.right) continue;
      const y = laneY('curves', L) + CURVES_H / 2, left = c.side === 'left';
      g.fillStyle = left ? 'rgba(31,95,191,.55)' : 'rgba(192,40,45,.45)';
      g.fillRect(x0, left ? y - 6 : y, Math.max(1, x1 - x0), 6);
      const text = 'R ' + c.radius + ' ' + c.side, x = Math.max(x0, L.left) + 2;
      if (x > lastCurveLabel[c.side] && x0 < L.right) {
        g.fillStyle = C.ink;
        g.fillText(text, x, left ? y - 8 : y + 16);
        drawn.push('curve ' + text);
        lastCurveLabel[c.side] = x + g.measureText(text).width + 6;
      }
    }
    let lastLabel = -1e9;
    // Signals with their approach cells.
    for (const s of model.signals) {
      const x = cellX(s.cell);
      if (x < L.left - 50 || x > L.right + 50) continue;
      const y = laneY('signals', L);
      g.fillStyle = C.signal;
      for (const [a] of s.approach) g.fillRect(cellX(a) - 1, y + 13, 3, 3);
      g.fillRect(x - 1.5, y + 3, 3, 14);
      if (labels && x > lastLabel) {
        const text = s.values.replace(/ d\d=0| s\d=0/g, '');
        g.fillText(text, x + 4, y + 12);
        lastLabel = x + g.measureText(text).width + 8;
      }
    }
    // Boards: indication boards with their text, speed indicators.
    lastLabel = -1e9;
    for (const b of model.boards) {
      const x = cellX(b.cell);
      if (x < L.left - 100 || x > L.right + 100) continue;
      const y = laneY('boards', L);
      // Maximum-speed boards small and high, indication boards under them.
      g.fillStyle = b.kind === 'indication' ? '#444' : C.speed;
      if (b.kind === 'indication') g.fillRect(x - 3, y + 7, 6, 10); else g.fillRect(x - 2, y + 2, 4, 5);
      const text = b.kind === 'indication' ? b.text : b.values.split(' ').slice(0, 2).join(' ');
      if ((labels || b.kind === 'indication') && x > lastLabel) {
        g.fillStyle = C.ink;
        g.fillText(text, x + 5, b.kind === 'indication' ? y + 16 : y + 9);
        drawn.push('board ' + text);
        lastLabel = x + g.measureText(text).width + 10;
      }
    }
    // Slowdowns: the warning point a triangle, start and end bars.
    for (const s of model.slowdowns) {
      const y = laneY('slowdowns', L);
      g.fillStyle = C.slow;
      if (s.warning !== null) {
        const x = cellX(s.warning);
        g.beginPath(); g.moveTo(x, y + 3); g.lineTo(x + 6, y + 16); g.lineTo(x - 6, y + 16); g.closePath(); g.fill();
      }
      for (const a of s.approach) g.fillRect(cellX(a) - 1, y + 12, 2, 5);
      const x0 = cellX(s.start), x1 = cellX(s.end !== null ? s.end : s.start);
      g.fillRect(x0 - 1, y + 3, 3, 14);
      g.fillRect(x1 - 1, y + 3, 3, 14);
      g.fillRect(x0, y + 9, Math.max(1, x1 - x0), 3);
      if (x1 - x0 > 10 || labels) { g.fillStyle = C.ink; g.fillText(s.speed + ' km/h', x0 + 4, y + 8); }
    }
    // Speed-reduction points: the author's filled, the protection pass's hollow.
    for (const r of derived.reductions) {
      const x = cellX(r.cell);
      if (x < L.left - 5 || x > L.right + 5) continue;
      const y = laneY('reductions', L) + 10;
      g.strokeStyle = C.reduction;
      g.fillStyle = C.reduction;
      g.beginPath();
      g.moveTo(x, y - 5); g.lineTo(x + 5, y); g.lineTo(x, y + 5); g.lineTo(x - 5, y); g.closePath();
      if (r.pass) { g.fillStyle = '#fff'; g.fill(); g.lineWidth = 1.5; g.stroke(); } else g.fill();
    }
    // Station names and their end markers.
    lastLabel = -1e9;
    for (const s of model.stations) {
      const x = xOf(s.position, L);
      if (x < L.left - 200 || x > L.right + 200) continue;
      const y = laneY('stations', L);
      g.fillStyle = s.time ? C.stop : C.pass;
      g.beginPath(); g.arc(x, y + 10, 4, 0, 7); g.fill();
      const text = s.name + (s.time ? ' ' + s.clock.replace(/:00$/, '') : '');
      g.font = s.time ? 'bold ' + FONT : FONT;
      if (x > lastLabel) {
        g.fillText(text, x + 6, y + 14);
        lastLabel = x + g.measureText(text).width + 10;
        drawn.push('station ' + s.name);
      }
      g.font = FONT;
    }
    // Diagnostics at their chainage.
    for (const d of model.diagnostics) {
      if (d.at === null) continue;
      const x = xOf(d.at, L);
      if (x < L.left - 5 || x > L.right + 5) continue;
      g.strokeStyle = d.severity === 'error' ? C.error : C.warning;
      g.fillStyle = g.strokeStyle;
      g.setLineDash([4, 3]);
      g.beginPath(); g.moveTo(x, L.top); g.lineTo(x, L.axesTop); g.stroke();
      g.setLineDash([]);
      g.beginPath(); g.moveTo(x - 6, 2); g.lineTo(x + 6, 2); g.lineTo(x, 14); g.closePath(); g.fill();
    }
    // The route's end.
    if (model.route_length > 0) {
      const x = xOf(model.route_length, L);
      g.strokeStyle = C.ink; g.setLineDash([6, 4]);
      g.beginPath(); g.moveTo(x, L.top); g.lineTo(x, L.axesTop); g.stroke(); g.setLineDash([]);
    }
    // What a search found, and the cell under the mouse.
    if (mark) {
      const x = xOf(mark.chainage, L);
      g.strokeStyle = '#0a7'; g.lineWidth = 2;
      g.beginPath(); g.moveTo(x, L.top); g.lineTo(x, L.axesTop); g.stroke();
    }
    if (hoverCell >= 0) {
      const x0 = cellX(hoverCell), x1 = cellX(hoverCell + 1);
      g.fillStyle = 'rgba(0,0,0,.12)';
      g.fillRect(x0, L.top, Math.max(1, x1 - x0), L.axesTop - L.top);
      g.strokeStyle = C.ink; g.lineWidth = 1;
      g.beginPath(); g.moveTo(x0, L.top); g.lineTo(x0, L.axesTop); g.stroke();
    }
    g.restore();

    // Axes: chainage in km, the posts under it, the value scales at the sides.
    g.fillStyle = C.ink;
    g.strokeStyle = C.muted;
    g.beginPath(); g.moveTo(L.left, L.axesTop + 0.5); g.lineTo(L.right, L.axesTop + 0.5); g.stroke();
    for (let t = Math.ceil(view.from / step) * step; t <= view.to; t += step) {
      const x = xOf(t, L);
      const text = step >= 1000 ? 'km ' + (t / 1000) : V.formatKm(t);
      g.fillText(text, x - g.measureText(text).width / 2, L.axesTop + 14);
      if (V.activeProgressions(model).length) {
        const p = V.postAt(t, model);
        if (p !== null) { g.fillStyle = C.muted; g.fillText('post ' + V.formatKm(p), x - 24, L.axesTop + 30); g.fillStyle = C.ink; }
      }
    }
    g.fillStyle = C.speed;
    for (let v = 0; v <= speedScale; v += 20) {
      const y = top(v / speedScale);
      if (y > L.top + 6) g.fillText(String(v), L.right + 4, y + 4);
    }
    g.fillText('km/h', L.right + 4, L.top);
    g.fillStyle = C.terrainEdge;
    g.fillText(Math.round(derived.maxE) + ' m', 2, yE(derived.maxE) + 4);
    g.fillText(Math.round(derived.minE) + ' m', 2, yE(derived.minE));
    g.fillStyle = C.muted;
    for (const name of LANES) g.fillText(name, 2, laneY(name, L) + 14);
  }

  // ---- the plan ----
  let planMap = null;
  function drawPlan() {
    const { g, w, h } = sized(planCanvas);
    const plan = model.plan;
    planMap = null;
    if (!plan) { g.fillStyle = C.muted; g.fillText('no plan', 10, 20); return; }
    const [first, last] = V.visibleCells(view, model);
    let minX = Infinity, maxX = -Infinity, minY = Infinity, maxY = -Infinity;
    const seen = (from, to) => {
      for (let i = from; i <= to; i++) {
        const p = plan[i];
        if (!p) continue;
        if (p[0] < minX) minX = p[0]; if (p[0] > maxX) maxX = p[0];
        if (p[1] < minY) minY = p[1]; if (p[1] > maxY) maxY = p[1];
      }
    };
    seen(first, last);
    if (!isFinite(minX)) seen(0, plan.length - 1);
    if (!isFinite(minX)) { g.fillStyle = C.muted; g.fillText('no plan', 10, 20); return; }
    const pad = 24, sx = (w - 2 * pad) / Math.max(maxX - minX, 1), sy = (h - 2 * pad) / Math.max(maxY - minY, 1);
    const s = Math.min(sx, sy, 50), cx = (minX + maxX) / 2, cy = (minY + maxY) / 2;
    const X = x => w / 2 + (x - cx) * s, Y = y => h / 2 - (y - cy) * s;
    planMap = { X, Y, first, last };
    const path = (from, to, stroke, width) => {
      const stride = Math.max(1, Math.floor((to - from) / 4000));
      g.beginPath();
      let open = false;
      for (let i = from; i <= to; i += stride) {
        const p = plan[i];
        if (!p) { open = false; continue; }
        if (open) g.lineTo(X(p[0]), Y(p[1])); else { g.moveTo(X(p[0]), Y(p[1])); open = true; }
      }
      g.strokeStyle = stroke; g.lineWidth = width; g.stroke();
    };
    path(0, plan.length - 1, '#c8c8c8', 1.5);
    path(first, last, C.ink, 2);
    for (const st of model.stations) {
      const p = plan[Math.min(plan.length - 1, Math.max(0, Math.round(st.position / model.cell_metres)))];
      if (!p) continue;
      g.fillStyle = st.time ? C.stop : '#fff';
      g.strokeStyle = st.time ? C.stop : C.pass;
      g.beginPath(); g.arc(X(p[0]), Y(p[1]), 4, 0, 7); g.fill(); g.stroke();
      g.fillStyle = st.time ? C.stop : C.ink;
      g.fillText(st.name, X(p[0]) + 7, Y(p[1]) + 4);
    }
    for (const d of model.diagnostics) {
      if (d.at === null) continue;
      const p = plan[Math.round(d.at / model.cell_metres)];
      if (!p) continue;
      g.fillStyle = d.severity === 'error' ? C.error : C.warning;
      g.fillRect(X(p[0]) - 4, Y(p[1]) - 4, 8, 8);
    }
    if (hoverCell >= 0 && plan[hoverCell]) {
      const p = plan[hoverCell];
      g.strokeStyle = '#000'; g.lineWidth = 2;
      g.beginPath(); g.arc(X(p[0]), Y(p[1]), 7, 0, 7); g.stroke();
    }
    g.fillStyle = C.muted;
    g.fillText('N ↑   ' + V.formatKm(view.from) + ' – ' + V.formatKm(view.to) + ' km', 8, h - 8);
  }
  // The visible cell whose plan point lies nearest the mouse.
  function planCellAt(x, y) {
    if (!planMap) return -1;
    let best = -1, bestD = 400;
    const stride = Math.max(1, Math.floor((planMap.last - planMap.first) / 5000));
    for (let i = planMap.first; i <= planMap.last; i += stride) {
      const p = model.plan[i];
      if (!p) continue;
      const dx = planMap.X(p[0]) - x, dy = planMap.Y(p[1]) - y, d = dx * dx + dy * dy;
      if (d < bestD) { bestD = d; best = i; }
    }
    return best;
  }

  // ---- the mouse and the keys ----
  function showTooltip(cell, ev) {
    if (cell < 0) { tooltip.hidden = true; return; }
    tooltip.textContent = V.tooltipLines(model, cell, derived.byCell).join('\n');
    tooltip.hidden = false;
    const r = tooltip.getBoundingClientRect();
    let x = ev.clientX + 14, y = ev.clientY + 14;
    if (x + r.width > innerWidth) x = ev.clientX - r.width - 14;
    if (y + r.height > innerHeight) y = ev.clientY - r.height - 14;
    tooltip.style.left = Math.max(0, x) + 'px';
    tooltip.style.top = Math.max(0, y) + 'px';
  }
  function hover(cell, ev) {
    if (cell !== hoverCell) { hoverCell = cell; redraw(); }
    showTooltip(cell, ev);
  }

  let drag = null;
  function chainageUnder(canvas, ev) {
    const r = canvas.getBoundingClientRect(), x = ev.clientX - r.left, y = ev.clientY - r.top;
    if (canvas === profileCanvas) {
      const L = profileLayout(r.width, r.height);
      if (x < L.left || x > L.right) return null;
      return chOf(x, L);
    }
    const cell = planCellAt(x, y);
    return cell < 0 ? null : cell * model.cell_metres;
  }
  for (const canvas of [profileCanvas, planCanvas]) {
    canvas.addEventListener('wheel', ev => {
      ev.preventDefault();
      const at = chainageUnder(canvas, ev);
      const factor = Math.pow(1.0015, -ev.deltaY * (ev.deltaMode === 1 ? 20 : 1));
      setView(V.zoom(view, factor, at === null ? (view.from + view.to) / 2 : at, model));
    }, { passive: false });
    canvas.addEventListener('pointerdown', ev => {
      const r = canvas.getBoundingClientRect();
      drag = { canvas, x: ev.clientX, start: view, at: chainageUnder(canvas, ev), width: r.width };
      canvas.setPointerCapture(ev.pointerId);
      canvas.classList.add('dragging');
    });
    canvas.addEventListener('pointerup', ev => {
      drag = null;
      canvas.releasePointerCapture(ev.pointerId);
      canvas.classList.remove('dragging');
    });
    canvas.addEventListener('pointerleave', () => { if (!drag) { hoverCell = -1; tooltip.hidden = true; redraw(); } });
  }
  profileCanvas.addEventListener('pointermove', ev => {
    const r = profileCanvas.getBoundingClientRect();
    const L = profileLayout(r.width, r.height);
    if (drag && drag.canvas === profileCanvas) {
      const metres = (ev.clientX - drag.x) / (L.right - L.left) * (drag.start.to - drag.start.from);
      setView(V.pan(drag.start, -metres, model));
      return;
    }
    const ch = chainageUnder(profileCanvas, ev);
    hover(ch === null ? -1 : Math.floor(ch / model.cell_metres), ev);
  });
  planCanvas.addEventListener('pointermove', ev => {
    if (drag && drag.canvas === planCanvas) {
      // Drags the track under the mouse: the chainage grabbed follows it.
      const now = chainageUnder(planCanvas, ev);
      if (now !== null && drag.at !== null) setView(V.pan(view, drag.at - now, model));
      return;
    }
    const r = planCanvas.getBoundingClientRect();
    hover(planCellAt(ev.clientX - r.left, ev.clientY - r.top), ev);
  });

  function zoomBy(f) { setView(V.zoom(view, f, (view.from + view.to) / 2, model)); }
  $('zoom-in').addEventListener('click', () => zoomBy(2));
  $('zoom-out').addEventListener('click', () => zoomBy(0.5));
  $('fit').addEventListener('click', () => { mark = null; setView(V.fit(model)); });
  $('find').addEventListener('submit', ev => {
    ev.preventDefault();
    const q = $('query').value, found = V.search(q, model);
    // Found, the keys go back to the map.
    if (found) { go(found); $('query').blur(); } else $('found').textContent = 'nothing named "' + q + '"';
  });
  document.addEventListener('keydown', ev => {
    if (ev.target instanceof HTMLInputElement || ev.ctrlKey || ev.metaKey || ev.altKey) return;
    const w = view.to - view.from;
    switch (ev.key) {
      case '+': case '=': zoomBy(2); break;
      case '-': case '_': zoomBy(0.5); break;
      case 'f': case 'F': mark = null; setView(V.fit(model)); break;
      case 'ArrowLeft': setView(V.pan(view, -w / 5, model)); break;
      case 'ArrowRight': setView(V.pan(view, w / 5, model)); break;
      case '/': ev.preventDefault(); $('query').focus(); return;
      default: return;
    }
    ev.preventDefault();
  });
  window.addEventListener('resize', redraw);

  // ---- a served page takes each rebuild, keeping its view ----
  function take(next) {
    model = next;
    derived = derive(model);
    view = V.limit(view, model);
    furnish();
    redraw();
    window.__sbView.updates++;
  }
  const live = document.querySelector('meta[name="sb-live"]');
  if (live && typeof EventSource === 'function' && /^https?:$/.test(location.protocol)) {
    const status = $('live');
    const events = new EventSource('events');
    events.onopen = () => { status.textContent = '● following the texts'; };
    events.onerror = () => { status.textContent = '○ server gone'; };
    events.onmessage = () => {
      fetch('model.json', { cache: 'no-store' }).then(r => r.json()).then(take).catch(() => { status.textContent = '○ no model'; });
    };
  }

  furnish();
  redraw();
})();
