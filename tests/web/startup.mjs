// Measures how long the browser build takes to its first interactive frame in Debian's chromium
// with the phone profile (844×390 at 3×, touch), served over loopback: RUNS fresh page loads at
// each CPU slowdown, the median and the range of each start-up step.
//
//   node tests/web/startup.mjs SITE_DIR [RUNS=7] [SLOWDOWNS=1,4]
//   NET=40,10000 node tests/web/startup.mjs ...   (a network of 40 ms latency and 10 Mbit/s)
//
// Steps (ms since the page was opened): the files fetched (html, js, data, wasm), the
// runtime ready (wasm compiled and instantiated, assets unpacked), main's steps (systems made,
// scene loaded, canvas and renderer made) and the first frame shown.
import { chromium } from 'playwright-core';
import { serve } from './serve.mjs';

const [site, runsArg = '7', ratesArg = '1,4'] = process.argv.slice(2);
if (!site) {
  console.error('usage: node startup.mjs SITE_DIR [RUNS] [SLOWDOWNS]');
  process.exit(2);
}
const runs = Number(runsArg);
const rates = ratesArg.split(',').map(Number);
const { url, close } = await serve(site);
const browser = await chromium.launch({
  executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
  args: ['--no-sandbox', '--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--ignore-gpu-blocklist'],
});

async function once(rate) {
  const context = await browser.newContext({ viewport: { width: 844, height: 390 }, deviceScaleFactor: 3, isMobile: true, hasTouch: true });
  const page = await context.newPage();
  const cdp = await context.newCDPSession(page);
  await cdp.send('Emulation.setCPUThrottlingRate', { rate });
  // NET=LATENCY_MS,KBIT_S: a phone network instead of loopback.
  if (process.env.NET) {
    const [latency, kbit] = process.env.NET.split(',').map(Number);
    const bytes = (kbit * 1000) / 8;
    await cdp.send('Network.enable');
    await cdp.send('Network.emulateNetworkConditions', { offline: false, latency, downloadThroughput: bytes, uploadThroughput: bytes });
  }
  await page.goto(url);
  await page.waitForFunction(() => window.Module && Module.paperdoorFrames > 0, null, { timeout: 60000 });
  const steps = await page.evaluate(() => {
    const s = {};
    for (const e of performance.getEntriesByType('resource')) s[e.name.split('/').pop()] = e.responseEnd;
    s.html = performance.getEntriesByType('navigation')[0].responseEnd;
    s.ready = Module.paperdoorReadyMs;
    Object.assign(s, Module.paperdoorMarks || {});
    s['first frame'] = Module.paperdoorFirstFrameMs;
    return s;
  });
  await context.close();
  return steps;
}

const median = (a) => {
  const s = [...a].sort((x, y) => x - y);
  return s.length % 2 ? s[(s.length - 1) / 2] : (s[s.length / 2 - 1] + s[s.length / 2]) / 2;
};
const result = {};
for (const rate of rates) {
  await once(rate); // the first load of a fresh browser warms its own caches: not counted
  const all = [];
  for (let i = 0; i < runs; i++) all.push(await once(rate));
  const names = Object.keys(all[0]).sort((a, b) => all[0][a] - all[0][b]);
  console.log(`CPU slowdown ${rate}×, ${runs} loads: median (min–max) ms since the page was opened`);
  for (const n of names) {
    const v = all.map((s) => s[n]).filter((x) => x !== undefined);
    console.log(`  ${n.padEnd(12)} ${median(v).toFixed(0).padStart(6)}  (${Math.min(...v).toFixed(0)}–${Math.max(...v).toFixed(0)})`);
  }
  result[`${rate}x`] = Object.fromEntries(names.map((n) => [n, Math.round(median(all.map((s) => s[n])))]));
}
console.log(JSON.stringify(result));
await browser.close();
close();
