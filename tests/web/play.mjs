// Plays the browser build in Debian's chromium with a phone profile, through real touches on
// the on-screen controls, and checks what a player on a phone would see.
//
//   node tests/web/play.mjs SITE_DIR OUT_DIR
//
// SITE_DIR is the built page (build/web/site); screenshots and figures go to OUT_DIR. The page
// is served from 127.0.0.1 only. Exits 0 when every check holds.
import { chromium } from 'playwright-core';
import fs from 'node:fs';
import http from 'node:http';
import path from 'node:path';
import zlib from 'node:zlib';

const [siteArg, out] = process.argv.slice(2);
const site = siteArg && path.resolve(siteArg);
if (!siteArg || !out) {
  console.error('usage: node play.mjs SITE_DIR OUT_DIR');
  process.exit(2);
}
fs.mkdirSync(out, { recursive: true });

// The page with everything it loads, gzipped, at most this many bytes.
const SIZE_BUDGET = 700 * 1000;
const CHROMIUM = process.env.CHROMIUM || '/usr/bin/chromium';
const LANDSCAPE = { width: 844, height: 390 };
const PORTRAIT = { width: 390, height: 844 };

let failures = 0;
function check(ok, what) {
  console.log(`${ok ? 'ok  ' : 'FAIL'} ${what}`);
  if (!ok) failures++;
  return ok;
}
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// --- a static server on loopback that gzips like a real one and counts what went out --------
const types = { '.html': 'text/html; charset=utf-8', '.js': 'text/javascript', '.wasm': 'application/wasm' };
const served = new Map(); // file → gzipped bytes
const server = http.createServer((req, res) => {
  const name = decodeURIComponent(new URL(req.url, 'http://localhost').pathname).replace(/^\/+/, '') || 'index.html';
  const file = path.join(site, path.normalize(name));
  if (!file.startsWith(path.resolve(site)) || !fs.existsSync(file) || !fs.statSync(file).isFile()) {
    res.writeHead(404);
    res.end();
    return;
  }
  const body = zlib.gzipSync(fs.readFileSync(file), { level: 9 });
  served.set(name, body.length);
  res.writeHead(200, {
    'Content-Type': types[path.extname(file)] || 'application/octet-stream',
    'Content-Encoding': 'gzip',
    'Cache-Control': 'no-store',
  });
  res.end(body);
});
await new Promise((r) => server.listen(0, '127.0.0.1', r));
const url = `http://127.0.0.1:${server.address().port}/`;

const browser = await chromium.launch({
  executablePath: CHROMIUM,
  args: ['--no-sandbox', '--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--ignore-gpu-blocklist',
    '--autoplay-policy=user-gesture-required'],
});

function phone(viewport) {
  return browser.newContext({ viewport, deviceScaleFactor: 3, isMobile: true, hasTouch: true });
}

async function open(context, log) {
  const page = await context.newPage();
  page.on('console', (m) => log.push(m.text()));
  page.on('pageerror', (e) => log.push(`pageerror: ${e.message}`));
  await page.goto(url);
  await page.waitForFunction(() => window.Module && Module.paperdoorFrames > 2, null, { timeout: 30000 });
  return page;
}

const ui = (page) => page.evaluate(() => JSON.parse(UTF8ToString(Module._paperdoor_describe_ui())));

async function find(page, name, { tappable = true, timeout = 15000 } = {}) {
  const until = Date.now() + timeout;
  for (;;) {
    const e = (await ui(page)).elements.find((x) => x.name === name && (!tappable || x.tap));
    if (e) return e;
    if (Date.now() > until) throw new Error(`no ${tappable ? 'tappable ' : ''}${name} on screen`);
    await sleep(50);
  }
}

async function waitForText(page, name, pattern, timeout = 15000) {
  const until = Date.now() + timeout;
  for (;;) {
    const e = (await ui(page)).elements.find((x) => x.name === name && pattern.test(x.text || ''));
    if (e) return e.text;
    if (Date.now() > until) return null;
    await sleep(50);
  }
}

// Where a finger lands on a control: as near its middle as reaches it.
const centre = (e) => (e.tap ? { x: e.tap[0], y: e.tap[1] } : { x: e.x + e.w / 2, y: e.y + e.h / 2 });

// Touches through the browser's own touch input (CDP), several fingers at once. Each event
// carries the fingers down now; the browser presses, moves and lifts by the difference.
class Fingers {
  constructor(page) {
    this.page = page;
    this.down = new Map();
    this.cdp = null;
  }
  async send(type) {
    this.cdp ||= await this.page.context().newCDPSession(this.page);
    const touchPoints = [...this.down.entries()].map(([id, p]) => ({ x: p.x, y: p.y, id }));
    await this.cdp.send('Input.dispatchTouchEvent', { type, touchPoints });
  }
  async press(id, p) {
    this.down.set(id, p);
    await this.send('touchStart');
  }
  async release(id) {
    this.down.delete(id);
    await this.send(this.down.size ? 'touchMove' : 'touchEnd');
  }
  async tap(p, hold = 60) {
    await this.press(99, p);
    await sleep(hold);
    await this.release(99);
  }
}

async function fps(page, ms = 2000) {
  const a = await page.evaluate(() => [Module.paperdoorFrames, performance.now()]);
  await sleep(ms);
  const b = await page.evaluate(() => [Module.paperdoorFrames, performance.now()]);
  return ((b[0] - a[0]) * 1000) / (b[1] - a[1]);
}

const prefs = (page) => page.evaluate(() => localStorage.getItem('paperdoor.prefs') || '');
const pref = (text, key) => {
  const m = new RegExp(`^${key} (-?\\d+)$`, 'm').exec(text);
  return m ? Number(m[1]) : 0;
};

const figures = {};
try {
  // --- landscape phone: start, size, first frame ---------------------------------------------
  const log = [];
  const context = await phone(LANDSCAPE);
  const page = await open(context, log);
  figures.firstFrameMs = Math.round(await page.evaluate(() => Module.paperdoorFirstFrameMs));
  const bytes = [...served.values()].reduce((a, b) => a + b, 0);
  figures.gzipBytes = Object.fromEntries(served);
  check(bytes <= SIZE_BUDGET, `page and what it loads: ${bytes} bytes gzipped (budget ${SIZE_BUDGET})`);
  const shape = await ui(page);
  check(shape.canvas[0] >= LANDSCAPE.width * 2 && shape.canvas[1] >= LANDSCAPE.height * 2,
    `canvas drawn at ${shape.canvas.join('×')} pixels on an ${LANDSCAPE.width}×${LANDSCAPE.height} 3× screen`);
  const play = await find(page, 'Play');
  figures.menuFps3x = Math.round(await fps(page));
  await page.screenshot({ path: path.join(out, 'landscape-menu.png') });

  // --- level 1, won with touches on the on-screen controls only --------------------------------
  const fingers = new Fingers(page);
  await fingers.tap(centre(play));
  check(await waitForText(page, 'GameLevelText', /^1\. /) !== null, 'Play starts level 1');
  const right = centre(await find(page, 'Right'));
  const jump = centre(await find(page, 'JumpButton'));
  await page.screenshot({ path: path.join(out, 'landscape-level1.png') });
  figures.levelFps3x = Math.round(await fps(page, 1000));
  const playerX = () => page.evaluate(() => Module._paperdoor_player_x());
  // Run right and jump the first pit, stop under the paper and jump straight up for it (the
  // door opens), then run on and jump the second pit into the exit. Touches are timed by where
  // the character is, as a player would, not by the clock.
  const until = Date.now() + 25000;
  const trace = [];
  const reach = async (x) => {
    for (let at = NaN; !(at >= x) && Date.now() < until; at = await playerX())
      if (process.env.PAPERDOOR_WEB_DEBUG) trace.push(at);
  };
  const settle = async () => {
    for (let a = await playerX(), b = NaN; a !== b && Date.now() < until; await sleep(150)) [b, a] = [a, await playerX()];
  };
  const jumpOnce = async () => {
    if (process.env.PAPERDOOR_WEB_DEBUG) console.log('jump at', await playerX());
    await fingers.press(2, jump);
    await sleep(80);
    await fingers.release(2);
  };
  await fingers.press(1, right);
  await reach(-12.6);
  await jumpOnce();
  await reach(-1.3);
  await fingers.release(1);
  await settle();
  await jumpOnce();
  await sleep(1500);
  if (process.env.PAPERDOOR_WEB_DEBUG) await page.screenshot({ path: path.join(out, 'landscape-level1-paper.png') });
  await fingers.press(1, right);
  await reach(3.9);
  await jumpOnce();
  if (process.env.PAPERDOOR_WEB_DEBUG) console.log(trace.filter((v, i) => i % 10 == 0).map((v) => v.toFixed(2)).join(' '));
  let won = null;
  while (!won && Date.now() < until) {
    won = pref(await prefs(page), 'levels') >= 2 ? true : null;
    await sleep(50);
  }
  await fingers.release(1);
  if (!won) await page.screenshot({ path: path.join(out, 'landscape-level1-lost.png') });
  check(won === true, `level 1 won by touch (stored level ${pref(await prefs(page), 'levels')})`);
  check(await waitForText(page, 'GameLevelText', /^2\. /, 8000) !== null, 'level 2 follows');

  // --- reload: the stored level and the mute switch survive -----------------------------------
  await page.reload();
  await page.waitForFunction(() => window.Module && Module.paperdoorFrames > 2, null, { timeout: 30000 });
  check(pref(await prefs(page), 'levels') === 2, 'the stored level survives a reload');
  await fingers.tap(centre(await find(page, 'Play')));
  check(await waitForText(page, 'GameLevelText', /^2\. /) !== null, 'Play after a reload goes on at level 2');
  await page.close();

  // --- back gesture on level 13 -----------------------------------------------------------------
  const page13 = await open(context, log);
  await page13.evaluate(() => {
    // Level 13 as the stored level, written the way the game writes it.
    const body = 'paperdoor-prefs 1\nlevels 13\n';
    let c = 0xffffffff;
    for (const ch of new TextEncoder().encode(body)) {
      c ^= ch;
      for (let k = 0; k < 8; k++) c = (c >>> 1) ^ (0xedb88320 & -(c & 1));
    }
    localStorage.setItem('paperdoor.prefs', `${body}end ${((c ^ 0xffffffff) >>> 0).toString(16).padStart(8, '0')}\n`);
  });
  await page13.reload();
  await page13.waitForFunction(() => window.Module && Module.paperdoorFrames > 2, null, { timeout: 30000 });
  const f13 = new Fingers(page13);
  await f13.tap(centre(await find(page13, 'Play')));
  check(await waitForText(page13, 'GameLevelText', /^13\. /) !== null, 'level 13 starts from the stored level');
  await sleep(600);
  await page13.evaluate(() => history.back());
  check(await waitForText(page13, 'GameLevelText', /^14\. /, 8000) !== null, 'the back gesture wins level 13');
  check(pref(await prefs(page13), 'levels') === 14, 'and stores level 14');
  check(page13.url() === url, 'the page stays open after the back gesture');
  await page13.screenshot({ path: path.join(out, 'landscape-level14.png') });
  await page13.close();
  await context.close();
  check(!log.some((l) => l.startsWith('pageerror')), 'no script errors in the page');
  fs.writeFileSync(path.join(out, 'landscape-log.txt'), log.join('\n'));

  // --- portrait phone: the menu and a level fit, a tap works ----------------------------------
  const plog = [];
  const pctx = await phone(PORTRAIT);
  const ppage = await open(pctx, plog);
  await fingers.page; // (landscape fingers are done)
  await ppage.screenshot({ path: path.join(out, 'portrait-menu.png') });
  const pf = new Fingers(ppage);
  await pf.tap(centre(await find(ppage, 'Play')));
  check(await waitForText(ppage, 'GameLevelText', /^1\. /) !== null, 'portrait: Play starts level 1');
  figures.portraitFps3x = Math.round(await fps(ppage, 1000));
  await ppage.screenshot({ path: path.join(out, 'portrait-level1.png') });
  await pctx.close();
} catch (e) {
  check(false, `the run went through (${e.message})`);
} finally {
  fs.writeFileSync(path.join(out, 'figures.json'), JSON.stringify(figures, null, 2));
  console.log(JSON.stringify(figures));
  await browser.close();
  server.close();
}
process.exit(failures ? 1 : 0);
