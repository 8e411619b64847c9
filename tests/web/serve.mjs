// A static server for the built page on 127.0.0.1 that compresses like a real one: brotli for a
// browser that takes it, gzip otherwise, each file once, as a server's cache would. It counts
// what went out: `served` (file → bytes sent) and `sizes` (file → { raw, gzip, br }).
// (The build's own .br and .gz copies are for scripts/web_serve.py; here they are not served.)
// `offline()` drops every request, as with no network.
import fs from 'node:fs';
import http from 'node:http';
import path from 'node:path';
import zlib from 'node:zlib';

const types = { '.html': 'text/html; charset=utf-8', '.js': 'text/javascript', '.wasm': 'application/wasm' };

export function compressed(data) {
  return {
    raw: data.length,
    gzip: zlib.gzipSync(data, { level: 9 }),
    br: zlib.brotliCompressSync(data, {
      params: { [zlib.constants.BROTLI_PARAM_QUALITY]: 11, [zlib.constants.BROTLI_PARAM_LGWIN]: 24 },
    }),
  };
}

export async function serve(siteDir, port = 0) {
  const site = path.resolve(siteDir);
  const served = new Map();
  const sizes = new Map();
  const cache = new Map();
  let down = false;
  // Compressed before the first request, as a real server's files are: brotli's best takes
  // seconds for the program, which no first frame should wait for.
  for (const f of fs.readdirSync(site)) {
    const file = path.join(site, f);
    if (fs.statSync(file).isFile() && !/\.(br|gz)$/.test(f)) cache.set(file, compressed(fs.readFileSync(file)));
  }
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
    if (!cache.has(file)) cache.set(file, compressed(fs.readFileSync(file)));
    const c = cache.get(file);
    const encoding = /\bbr\b/.test(req.headers['accept-encoding'] || '') ? 'br' : 'gzip';
    const body = c[encoding];
    served.set(name, body.length);
    sizes.set(name, { raw: c.raw, gzip: c.gzip.length, br: c.br.length });
    res.writeHead(200, {
      'Content-Type': types[path.extname(file)] || 'application/octet-stream',
      'Content-Encoding': encoding,
      'Cache-Control': 'no-store',
    });
    res.end(body);
  });
  await new Promise((r) => server.listen(port, '127.0.0.1', r));
  return {
    url: `http://127.0.0.1:${server.address().port}/`,
    served,
    sizes,
    offline: (on = true) => { down = on; },
    close: () => server.close(),
  };
}
