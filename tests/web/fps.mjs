// Measures the browser build's frame rate in Debian's chromium as a phone (touch, landscape
// 844×390 and portrait 390×844) at device pixel ratios 2 and 3: frames drawn per second over a
// few seconds in the menu and in level 1 (after Play is tapped), and the canvas size drawn.
//
//   node tests/web/fps.mjs SITE_DIR [SECONDS=3]
//   CPU=4 node tests/web/fps.mjs ...   (the CPU four times slower)
import { chromium } from 'playwright-core';
import { serve } from './serve.mjs';

const [site, secondsArg = '3'] = process.argv.slice(2);
if (!site) {
  console.error('usage: node fps.mjs SITE_DIR [SECONDS]');
  process.exit(2);
}
const ms = Number(secondsArg) * 1000;
const { url, close } = await serve(site);
const browser = await chromium.launch({
  executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
  args: ['--no-sandbox', '--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--ignore-gpu-blocklist'],
});
const sleep = (t) => new Promise((r) => setTimeout(r, t));
const ui = (page) => page.evaluate(() => JSON.parse(Module.UTF8ToString(Module._paperdoor_describe_ui())));
async function rate(page) {
  const a = await page.evaluate(() => [Module.paperdoorFrames, performance.now()]);
  await sleep(ms);
  const b = await page.evaluate(() => [Module.paperdoorFrames, performance.now()]);
  return Math.round(((b[0] - a[0]) * 10000) / (b[1] - a[1])) / 10;
}
const rows = [];
for (const [shape, viewport] of [['landscape', { width: 844, height: 390 }], ['portrait', { width: 390, height: 844 }]]) {
  for (const dpr of [2, 3]) {
    const context = await browser.newContext({ viewport, deviceScaleFactor: dpr, isMobile: true, hasTouch: true });
    const page = await context.newPage();
    if (process.env.CPU) {
      const cdp = await context.newCDPSession(page);
      await cdp.send('Emulation.setCPUThrottlingRate', { rate: Number(process.env.CPU) });
    }
    await page.goto(url);
    await page.waitForFunction(() => window.Module && Module.paperdoorFrames > 2, null, { timeout: 30000 });
    await sleep(1000); // the sounds are made over the first frames
    const menu = await rate(page);
    const play = (await ui(page)).elements.find((e) => e.name === 'Play' && e.tap);
    await page.touchscreen.tap(play.tap[0], play.tap[1]);
    await page.waitForFunction(() => JSON.parse(Module.UTF8ToString(Module._paperdoor_describe_ui())).elements.some((e) => /^1\. /.test(e.text || '')), null, { timeout: 15000 });
    await sleep(1000);
    const level = await rate(page);
    const { canvas } = await ui(page);
    rows.push({ shape, dpr, canvas: canvas.join('×'), menuFps: menu, level1Fps: level });
    console.log(JSON.stringify(rows[rows.length - 1]));
    await context.close();
  }
}
await browser.close();
close();
