// Serves the web build on 127.0.0.1 for a browser to open.
//   node web/serve.mjs [SITE_DIR] [--port N]     (default: build/web/site, port 8080; 0 picks one)
// Files go out gzip-compressed when the browser takes that. What the page asks for by a versioned
// address (roadmere.wasm?v=HASH) never changes and may be kept for good; everything else is
// checked on each visit by its ETag and comes back as "304 Not Modified" when it has not changed,
// so a revisit downloads nothing that is the same, and a reload after a build gets the new game.
// Prints "serving http://127.0.0.1:PORT/" once it listens.
import { createServer } from 'node:http';
import { readFile, stat } from 'node:fs/promises';
import { extname, join, normalize, resolve, sep } from 'node:path';
import { gzipSync } from 'node:zlib';
import { fileURLToPath } from 'node:url';

const kTypes = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.mjs': 'text/javascript; charset=utf-8',
  '.css': 'text/css; charset=utf-8',
  '.json': 'application/json',
  '.wasm': 'application/wasm',
  '.data': 'application/octet-stream',
  '.png': 'image/png',
  '.ico': 'image/x-icon',
  '.svg': 'image/svg+xml',
  '.webmanifest': 'application/manifest+json',
};

// Starts serving SITE on PORT (0: any free port); resolves to { server, url }.
export function serve(site, port = 8080) {
  const root = resolve(site);
  const zipped = new Map();  // path -> { mtimeMs, body }
  const server = createServer(async (req, res) => {
    try {
      const url = new URL(req.url, 'http://127.0.0.1');
      let path = normalize(join(root, decodeURIComponent(url.pathname)));
      if (path !== root && !path.startsWith(root + sep)) {
        res.writeHead(403).end();
        return;
      }
      let info = await stat(path).catch(() => null);
      if (info && info.isDirectory()) {
        path = join(path, 'index.html');
        info = await stat(path).catch(() => null);
      }
      if (!info || !info.isFile()) {
        res.writeHead(404, { 'Content-Type': 'text/plain' }).end('not found\n');
        return;
      }
      const tag = `"${info.size.toString(36)}-${Math.floor(info.mtimeMs).toString(36)}"`;
      const headers = {
        'Content-Type': kTypes[extname(path)] || 'application/octet-stream',
        'Cache-Control': url.searchParams.has('v') ? 'public, max-age=31536000, immutable' : 'no-cache',
        ETag: tag,
        Vary: 'Accept-Encoding',
      };
      if ((req.headers['if-none-match'] || '').split(/\s*,\s*/).includes(tag)) {
        res.writeHead(304, headers).end();
        return;
      }
      let body;
      if (/\bgzip\b/.test(req.headers['accept-encoding'] || '')) {
        let z = zipped.get(path);
        if (!z || z.mtimeMs !== info.mtimeMs) {
          z = { mtimeMs: info.mtimeMs, body: gzipSync(await readFile(path), { level: 6 }) };
          zipped.set(path, z);
        }
        body = z.body;
        headers['Content-Encoding'] = 'gzip';
      } else {
        body = await readFile(path);
      }
      headers['Content-Length'] = body.length;
      res.writeHead(200, headers);
      res.end(req.method === 'HEAD' ? undefined : body);
    } catch (e) {
      res.writeHead(500, { 'Content-Type': 'text/plain' }).end(String(e) + '\n');
    }
  });
  return new Promise((ok, fail) => {
    server.once('error', fail);
    server.listen(port, '127.0.0.1', () => ok({ server, url: `http://127.0.0.1:${server.address().port}/` }));
  });
}

if (process.argv[1] && resolve(process.argv[1]) === fileURLToPath(import.meta.url)) {
  const args = process.argv.slice(2);
  let site = join(fileURLToPath(new URL('..', import.meta.url)), 'build', 'web', 'site');
  let port = 8080;
  for (let i = 0; i < args.length; i++) {
    if (args[i] === '--port') port = Number(args[++i]);
    else site = args[i];
  }
  const { url } = await serve(site, port);
  console.log(`serving ${url}`);
}
