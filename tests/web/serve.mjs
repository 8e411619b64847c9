// A static server for the built page on 127.0.0.1 that sends the brotli or gzip copy the build
// made (as scripts/web_serve.py does) and counts what went out (file → bytes sent). Files with
// no copy (the icons) go as they are. `offline()` makes every request fail, as with no network.
import fs from 'node:fs';
import http from 'node:http';
import path from 'node:path';

const types = {
  '.html': 'text/html; charset=utf-8', '.js': 'text/javascript', '.wasm': 'application/wasm',
  '.webmanifest': 'application/manifest+json', '.png': 'image/png',
};

export async function serve(siteDir, port = 0) {
  const site = path.resolve(siteDir);
  const served = new Map();
  let down = false;
  const server = http.createServer((req, res) => {
    const name = decodeURIComponent(new URL(req.url, 'http://localhost').pathname).replace(/^\/+/, '') || 'index.html';
    const file = path.join(site, path.normalize(name));
    if (down) {
      req.socket.destroy();
      return;
    }
    if (!file.startsWith(site + path.sep) || !fs.existsSync(file) || !fs.statSync(file).isFile() || /\.(br|gz)$/.test(file)) {
      res.writeHead(404);
      res.end();
      return;
    }
    const accepts = String(req.headers['accept-encoding'] || '');
    let encoding = null;
    let sent = file;
    for (const [enc, ext] of [['br', '.br'], ['gzip', '.gz']])
      if (accepts.includes(enc) && fs.existsSync(file + ext)) {
        encoding = enc;
        sent = file + ext;
        break;
      }
    const body = fs.readFileSync(sent);
    served.set(name, body.length);
    res.writeHead(200, {
      'Content-Type': types[path.extname(file)] || 'application/octet-stream',
      ...(encoding ? { 'Content-Encoding': encoding } : {}),
      'Cache-Control': 'no-store',
    });
    res.end(body);
  });
  await new Promise((r) => server.listen(port, '127.0.0.1', r));
  return {
    url: `http://127.0.0.1:${server.address().port}/`,
    served,
    offline: (on = true) => { down = on; },
    close: () => server.close(),
  };
}
