// The page on the online board, in Debian's chromium as a phone: the board service is started
// here on loopback (SQLite, a free port, the page's origin allowed), the Options switch turned
// on by touch, levels 1 and 2 won by touch, and both times found verified on the board under the
// player the page registered and on the page's own board screen; level 1's best run watched in
// the page (Close and the back gesture end it, nothing of the player's written); then "Forget
// me" by touch empties the board of that player. The board is stopped after.
//
//   node tests/web/board.mjs SITE_DIR OUT_DIR
//
// The board is PAPERDOOR_BOARD (default build/release/server/paperdoor-board, its verifier
// beside it), replaying with the desktop's assets PAPERDOOR_NATIVE_ASSETS (build/release/assets).
// Exits 0 when every check holds.
import { chromium } from 'playwright-core';
import { spawn } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { serve } from './serve.mjs';
import { Fingers, centre, find, playPlainLevel, prefs, sleep, ui, waitForText } from './page.mjs';

const [siteArg, out] = process.argv.slice(2);
if (!siteArg || !out) {
  console.error('usage: node board.mjs SITE_DIR OUT_DIR');
  process.exit(2);
}
const ROOT = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
const BOARD = path.resolve(process.env.PAPERDOOR_BOARD || path.join(ROOT, 'build/release/server/paperdoor-board'));
const ASSETS = path.resolve(process.env.PAPERDOOR_NATIVE_ASSETS || path.join(ROOT, 'build/release/assets'));
const CHROMIUM = process.env.CHROMIUM || '/usr/bin/chromium';
const work = path.resolve(out, 'board');
fs.rmSync(work, { recursive: true, force: true });
fs.mkdirSync(path.join(work, 'scratch'), { recursive: true });

let failures = 0;
function check(ok, what) {
  console.log(`${ok ? 'ok  ' : 'FAIL'} ${what}`);
  if (!ok) failures++;
  return ok;
}

// The board on a free loopback port, answering the page's origin only.
function startBoard(origin) {
  const log = fs.openSync(path.join(work, 'board.log'), 'a');
  const proc = spawn(BOARD, ['--db', path.join(work, 'board.db'), '--listen', '127.0.0.1:0', '--assets', ASSETS,
    '--scratch', path.join(work, 'scratch'), '--verifiers', '1', '--cors-origin', origin], { stdio: ['ignore', 'pipe', log] });
  return new Promise((resolve, reject) => {
    let seen = '';
    proc.stdout.on('data', (d) => {
      seen += d;
      const m = /listening on (http:\/\/[0-9.:]+)\/v1\//.exec(seen);
      if (m) resolve({ proc, base: m[1] });
    });
    proc.on('exit', (code) => reject(new Error(`the board ended (${code}): see ${path.join(work, 'board.log')}`)));
  });
}

const get = async (base, p) => {
  const r = await fetch(base + p);
  return { status: r.status, body: await r.json().catch(() => ({})) };
};

const { url, close: closeServer } = await serve(path.resolve(siteArg));
const origin = new URL(url).origin;
const board = await startBoard(origin);
const browser = await chromium.launch({
  executablePath: CHROMIUM,
  args: ['--no-sandbox', '--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--ignore-gpu-blocklist'],
});
const figures = {};
try {
  const context = await browser.newContext({ viewport: { width: 844, height: 390 }, deviceScaleFactor: 2, isMobile: true, hasTouch: true });
  const page = await context.newPage();
  const log = [];
  page.on('console', (m) => log.push(m.text()));
  page.on('pageerror', (e) => log.push(`pageerror: ${e.message}`));
  const started = () => page.waitForFunction(() => window.Module && Module.paperdoorFrames > 2, null, { timeout: 30000 });
  await page.goto(`${url}?board=${encodeURIComponent(board.base)}`);
  await started();
  const f = new Fingers(page);
  const key = `paperdoor.board ${board.base}`;
  const stored = (what) => page.evaluate((k) => localStorage.getItem(k), `${key} ${what}`);

  // --- the switch, by touch: off until the player turns it on; on from the next start ----------
  await f.tap(centre(await find(page, 'OptionsButton')));
  check(await waitForText(page, 'Text', /^Online leaderboard: Off$/, 5000) !== null, 'Options shows "Online leaderboard: Off"');
  check(await waitForText(page, 'Text', /^Sent to the board: your display name and the recordings of your play, nothing else\.$/, 2000) !== null,
    'and says what is sent before it is turned on');
  await f.tap(centre(await find(page, 'OnlineBoard')));
  check(await waitForText(page, 'Text', /^Online leaderboard: On$/, 3000) !== null, 'a tap turns it on');
  await page.reload();
  await started();

  // --- levels 1 and 2 won by touch ------------------------------------------------------------
  await f.tap(centre(await find(page, 'Play')));
  for (const level of [1, 2]) {
    check(await waitForText(page, 'GameLevelText', new RegExp(`^${level}\\. `)) !== null, `level ${level} starts`);
    await sleep(300);
    let won = false;
    for (let attempt = 1; attempt <= 3 && !won; attempt++) {
      won = await playPlainLevel(page, f, Date.now() + 20000);
      if (!won) {
        // A spike: the level starts again from the menu's Play, as a player would.
        await page.reload();
        await started();
        await f.tap(centre(await find(page, 'Play')));
        await waitForText(page, 'GameLevelText', new RegExp(`^${level}\\. `));
      }
      figures[`level${level}Tries`] = attempt;
    }
    check(won, `level ${level} won by touch`);
  }
  check(await waitForText(page, 'GameLevelText', /^3\. /, 8000) !== null, 'level 3 follows');
  const credentials = (await stored('player')) || '';
  const player = credentials.slice(0, 16);
  check(/^[0-9a-f]{16}\.[0-9a-f]{64}$/.test(credentials), 'the page registered a player and keeps its id in its storage');
  check(!log.some((l) => l.includes(credentials.slice(17))), 'the secret is in no line of the page\'s log');

  // --- both times verified on the board ---------------------------------------------------------
  const verified = {};
  const until = Date.now() + 90000;
  const uploaded = Date.now();
  while (Date.now() < until && Object.keys(verified).length < 2) {
    for (const level of [1, 2]) {
      if (verified[level]) continue;
      const b = await get(board.base, `/v1/boards/level/${level}?player=${player}`);
      if (b.body.you && b.body.you.player === player) verified[level] = b.body.you;
    }
    await sleep(250);
  }
  figures.verifiedAfterMs = Date.now() - uploaded;
  for (const level of [1, 2])
    check(!!verified[level] && verified[level].value > 60, `level ${level}'s time is verified on the board ` +
      `(${verified[level] ? `${verified[level].value} 60ths, rank ${verified[level].rank}` : 'not there'})`);
  check((await stored('queue')) === null, 'and nothing waits in the page\'s queue');

  // --- the page's board screen, by touch ----------------------------------------------------------
  await page.reload();
  await started();
  await f.tap(centre(await find(page, 'More')));
  await sleep(700);
  await f.tap(centre(await find(page, 'Leaderboard')));
  const levelsLine = await waitForText(page, 'sdk.leaderboard.top0.name', /\(you\)$/, 10000);
  check(levelsLine !== null, `the board screen shows the levels reached, the player marked ("${levelsLine}")`);
  await f.tap(centre(await find(page, 'sdk.leaderboard.next')));
  check(await waitForText(page, 'sdk.leaderboard.board', /^Level 1$/, 3000) !== null, '">" turns to level 1\'s times');
  const time = await waitForText(page, 'sdk.leaderboard.top0.value', /verified$/, 10000);
  const shown = (await ui(page)).elements.find((e) => e.name === 'sdk.leaderboard.top0.name');
  check(time !== null && /\(you\)$/.test(shown?.text || ''), `level 1's best time shows verified, the player's own ("${time}", "${shown?.text}")`);
  await page.screenshot({ path: path.join(out, 'board-screen-level1.png') });
  await f.tap(centre(await find(page, 'sdk.leaderboard.close')));
  await sleep(300);

  // --- the tab closed: the session so far goes to the board as it closes -----------------------
  const sessions = async () => {
    let n = 0;
    while ((await get(board.base, `/v1/sessions/${n + 1}`)).status === 200) n++;
    return n;
  };
  const before = await sessions();
  await page.close({ runBeforeUnload: true });
  let after = before;
  // (Up to 30 s: a loaded two-core machine is slow to run the closing page's last handlers. A
  // copy the reload before sent as it went may still land meanwhile, so more than one can come.)
  for (const end = Date.now() + 30000; after === before && Date.now() < end; await sleep(200)) after = await sessions();
  check(after > before, `closing the tab uploads the session so far (${before} sessions on the board, then ${after})`);
  const again = await context.newPage();
  again.on('console', (m) => log.push(m.text()));
  again.on('pageerror', (e) => log.push(`pageerror: ${e.message}`));
  await again.goto(`${url}?board=${encodeURIComponent(board.base)}`);
  await again.waitForFunction(() => window.Module && Module.paperdoorFrames > 2, null, { timeout: 30000 });
  const g = new Fingers(again);

  // --- Watch, by touch: level 1's best run played in the page, the player's things untouched ---
  const storage = () => again.evaluate(() => JSON.stringify(Object.entries(localStorage).sort()));
  const openWatch = async () => {
    await g.tap(centre(await find(again, 'More')));
    await sleep(700);
    await g.tap(centre(await find(again, 'Leaderboard')));
    await waitForText(again, 'sdk.leaderboard.top0.name', /\(you\)$/, 10000);
    await g.tap(centre(await find(again, 'sdk.leaderboard.next')));
    await waitForText(again, 'sdk.leaderboard.board', /^Level 1$/, 3000);
    await g.tap(centre(await find(again, 'sdk.leaderboard.top0.watch')));
    await again.waitForURL(/[?&]watch=[0-9]+/, { timeout: 10000 });
    await again.waitForFunction(() => window.Module && Module.paperdoorFrames > 2, null, { timeout: 30000 });
  };
  const backToGame = async () => {
    await again.waitForURL((u) => !u.searchParams.has('watch'), { timeout: 10000 });
    await again.waitForFunction(() => window.Module && Module.paperdoorFrames > 2, null, { timeout: 30000 });
  };
  const saved = await prefs(again);
  await openWatch();
  const kept = await storage();
  check(await waitForText(again, 'replay.mark', /^Replay$/, 5000) !== null, 'Watch plays level 1\'s best run in the page, marked "Replay"');
  check(await waitForText(again, 'GameLevelText', /^1\. /, 3000) !== null, 'from level 1\'s start');
  const xs = [];
  for (let i = 0; i < 12; i++, await sleep(250)) {
    xs.push(await again.evaluate(() => Module._paperdoor_player_x()));
    // Early on, the recorded finger holds Right: its control lit.
    if (i === 2) await again.screenshot({ path: path.join(out, 'board-replay-level1.png') });
  }
  check(Math.max(...xs) - Math.min(...xs) > 1, `the character moves as it was played (x from ${xs[0].toFixed(2)} to ${Math.max(...xs).toFixed(2)})`);
  check((await storage()) === kept && (await prefs(again)) === saved,
    'the replay writes nothing of the player\'s: saved game, queue and id unchanged');
  await g.tap(centre(await find(again, 'replay.close')));
  await backToGame();
  check(await find(again, 'Play', { timeout: 5000 }).then(() => true, () => false), 'Close returns to the game');
  check((await prefs(again)) === saved, 'and the saved game is as it was');
  await openWatch();
  await again.evaluate(() => history.back());
  check(await backToGame().then(() => true, () => false), 'the back gesture ends a replay too');
  // What the game's page queued as it made way for the replay is sent before the player goes.
  const queued = () => again.evaluate((k) => localStorage.getItem(k), `${key} queue`);
  for (const end = Date.now() + 10000; (await queued()) !== null && Date.now() < end;) await sleep(200);

  // --- "Forget me", by touch: the board no longer knows the player ----------------------------
  await g.tap(centre(await find(again, 'OptionsButton')));
  await g.tap(centre(await find(again, 'ForgetMe')));
  check(await waitForText(again, 'Text', /^The board has forgotten you\.$/, 10000) !== null, '"Forget me" says the board has forgotten the player');
  const gone = await get(board.base, `/v1/players/${player}`);
  const level1 = await get(board.base, `/v1/boards/level/1?player=${player}`);
  check(gone.status === 404 && level1.body.you === null && level1.body.total === 0,
    `the player and their times are gone from the board (player ${gone.status}, ${level1.body.total} on level 1)`);
  check((await again.evaluate((k) => localStorage.getItem(k), `${key} player`)) === null, 'and the page keeps no id of it');
  check(!log.some((l) => l.startsWith('pageerror')), 'no script errors in the page');
  fs.writeFileSync(path.join(out, 'board-log.txt'), log.join('\n'));
  await context.close();
} catch (e) {
  check(false, `the run went through (${e.message})`);
} finally {
  console.log(JSON.stringify(figures));
  await browser.close();
  board.proc.kill('SIGTERM');
  closeServer();
}
process.exit(failures ? 1 : 0);
