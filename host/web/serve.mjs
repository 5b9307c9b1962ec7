// Serves a folder on localhost: node serve.mjs DIR [PORT].  PORT 0 picks a
// free port.  Prints the address once listening.
//
// Text, program and data files go out compressed (brotli or gzip, as the
// browser accepts; made once per file version and kept) with an entity tag,
// so a browser that has the file asks again and gets 304 with no body.
// A request the folder cannot answer gets its status and the server goes on.
import crypto from 'node:crypto';
import fs from 'node:fs';
import http from 'node:http';
import path from 'node:path';
import zlib from 'node:zlib';

const TYPES = { '.html': 'text/html; charset=utf-8', '.js': 'text/javascript', '.mjs': 'text/javascript',
  '.wasm': 'application/wasm', '.data': 'application/octet-stream', '.png': 'image/png', '.css': 'text/css',
  '.json': 'application/json', '.webmanifest': 'application/manifest+json' };
const COMPRESSIBLE = new Set(['.html', '.js', '.mjs', '.wasm', '.data', '.css', '.json', '.webmanifest']);

// Compressed bodies by file, made again when the file changes.
const packed = new Map();

function compressed(file, stat, body, encoding) {
  const key = `${file}\0${encoding}`;
  const have = packed.get(key);
  if (have && have.mtimeMs === stat.mtimeMs && have.size === stat.size) return have.body;
  const out = encoding === 'br'
    ? zlib.brotliCompressSync(body, { params: { [zlib.constants.BROTLI_PARAM_QUALITY]: 9,
      [zlib.constants.BROTLI_PARAM_SIZE_HINT]: body.length } })
    : zlib.gzipSync(body, { level: 9 });
  packed.set(key, { mtimeMs: stat.mtimeMs, size: stat.size, body: out });
  return out;
}

function pickEncoding(req, ext) {
  if (!COMPRESSIBLE.has(ext)) return '';
  const accept = String(req.headers['accept-encoding'] || '');
  if (/\bbr\b/.test(accept)) return 'br';
  if (/\bgzip\b/.test(accept)) return 'gzip';
  return '';
}

function answer(root, req, res) {
  if (req.method !== 'GET' && req.method !== 'HEAD') {
    res.writeHead(405, { allow: 'GET, HEAD' }).end();
    return;
  }
  let rel;
  try {
    rel = decodeURIComponent(new URL(req.url, 'http://x').pathname);
  } catch {
    res.writeHead(400).end();
    return;
  }
  // A name the file system cannot hold is a bad request, not a missing file.
  if (rel.includes('\0')) {
    res.writeHead(400).end();
    return;
  }
  const file = path.join(root, rel.endsWith('/') ? rel + 'index.html' : rel);
  if (file !== root && !file.startsWith(root + path.sep)) {
    res.writeHead(403).end();
    return;
  }
  fs.stat(file, (err, stat) => {
    if (err || !stat.isFile()) {
      res.writeHead(404).end();
      return;
    }
    fs.readFile(file, (err2, body) => {
      if (err2) {
        res.writeHead(404).end();
        return;
      }
      const ext = path.extname(file);
      const tag = '"' + crypto.createHash('sha1').update(body).digest('base64url').slice(0, 20) + '"';
      // Names carry no version, so every file is checked on each use; the
      // entity tag keeps the check to a few bytes.
      const head = { 'content-type': TYPES[ext] || 'application/octet-stream', 'cache-control': 'no-cache',
        etag: tag, vary: 'accept-encoding', 'x-content-type-options': 'nosniff' };
      if (req.headers['if-none-match'] === tag) {
        res.writeHead(304, head).end();
        return;
      }
      const encoding = pickEncoding(req, ext);
      let out = body;
      if (encoding) {
        out = compressed(file, stat, body, encoding);
        head['content-encoding'] = encoding;
      }
      head['content-length'] = out.length;
      res.writeHead(200, head);
      res.end(req.method === 'HEAD' ? undefined : out);
    });
  });
}

export function serve(dir, port = 0) {
  const root = path.resolve(dir);
  const server = http.createServer((req, res) => {
    try {
      answer(root, req, res);
    } catch (err) {
      // Whatever one request does, the others are still served.
      if (!res.headersSent) res.writeHead(500);
      res.end();
    }
  });
  server.on('clientError', (err, socket) => {
    if (socket.writable) socket.end('HTTP/1.1 400 Bad Request\r\nConnection: close\r\n\r\n');
    else socket.destroy();
  });
  return new Promise((ok, fail) => {
    server.once('error', fail);
    server.listen(port, '127.0.0.1', () => ok(server));
  });
}

if (import.meta.url === `file://${process.argv[1]}`) {
  const [dir, port] = process.argv.slice(2);
  if (!dir || !fs.existsSync(path.join(dir, 'index.html'))) {
    console.error(`serve: no page in ${dir || '(no folder given)'}; build it with scripts/web.sh`);
    process.exit(2);
  }
  const server = await serve(dir, Number(port || 8080));
  console.log(`Serving ${path.resolve(dir)} at http://127.0.0.1:${server.address().port}/`);
}
