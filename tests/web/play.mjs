// Plays the browser build in Debian's chromium with a phone profile, through real touches on
// the on-screen controls, and checks what a player on a phone would see.
//
//   node tests/web/play.mjs SITE_DIR OUT_DIR
//   CPU=4 node tests/web/play.mjs ...   (the landscape page with the CPU four times slower)
//
// SITE_DIR is the built page (build/web/site); screenshots and figures go to OUT_DIR. The page
// is served from 127.0.0.1 only. Exits 0 when every check holds. The touch play of level 1 is
// recorded and replayed by the desktop build (PAPERDOOR_NATIVE, default
// build/release/app/paperdoor), and the desktop's baseline recordings replay in the page's code.
import { chromium } from 'playwright-core';
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { serve } from './serve.mjs';
import { THRESHOLDS, hostServe, lighthouseScores } from './audit.mjs';
import { Fingers, centre, find, playPlainLevel, pref, prefs, sleep, ui, waitForText } from './page.mjs';

const [siteArg, out] = process.argv.slice(2);
const site = siteArg && path.resolve(siteArg);
if (!siteArg || !out) {
  console.error('usage: node play.mjs SITE_DIR OUT_DIR');
  process.exit(2);
}
fs.mkdirSync(out, { recursive: true });

// The page with everything it loads, compressed as a server sends it, at most this many bytes:
// gzip, brotli, and the program alone in brotli. What the page weighs today, the online board's
// client in it, and a little room (about 2 %); the aim is 360 KB, 300 KB and 240 KB. Watching a
// best run from the board in the page (app/web_watch.cpp, the replay it plays) came on top, at
// its measured weight.
const WATCH = { gzip: 11650, br: 9163, wasmBr: 9067 };
const SIZE_BUDGET = { gzip: 483 * 1000 + WATCH.gzip, br: 386 * 1000 + WATCH.br, wasmBr: 326 * 1000 + WATCH.wasmBr };
// First frame, ms (recorded, not checked: a loaded machine is slower than a phone's own page).
const FIRST_FRAME_TARGETS = { loopback: 150, cpu4x: 500, slow4g: 2000 };
// A slow phone network: 1.6 Mbit/s down, 150 ms latency.
const SLOW_4G = { offline: false, latency: 150, downloadThroughput: 200000, uploadThroughput: 93750 };
const CHROMIUM = process.env.CHROMIUM || '/usr/bin/chromium';
const LANDSCAPE = { width: 844, height: 390 };
const PORTRAIT = { width: 390, height: 844 };
const ROOT = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
const NATIVE = path.resolve(process.env.PAPERDOOR_NATIVE || path.join(ROOT, 'build/release/app/paperdoor'));
const WEB_REPLAY = path.resolve(process.env.PAPERDOOR_WEB_REPLAY || path.join(ROOT, 'build/web/replay/replay.js'));
const WEB_ASSETS = path.resolve(process.env.PAPERDOOR_WEB_ASSETS || path.join(ROOT, 'build/web/web/assets'));

let failures = 0;
function check(ok, what) {
  console.log(`${ok ? 'ok  ' : 'FAIL'} ${what}`);
  if (!ok) failures++;
  return ok;
}

const { url, sizes, offline: serverOffline, close: closeServer } = await serve(site);

const browser = await chromium.launch({
  executablePath: CHROMIUM,
  args: ['--no-sandbox', '--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--ignore-gpu-blocklist',
    '--autoplay-policy=user-gesture-required'],
});

function phone(viewport) {
  return browser.newContext({ viewport, deviceScaleFactor: 3, isMobile: true, hasTouch: true });
}

async function open(context, log, query = '') {
  const page = await context.newPage();
  page.on('console', (m) => log.push(m.text()));
  page.on('pageerror', (e) => log.push(`pageerror: ${e.message}`));
  await page.goto(url + query);
  await page.waitForFunction(() => window.Module && Module.paperdoorFrames > 2, null, { timeout: 30000 });
  return page;
}

// The largest the program's memory grew to on any page (it never shrinks).
const heap = async (page) => {
  const bytes = await page.evaluate(() => (window.Module && Module.paperdoorHeapBytes) || 0).catch(() => 0);
  figures.heapBytes = Math.max(figures.heapBytes || 0, bytes);
};

async function reload(page) {
  await heap(page);
  await page.reload();
  await page.waitForFunction(() => window.Module && Module.paperdoorFrames > 2, null, { timeout: 30000 });
}

async function fps(page, ms = 2000) {
  const a = await page.evaluate(() => [Module.paperdoorFrames, performance.now()]);
  await sleep(ms);
  const b = await page.evaluate(() => [Module.paperdoorFrames, performance.now()]);
  return ((b[0] - a[0]) * 1000) / (b[1] - a[1]);
}

// The touch session just played (from the page's last load) replays on the desktop build to
// every hash it recorded, and the desktop's baseline recordings replay to theirs in the page's
// code (its replayer built for Node, build/web/replay/replay.js).
async function sameReplayOnBothBuilds(page) {
  const recording = await page.evaluate(() => Module.UTF8ToString(Module._paperdoor_recording()));
  const file = path.join(out, 'level1-touch.rec');
  fs.writeFileSync(file, recording);
  const hashes = (recording.match(/^hash /gm) || []).length;
  // Its own assets (the build tree's): the folder whose digest the page's recordings carry.
  const r = spawnSync(NATIVE, ['--replay', file], { encoding: 'utf8' });
  check(r.status === 0 && hashes > 0, `level 1 touched here replays on the desktop build to its ${hashes} hashes and end ` +
    `(${r.error ? r.error.message : `status ${r.status}: ${(r.stderr || '').split('\n').filter((l) => l.startsWith('replay')).join(' ') || r.stdout.trim()}`})`);

  // The page's code (its replayer, built for Node) replays the desktop's baseline recordings
  // with the page's packed assets.
  const dir = path.join(ROOT, 'tests/replay/baseline');
  const names = fs.readdirSync(dir).filter((f) => f.endsWith('.rec')).sort();
  const failed = [];
  const start = Date.now();
  for (const name of names) {
    const n = spawnSync(process.execPath, ['--no-experimental-fetch', WEB_REPLAY, path.join(dir, name), WEB_ASSETS], { encoding: 'utf8' });
    if (n.status !== 0) failed.push(`${name}: ${n.error ? n.error.message : (n.stderr || '').split('\n').filter((l) => l.startsWith('replay')).join(' ') || `status ${n.status}`}`);
  }
  figures.baselineReplaysUnderNodeMs = Date.now() - start;
  check(names.length > 0 && failed.length === 0,
    `the desktop's ${names.length} baseline recordings replay to their hashes in the page's code` + (failed.length ? ` (not ${failed.join('; ')})` : ''));
}

// --- rolling thumbs -------------------------------------------------------------------------
// The second thumb goes down on the other direction before the first lifts: lifting the first
// leaves the character running the second's way, either way round; a third finger jumps while
// two are down. Through the browser's own touch input, on the level now shown.
async function rollingThumbs(page, shape) {
  const f = new Fingers(page);
  const x = () => page.evaluate(() => Module._paperdoor_player_x());
  const y = () => page.evaluate(() => JSON.parse(Module.UTF8ToString(Module._paperdoor_describe_ui())).player?.[1]);
  const left = centre(await find(page, 'Left'));
  const right = centre(await find(page, 'Right'));
  const jump = centre(await find(page, 'JumpButton'));
  for (const [first, second, sign, name] of [[left, right, 1, 'Left then Right'], [right, left, -1, 'Right then Left']]) {
    await f.press(1, first);
    await sleep(150);
    await f.press(2, second);
    await sleep(100);
    const y0 = await y();
    await f.press(3, jump);
    let rose = 0;
    for (let i = 0; i < 12; i++, await sleep(25)) rose = Math.max(rose, (await y()) - y0);
    await f.release(3);
    await f.release(1);
    await sleep(150);
    const a = await x();
    await sleep(400);
    const moved = (await x()) - a;
    await f.release(2);
    await sleep(400);
    check(moved * sign > 0.5, `${shape}: ${name}, first lifted: runs ${sign > 0 ? 'right' : 'left'} (moved ${moved.toFixed(2)} in 400 ms)`);
    check(rose > 0.3, `${shape}: ${name}: a third finger jumps while two are down (rose ${rose.toFixed(2)})`);
  }
}

// --- installed and offline ---------------------------------------------------------------------
// The service worker keeps this build's files: with no network at all the page reloads, starts
// and plays. (Installability is checked with the audits: this profile is a private one.)
async function offlineReload(page, context) {
  await page.evaluate(() => navigator.serviceWorker.ready);
  const { manifest } = await page.evaluate(async () => ({ manifest: await (await fetch('manifest.webmanifest')).json() }));
  const sizes = manifest.icons.map((i) => `${i.sizes} ${i.purpose}`);
  check(manifest.display === 'fullscreen' && ['192x192 any', '512x512 any', '512x512 maskable'].every((x) => sizes.includes(x)),
    `the manifest asks for full screen with icons ${sizes.join(', ')}`);
  const caches = await page.evaluate(async () => {
    const names = await caches.keys();
    return Promise.all(names.map(async (n) => [n, (await (await caches.open(n)).keys()).length]));
  });
  check(caches.length === 1 && caches[0][0] === `paperdoor-${await page.evaluate(() => paperdoorLoad.build)}`,
    `one cache, this build's (${caches.map((c) => c.join(': ')).join(', ')} files)`);
  const before = await prefs(page);
  await context.setOffline(true);
  serverOffline(true);
  try {
    await reload(page);
    check(true, 'with no network the page reloads and starts');
    await new Fingers(page).tap(centre(await find(page, 'Play')));
    check(await waitForText(page, 'GameLevelText', /^\d+\. /) !== null, 'and Play starts a level offline');
    check((await prefs(page)) === before || pref(await prefs(page), 'levels') === pref(before, 'levels'),
      'the stored progress is still there offline');
  } catch (e) {
    check(false, `offline reload (${e.message})`);
  } finally {
    serverOffline(false);
    await context.setOffline(false);
  }
}

// --- coming back from the background ------------------------------------------------------------
// Hidden mid-run, the game freezes; back, it stays frozen behind the engine's "Tap to continue"
// (not the game's pause panel), and the tap lets it go on. The page's visibility is switched by
// script (headless chromium has no other tab to go to); the tap is a real touch.
async function comeBack(page) {
  const f = new Fingers(page);
  await f.press(1, centre(await find(page, 'Right')));
  await sleep(300);
  const setHidden = (hidden) => page.evaluate((h) => {
    if (h) {
      Object.defineProperty(document, 'hidden', { configurable: true, get: () => true });
      Object.defineProperty(document, 'visibilityState', { configurable: true, get: () => 'hidden' });
    } else {
      delete document.hidden;
      delete document.visibilityState;
    }
    document.dispatchEvent(new Event('visibilitychange'));
  }, hidden);
  await setHidden(true);
  f.down.clear(); // the finger is gone with the page
  await sleep(300);
  await setHidden(false);
  await sleep(200);
  const shown = await page.evaluate(() => !document.getElementById('resume').hidden);
  const frames0 = await page.evaluate(() => Module.paperdoorFrames);
  const x0 = await page.evaluate(() => Module._paperdoor_player_x());
  await sleep(500);
  const frames1 = await page.evaluate(() => Module.paperdoorFrames);
  const x1 = await page.evaluate(() => Module._paperdoor_player_x());
  check(shown, 'back from the background: "Tap to continue" shows');
  check(frames1 === frames0 && x1 === x0, `and the game stays frozen meanwhile (${frames1 - frames0} frames, moved ${(x1 - x0).toFixed(2)})`);
  const paused = (await ui(page)).elements.some((e) => e.name === 'Paused' && e.y >= 0 && e.y < 2000);
  check(!paused, 'the game\'s pause panel stays up');
  await page.screenshot({ path: path.join(out, 'landscape-tap-to-continue.png') });
  await f.tap({ x: 420, y: 200 });
  await sleep(400);
  const goesOn = await page.evaluate(() => [document.getElementById('resume').hidden, Module.paperdoorFrames]);
  check(goesOn[0] && goesOn[1] > frames1 + 5, 'a tap takes it away and the game goes on');
  const x2 = await page.evaluate(() => Module._paperdoor_player_x());
  await sleep(300);
  check(Math.abs((await page.evaluate(() => Module._paperdoor_player_x())) - x2) < 0.05, 'with no control left held');
}

// --- full screen ------------------------------------------------------------------------------------
const fullScreen = (page) => page.evaluate(() => !!document.fullscreenElement);

// The Options switch: off, Play no longer asks; on again, it does. Level 13 then shows that in
// full screen the first back gesture only leaves it and the second wins the level.
async function fullScreenSwitch(page) {
  const f = new Fingers(page);
  await reload(page);
  await f.tap(centre(await find(page, 'OptionsButton')));
  const sw = await find(page, 'FullScreen');
  check(/^Full screen: On$/.test(await waitForText(page, 'Text', /^Full screen/, 3000) || ''), 'Options shows "Full screen: On"');
  await f.tap(centre(sw));
  await sleep(300);
  check(pref(await prefs(page), 'fullscreen') === 0 && (await waitForText(page, 'Text', /^Full screen: Off$/, 3000)) !== null,
    'the switch turns it off and stores that');
  await page.screenshot({ path: path.join(out, 'landscape-options-fullscreen.png') });
  await reload(page);
  await f.tap(centre(await find(page, 'Play')));
  await sleep(500);
  check(!(await fullScreen(page)), 'switched off, Play does not go full screen');
  await reload(page);
  await f.tap(centre(await find(page, 'OptionsButton')));
  await f.tap(centre(await find(page, 'FullScreen')));
  await sleep(300);
  check(pref(await prefs(page), 'fullscreen') === 1, 'and on again');
}

async function fullScreenLevel13(page13) {
  const f13 = new Fingers(page13);
  await f13.tap(centre(await find(page13, 'Play')));
  check(await waitForText(page13, 'GameLevelText', /^13\. /) !== null, 'level 13 starts from the stored level');
  await sleep(300);
  check(await fullScreen(page13), 'the tap on Play went full screen');
  await sleep(300);
  await page13.evaluate(() => history.back());
  await sleep(800);
  check(!(await fullScreen(page13)) && (await waitForText(page13, 'GameLevelText', /^13\. /, 500)) !== null,
    'in full screen the first back gesture only leaves full screen');
}

// --- portrait: the menus, worked by thumb ----------------------------------------------------------
// Each control taken where a thumb lands on it, a little off its middle, and every one wholly on
// the upright screen: More and its page, the options, the controls page (a step up and back
// down), and home again.
async function portraitMenus(page) {
  const f = new Fingers(page);
  const onScreen = (e) => e.x >= 0 && e.y >= 0 && e.x + e.w <= PORTRAIT.width + 0.5 && e.y + e.h <= PORTRAIT.height + 0.5;
  const press = async (name) => {
    const e = await find(page, name);
    const c = centre(e);
    await f.tap({ x: c.x + 12, y: c.y + 12 });
    await sleep(600); // slides settle
    return onScreen(e);
  };
  const shown = async (name) => onScreen(await find(page, name));
  check(await press('More') && await shown('Leaderboard') && await shown('Back'), 'portrait: More opens its page by thumb');
  check(await press('Back') && await shown('Play'), 'portrait: its Back comes home');
  check(await press('OptionsButton') && await shown('Music') && await shown('BackOption'), 'portrait: Options opens, wholly on screen');
  await page.screenshot({ path: path.join(out, 'portrait-options.png') });
  check(await press('ControlsButton') && (await waitForText(page, 'SizeValue', /^Size 100%$/, 3000)) !== null,
    'portrait: the controls page opens');
  await page.screenshot({ path: path.join(out, 'portrait-controls.png') });
  check(await press('SizeUp') && (await waitForText(page, 'SizeValue', /^Size 125%$/, 3000)) !== null &&
    await press('SizeDown') && (await waitForText(page, 'SizeValue', /^Size 100%$/, 3000)) !== null,
    'portrait: its size steps take a thumb');
  check(await press('CloseControls') && await press('BackOption') && await shown('Play'), 'portrait: Back and Back come home');
}

// --- portrait: rolling thumbs on level 2, and the pause panel -----------------------------------
async function portraitThumbs(page) {
  await page.evaluate(() => {
    // Level 2 as the stored level, written the way the game writes it.
    const body = 'paperdoor-prefs 1\nlevels 2\n';
    let c = 0xffffffff;
    for (const ch of new TextEncoder().encode(body)) {
      c ^= ch;
      for (let k = 0; k < 8; k++) c = (c >>> 1) ^ (0xedb88320 & -(c & 1));
    }
    localStorage.setItem('paperdoor.prefs', `${body}end ${((c ^ 0xffffffff) >>> 0).toString(16).padStart(8, '0')}\n`);
  });
  await reload(page);
  const f = new Fingers(page);
  await f.tap(centre(await find(page, 'Play')));
  check(await waitForText(page, 'GameLevelText', /^2\. /) !== null, 'portrait: Play goes on at level 2');
  await rollingThumbs(page, 'portrait');
  await f.tap(centre(await find(page, 'PauseButton')));
  await sleep(1200);
  await page.screenshot({ path: path.join(out, 'portrait-paused.png') });
  // The panel's buttons in their row under the picture, a thumb takes Resume off its middle.
  const resume = await find(page, 'Resume');
  const picture = (await find(page, 'PauseButton', { tappable: false })).y; // above the picture
  check(resume.y > picture && resume.y + resume.h <= PORTRAIT.height, 'portrait: the paused panel\'s Resume is on screen');
  const c = centre(resume);
  await f.tap({ x: c.x + 12, y: c.y + 12 });
  await sleep(1000);
  const after = (await ui(page)).elements.find((x) => x.name === 'Resume');
  check(!after || after.y + after.h <= 0, 'portrait: Resume by thumb puts the panel away');
}

// --- audits --------------------------------------------------------------------------------------------
async function audits() {
  const host = await hostServe(site);
  try {
    const r = await lighthouseScores(host.url, out, CHROMIUM);
    figures.lighthouse = r.scores;
    figures.lighthouseLcpMs = r.lcpMs;
    for (const [id, min] of Object.entries(THRESHOLDS))
      check(r.scores[id] >= min, `Lighthouse ${id} ${r.scores[id]} (at least ${min})${r.failing[id]?.length ? `; below full marks: ${r.failing[id].join(', ')}` : ''}`);
    check(r.installErrors.length === 0, `the browser finds the served page installable${r.installErrors.length ? ` (${r.installErrors.join(', ')})` : ''}`);
    check(r.lcpMs !== null, `Lighthouse measures a largest paint (${r.lcpMs} ms); performance ${r.scores.performance}`);
  } catch (e) {
    check(false, `Lighthouse ran (${e.message})`);
  } finally {
    host.stop();
  }
}

const figures = {};
try {
  // --- landscape phone: start, size, first frame ---------------------------------------------
  const log = [];
  const context = await phone(LANDSCAPE);
  const page = await open(context, log, '?record'); // level 1's touch play is replayed below
  // CPU=N plays the landscape part (level 1 included) with the CPU N times slower.
  if (process.env.CPU) {
    const cdp = await context.newCDPSession(page);
    await cdp.send('Emulation.setCPUThrottlingRate', { rate: Number(process.env.CPU) });
  }
  // (The browser's first page: its own caches are cold. The figure below is a later page's.)
  figures.firstFrameMsColdBrowser = Math.round(await page.evaluate(() => Module.paperdoorFirstFrameMs));
  figures.bytes = Object.fromEntries(sizes);
  // What the page loads to play; the icons, manifest and service worker come for installing.
  const forInstalling = /^(icon-.*\.png|manifest\.webmanifest|sw\.js)$/;
  const total = (enc) => [...sizes.entries()].filter(([f]) => !forInstalling.test(f)).reduce((a, [, s]) => a + s[enc], 0);
  figures.pageBytes = { raw: total('raw'), gzip: total('gzip'), br: total('br') };
  for (const f of Object.keys(figures.bytes).sort())
    console.log(`     ${f.padEnd(11)} ${String(sizes.get(f).raw).padStart(8)} raw ${String(sizes.get(f).gzip).padStart(7)} gzip ${String(sizes.get(f).br).padStart(7)} brotli`);
  check(total('gzip') <= SIZE_BUDGET.gzip, `page and what it loads: ${total('gzip')} bytes gzipped (budget ${SIZE_BUDGET.gzip})`);
  check(total('br') <= SIZE_BUDGET.br, `page and what it loads: ${total('br')} bytes in brotli (budget ${SIZE_BUDGET.br})`);
  const wasmBr = sizes.get('index.wasm')?.br ?? Infinity;
  check(wasmBr <= SIZE_BUDGET.wasmBr, `the program: ${wasmBr} bytes in brotli (budget ${SIZE_BUDGET.wasmBr})`);
  const shape = await ui(page);
  check(shape.canvas[0] >= LANDSCAPE.width * 2 && shape.canvas[1] >= LANDSCAPE.height * 2,
    `canvas drawn at ${shape.canvas.join('×')} pixels on an ${LANDSCAPE.width}×${LANDSCAPE.height} 3× screen`);
  const play = await find(page, 'Play');
  figures.menuFps3x = Math.round(await fps(page));
  await page.screenshot({ path: path.join(out, 'landscape-menu.png') });

  // --- level 1, won with touches on the on-screen controls only --------------------------------
  const fingers = new Fingers(page);
  const levels = async () => pref(await prefs(page), 'levels');
  const tryLevel1 = (until) => playPlainLevel(page, fingers, until,
    () => page.screenshot({ path: path.join(out, 'landscape-level1-paper.png') }));
  await fingers.tap(centre(play));
  check(await waitForText(page, 'GameLevelText', /^1\. /) !== null, 'Play starts level 1');
  // The tap let the sound start: the level's music comes out of the page's audio worklet, the
  // mix kept ahead of what is heard (frames played by the worklet, its loudest sample).
  const heard = async () => page.evaluate(() => {
    const a = Module.paperdoorAudio;
    return a ? { state: a.ctx.state, played: a.played, peak: a.peak, rate: a.ctx.sampleRate } : null;
  });
  const heard0 = await heard();
  await sleep(1000);
  const heard1 = await heard();
  check(heard1 && heard1.state === 'running' && heard1.played - (heard0?.played || 0) >= heard1.rate * 0.5 && heard1.peak > 0.01,
    `the music plays through the audio worklet (${heard1 ? `${heard1.state}, ${heard1.played - (heard0?.played || 0)} frames in a second at ${heard1.rate} Hz, peak ${heard1.peak.toFixed(2)}` : 'no sound output'})`);
  await page.screenshot({ path: path.join(out, 'landscape-level1.png') });
  figures.levelFps3x = Math.round(await fps(page, 1000));
  let won = false;
  for (let attempt = 1; attempt <= 3 && !won; attempt++) {
    if (attempt > 1) {
      await reload(page);
      await fingers.tap(centre(await find(page, 'Play')));
      await waitForText(page, 'GameLevelText', /^1\. /);
    }
    won = await tryLevel1(Date.now() + 20000);
    figures.level1Tries = attempt;
  }
  if (!won) await page.screenshot({ path: path.join(out, 'landscape-level1-lost.png') });
  check(won, `level 1 won by touch (stored level ${await levels()})`);
  check(await waitForText(page, 'GameLevelText', /^2\. /, 8000) !== null, 'level 2 follows');
  await sameReplayOnBothBuilds(page);

  // --- reload: the stored level and the mute switch survive -----------------------------------
  await reload(page);
  check(pref(await prefs(page), 'levels') === 2, 'the stored level survives a reload');
  await fingers.tap(centre(await find(page, 'Play')));
  check(await waitForText(page, 'GameLevelText', /^2\. /) !== null, 'Play after a reload goes on at level 2');

  await rollingThumbs(page, 'landscape');
  await comeBack(page);
  await offlineReload(page, context);

  // --- a touch the browser cancels leaves no control held ----------------------------------------
  const held = new Fingers(page);
  const xStart = await page.evaluate(() => Module._paperdoor_player_x());
  await held.press(1, centre(await find(page, 'Right')));
  await sleep(400);
  check((await page.evaluate(() => Module._paperdoor_player_x())) > xStart + 0.1, 'a finger on Right runs right');
  held.down.clear();
  await held.send('touchCancel');
  await sleep(300);
  const x0 = await page.evaluate(() => Module._paperdoor_player_x());
  await sleep(700);
  const x1 = await page.evaluate(() => Module._paperdoor_player_x());
  check(Math.abs(x1 - x0) < 0.05, `a cancelled touch lets go of the control (moved ${(x1 - x0).toFixed(2)})`);

  // The sound switch in the options, then a reload: it stays off.
  const soundLabel = async () => {
    const all = (await ui(page)).elements;
    const i = all.findIndex((e) => e.name === 'Sound' && e.tap);
    return i < 0 ? null : all.slice(i + 1).find((e) => e.text !== undefined)?.text;
  };
  const openOptions = async () => {
    await reload(page);
    await fingers.tap(centre(await find(page, 'OptionsButton')));
    return find(page, 'Sound');
  };
  const before = await soundLabel().then(() => null, () => null);
  const sound = await openOptions();
  const labelBefore = await soundLabel();
  await fingers.tap(centre(sound));
  await sleep(300);
  const labelAfter = await soundLabel();
  check(labelBefore !== labelAfter && pref(await prefs(page), 'ismute') === 1,
    `the sound switch turns sound off ("${labelBefore}" → "${labelAfter}")`);
  await openOptions();
  check(await soundLabel() === labelAfter && pref(await prefs(page), 'ismute') === 1,
    `the sound switch is still off after a reload ("${await soundLabel()}")`);
  await page.screenshot({ path: path.join(out, 'landscape-options.png') });
  void before;
  await heap(page);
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
  await fullScreenSwitch(page13);
  await reload(page13);
  await fullScreenLevel13(page13);
  await page13.evaluate(() => history.back());
  check(await waitForText(page13, 'GameLevelText', /^14\. /, 8000) !== null, 'the back gesture wins level 13');
  check(pref(await prefs(page13), 'levels') === 14, 'and stores level 14');
  check(page13.url() === url, 'the page stays open after the back gesture');
  await page13.screenshot({ path: path.join(out, 'landscape-level14.png') });
  await heap(page13);
  await page13.close();

  // --- the back gesture in the menu ends the game; the page offers to start again ------------
  const pageEnd = await open(context, log);
  await find(pageEnd, 'Play');
  await pageEnd.evaluate(() => history.back());
  await pageEnd.waitForSelector('#ended:not([hidden])', { timeout: 8000 }).then(
    () => check(true, 'the back gesture in the menu ends the game and says so'),
    () => check(false, 'the back gesture in the menu ends the game and says so'));
  await pageEnd.screenshot({ path: path.join(out, 'landscape-ended.png') });
  await pageEnd.click('#again');
  await pageEnd.waitForFunction(() => window.Module && Module.paperdoorFrames > 2, null, { timeout: 30000 });
  check(!!(await find(pageEnd, 'Play')), '"Start again" starts the game again');

  // --- a lost WebGL context is rebuilt -----------------------------------------------------------
  const drawn = await pageEnd.evaluate(async () => {
    const gl = Module.canvas.getContext('webgl');
    const lose = gl && gl.getExtension('WEBGL_lose_context');
    if (!lose) return -1;
    lose.loseContext();
    await new Promise((r) => setTimeout(r, 300));
    lose.restoreContext();
    await new Promise((r) => setTimeout(r, 300));
    const before = Module.paperdoorFrames;
    await new Promise((r) => setTimeout(r, 1000));
    return Module.paperdoorFrames - before;
  });
  check(drawn > 5, `frames go on after the WebGL context was lost and restored (${drawn} in 1 s)`);
  await pageEnd.screenshot({ path: path.join(out, 'landscape-after-context-loss.png') });

  await pageEnd.close();
  await context.close();
  check(!log.some((l) => l.startsWith('pageerror')), 'no script errors in the page');

  // --- no storage (a private window, a full quota): the game plays and says so once --------------
  const noStore = await phone(LANDSCAPE);
  await noStore.addInitScript(() => {
    const refuse = () => { throw new DOMException('refused', 'SecurityError'); };
    Object.defineProperty(window, 'localStorage', { get: refuse });
  });
  const slog = [];
  const spage = await open(noStore, slog);
  await new Fingers(spage).tap(centre(await find(spage, 'Play')));
  check(await waitForText(spage, 'GameLevelText', /^1\. /) !== null, 'without storage the game still plays');
  check(slog.filter((l) => l.includes('progress will not be kept')).length === 1,
    'and the log says once that progress will not be kept');
  await noStore.close();

  // --- a download that does not arrive whole: the page says so and offers a reload ------------
  // A program that does not compile, a download that breaks off, data cut short.
  const bad = [
    ['a program that does not compile', '**/index.wasm', (r) => r.fulfill({ status: 200, contentType: 'application/wasm', body: Buffer.from('not a program') })],
    ['a program whose download breaks off', '**/index.wasm', (r) => r.abort('connectionreset')],
    ['data cut short', '**/index.data', async (r) => {
      const full = await r.fetch();
      const body = await full.body();
      await r.fulfill({ response: full, body: body.subarray(0, body.length >> 1) });
    }],
    ['a data download that breaks off', '**/index.data', (r) => r.abort('connectionreset')],
  ];
  for (const [what, pattern, handler] of bad) {
    const ctx = await browser.newContext({ viewport: LANDSCAPE, serviceWorkers: 'block' });
    const p = await ctx.newPage();
    await p.route(pattern, handler);
    await p.goto(url);
    const said = await p.waitForSelector('#failed:not([hidden])', { timeout: 20000 }).then(
      async () => (await p.textContent('#failed-why')).trim(), () => '');
    const reload = said && (await p.isVisible('#reload'));
    check(said.length > 10 && reload, `${what}: the page says so ("${said}") and offers a reload`);
    if (what === 'data cut short') {
      await p.unroute(pattern);
      await p.click('#reload');
      const back = await p.waitForFunction(() => window.Module && Module.paperdoorFrames > 2, null, { timeout: 30000 })
        .then(() => true, () => false);
      check(back, 'and the reload starts the game once the files arrive whole');
    }
    await ctx.close();
  }

  // --- first frame with the CPU four times slower, and on a slow phone network ----------------
  async function firstFrame(prepare) {
    const ctx = await phone(LANDSCAPE);
    const p = await ctx.newPage();
    await prepare(await ctx.newCDPSession(p));
    await p.goto(url);
    await p.waitForFunction(() => window.Module && Module.paperdoorFrames > 0, null, { timeout: 60000 });
    const ms = Math.round(await p.evaluate(() => Module.paperdoorFirstFrameMs));
    await ctx.close();
    return ms;
  }
  figures.firstFrameMs = await firstFrame(async () => {});
  figures.firstFrameMs4xSlower = await firstFrame((cdp) => cdp.send('Emulation.setCPUThrottlingRate', { rate: 4 }));
  figures.firstFrameMsSlow4g = await firstFrame(async (cdp) => {
    await cdp.send('Network.enable');
    await cdp.send('Network.emulateNetworkConditions', SLOW_4G);
  });
  console.log(`     first frame: ${figures.firstFrameMs} ms on loopback (target ${FIRST_FRAME_TARGETS.loopback}), ` +
    `${figures.firstFrameMs4xSlower} ms with the CPU 4× slower (target ${FIRST_FRAME_TARGETS.cpu4x}), ` +
    `${figures.firstFrameMsSlow4g} ms on slow 4G with brotli (target ${FIRST_FRAME_TARGETS.slow4g})`);
  fs.writeFileSync(path.join(out, 'landscape-log.txt'), log.join('\n'));

  // --- portrait phone: the menu and a level fit, a tap works ----------------------------------
  const plog = [];
  const pctx = await phone(PORTRAIT);
  const ppage = await open(pctx, plog);
  await fingers.page; // (landscape fingers are done)
  await ppage.screenshot({ path: path.join(out, 'portrait-menu.png') });
  await portraitMenus(ppage);
  const pf = new Fingers(ppage);
  await pf.tap(centre(await find(ppage, 'Play')));
  check(await waitForText(ppage, 'GameLevelText', /^1\. /) !== null, 'portrait: Play starts level 1');
  figures.portraitFps3x = Math.round(await fps(ppage, 1000));
  await ppage.screenshot({ path: path.join(out, 'portrait-level1.png') });
  await portraitThumbs(ppage);
  await pctx.close();
  await audits();
} catch (e) {
  check(false, `the run went through (${e.message})`);
} finally {
  fs.writeFileSync(path.join(out, 'figures.json'), JSON.stringify(figures, null, 2));
  console.log(JSON.stringify(figures));
  await browser.close();
  closeServer();
}
process.exit(failures ? 1 : 0);
