// Finishes the page once the program is linked: node finish.mjs PAGE_DIR ICON.png
// - the install icons, the desktop icon (a palettised PNG) enlarged by whole
//   steps to 192 and 512 pixels, colour 0 transparent;
// - the web manifest;
// - the service worker, sw.js from the source folder with the page's file
//   list and a version drawn from their contents, so that a new build
//   replaces the cached page as one.
import crypto from 'node:crypto';
import fs from 'node:fs';
import path from 'node:path';
import url from 'node:url';
import zlib from 'node:zlib';

const [pageDir, iconFile] = process.argv.slice(2);
if (!pageDir || !iconFile) {
  console.error('usage: node finish.mjs PAGE_DIR ICON.png');
  process.exit(2);
}
const here = path.dirname(url.fileURLToPath(import.meta.url));

// ---- PNG, the little of it the icon needs ----
const CRC = new Int32Array(256).map((_, n) => {
  let c = n;
  for (let k = 0; k < 8; k++) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
  return c;
});
function crc32(buf) {
  let c = -1;
  for (const b of buf) c = CRC[(c ^ b) & 255] ^ (c >>> 8);
  return (c ^ -1) >>> 0;
}

function chunks(png) {
  if (!png.subarray(0, 8).equals(Buffer.from([137, 80, 78, 71, 13, 10, 26, 10]))) throw new Error('not a PNG');
  const out = [];
  for (let at = 8; at + 12 <= png.length; ) {
    const len = png.readUInt32BE(at), type = png.toString('latin1', at + 4, at + 8);
    out.push({ type, data: png.subarray(at + 8, at + 8 + len) });
    at += 12 + len;
  }
  return out;
}

// An 8-bit palettised PNG as RGBA rows.
function readIndexed(png) {
  const parts = chunks(png);
  const head = parts.find((c) => c.type === 'IHDR').data;
  const w = head.readUInt32BE(0), h = head.readUInt32BE(4);
  if (head[8] !== 8 || head[9] !== 3 || head[12] !== 0) throw new Error('the icon is not an 8-bit palettised PNG');
  const plte = parts.find((c) => c.type === 'PLTE').data;
  const trns = (parts.find((c) => c.type === 'tRNS') || { data: Buffer.alloc(0) }).data;
  const raw = zlib.inflateSync(Buffer.concat(parts.filter((c) => c.type === 'IDAT').map((c) => c.data)));
  const rows = [];
  let prev = Buffer.alloc(w);
  for (let y = 0; y < h; y++) {
    const f = raw[y * (w + 1)], line = Buffer.from(raw.subarray(y * (w + 1) + 1, (y + 1) * (w + 1)));
    for (let x = 0; x < w; x++) {
      const a = x ? line[x - 1] : 0, b = prev[x], c = x ? prev[x - 1] : 0;
      const p = a + b - c, pa = Math.abs(p - a), pb = Math.abs(p - b), pc = Math.abs(p - c);
      const pred = [0, a, b, (a + b) >> 1, pa <= pb && pa <= pc ? a : pb <= pc ? b : c][f];
      line[x] = (line[x] + pred) & 255;
    }
    rows.push(Array.from(line, (i) => [plte[3 * i], plte[3 * i + 1], plte[3 * i + 2], i < trns.length ? trns[i] : 255]));
    prev = line;
  }
  return { w, h, rows };
}

function writeRGBA(w, h, pixel) {
  const raw = Buffer.alloc(h * (4 * w + 1));
  for (let y = 0; y < h; y++)
    for (let x = 0; x < w; x++) Buffer.from(pixel(x, y)).copy(raw, y * (4 * w + 1) + 1 + 4 * x);
  const chunk = (type, data) => {
    const len = Buffer.alloc(4), crc = Buffer.alloc(4), body = Buffer.concat([Buffer.from(type, 'latin1'), data]);
    len.writeUInt32BE(data.length);
    crc.writeUInt32BE(crc32(body));
    return Buffer.concat([len, body, crc]);
  };
  const head = Buffer.alloc(13);
  head.writeUInt32BE(w, 0);
  head.writeUInt32BE(h, 4);
  head[8] = 8;
  head[9] = 6;
  return Buffer.concat([Buffer.from([137, 80, 78, 71, 13, 10, 26, 10]), chunk('IHDR', head),
    chunk('IDAT', zlib.deflateSync(raw, { level: 9 })), chunk('IEND', Buffer.alloc(0))]);
}

const icon = readIndexed(fs.readFileSync(iconFile));
const icons = [];
for (const size of [192, 512]) {
  // Whole steps, centred on a transparent square of the size.
  const k = Math.floor(size / Math.max(icon.w, icon.h));
  const ox = (size - icon.w * k) >> 1, oy = (size - icon.h * k) >> 1;
  const name = `icon-${size}.png`;
  fs.writeFileSync(path.join(pageDir, name), writeRGBA(size, size, (x, y) => {
    const sx = Math.floor((x - ox) / k), sy = Math.floor((y - oy) / k);
    return sx < 0 || sy < 0 || sx >= icon.w || sy >= icon.h ? [0, 0, 0, 0] : icon.rows[sy][sx];
  }));
  icons.push({ src: name, sizes: `${size}x${size}`, type: 'image/png', purpose: 'any' });
}

fs.writeFileSync(path.join(pageDir, 'manifest.webmanifest'), JSON.stringify({
  name: 'Zep Sprite Editor',
  short_name: 'Zep Sprite',
  description: 'A 256-colour sprite editor; your files stay in this browser until you download them.',
  start_url: './',
  scope: './',
  display: 'standalone',
  orientation: 'landscape',
  background_color: '#000000',
  theme_color: '#222222',
  icons,
}, null, 2) + '\n');

// ---- the service worker ----
const FILES = ['./', 'index.html', 'page.js', 'zepsprite.js', 'zepsprite.wasm', 'zepsprite.data',
  'manifest.webmanifest', ...icons.map((i) => i.src)];
// The picture converters, large and seldom needed, are kept once fetched.
const LATER = ['zeptool.js', 'zeptool.wasm'].filter((f) => fs.existsSync(path.join(pageDir, f)));
const hash = crypto.createHash('sha256');
for (const f of FILES.slice(1).concat(LATER)) hash.update(f).update(fs.readFileSync(path.join(pageDir, f)));
const sw = fs.readFileSync(path.join(here, 'sw.js'), 'utf8')
  .replace('@VERSION@', hash.digest('hex').slice(0, 16))
  .replace('@FILES@', JSON.stringify(FILES))
  .replace('@LATER@', JSON.stringify(LATER));
fs.writeFileSync(path.join(pageDir, 'sw.js'), sw);
