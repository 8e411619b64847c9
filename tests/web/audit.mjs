// The browser's own audits of the served page: Lighthouse (mobile preset) in Debian's chromium
// against scripts/web_serve.py, as a host would serve it (brotli, cache headers, wasm type),
// and the browser's installability check. One Lighthouse run: it is the slowest part.
import { spawn } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import lighthouse from 'lighthouse';
import * as chromeLauncher from 'chrome-launcher';

const repo = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');

// The thresholds a build must reach (0..100).
export const THRESHOLDS = { accessibility: 90, 'best-practices': 96, seo: 90 };

/// Serves SITE with scripts/web_serve.py on a free loopback port; resolves to { url, stop }.
export function hostServe(site) {
  return new Promise((resolve, reject) => {
    const child = spawn('python3', [path.join(repo, 'scripts/web_serve.py'), site, '0'], { stdio: ['ignore', 'pipe', 'inherit'] });
    let text = '';
    child.stdout.on('data', (d) => {
      text += d;
      const m = /http:\/\/127\.0\.0\.1:(\d+)\//.exec(text);
      if (m) resolve({ url: m[0], stop: () => child.kill() });
    });
    child.on('exit', (code) => reject(new Error(`web_serve.py ended (${code})`)));
  });
}

/// The browser's own installability check (manifest, icons, service worker) in a normal,
/// not private, profile: the errors it names, none when the page can be installed.
async function installabilityErrors(port, url) {
  const { chromium } = await import('playwright-core');
  const browser = await chromium.connectOverCDP(`http://127.0.0.1:${port}`);
  try {
    const page = await browser.contexts()[0].newPage();
    await page.goto(url);
    await page.evaluate(() => navigator.serviceWorker.ready);
    await page.reload();
    const cdp = await page.context().newCDPSession(page);
    const { installabilityErrors } = await cdp.send('Page.getInstallabilityErrors');
    await page.close();
    return installabilityErrors.map((e) => e.errorId);
  } finally {
    await browser.close().catch(() => {});
  }
}

/// Runs Lighthouse once on `url`; the scores (0..100, performance too) and the failing audits'
/// titles per category. The full report goes to OUT/lighthouse.json.
export async function lighthouseScores(url, out, chromium) {
  const flags = ['--headless=new', '--disable-gpu', '--use-angle=swiftshader', '--enable-unsafe-swiftshader',
    '--no-first-run', '--disable-background-networking', '--disable-component-update', '--disable-sync'];
  if (process.getuid?.() === 0) flags.push('--no-sandbox');
  const chrome = await chromeLauncher.launch({ chromePath: chromium, chromeFlags: flags });
  try {
    const result = await lighthouse(url, {
      port: chrome.port, output: 'json', logLevel: 'error',
      onlyCategories: ['performance', 'accessibility', 'best-practices', 'seo'],
    });
    fs.writeFileSync(path.join(out, 'lighthouse.json'), result.report);
    const lhr = result.lhr;
    const scores = {};
    const failing = {};
    for (const [id, cat] of Object.entries(lhr.categories)) {
      scores[id] = cat.score === null ? null : Math.round(cat.score * 100);
      failing[id] = cat.auditRefs
        .map((r) => lhr.audits[r.id])
        .filter((a) => a && a.score !== null && a.score < 1 && a.scoreDisplayMode !== 'informative' && a.scoreDisplayMode !== 'manual' && a.scoreDisplayMode !== 'notApplicable')
        .map((a) => a.id);
    }
    const lcp = lhr.audits['largest-contentful-paint'];
    return { scores, failing, lcpMs: lcp && lcp.numericValue ? Math.round(lcp.numericValue) : null,
      installErrors: await installabilityErrors(chrome.port, url) };
  } finally {
    await chrome.kill();
  }
}
