// The route viewer's own logic, without a browser: node --test.
'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const path = require('node:path');
const V = require(path.join(__dirname, '../../src/view/view_logic.js'));

// A small route: 400 cells (20 km), two stations, a board, and one
// progression that makes the posts read 100 km at chainage 5000.
function route(progressions) {
  const n = 400;
  const column = v => new Array(n).fill(v);
  return {
    cell_metres: 50, cell_count: n,
    cells: { kind: column(0), speed: column(100), gradient: column(5), adhesion: column(100), mountain: column(0),
      approach: column(0) },
    items: [{ cell: 36, name: 'signal', values: 's1=4 d1=1', src: 'R_1-.txt:12', row: 'segnale' },
      { cell: 30, name: 'reduction point', values: 'value=180', src: null, row: null, pass: 'added', pass_for: 'R_1-.txt:20' }],
    stations: [{ name: 'VALLE', start: 700, end: 1300, position: 1000 }, { name: 'PONTE ROSSO', start: 9700, end: 10300, position: 10000 }],
    boards: [{ kind: 'indication', cell: 101, text: '(Km 5+000)' }],
    progressions: progressions || [{ start: 0, value: 0, flag: 0 }, { start: 0, value: 0, flag: 0 }, { start: 0, value: 0, flag: 0 }],
    diagnostics: [{ severity: 'error', code: 16, chainage: 1800, at: 1800, message: 'the cell of a signal is already taken' }],
  };
}

test('zoom keeps the place under the mouse and stays within the line', () => {
  const m = route();
  const v = V.zoom({ from: 0, to: 20000 }, 4, 5000, m);
  assert.equal(v.to - v.from, 5000);
  assert.ok(Math.abs(v.from + 0.25 * (v.to - v.from) - 5000) < 1e-9);
  for (const [view, factor, at, want] of [
    [{ from: 0, to: 20000 }, 0.1, 10000, { from: 0, to: 20000 }],          // never wider than the line
    [{ from: 100, to: 200 }, 1000, 150, { from: 140, to: 160 }],           // never closer than 20 m
    [{ from: 19000, to: 20000 }, 0.5, 19900, { from: 18000, to: 20000 }],  // kept inside at the end
  ])
    assert.deepEqual(V.zoom(view, factor, at, m), want);
  assert.deepEqual(V.pan({ from: 1000, to: 2000 }, -5000, m), { from: 0, to: 1000 });
});

test('the hash holds the view and reads back', () => {
  const m = route();
  const v = { from: 4000, to: 7000 };
  assert.equal(V.toHash(v), '#c=5500&w=3000');
  assert.deepEqual(V.fromHash(V.toHash(v), m), v);
  for (const bad of ['', '#', '#c=abc&w=1', '#w=100&c=5'])
    assert.equal(V.fromHash(bad, m), null, bad);
});

test('search finds cells, chainages, kilometre posts, stations and boards', () => {
  const m = route();
  const cases = [
    ['cell 120', 6000], ['#120', 6000], ['12500', 12500], ['12500 m', 12500], ['km 12.5', 12500], ['12+500', 12500],
    ['12,5 km', 12500], ['ponte', 10000], ['VALLE', 1000], ['km 5+000', 5000], ['(Km 5', 5050],
  ];
  for (const [q, at] of cases) {
    const found = V.search(q, m);
    assert.ok(found, q);
    assert.equal(found.chainage, at, q);
  }
  for (const q of ['', 'cell 400', '99999', 'nowhere']) assert.equal(V.search(q, m), null, q);
});

test('posts follow the progressions', () => {
  const m = route([{ start: 5000, value: 100000, flag: 0 }, { start: 0, value: 0, flag: 0 }, { start: 0, value: 0, flag: 0 }]);
  assert.equal(V.postAt(4000, m), null);
  assert.equal(V.postAt(6000, m), 101000);
  assert.equal(V.chainageOfPost(101500, m), 6500);
  assert.equal(V.search('km 101+500', m).chainage, 6500);
  assert.equal(V.chainageOfPost(5000, m), null);
  assert.equal(V.postAt(6000, route()), null);
});

test('the tooltip shows a cell as the dump prints it, with its rows', () => {
  const m = route();
  const lines = V.tooltipLines(m, 36);
  assert.deepEqual(lines, [
    'cell 36  chainage 1800 m',
    'kind signal',
    'approach 0  mountain 0',
    'speed 100 km/h  gradient +5 per mille  adhesion 100',
    'values s1=4 d1=1',
    'from R_1-.txt:12 (segnale)',
    'error 16: the cell of a signal is already taken',
  ]);
  assert.ok(V.tooltipLines(m, 30).includes('added by the protection pass for the slowdown at R_1-.txt:20'));
  assert.equal(V.tooltipLines(m, 5)[1], 'kind empty');
  assert.deepEqual(V.tooltipLines(m, 400), []);
});

test('elevation adds up the gradients; steps are round', () => {
  const e = V.elevations(route());
  assert.equal(e.length, 401);
  assert.ok(Math.abs(e[400] - 100) < 1e-9);
  assert.deepEqual([V.niceStep(20000, 10), V.niceStep(73, 5), V.niceStep(0, 5)], [2000, 20, 1]);
  assert.equal(V.formatKm(12345), '12.345');
  assert.equal(V.formatKm(-50), '-0.050');
});
