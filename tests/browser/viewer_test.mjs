// The route viewer in Debian's Chromium, headless, driven over the DevTools
// protocol by puppeteer-core: the page `view` writes for the Valle example,
// `serve` following an edit of the texts, and frame times on the largest
// scenario. Run by run.sh, which skips (77) when Chromium or the packages
// are missing.
//
//   node viewer_test.mjs PROGRAM EXAMPLES_VALLE WRITE_LARGEST OUT_DIR
import assert from 'node:assert/strict';
import { spawn, execFileSync } from 'node:child_process';
import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import { pathToFileURL } from 'node:url';
import puppeteer from 'puppeteer-core';

const [program, valle, writeLargest, outDir] = process.argv.slice(2);
const chromium = process.env.CHROMIUM || '/usr/bin/chromium';
const work = fs.mkdtempSync(path.join(os.tmpdir(), 'sb-viewer-'));
const sleep = ms => new Promise(r => setTimeout(r, ms));
let failures = 0;

async function step(name, body) {
  const t0 = Date.now();
  try {
    await body();
    console.log(`ok   ${name} (${Date.now() - t0} ms)`);
  } catch (e) {
    failures++;
    console.log(`FAIL ${name}\n${e.stack || e}`);
  }
}

function copyValle(into) {
  fs.mkdirSync(into, { recursive: true });
  for (const f of ['Valle_linea.txt', 'Valle_101-.txt']) fs.copyFileSync(path.join(valle, f), path.join(into, f));
}

// Every request the page makes is recorded; any that is not the page
// itself (or, served, its own server) is refused.
async function openPage(browser, url, own) {
  const page = await browser.newPage();
  await page.setViewport({ width: 1400, height: 860 });
  const outside = [];
  await page.setRequestInterception(true);
  page.on('request', r => {
    if (own(r.url())) r.continue();
    else { outside.push(r.url()); r.abort(); }
  });
  const errors = [];
  page.on('pageerror', e => errors.push(String(e)));
  await page.goto(url, { waitUntil: 'load' });
  await page.waitForFunction(() => window.__sbView && window.__sbView.frames.length > 0);
  return { page, outside, errors };
}

const view = page => page.evaluate(() => ({ ...window.__sbView.view }));
const centre = v => (v.from + v.to) / 2;

async function hoverChainage(page, chainage) {
  const p = await page.evaluate(ch => window.__sbView.screenPoint(ch), chainage);
  await page.mouse.move(p.x, p.y);
  await page.waitForFunction(() => !document.getElementById('tooltip').hidden);
  return page.$eval('#tooltip', t => t.textContent);
}

async function search(page, text) {
  await page.click('#query', { clickCount: 3 });
  await page.keyboard.type(text);
  await page.keyboard.press('Enter');
  await sleep(100);
}

function get(port, pathName) {
  return new Promise((resolve, reject) => {
    http.get({ host: '127.0.0.1', port, path: pathName }, res => {
      let body = '';
      res.on('data', d => { body += d; });
      res.on('end', () => resolve({ status: res.statusCode, body }));
    }).on('error', reject);
  });
}

function listing(dir) { return fs.readdirSync(dir).sort().map(f => f + ':' + fs.statSync(path.join(dir, f)).size); }

const browser = await puppeteer.launch({
  executablePath: chromium,
  headless: true,
  args: ['--no-sandbox', '--disable-gpu', '--no-first-run', '--disable-extensions'],
});

try {
  // ---- the page of `view`, opened from the file system ----
  const viewDir = path.join(work, 'view');
  copyValle(viewDir);
  const html = path.join(viewDir, 'Valle_101.html');
  execFileSync(program, ['view', '--route', 'Valle', '--train', '101', '--dir', viewDir]);
  const pageUrl = pathToFileURL(html).href;
  console.log(`page size: ${fs.statSync(html).size} bytes (Valle)`);
  const { page, outside, errors } = await openPage(browser, pageUrl, u => u === pageUrl || u.startsWith(pageUrl + '#'));

  await step('every station, a board and a curve are drawn', async () => {
    const drawn = await page.evaluate(() => window.__sbView.drawn);
    for (const s of ['VALLE', 'PONTE ROSSO', 'COLLE']) assert.ok(drawn.includes('station ' + s), s + ' in ' + drawn);
    const rows = await page.$$eval('#stations tbody tr td:first-child', tds => tds.map(t => t.textContent));
    assert.deepEqual(rows, ['VALLE', 'PONTE ROSSO', 'COLLE']);
    assert.ok(drawn.includes('board (Km 5+000)'), drawn.join(', '));
    assert.ok(drawn.some(d => /^curve R \d+ (left|right)$/.test(d)), drawn.join(', '));
  });

  await step('a cell\'s tooltip shows its values and the row behind them', async () => {
    await search(page, 'cell 37');
    const text = await hoverChainage(page, 37 * 50 + 25);
    assert.match(text, /^cell 37 {2}chainage 1850 m$/m);
    assert.match(text, /kind signal/);
    assert.match(text, /values s1=4 d1=1 s2=0 d2=0 s3=0 d3=0 rapp=0 sx\*3\+dx=8/);
    assert.match(text, /from Valle_101-\.txt:29 \(segnale\)/);
    // The same place is marked on the plan.
    assert.equal(await page.evaluate(() => window.__sbView.hoverCell), 37);
  });

  await step('a point of the protection pass is told apart from the author\'s', async () => {
    const model = await page.evaluate(() => window.__sbView.model);
    const point = model.items.find(i => i.pass === 'added');
    assert.ok(point, 'a point added by the pass');
    await search(page, 'cell ' + point.cell);
    const text = await hoverChainage(page, point.cell * 50 + 25);
    assert.match(text, /added by the protection pass for the slowdown at Valle_101-\.txt:27/);
  });

  await step('searching a station moves the view there, and the hash follows', async () => {
    await page.keyboard.press('f');
    await search(page, 'colle');
    const v = await view(page);
    assert.ok(Math.abs(centre(v) - 19000) < 1, JSON.stringify(v));
    assert.ok(v.to - v.from < 5000);
    await sleep(300);
    assert.match(await page.evaluate(() => location.hash), /^#c=19000&w=\d+$/);
  });

  await step('wheel, drag, keys and fit', async () => {
    await page.keyboard.press('f');
    const whole = await view(page);
    const p = await page.evaluate(() => window.__sbView.screenPoint(10000));
    await page.mouse.move(p.x, p.y);
    await page.mouse.wheel({ deltaY: -600 });
    await sleep(50);
    const zoomed = await view(page);
    assert.ok(zoomed.to - zoomed.from < (whole.to - whole.from) / 2, JSON.stringify(zoomed));
    await page.mouse.down();
    await page.mouse.move(p.x - 200, p.y, { steps: 4 });
    await page.mouse.up();
    const dragged = await view(page);
    assert.ok(dragged.from > zoomed.from, 'drag to the left moves on');
    await page.mouse.move(5, 5);
    await page.keyboard.press('+');
    const closer = await view(page);
    assert.ok(Math.abs((closer.to - closer.from) * 2 - (dragged.to - dragged.from)) < 1);
    await page.keyboard.press('-');
    await page.keyboard.press('f');
    assert.deepEqual(await view(page), whole);
  });

  await step('a shared address opens the same view', async () => {
    const p2 = await openPage(browser, pageUrl + '#c=10000&w=1500', u => u.startsWith(pageUrl));
    assert.deepEqual(await view(p2.page), { from: 9250, to: 10750 });
    await p2.page.close();
  });

  await step('a click in the diagnostics or stations table moves the view', async () => {
    await page.keyboard.press('f');
    await page.click('#stations tbody tr:nth-child(2)');
    assert.ok(Math.abs(centre(await view(page)) - 10000) < 1);
  });

  await step('screenshot', async () => {
    await page.$eval('#query', q => { q.value = ''; });
    await page.$eval('#found', f => { f.textContent = ''; });
    await page.keyboard.press('f');
    await page.mouse.move(5, 5);
    await sleep(100);
    const shot = path.join(outDir, 'route-viewer.png');
    await page.screenshot({ path: shot });
    console.log('screenshot: ' + shot);
  });

  await step('the page asks for nothing outside itself and throws nothing', async () => {
    assert.deepEqual(outside, []);
    assert.deepEqual(errors, []);
  });
  await page.close();

  // ---- `serve` following the texts ----
  await step('serve: the page follows an edit, keeps its view, shows errors over the last good build', async () => {
    const dir = path.join(work, 'serve');
    copyValle(dir);
    const before = listing(dir);
    const server = spawn(program, ['serve', '--route', 'Valle', '--train', '101', '--dir', dir], { stdio: ['ignore', 'pipe', 'pipe'] });
    let stderr = '';
    server.stderr.on('data', d => { stderr += d; });
    const exited = new Promise(r => server.on('exit', (code, signal) => r({ code, signal })));
    try {
      const first = await new Promise((resolve, reject) => {
        let out = '';
        server.stdout.on('data', d => {
          out += d;
          if (out.includes('\n')) resolve(out.split('\n')[0]);
        });
        server.on('exit', () => reject(new Error('serve ended: ' + stderr)));
      });
      const m = /^http:\/\/127\.0\.0\.1:(\d+)\/$/.exec(first);
      assert.ok(m, 'first line: ' + first);
      const port = Number(m[1]);
      for (const p of ['/nothing', '/Valle_linea.txt', '/../Valle_linea.txt', '/%2e%2e/Valle_linea.txt', '//etc/passwd'])
        assert.equal((await get(port, p)).status, 404, p);
      assert.equal((await get(port, '/model.json')).status, 200);

      const served = await openPage(browser, first, u => u.startsWith(first));
      const p = served.page;
      await p.waitForFunction(() => document.getElementById('live').textContent.includes('following'));
      await search(p, 'PONTE ROSSO');
      const kept = await view(p);
      const updates = await p.evaluate(() => window.__sbView.updates);

      const train = path.join(dir, 'Valle_101-.txt');
      const text = fs.readFileSync(train, 'latin1');
      const t0 = Date.now();
      fs.writeFileSync(train, text.replace('COLLE', 'COLLINA'), 'latin1');
      await p.waitForFunction(() => [...document.querySelectorAll('#stations td')].some(t => t.textContent === 'COLLINA'),
        { timeout: 5000 });
      console.log(`     page updated ${Date.now() - t0} ms after the edit`);
      assert.ok(Date.now() - t0 < 1500, 'updated within a second and a half');
      assert.deepEqual(await view(p), kept);
      assert.ok((await p.evaluate(() => window.__sbView.updates)) > updates);

      // A signal in the cell of another: the error shows, the route stays.
      fs.writeFileSync(train, text.replace('COLLE', 'COLLINA').replace('[codici]', 'segnale,   1800,   2, 4, 0,  0, 0,    2,  1,0,0, 0\r\n[codici]'), 'latin1');
      await p.waitForFunction(() => !document.getElementById('stale').hidden, { timeout: 5000 });
      const diag = await p.$$eval('#diagnostics tbody tr', trs => trs.map(t => t.textContent));
      assert.ok(diag.some(d => d.includes('error 16')), diag.join('\n'));
      const names = await p.$$eval('#stations tbody tr td:first-child', tds => tds.map(t => t.textContent));
      assert.deepEqual(names, ['VALLE', 'PONTE ROSSO', 'COLLINA']);
      assert.deepEqual(await view(p), kept);
      assert.deepEqual(served.outside, []);
      assert.deepEqual(served.errors, []);
      await p.close();
    } finally {
      server.kill('SIGINT');
    }
    // Ending is asserted, not its speed: under the sanitizers on a busy
    // machine the server's threads take seconds to wind down.
    const end = await Promise.race([exited, sleep(30000).then(() => null)]);
    assert.ok(end, 'serve ends on Ctrl-C');
    assert.deepEqual(end, { code: 0, signal: null }, stderr);
    const after = listing(dir).filter(f => !f.startsWith('Valle_101-.txt'));
    assert.deepEqual(after, before.filter(f => !f.startsWith('Valle_101-.txt')), 'serve writes nothing');
  });

  // ---- frame times on the largest scenario the format allows ----
  await step('frame times on 1,000 km, 20,000 cells', async () => {
    const dir = path.join(work, 'largest');
    fs.mkdirSync(dir);
    const [route, train] = execFileSync(writeLargest, [dir]).toString().trim().split(' ');
    const out = path.join(dir, 'largest.html');
    try {
      execFileSync(program, ['view', '--route', route, '--train', train, '--dir', dir, '--html', out], { stdio: 'pipe' });
    } catch (e) {
      if (e.status !== 1) throw e;  // errors in the texts are drawn too
    }
    const url = pathToFileURL(out).href;
    const { page: big, outside: away } = await openPage(browser, url, u => u.startsWith(url));
    const cells = await big.evaluate(() => window.__sbView.model.cell_count);
    await big.evaluate(() => { window.__sbView.frames.length = 0; });
    const p = await big.evaluate(() => window.__sbView.screenPoint(500000));
    await big.mouse.move(p.x, p.y);
    for (let i = 0; i < 30; i++) { await big.mouse.wheel({ deltaY: -120 }); await sleep(16); }
    await big.mouse.down();
    for (let i = 0; i < 30; i++) { await big.mouse.move(p.x - i * 10, p.y); await sleep(16); }
    await big.mouse.up();
    for (let i = 0; i < 30; i++) { await big.mouse.wheel({ deltaY: 120 }); await sleep(16); }
    await big.keyboard.press('f');
    await sleep(100);
    const frames = (await big.evaluate(() => window.__sbView.frames.slice())).sort((a, b) => a - b);
    const at = q => frames[Math.min(frames.length - 1, Math.floor(q * frames.length))].toFixed(1);
    console.log(`     page size: ${fs.statSync(out).size} bytes, ${cells} cells`);
    console.log(`     frame times over ${frames.length} frames (drawing both canvases): median ${at(0.5)} ms, ` +
      `95th percentile ${at(0.95)} ms, longest ${frames[frames.length - 1].toFixed(1)} ms`);
    assert.ok(frames.length > 20);
    assert.deepEqual(away, []);
    await big.close();
  });
} finally {
  await browser.close();
  fs.rmSync(work, { recursive: true, force: true });
}
console.log(failures ? `${failures} failed` : 'all passed');
process.exit(failures ? 1 : 0);
