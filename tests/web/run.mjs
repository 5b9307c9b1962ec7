// The editor's page in headless Chromium, against the same editor on the
// headless host: node run.mjs PAGE_DIR NATIVE_ZEPSPRITE
// The tests run in order and share one browser profile: the server, the
// first run's setup, then the editor, a drawing saved and loaded back across
// a reload, pictures given through "Open file" (a PNG and a GIF through
// zeptool), an idle page, the store (files given, a store that refuses), a
// reload right after a change, two tabs, the exports read by other programs,
// the focus order; last a touch-only first visit on a phone in a profile of
// its own, with its second and offline loads.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import zlib from 'node:zlib';
import puppeteer from 'puppeteer-core';
import { serve } from '../../host/web/serve.mjs';

const [pageDir, nativeEditor] = process.argv.slice(2).map((p) => path.resolve(p));
if (!pageDir || !nativeEditor) {
  console.error('usage: node run.mjs PAGE_DIR NATIVE_ZEPSPRITE');
  process.exit(2);
}
const artifacts = process.env.ZEP_ARTIFACTS || '';
if (artifacts) fs.mkdirSync(artifacts, { recursive: true });
const work = fs.mkdtempSync(path.join(os.tmpdir(), 'zep-web-'));

// Click points of the editor (320x200), as the end-to-end scripts use them.
const tool = (n) => [140 + 15 * ((n % 30) % 6), 12 + 20 * Math.floor((n % 30) / 6)];
const TOOL_PICTURES = 22, TOOL_LOAD = 26, TOOL_SAVE = 27, TOOL_QUIT = 28;
const menuRow = (k) => [60, 11 + 15 * k];
const SETUP_EXIT = [278, 184];
const cell = (x, y) => [2 + 2 * x, 2 + 2 * y]; // a cell of the 64-cell grid
const STORE = [171, 124], FETCH = [144, 124], NEXT = [310, 124];
const QUESTION_YES = [100, 104], QUESTION_NO = [220, 104];
const QUESTION_FACE = [70, 104]; // the face of OK, over the grid while a question shows
const SLOT_FIELD = [285, 98, 34, 12]; // "Slot #" and its number: x, y, width, height
const AWAY = [62, 172]; // a place for the pointer outside the grid and the slots
const SLOTS = [123, 135, 197, 64]; // the slot strip: x, y, width, height

// ---- a small PCX picture: 64x40, a colour ramp with a frame ----
function pcxFixture() {
  const w = 64, h = 40;
  const px = (x, y) => (x === 0 || y === 0 || x === w - 1 || y === h - 1 ? 15 : 32 + ((x + 2 * y) % 64));
  const head = Buffer.alloc(128);
  head[0] = 10; head[1] = 5; head[2] = 1; head[3] = 8;
  head.writeUInt16LE(w - 1, 8); head.writeUInt16LE(h - 1, 10);
  head.writeUInt16LE(72, 12); head.writeUInt16LE(72, 14);
  head[65] = 1; head.writeUInt16LE(w, 66); head.writeUInt16LE(1, 68);
  const body = [];
  for (let y = 0; y < h; y++)
    for (let x = 0; x < w; ) {
      const v = px(x, y);
      let n = 1;
      while (x + n < w && n < 63 && px(x + n, y) === v) n++;
      if (n > 1 || v >= 0xc0) body.push(0xc0 | n);
      body.push(v);
      x += n;
    }
  const pal = Buffer.alloc(769);
  pal[0] = 12;
  for (let i = 0; i < 256; i++) {
    pal[1 + 3 * i] = (i * 4) & 0xfc;
    pal[2 + 3 * i] = 255 - i;
    pal[3 + 3 * i] = (i * 7) & 0xff;
  }
  return Buffer.concat([head, Buffer.from(body), pal]);
}

// The same picture as a PNG and a GIF: the same indices, and the palette's
// 6-bit levels widened to 8 bits (c << 2 | c >> 4), so that any reader's
// narrowing gives the PCX's levels back.
function fixturePixels() {
  const pcx = pcxFixture();
  const w = 64, h = 40, px = Buffer.alloc(w * h), pal = Buffer.alloc(768);
  for (let y = 0; y < h; y++)
    for (let x = 0; x < w; x++) px[y * w + x] = x === 0 || y === 0 || x === w - 1 || y === h - 1 ? 15 : 32 + ((x + 2 * y) % 64);
  for (let i = 0; i < 768; i++) {
    const c = pcx[pcx.length - 768 + i] >> 2;
    pal[i] = (c << 2) | (c >> 4);
  }
  return { w, h, px, pal };
}

const CRC = new Int32Array(256).map((_, n) => {
  let c = n;
  for (let k = 0; k < 8; k++) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
  return c;
});
function pngFixture() {
  const { w, h, px, pal } = fixturePixels();
  const chunk = (type, data) => {
    const body = Buffer.concat([Buffer.from(type, 'latin1'), data]);
    let c = -1;
    for (const b of body) c = CRC[(c ^ b) & 255] ^ (c >>> 8);
    const len = Buffer.alloc(4), crc = Buffer.alloc(4);
    len.writeUInt32BE(data.length);
    crc.writeUInt32BE((c ^ -1) >>> 0);
    return Buffer.concat([len, body, crc]);
  };
  const head = Buffer.alloc(13);
  head.writeUInt32BE(w, 0); head.writeUInt32BE(h, 4); head[8] = 8; head[9] = 3;
  const raw = Buffer.alloc(h * (w + 1));
  for (let y = 0; y < h; y++) px.copy(raw, y * (w + 1) + 1, y * w, (y + 1) * w);
  return Buffer.concat([Buffer.from([137, 80, 78, 71, 13, 10, 26, 10]), chunk('IHDR', head), chunk('PLTE', pal),
    chunk('IDAT', zlib.deflateSync(raw)), chunk('IEND', Buffer.alloc(0))]);
}

// A GIF with no compression to speak of: 9-bit codes, a clear code before
// the table would need a tenth bit.
function gifFixture() {
  const { w, h, px, pal } = fixturePixels();
  const codes = [];
  for (let i = 0; i < px.length; i++) {
    if (i % 250 === 0) codes.push(256);
    codes.push(px[i]);
  }
  codes.push(257);
  const bytes = [];
  let acc = 0, bits = 0;
  for (const c of codes) {
    acc |= c << bits;
    bits += 9;
    while (bits >= 8) { bytes.push(acc & 255); acc >>>= 8; bits -= 8; }
  }
  if (bits) bytes.push(acc & 255);
  const blocks = [];
  for (let i = 0; i < bytes.length; i += 255) blocks.push(Buffer.from([Math.min(255, bytes.length - i)]), Buffer.from(bytes.slice(i, i + 255)));
  const screen = Buffer.alloc(7);
  screen.writeUInt16LE(w, 0); screen.writeUInt16LE(h, 2); screen[4] = 0xf7;
  const image = Buffer.alloc(10);
  image[0] = 0x2c; image.writeUInt16LE(w, 5); image.writeUInt16LE(h, 7);
  return Buffer.concat([Buffer.from('GIF89a', 'latin1'), screen, pal, image, Buffer.from([8]), ...blocks,
    Buffer.from([0, 0x3b])]);
}

// ---- the headless host's shots of the same states ----
function headless(dir, script) {
  fs.writeFileSync(path.join(dir, 'script.txt'), script);
  try {
    execFileSync(nativeEditor, [], { cwd: dir, env: { ...process.env, ZEP_HOST: 'headless', ZEP_SCRIPT: 'script.txt',
      HOME: dir, XDG_STATE_HOME: path.join(dir, 'state') }, stdio: 'pipe' });
  } catch (err) {
    // The first run ends with status 1; a script that runs out, with 3.
    if (err.status !== 1 && err.status !== 3) throw err;
  }
}

const click = ([x, y]) => `click ${x} ${y}\n`;
const reference = {};
const pcxName = 'tiny.pcx';

function makeReferences() {
  const dir = path.join(work, 'headless');
  fs.mkdirSync(dir);
  headless(dir, `key enter\nshot setup.png\n${click(SETUP_EXIT)}`);
  headless(dir, 'shot editor.png\n');
  fs.writeFileSync(path.join(dir, pcxName), pcxFixture());
  headless(dir, click(tool(TOOL_PICTURES)) + click(menuRow(0)) + click(menuRow(2)) +
    `type ${pcxName}\nkey enter\nshot picture.png\n`);
  for (const name of ['setup', 'editor', 'picture']) {
    const file = path.join(dir, name + '.png');
    assert.ok(fs.existsSync(file), `the headless host made no ${name} shot`);
    reference[name] = fs.readFileSync(file).toString('base64');
  }
}

// ---- the browser ----
let server, browser, page, origin;
const served = [];
const pageErrors = [];
const leaveQuestions = []; // the browser's "leave the page?" questions, answered yes

function watch(p, name) {
  p.on('pageerror', (e) => pageErrors.push(`${name}: ${e.message || e}`));
  p.on('console', (m) => {
    if (process.env.ZEP_WEB_VERBOSE) console.log(`${name}:`, m.text());
  });
  p.on('dialog', (d) => {
    if (d.type() === 'beforeunload') leaveQuestions.push(name);
    d.accept(d.type() === 'prompt' && promptAnswer !== null ? promptAnswer : undefined);
  });
}

async function openPage() {
  page = await browser.newPage();
  await page.setViewport({ width: 1000, height: 760 });
  watch(page, 'page');
  await page.goto(origin);
}

before(async () => {
  makeReferences();
  server = await serve(pageDir);
  // The body bytes of every answer, for the figures.
  server.prependListener('request', (req, res) => {
    let n = 0;
    const count = (f) => function (chunk, ...rest) {
      if (chunk && typeof chunk !== 'function') n += Buffer.byteLength(chunk);
      return f.call(this, chunk, ...rest);
    };
    res.write = count(res.write);
    res.end = count(res.end);
    res.on('finish', () => served.push([req.url, n]));
  });
  origin = `http://127.0.0.1:${server.address().port}/`;
  const args = ['--headless', '--disable-gpu', '--no-first-run', '--disable-background-networking',
    '--disable-component-update', '--disable-sync', '--hide-scrollbars', '--mute-audio'];
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  browser = await puppeteer.launch({
    executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
    headless: false, // the flags above choose it
    userDataDir: path.join(work, 'profile'),
    args,
  });
  await openPage();
});

after(async () => {
  if (browser) await browser.close();
  if (server) server.close();
  fs.rmSync(work, { recursive: true, force: true });
});

const sleep = (ms) => new Promise((ok) => setTimeout(ok, ms));

// Where frame point (x, y) is on the page, at the centre of its pixel.
async function at([x, y]) {
  const r = await page.$eval('#screen', (c) => { const b = c.getBoundingClientRect(); return [b.left, b.top, b.width]; });
  const k = r[2] / 320;
  return [r[0] + (x + 0.5) * k, r[1] + (y + 0.5) * k];
}

async function tap(p) {
  const [x, y] = await at(p);
  await page.mouse.click(x, y); // press and release at once
}

// A shot of the canvas as the page shows it, reduced to 320x200 in the page
// and compared there with the headless host's PNG.  Returns the pixels that
// differ (their bounding box) and whether every screen pixel was shown as
// an even block of its colour (no smoothing, whole-number scale).
async function compareWith(name) {
  const rect = await page.$eval('#screen', (c) => { const b = c.getBoundingClientRect(); return [b.left, b.top, b.width, b.height]; });
  const shot = await page.screenshot({ clip: { x: rect[0], y: rect[1], width: rect[2], height: rect[3] }, encoding: 'base64' });
  return page.evaluate(async (shotB64, wantB64) => {
    const decode = async (b64) => {
      const bytes = Uint8Array.from(atob(b64), (c) => c.charCodeAt(0));
      const bmp = await createImageBitmap(new Blob([bytes], { type: 'image/png' }),
        { colorSpaceConversion: 'none', premultiplyAlpha: 'none' });
      const c = new OffscreenCanvas(bmp.width, bmp.height);
      const g = c.getContext('2d');
      g.drawImage(bmp, 0, 0);
      return { w: bmp.width, h: bmp.height, d: g.getImageData(0, 0, bmp.width, bmp.height).data };
    };
    const got = await decode(shotB64), want = await decode(wantB64);
    const s = got.w / 320;
    const whole = Number.isInteger(s) && got.h === 200 * s;
    let uneven = 0, diff = 0, x0 = 320, y0 = 200, x1 = -1, y1 = -1;
    for (let y = 0; y < 200; y++)
      for (let x = 0; x < 320; x++) {
        // A screen shown at a scale that is not whole is read at pixel centres.
        const o = whole ? (y * s * got.w + x * s) * 4
          : (Math.floor(((y + 0.5) * got.h) / 200) * got.w + Math.floor((x + 0.5) * s)) * 4;
        if (whole)
          for (let dy = 0; dy < s; dy++)
            for (let dx = 0; dx < s; dx++) {
              const q = ((y * s + dy) * got.w + x * s + dx) * 4;
              if (got.d[q] !== got.d[o] || got.d[q + 1] !== got.d[o + 1] || got.d[q + 2] !== got.d[o + 2]) uneven++;
            }
        const w = (y * 320 + x) * 4;
        if (got.d[o] !== want.d[w] || got.d[o + 1] !== want.d[w + 1] || got.d[o + 2] !== want.d[w + 2]) {
          diff++;
          x0 = Math.min(x0, x); y0 = Math.min(y0, y); x1 = Math.max(x1, x); y1 = Math.max(y1, y);
        }
      }
    return { scale: s, whole, uneven, diff, box: [x0, y0, x1, y1] };
  }, shot, reference[name]);
}

// Differences only under the pointer (one 16x16 shape, which the headless
// shot leaves out).
// Whether screens must be shown at a whole scale (not on a phone).
let wholeScale = true;
const onlyPointer = (r) => r.diff === 0 || (r.box[2] - r.box[0] < 16 && r.box[3] - r.box[1] < 16);

async function waitForScreen(name, seconds, accept = onlyPointer) {
  const end = Date.now() + seconds * 1000;
  let r;
  for (;;) {
    r = await compareWith(name);
    if (((r.whole && r.uneven === 0) || !wholeScale) && accept(r)) return r;
    if (Date.now() > end) break;
    await sleep(250);
  }
  if (artifacts) {
    fs.mkdirSync(artifacts, { recursive: true });
    await page.screenshot({ path: path.join(artifacts, `${name}-mismatch.png`) });
  }
  assert.fail(`the ${name} screen did not appear: ${JSON.stringify(r)}`);
}

// The canvas's own pixels (320x200 RGBA) of a rectangle, for comparing states.
const region = (x, y, w, h) =>
  page.$eval('#screen', (c, x, y, w, h) => Array.from(c.getContext('2d').getImageData(x, y, w, h).data), x, y, w, h);
const pixel = async (p) => (await region(p[0], p[1], 1, 1)).slice(0, 3).join(',');

const timings = {};

test('the server answers bad paths with their status, keeps serving, and compresses with entity tags', async () => {
  const get = (p, headers = {}) => new Promise((ok, fail) => {
    http.get({ host: '127.0.0.1', port: server.address().port, path: p, headers }, (r) => {
      const parts = [];
      r.on('data', (d) => parts.push(d));
      r.on('end', () => ok({ status: r.statusCode, headers: r.headers, body: Buffer.concat(parts) }));
    }).on('error', fail);
  });
  const cases = [
    { what: 'a NUL byte', path: '/%00', status: 400 },
    { what: 'a NUL byte inside a name', path: '/index.html%00.png', status: 400 },
    { what: 'a broken escape', path: '/%E0%A4%A', status: 400 },
    { what: 'a way out of the folder', path: '/..%2f..%2fetc%2fpasswd', status: 403 },
    { what: 'a missing file', path: '/nothing.js', status: 404 },
    { what: 'a folder without a page', path: '/nothing/', status: 404 },
  ];
  for (const c of cases) assert.equal((await get(c.path)).status, c.status, c.what);
  const plain = await get('/zepsprite.wasm');
  assert.equal(plain.status, 200, 'the server still serves after the bad requests');
  for (const encoding of ['gzip', 'br']) {
    const r = await get('/zepsprite.wasm', { 'accept-encoding': encoding });
    assert.equal(r.headers['content-encoding'], encoding, `${encoding}: not compressed`);
    const back = encoding === 'br' ? zlib.brotliDecompressSync(r.body) : zlib.gunzipSync(r.body);
    assert.ok(back.equals(plain.body), `${encoding}: the body does not unpack to the file`);
    assert.ok(r.body.length < plain.body.length / 2, `${encoding}: ${r.body.length} of ${plain.body.length} bytes`);
  }
  const again = await get('/zepsprite.wasm', { 'if-none-match': plain.headers.etag });
  assert.equal(again.status, 304, 'a file the browser has is not sent again');
  assert.equal(again.body.length, 0);
});

test('the first run shows the setup screen, then the page starts the editor again and shows its screen', async () => {
  // "Press any key to continue." follows the start-up report; a key pressed
  // while the report shows ends the report's pause, the next one continues.
  await page.waitForFunction(() => window.zepPage.stats.started > 0, { timeout: 20000 });
  const t0Setup = Date.now();
  for (let k = 0; k < 2; k++) {
    await page.keyboard.press('Enter');
    await sleep(300);
  }
  await waitForScreen('setup', 20);
  timings.keysToSetupMs = Date.now() - t0Setup;
  await tap(SETUP_EXIT);
  const t0 = Date.now();
  await waitForScreen('editor', 40);
  timings.restartToEditorMs = Date.now() - t0;
  assert.equal(await page.evaluate(() => window.zepPage.stats.starts), 2, 'started once more after the setup');
  // The title's tone, after the gestures of the setup: the speaker sounds.
  assert.ok((await page.evaluate(() => window.zepPage.stats.tones)) > 0, 'no tone was sounded');
  assert.ok((await page.evaluate(() => window.zepPage.stored())).includes('tilepad.cfg'), 'the configuration is kept');
  assert.ok(!(await page.evaluate(() => window.zepPage.files())).includes('tilepad.cfg'), 'the configuration is not listed as a file of the user');
});

let drawn = null;

test('a tap and a drag with the pencil draw in the grid', async () => {
  const colour = await pixel([6, 134]); // the palette swatch of colour 1, the left button's
  const background = await pixel(cell(5, 5));
  assert.notEqual(colour, background);
  // A touch tap: contact and lift in one moment.
  const [tx, ty] = await at(cell(5, 5));
  await page.touchscreen.tap(tx, ty);
  // A mouse drag across row 20, quickly.
  const [ax, ay] = await at(cell(10, 20));
  const [bx, by] = await at(cell(40, 20));
  await page.mouse.move(ax, ay);
  await page.mouse.down();
  await page.mouse.move(bx, by, { steps: 6 });
  await page.mouse.up();
  await page.mouse.move(...(await at(AWAY)));
  await sleep(300);
  assert.equal(await pixel(cell(5, 5)), colour, 'the tapped cell');
  const row = [];
  for (let x = 10; x <= 40; x++) if ((await pixel(cell(x, 20))) !== colour) row.push(x);
  assert.deepEqual(row, [], 'cells of the stroke left empty');
  assert.equal(await pixel(cell(9, 20)), background, 'the stroke starts where the drag did');
  drawn = await region(0, 0, 130, 130);
  assert.match(await page.$eval('#line', (e) => e.textContent), /^Pencil: /, 'the status line names the tool');
});

test('a set saved through the file selector survives a reload and loads back the same', async () => {
  assert.ok(drawn, 'needs the drawing of the test before');
  await tap(STORE); // the drawing into slot 0
  await page.mouse.move(...(await at(AWAY)));
  await sleep(300);
  const slots = await region(SLOTS[0], SLOTS[1], SLOTS[2], SLOTS[3]);
  await tap(tool(TOOL_SAVE));
  await sleep(500);
  assert.match(await page.$eval('#line', (e) => e.textContent), /^Save: /, 'the status line names the save');
  await page.keyboard.type('hero.spr');
  await page.keyboard.press('Enter');
  const end = Date.now() + 10000;
  while (!(await page.evaluate(() => window.zepPage.files())).includes('hero.spr')) {
    assert.ok(Date.now() < end, 'hero.spr never appeared in the list of files');
    await sleep(100);
  }
  await page.evaluate(() => window.zepPage.synced());
  // The download link gives the file itself.
  const head = await page.evaluate(async () => {
    const a = [...document.querySelectorAll('#files a')].find((l) => l.download === 'hero.spr');
    const b = new Uint8Array(await (await fetch(a.href)).arrayBuffer());
    return String.fromCharCode(...b.slice(2, 15));
  });
  assert.equal(head, ' Sprite File ');

  await page.reload();
  const t0 = Date.now();
  await waitForScreen('editor', 40);
  timings.loadToEditorMs = Date.now() - t0;
  assert.equal(await page.evaluate(() => window.zepPage.stats.starts), 1, 'no setup after the reload');
  await tap(tool(TOOL_LOAD));
  await sleep(500);
  await page.keyboard.type('hero.spr');
  await page.keyboard.press('Enter');
  await sleep(500);
  await tap(FETCH); // slot 0 into the grid
  await page.mouse.move(...(await at(AWAY)));
  const same = (a, b) => a.length === b.length && a.every((v, i) => v === b[i]);
  let grid, strip;
  for (const stop = Date.now() + 10000; Date.now() < stop; await sleep(200)) {
    grid = await region(0, 0, 130, 130);
    strip = await region(SLOTS[0], SLOTS[1], SLOTS[2], SLOTS[3]);
    if (same(grid, drawn) && same(strip, slots)) break;
  }
  if (!(same(grid, drawn) && same(strip, slots)) && artifacts)
    await page.screenshot({ path: path.join(artifacts, 'loaded-mismatch.png') });
  const firstDiff = (a, b, w, x0, y0) => {
    const i = a.findIndex((v, k) => v !== b[k]);
    return i < 0 ? 'none' : `(${x0 + ((i >> 2) % w)}, ${y0 + Math.floor((i >> 2) / w)}): ${a.slice(i & ~3, (i & ~3) + 3)} for ${b.slice(i & ~3, (i & ~3) + 3)}`;
  };
  assert.ok(same(strip, slots), 'the slots show the set as it was saved; first difference at ' +
    firstDiff(strip, slots, SLOTS[2], SLOTS[0], SLOTS[1]));
  assert.ok(same(grid, drawn), 'slot 0 fetched into the grid is the drawing');
});

test('unsaved work is kept in the browser and offered back after a reload', async () => {
  // A new dot in the grid: unsaved, so the recovery copy is written within
  // five seconds, into the store.
  const colour = await pixel([6, 134]);
  await tap(cell(30, 30));
  await page.mouse.move(...(await at(AWAY)));
  await sleep(300);
  assert.equal(await pixel(cell(30, 30)), colour);
  const grid = await region(0, 0, 130, 130);
  await sleep(6500);
  await page.evaluate(() => window.zepPage.synced());
  await page.reload();
  // The editor screen with the question "Recover unsaved sprites?" over it.
  const inQuestion = (r) => r.diff > 0 && r.box[0] >= 39 && r.box[1] >= 79 && r.box[2] <= 280 && r.box[3] <= 121;
  await waitForScreen('editor', 40, inQuestion);
  // The question bounds the pointer while it shows, so the pointer is taken
  // away from the grid only once it has gone (answerYes): else the pointer,
  // held at the question's edge over the grid, is part of what is compared.
  await answerYes();
  let now;
  for (const stop = Date.now() + 10000; Date.now() < stop; await sleep(200)) {
    now = await region(0, 0, 130, 130);
    if (now.every((v, i) => v === grid[i])) break;
  }
  assert.ok(now.every((v, i) => v === grid[i]), 'the recovered edit area is the one left unsaved');
});

test('keys and the wheel reach the editor as in the window', async () => {
  const whole = () => region(0, 0, 320, 200);
  const same = (a, b) => a.every((v, i) => v === b[i]);
  const settle = async (want, stop = Date.now() + 5000) => {
    let now;
    do {
      await sleep(150);
      now = await whole();
    } while (!want(now) && Date.now() < stop);
    return now;
  };
  await page.mouse.move(...(await at(AWAY)));
  await sleep(300);
  const before = await whole();
  // Ctrl+S opens the save dialog as its button does; Escape cancels it.
  await page.keyboard.down('Control');
  await page.keyboard.press('s');
  await page.keyboard.up('Control');
  assert.ok(!same(await settle((n) => !same(n, before)), before), 'Ctrl+S showed no dialog');
  await page.keyboard.press('Escape');
  assert.ok(same(await settle((n) => same(n, before)), before), 'Escape did not leave the dialog');
  // The wheel steps to the next slot and back.
  const slotField = () => region(SLOT_FIELD[0], SLOT_FIELD[1], SLOT_FIELD[2], SLOT_FIELD[3]);
  const field0 = await slotField();
  await page.mouse.move(...(await at([250, 60])));
  await page.mouse.wheel({ deltaY: 100 });
  let changed = false;
  for (const stop = Date.now() + 5000; !changed && Date.now() < stop; await sleep(150))
    changed = !same(await slotField(), field0);
  assert.ok(changed, 'the wheel did not step the slot');
  await page.mouse.wheel({ deltaY: -100 });
  let back = false;
  for (const stop = Date.now() + 5000; !back && Date.now() < stop; await sleep(150))
    back = same(await slotField(), field0);
  assert.ok(back, 'the wheel did not step back');
  await page.mouse.move(...(await at(AWAY)));
});

test('by touch, a finger held still for half a second is the right button; one that moves or lifts at once is the left; a second finger first presses nothing', async () => {
  const left = await pixel([6, 134]);
  const background = await pixel(cell(50, 58));
  const SWATCH = [30, 150]; // a palette entry that is neither button's colour
  const swatch = await pixel(SWATCH);
  assert.ok(swatch !== left && swatch !== background, `the swatch ${swatch} is a third colour`);
  const finger = async (p) => page.touchscreen.touchStart(...(await at(p)));
  const hold = async (p, wobble = 0) => {
    const f = await finger(p);
    if (wobble) {
      const [x, y] = await at(p);
      await f.move(x + wobble, y - wobble);
    }
    await sleep(800);
    await f.end();
  };
  // The right button's colour, picked from the palette by a held finger.
  await hold(SWATCH);
  await page.mouse.move(...(await at(AWAY)));
  const cases = [
    { what: 'a finger held still', gesture: () => hold(cell(50, 56)), want: [[50, 56, swatch]] },
    { what: 'a finger held with a wobble of 4 CSS px', gesture: () => hold(cell(52, 56), 4), want: [[52, 56, swatch]] },
    { what: 'a quick tap', gesture: async () => page.touchscreen.tap(...(await at(cell(54, 56)))), want: [[54, 56, left]] },
    { what: 'a finger that moves at once', gesture: async () => {
      const f = await finger(cell(56, 56));
      for (let x = 57; x <= 60; x++) await f.move(...(await at(cell(x, 56))));
      await f.end();
    }, want: [56, 57, 58, 59, 60].map((x) => [x, 56, left]) },
    { what: 'a second finger before the first one\'s press was decided', gesture: async () => {
      const a = await finger(cell(62, 56));
      const b = await finger(cell(62, 60));
      await sleep(800);
      await a.end();
      await b.end();
    }, want: [[62, 56, background], [62, 60, background]] },
    { what: 'a tap after that pinch (its second finger lifted last)', gesture: async () => page.touchscreen.tap(...(await at(cell(62, 58)))),
      want: [[62, 58, left]] },
  ];
  for (const c of cases) {
    await c.gesture();
    // A finger leaves the pointer where it lifted: the mouse takes it away.
    await page.mouse.move(...(await at(AWAY)));
    let got;
    for (const stop = Date.now() + 3000; ; await sleep(150)) {
      got = [];
      for (const [x, y] of c.want) got.push(await pixel(cell(x, y)));
      if (got.every((v, i) => v === c.want[i][2]) || Date.now() > stop) break;
    }
    assert.deepEqual(got, c.want.map((w) => w[2]), c.what);
  }
});

test('a second finger takes back the stroke of the first, and nothing before it', async () => {
  const left = await pixel([6, 134]);
  const background = await pixel(cell(50, 62));
  const finger = async (p) => page.touchscreen.touchStart(...(await at(p)));
  const row = async (x0, x1) => {
    const out = [];
    for (let x = x0; x <= x1; x++) out.push(await pixel(cell(x, 62)));
    return out;
  };
  // A stroke along row 62 from x0 to x1; with a second finger at its end.
  const stroke = async (x0, x1, pinch) => {
    const f = await finger(cell(x0, 62));
    for (let x = x0 + 1; x <= x1; x++) await f.move(...(await at(cell(x, 62))));
    await sleep(300);
    if (pinch) {
      await until(`the stroke from ${x0} is drawn before the second finger`, async () => (await row(x0, x1)).every((v) => v === left), 3);
      const g = await finger(cell(x1, 60));
      await sleep(300);
      await g.end();
    }
    await f.end();
    await page.mouse.move(...(await at(AWAY)));
  };
  const cases = [
    { what: 'a stroke left alone stays', x0: 40, x1: 44, pinch: false, want: { 40: left, 48: background } },
    { what: 'a stroke that changed nothing, then a second finger: the one before stays', x0: 40, x1: 44, pinch: true,
      want: { 40: left, 48: background } },
    { what: 'a stroke, then a second finger: it goes, the one before stays', x0: 48, x1: 52, pinch: true,
      want: { 40: left, 48: background } },
  ];
  for (const c of cases) {
    await stroke(c.x0, c.x1, c.pinch);
    const want = [...Array(5).fill(c.want[40]), ...Array(5).fill(c.want[48])];
    let got;
    for (const stop = Date.now() + 3000; ; await sleep(150)) {
      got = [...(await row(40, 44)), ...(await row(48, 52))];
      if (got.every((v, i) => v === want[i]) || Date.now() > stop) break;
    }
    assert.deepEqual(got, want, c.what);
  }
});

test('an idle page uses under 1 % of a core in its renderer', async () => {
  // The editor's main screen, left alone.
  await sleep(2000);
  const renderers = () => {
    const pids = [];
    for (const d of fs.readdirSync('/proc')) {
      if (!/^\d+$/.test(d)) continue;
      try {
        const cmd = fs.readFileSync(`/proc/${d}/cmdline`, 'utf8');
        if (cmd.includes('--type=renderer') && cmd.includes(path.join(work, 'profile'))) pids.push(d);
      } catch {}
    }
    return pids;
  };
  const ticks = (pids) => pids.reduce((sum, p) => {
    try {
      const f = fs.readFileSync(`/proc/${p}/stat`, 'utf8').split(') ')[1].split(' ');
      return sum + Number(f[11]) + Number(f[12]);
    } catch {
      return sum;
    }
  }, 0);
  const pids = renderers();
  assert.ok(pids.length > 0, 'no renderer process found');
  const hz = Number(execFileSync('getconf', ['CLK_TCK']).toString()) || 100;
  const presents0 = await page.evaluate(() => window.zepPage.stats.drawn);
  const [waits0, run0] = await page.evaluate(() => [window.zepPage.stats.waits, window.zepPage.stats.runMs]);
  const c0 = ticks(pids), t0 = Date.now();
  await sleep(10000);
  const c1 = ticks(pids), t1 = Date.now();
  const percent = (((c1 - c0) / hz) * 100000) / (t1 - t0);
  const presents = (await page.evaluate(() => window.zepPage.stats.drawn)) - presents0;
  timings.idlePercent = Math.round(percent * 100) / 100;
  timings.idleDraws = presents;
  const [waits1, run1] = await page.evaluate(() => [window.zepPage.stats.waits, window.zepPage.stats.runMs]);
  timings.idleWakes = waits1 - waits0;
  timings.idleRunMs = Math.round((run1 - run0) * 100) / 100;
  console.log(`idle renderer CPU: ${timings.idlePercent} % of a core over 10 s, ${presents} draws`);
  assert.ok(percent < 1, `the idle page used ${percent.toFixed(2)} % of a core`);
});

// Leaves the picture page for the editor screen: a right click, then "use
// its palette".
async function leavePicture() {
  const [x, y] = await at([160, 100]);
  await page.mouse.click(x, y, { button: 'right' });
  await sleep(500);
  await tap(menuRow(0));
  await sleep(500);
}

test('pictures given through "Open file" load onto the picture page; a PNG and a GIF through a PCX put beside them', async () => {
  const cases = [
    { what: 'a PCX, kept as it is', name: pcxName, data: pcxFixture(), load: pcxName },
    { what: 'a PNG, converted', name: 'tinypng.png', data: pngFixture(), load: 'tinypng.pcx' },
    { what: 'a GIF, converted', name: 'tinygif.gif', data: gifFixture(), load: 'tinygif.pcx' },
  ];
  for (const [k, c] of cases.entries()) {
    const file = path.join(work, c.name);
    fs.writeFileSync(file, c.data);
    const input = await page.$('#open');
    const t0 = Date.now();
    await input.uploadFile(file);
    await until(`${c.what}: ${c.load} in the list of files`, async () =>
      (await page.evaluate(() => window.zepPage.files())).includes(c.load), 20);
    if (c.name !== c.load && !timings.firstPictureMs) {
      // The first conversion fetches and compiles zeptool.
      timings.firstPictureMs = Date.now() - t0;
      timings.converterBytes = served.filter(([u]) => /zeptool\.(js|wasm)$/.test(u)).reduce((n, [, b]) => n + b, 0);
    }
    if (k) await leavePicture();
    for (const p of [tool(TOOL_PICTURES), menuRow(0), menuRow(2)]) {
      await tap(p);
      await sleep(300);
    }
    await page.keyboard.type(c.load);
    await page.keyboard.press('Enter');
    await waitForScreen('picture', 15).catch((e) => assert.fail(`${c.what}: ${e.message}`));
  }
  // A damaged PNG is kept as given, gets no PCX, and the page says why.
  const broken = Buffer.concat([pngFixture().subarray(0, 60), Buffer.alloc(40, 0xee)]);
  fs.writeFileSync(path.join(work, 'broken.png'), broken);
  await (await page.$('#open')).uploadFile(path.join(work, 'broken.png'));
  await until('the damaged PNG is kept', async () => (await page.evaluate(() => window.zepPage.files())).includes('broken.png'));
  assert.match(await page.$eval('#status', (e) => e.textContent), /no PCX of broken\.png \(.+\)/);
  assert.ok(!(await page.evaluate(() => window.zepPage.files())).includes('broken.pcx'), 'no PCX of a damaged PNG');
});

test('a file dropped onto the page is copied into the editor\'s folder', async () => {
  await page.evaluate(() => {
    const dt = new DataTransfer();
    dt.items.add(new File([new Uint8Array(768)], 'dropped.pal'));
    document.getElementById('stage').dispatchEvent(new DragEvent('drop', { dataTransfer: dt, bubbles: true, cancelable: true }));
  });
  const end = Date.now() + 10000;
  while (!(await page.evaluate(() => window.zepPage.files())).includes('dropped.pal')) {
    assert.ok(Date.now() < end, 'dropped.pal never appeared in the list of files');
    await sleep(100);
  }
});

test('after a quit the page says the editor has ended and starts it again on request', async () => {
  // Leave the picture page, then quit with the quit button's question.
  await leavePicture();
  await page.keyboard.down('Control');
  await page.keyboard.press('q');
  await page.keyboard.up('Control');
  await sleep(500);
  await page.keyboard.press('Enter');
  await page.waitForSelector('#ended:not([hidden])', { timeout: 20000 });
  assert.equal(await page.evaluate(() => window.zepPage.stats.starts), 1, 'an ordinary quit is not restarted by itself');
  await page.click('#again');
  // The recovery copy went with the quit: the plain editor screen, no question.
  await waitForScreen('editor', 40);
  assert.equal(await page.evaluate(() => window.zepPage.stats.starts), 2);
});

test('the "High contrast" box shows the button face darker at once and is kept for the next start', async () => {
  const FACE = [229, 5]; // the button face (palette entry 254) beside the tool grid
  assert.equal(await pixel(FACE), '182,182,182', 'the face before');
  await page.click('#contrast');
  await page.waitForFunction(() => document.activeElement !== document.getElementById('contrast'));
  for (let i = 0; i < 50 && (await pixel(FACE)) !== '117,117,117'; i++) await sleep(100);
  assert.equal(await pixel(FACE), '117,117,117', 'the face in the mode');
  await page.reload();
  await waitForScreen('editor', 40, () => true);
  for (let i = 0; i < 100 && (await pixel(FACE)) !== '117,117,117'; i++) await sleep(100);
  assert.equal(await pixel(FACE), '117,117,117', 'the mode after a reload');
  await page.click('#contrast');
  for (let i = 0; i < 50 && (await pixel(FACE)) !== '182,182,182'; i++) await sleep(100);
  assert.equal(await pixel(FACE), '182,182,182', 'the face once the box is cleared');
});

// The store's records, read straight from the browser's IndexedDB.
const storedKeys = (p = page) => p.evaluate(() => new Promise((ok, fail) => {
  const r = indexedDB.open('/home/web_user');
  r.onerror = () => fail(r.error);
  r.onsuccess = () => {
    const q = r.result.transaction('FILE_DATA').objectStore('FILE_DATA').getAllKeys();
    q.onsuccess = () => {
      r.result.close();
      ok(q.result.map((k) => k.replace('/home/web_user/', '')));
    };
  };
}));
const storedText = (name) => page.evaluate((name) => new Promise((ok) => {
  const r = indexedDB.open('/home/web_user');
  r.onsuccess = () => {
    const q = r.result.transaction('FILE_DATA').objectStore('FILE_DATA').get('/home/web_user/' + name);
    q.onsuccess = () => {
      r.result.close();
      ok(q.result ? new TextDecoder().decode(q.result.contents) : null);
    };
  };
}), name);

async function dropFiles(files) {
  await page.evaluate((files) => {
    const dt = new DataTransfer();
    for (const [name, text] of files) dt.items.add(new File([text], name));
    document.getElementById('stage').dispatchEvent(new DragEvent('drop', { dataTransfer: dt, bubbles: true, cancelable: true }));
  }, files);
}

async function until(what, check, seconds = 10) {
  const end = Date.now() + seconds * 1000;
  for (;;) {
    const v = await check();
    if (v) return v;
    if (Date.now() > end) assert.fail(`${what}: not within ${seconds} s`);
    await sleep(100);
  }
}

let promptAnswer = null;
// The recovery question over the editor screen.
const inRecoveryQuestion = (r) => r.diff > 0 && r.box[0] >= 39 && r.box[1] >= 79 && r.box[2] <= 280 && r.box[3] <= 121;
// Answers it with OK, tapping again only while it still shows.
async function answerYes() {
  for (let k = 0; k < 5; k++) {
    await tap(QUESTION_YES);
    await page.mouse.move(...(await at(AWAY)));
    await sleep(700);
    if (!inRecoveryQuestion(await compareWith('editor'))) {
      // The question holds the pointer inside its box while it shows: a
      // move once it has gone takes the pointer away from the grid.
      await page.mouse.move(...(await at([AWAY[0] + 1, AWAY[1]])));
      await page.mouse.move(...(await at(AWAY)));
      await sleep(200);
      return;
    }
  }
  assert.fail('the recovery question stayed');
}
// At a scale that is not whole, edges between pixels may read the pixel
// beside: a few hundred differences, no more.
const scaledMatch = (r) => r.diff < 400;

test('files given to the page never replace a kept file; names of the editor\'s own files are renamed; the page renames and deletes', async () => {
  await page.evaluate(() => window.zepPage.synced());
  const cases = [
    { what: 'a second file of a name kept', name: 'dropped.pal', text: 'second', as: 'dropped-2.pal' },
    { what: 'a third one', name: 'dropped.pal', text: 'third', as: 'dropped-3.pal' },
    { what: 'the library of the editor\'s resources', name: 'zize.dat', text: 'not a library', as: 'zize-2.dat' },
    { what: 'its palette, named in capitals', name: 'DEFAULT.PAL', text: 'not a palette', as: 'DEFAULT-2.PAL' },
    { what: 'its configuration', name: 'tilepad.cfg', text: 'not settings', as: 'tilepad-2.cfg' },
    { what: 'a new name', name: 'fresh.pal', text: 'fresh', as: 'fresh.pal' },
  ];
  const before = await storedText('dropped.pal');
  await dropFiles(cases.map((c) => [c.name, c.text]));
  await until('the files given are kept', async () => {
    const keys = await storedKeys();
    return cases.every((c) => keys.includes(c.as));
  });
  for (const c of cases) assert.equal(await storedText(c.as), c.text, c.what);
  assert.equal(await storedText('dropped.pal'), before, 'the file kept first is unchanged');
  assert.equal((await storedText('tilepad.cfg')).length, 6, 'the configuration is unchanged');
  const status = await page.$eval('#status', (e) => e.textContent);
  assert.match(status, /zize\.dat \(as zize-2\.dat/, 'the page says which name a file took');
  // Rename and delete, from the list of files.
  promptAnswer = 'renamed.pal';
  // Clicked in the page at once: the list is drawn again whenever the store
  // has taken a write.
  await page.$eval('button[aria-label="Rename fresh.pal"]', (b) => b.click());
  await page.$eval('button[aria-label="Delete dropped-3.pal"]', (b) => b.click());
  promptAnswer = null;
  await page.evaluate(() => window.zepPage.synced());
  const keys = await storedKeys();
  assert.ok(keys.includes('renamed.pal') && !keys.includes('fresh.pal'), 'renamed in the store: ' + keys);
  assert.ok(!keys.includes('dropped-3.pal'), 'deleted from the store');
  const listed = await page.evaluate(() => window.zepPage.files());
  assert.ok(listed.includes('renamed.pal') && !listed.includes('dropped-3.pal'), 'the list follows: ' + listed);
});

test('a store that refuses the files is said on the page and by the editor, and tried again until it takes them', async () => {
  await page.mouse.move(...(await at(AWAY)));
  await waitForScreen('editor', 10);
  // The browser's storage full: every write is refused.
  await page.evaluate(() => {
    window.realPut = IDBObjectStore.prototype.put;
    IDBObjectStore.prototype.put = function () {
      throw new DOMException('The quota has been exceeded.', 'QuotaExceededError');
    };
  });
  await dropFiles([['refused.pal', 'kept later']]);
  await until('the page says the files are not kept', async () =>
    /NOT being kept/.test(await page.$eval('#status', (e) => e.textContent)));
  // The editor's message over its screen.
  const inBox = (r) => r.diff > 0 && r.box[0] >= 39 && r.box[1] >= 60 && r.box[2] <= 280 && r.box[3] <= 140;
  await waitForScreen('editor', 10, inBox);
  await sleep(1500);
  assert.ok((await page.evaluate(() => window.zepPage.stats.storeFailures)) >= 2, 'the write was tried again');
  assert.ok(!(await storedKeys()).includes('refused.pal'));
  await page.evaluate(() => {
    IDBObjectStore.prototype.put = window.realPut;
  });
  await until('the file reaches the store once it takes files again', async () => (await storedKeys()).includes('refused.pal'), 40);
  assert.match(await page.$eval('#status', (e) => e.textContent), /kept in this browser again/);
  await waitForScreen('editor', 10);
});

test('a reload 0.3 s after a change asks the browser\'s leave question and keeps the change; a key ends the start-up pauses', async () => {
  const colour = await pixel([6, 134]);
  // The edit area before, with the pointer away from it (the same twice).
  await page.mouse.move(...(await at(AWAY)));
  let before = null;
  await until('the edit area holds still', async () => {
    const was = before;
    await sleep(200);
    before = await region(0, 0, 130, 130);
    return was && was.every((v, i) => v === before[i]);
  });
  // The edit area as left: the one with the dot only, once the pointer
  // that tapped has gone from it (the pointer is drawn into the frame, its
  // tip over the dot's pixel).
  const inDot = (i) => ((i >> 2) % 130 - 2) >> 1 === 40 && (Math.floor((i >> 2) / 130) - 2) >> 1 === 40;
  const onlyTheDot = (now) => now.every((v, i) => v === before[i] || inDot(i));
  let grid = null;
  // A tap on the cell (again if the editor has not drawn it: tapping a drawn
  // cell again changes nothing).
  for (let k = 0; k < 3 && !grid; k++) {
    if ((await pixel(cell(40, 40))) !== colour) await tap(cell(40, 40));
    await page.mouse.move(...(await at(AWAY)));
    for (let t = 0; t < 10 && !grid; t++) {
      await sleep(150);
      const now = await region(0, 0, 130, 130);
      if (onlyTheDot(now) && (await pixel(cell(40, 40))) === colour) grid = now;
    }
  }
  assert.ok(grid, 'the dot is drawn and the pointer has left the edit area');
  await sleep(300);
  const asked = leaveQuestions.length;
  await page.reload();
  assert.equal(leaveQuestions.length, asked + 1, 'no leave question for unsaved work');
  await page.waitForFunction(() => window.zepPage.stats.started > 0, { timeout: 20000 });
  const t0 = Date.now();
  // Keys end the report's pause and the title's fades and pause.
  const inQuestion = (r) => r.diff > 0 && r.box[0] >= 39 && r.box[1] >= 79 && r.box[2] <= 280 && r.box[3] <= 121;
  const end = Date.now() + 20000;
  for (;;) {
    await page.keyboard.press('Shift');
    await page.keyboard.press('x');
    const r = await compareWith('editor');
    if (r.whole && inQuestion(r)) break;
    assert.ok(Date.now() < end, 'no recovery question after the reload');
    await sleep(200);
  }
  timings.skippedLoadToEditorMs = Date.now() - t0;
  assert.ok(timings.skippedLoadToEditorMs < 5000, `the start-up took ${timings.skippedLoadToEditorMs} ms with keys`);
  await answerYes();
  await until('the recovered grid holds the change', async () => {
    const now = await region(0, 0, 130, 130);
    return now.every((v, i) => v === grid[i]);
  });
});

test('a second tab says the editor is open in the first, takes it over on request, and neither loses work', async () => {
  await page.evaluate(() => window.zepPage.synced());
  const first = page;
  const second = await browser.newPage();
  await second.setViewport({ width: 1000, height: 760 });
  watch(second, 'second tab');
  await second.goto(origin);
  await second.waitForSelector('#ended:not([hidden])', { timeout: 10000 });
  assert.match(await second.$eval('#ended span', (e) => e.textContent), /open in another tab/);
  assert.ok(await first.evaluate(() => window.zepPage.running()), 'the first tab still runs its editor');
  const grid = await region(0, 0, 130, 130);
  const keysBefore = (await storedKeys()).filter((k) => !k.startsWith('.local'));
  await second.click('#again');
  await first.waitForSelector('#ended:not([hidden])', { timeout: 20000 });
  assert.match(await first.$eval('#ended span', (e) => e.textContent), /now open in another tab/);
  // The second tab's editor offers the work the first one had.
  page = second;
  const inQuestion = (r) => r.diff > 0 && r.box[0] >= 39 && r.box[1] >= 79 && r.box[2] <= 280 && r.box[3] <= 121;
  await waitForScreen('editor', 40, inQuestion);
  await answerYes();
  try {
    await until('the second tab has the first one\'s work', async () => {
      const now = await region(0, 0, 130, 130);
      return now.every((v, i) => v === grid[i]);
    });
  } catch (err) {
    if (artifacts) {
      await page.screenshot({ path: path.join(artifacts, 'second-tab.png') });
      await first.screenshot({ path: path.join(artifacts, 'first-tab.png') });
    }
    throw err;
  }
  const keysAfter = (await storedKeys()).filter((k) => !k.startsWith('.local'));
  assert.deepEqual(keysAfter, keysBefore, 'files kept in the store');
  // A save in the second tab leaves every other file in place.
  const screenBefore = await region(0, 0, 320, 200);
  await tap(tool(TOOL_SAVE));
  await until('the save dialog opens', async () => (await region(0, 0, 320, 200)).some((v, i) => v !== screenBefore[i]), 5);
  await sleep(300);
  await page.keyboard.type('second.spr');
  await page.keyboard.press('Enter');
  try {
    await until('second.spr is stored', async () => (await storedKeys()).includes('second.spr'));
  } catch (err) {
    if (artifacts) await page.screenshot({ path: path.join(artifacts, 'second-save.png') });
    throw err;
  }
  await page.evaluate(() => window.zepPage.synced());
  const keysSaved = (await storedKeys()).filter((k) => !k.startsWith('.local'));
  assert.deepEqual(keysSaved, [...keysBefore, 'second.spr'].sort(), 'a save touched only its own file');
  await first.close();
});

// Readers of the exported files: the imaging library of python3 and the
// atlas consumer zeptool's own tests use.  Missing ones skip the check,
// unless ZEP_REQUIRE_INTEROP=1.
const required = process.env.ZEP_REQUIRE_INTEROP === '1';
const atlasReader = path.resolve(path.dirname(new URL(import.meta.url).pathname), '../zeptool/node');
const READ_EXPORTS = String.raw`
import io, json, sys, zipfile
from PIL import Image
d = sys.argv[1]
rgba = lambda im: [p if p[3] else (0, 0, 0, 0) for p in im.convert('RGBA').getdata()]
pngs = zipfile.ZipFile(d + '/sprites-png.zip')
slots = {int(n[:4]): Image.open(io.BytesIO(pngs.read(n))) for n in sorted(pngs.namelist())}
pack = zipfile.ZipFile(d + '/sprites-sheet.zip')
sheet = Image.open(io.BytesIO(pack.read('sprites.png')))
atlas = json.loads(pack.read('sprites.json'))
cells = {}
for key, f in atlas['frames'].items():
    r = f['frame']
    cells[key] = rgba(sheet.crop((r['x'], r['y'], r['x'] + r['w'], r['y'] + r['h'])))
gif = Image.open(d + '/walk.gif')
frames = []
for k in range(gif.n_frames):
    gif.seek(k)
    frames.append((gif.info.get('duration'), rgba(gif.copy())))
print(json.dumps({
    'slots': sorted(slots), 'modes': sorted({im.mode for im in slots.values()}),
    'sheetMode': sheet.mode, 'image': atlas['meta']['image'],
    'cellsAsSlots': [cells.get(str(k)) == rgba(slots[k]) for k in sorted(slots)],
    'gifDurations': [f[0] for f in frames],
    'gifAsSlots': [f[1] == rgba(slots[k]) for k, f in zip(sorted(slots), frames)],
    'differ': len({bytes(str(rgba(im)), 'ascii') for im in slots.values()}),
}))
`;

test('the set in hand goes out as PNGs, a sheet with its atlas JSON and a GIF of a chosen list, read by other programs', async (t) => {
  assert.ok(await page.evaluate(() => window.zepPage.running()), 'needs the editor of the test before');
  // Three slots, each the one before with one more dot, and a list of them.
  for (let k = 0; k < 3; k++) {
    await tap(cell(10 + 4 * k, 12));
    await sleep(200);
    await tap(STORE);
    await sleep(300);
    await tap(NEXT);
    await sleep(300);
  }
  await page.mouse.move(...(await at(AWAY)));
  await dropFiles([['walk.ani', '-1 0\n0 20\n1 30\n2 40\n-1 0\n']]);
  await until('walk.ani listed', async () => (await page.evaluate(() => window.zepPage.files())).includes('walk.ani'));
  await page.focus('#out-list');
  await page.select('#out-list', 'walk.ani');
  const dir = path.join(work, 'downloads');
  fs.mkdirSync(dir, { recursive: true });
  const cdp = await browser.target().createCDPSession();
  await cdp.send('Browser.setDownloadBehavior', { behavior: 'allow', downloadPath: dir });
  const t0 = Date.now();
  for (const [id, file] of [['out-png', 'sprites-png.zip'], ['out-sheet', 'sprites-sheet.zip'], ['out-gif', 'walk.gif']]) {
    const before = await page.evaluate(() => window.zepPage.stats.exports);
    await page.click('#' + id);
    await until(`${file} exported`, async () => (await page.evaluate(() => window.zepPage.stats.exports)) > before ||
      /Not exported/.test(await page.$eval('#status', (e) => e.textContent)), 30);
    assert.match(await page.$eval('#status', (e) => e.textContent), /^Exported/, file);
    await until(`${file} downloaded`, () => fs.existsSync(path.join(dir, file)), 10);
    if (!timings.firstExportMs) timings.firstExportMs = Date.now() - t0; // zeptool's download and compilation in it
  }
  await cdp.detach();
  if (artifacts) fs.cpSync(dir, path.join(artifacts, 'exports'), { recursive: true });
  const listed = await page.evaluate(() => window.zepPage.files());
  assert.ok(!listed.includes('tilepad.cfg'), 'the configuration is not listed as a user file: ' + listed);

  let read = null;
  try {
    read = JSON.parse(execFileSync('/usr/bin/python3', ['-c', READ_EXPORTS, dir], { encoding: 'utf8', stdio: ['ignore', 'pipe', 'pipe'] }));
  } catch (err) {
    if (required || !/No module named 'PIL'|ENOENT/.test(String(err.stderr || err.message))) throw err;
    t.diagnostic('the imaging library is missing: the PNGs, the sheet and the GIF are not read back');
  }
  if (read) {
    for (const [what, got, want] of [
      ['the slots exported as PNGs', read.slots, [0, 1, 2]],
      ['the PNGs are palettised', read.modes, ['P']],
      ['the sheet is palettised', read.sheetMode, 'P'],
      ['the atlas names its sheet', read.image, 'sprites.png'],
      ['each sheet cell is its slot\'s PNG', read.cellsAsSlots, [true, true, true]],
      ['the GIF\'s delays are the list\'s', read.gifDurations, [200, 300, 400]],
      ['each GIF frame is its slot\'s PNG', read.gifAsSlots, [true, true, true]],
      ['the three slots differ', read.differ, 3],
    ]) assert.deepEqual(got, want, what);
  }
  if (!fs.existsSync(path.join(atlasReader, 'node_modules', 'pixi.js'))) {
    assert.ok(!required, 'the atlas consumer is missing (npm ci in tests/zeptool/node)');
    t.diagnostic('the atlas consumer is missing: the sheet is not read by it');
    return;
  }
  const sheetDir = path.join(dir, 'sheet');
  fs.mkdirSync(sheetDir, { recursive: true });
  execFileSync('/usr/bin/python3', ['-c', 'import sys, zipfile; zipfile.ZipFile(sys.argv[1]).extractall(sys.argv[2])',
    path.join(dir, 'sprites-sheet.zip'), sheetDir]);
  const atlas = JSON.parse(fs.readFileSync(path.join(sheetDir, 'sprites.json'), 'utf8'));
  const made = JSON.parse(execFileSync('node', [path.join(atlasReader, 'spritesheet.js'), path.join(sheetDir, 'sprites.json')],
    { cwd: atlasReader, encoding: 'utf8' }));
  assert.deepEqual(made.animations, { walk: ['0', '1', '2'] }, 'the list as the consumer\'s animation');
  for (const [key, f] of Object.entries(atlas.frames))
    assert.deepEqual(made.textures[key].frame, f.frame, `frame ${key} where the atlas puts it`);
});

test('Tab reaches every control of the page', async () => {
  const controls = await page.evaluate(() =>
    Array.from(document.querySelectorAll('#bar input, #bar button, #bar select, #bar a, #ended:not([hidden]) button'), (e) =>
      e.id || e.getAttribute('aria-label') || e.textContent));
  assert.ok(controls.length > 5);
  // From the top of the page, wherever an earlier test left the focus (a
  // blur leaves the next Tab's starting point where the focus was).
  await page.evaluate(() => {
    const h = document.querySelector('h1');
    h.tabIndex = -1;
    h.focus();
    h.blur();
    h.removeAttribute('tabindex');
  });
  const reached = new Set();
  for (let k = 0; k < controls.length + 5; k++) {
    await page.keyboard.press('Tab');
    reached.add(await page.evaluate(() => {
      const e = document.activeElement;
      return e ? e.id || e.getAttribute('aria-label') || e.textContent : '';
    }));
  }
  assert.deepEqual(controls.filter((c) => !reached.has(c)), [], 'controls Tab never reached');
  const names = await page.evaluate(() => [document.querySelector('h1') && document.querySelector('h1').textContent,
    document.getElementById('screen').getAttribute('aria-label'), !!document.querySelector('main'), !!document.querySelector('footer')]);
  assert.ok(names[0] && names[1] && names[2] && names[3], 'a heading, the canvas\'s name and the landmarks: ' + names);
});

test('a touch-only first visit on a phone reaches the editor and saves a set under a typed name; it loads again offline', async () => {
  const context = await browser.createBrowserContext();
  const phone = await context.newPage();
  watch(phone, 'phone');
  await phone.emulate({ viewport: { width: 844, height: 390, deviceScaleFactor: 3, isMobile: true, hasTouch: true, isLandscape: true },
    userAgent: 'Mozilla/5.0 (Linux; Android 14) Mobile' });
  const cdp = await phone.createCDPSession();
  await cdp.send('Network.enable');
  let bytes = 0;
  cdp.on('Network.loadingFinished', (e) => (bytes += e.encodedDataLength));
  const t0 = Date.now();
  wholeScale = false;
  await phone.goto(origin);
  // A key while the program loads is the page's, not an error.
  await phone.keyboard.press('a');
  const desktop = page;
  page = phone;
  await phone.waitForFunction(() => window.zepPage.stats.started > 0, { timeout: 20000 });
  const screenTap = async (p) => {
    const [x, y] = await at(p);
    await phone.touchscreen.tap(x, y);
  };
  // Taps: one ends the report's pause, the next is the key the console asks for.
  for (const stop = Date.now() + 20000; ; ) {
    await screenTap([160, 100]);
    await sleep(400);
    const r = await compareWith('setup');
    if (r.diff < 400) break;
    assert.ok(Date.now() < stop, 'taps did not reach the setup screen: ' + JSON.stringify(r));
  }
  await waitForScreen('setup', 10, scaledMatch);
  await screenTap(SETUP_EXIT);
  // Taps end the start-up pauses of the second start as well.
  for (const stop = Date.now() + 30000; ; ) {
    const r = await compareWith('editor');
    if (scaledMatch(r)) break;
    assert.ok(Date.now() < stop, 'the editor screen did not appear');
    await screenTap([300, 190]);
    await sleep(300);
  }
  timings.phoneFirstVisitBytes = bytes;
  timings.phoneFirstVisitToEditorMs = Date.now() - t0;
  const width = await phone.$eval('#screen', (c) => c.getBoundingClientRect().width);
  assert.ok(width > 320 * 1.5, `the editor uses the phone's screen: ${width} CSS px wide`);
  // On a touch screen a tap just below the next-slot button still steps the
  // slot (the page asks for a minimum hit size); the previous button takes it back.
  const slotNumber = async () => JSON.stringify(await region(282, 101, 31, 8));
  const slot0 = await slotNumber();
  await screenTap([310, 131]);
  await until('a tap just below the next button steps the slot', async () => (await slotNumber()) !== slot0);
  await screenTap([192, 123]);
  await until('the previous button steps it back', async () => (await slotNumber()) === slot0);
  // Draw, store, and save under a typed name.
  await screenTap(cell(8, 8));
  await screenTap(STORE);
  await screenTap(tool(TOOL_SAVE));
  await sleep(600);
  assert.notEqual(await phone.evaluate(() => document.activeElement && document.activeElement.id), 'keys', 'no keyboard before the name box');
  await screenTap([100, 25]); // the file selector's name box
  await until('the text box has the focus', () => phone.evaluate(() => document.activeElement && document.activeElement.id === 'keys'), 5);
  // An on-screen keyboard gives text, not key names.
  for (const ch of 'touch.spr') await phone.keyboard.sendCharacter(ch);
  await phone.keyboard.press('Enter');
  await until('touch.spr is stored', async () => (await storedKeys(phone)).includes('touch.spr'), 10);
  await until('the keyboard goes when the field closes', () => phone.evaluate(() => document.activeElement && document.activeElement.id !== 'keys'), 5);
  // The second load, from the service worker's copy.
  await phone.evaluate(() => navigator.serviceWorker.ready.then(() => true));
  await phone.evaluate(() => window.zepPage.synced());
  bytes = 0;
  await phone.reload();
  await phone.waitForFunction(() => window.zepPage.stats.started > 0, { timeout: 20000 });
  timings.phoneSecondLoadBytes = bytes;
  // Offline: the page starts and the editor runs.
  await phone.setOfflineMode(true);
  await phone.reload();
  await phone.waitForFunction(() => window.zepPage.stats.started > 0, { timeout: 20000 });
  for (const stop = Date.now() + 30000; ; ) {
    const r = await compareWith('editor');
    if (scaledMatch(r)) break;
    assert.ok(Date.now() < stop, 'the editor screen did not appear offline');
    await screenTap([300, 190]);
    await sleep(300);
  }
  assert.ok((await phone.evaluate(() => window.zepPage.stored())).includes('touch.spr'), 'the saved set is there offline');
  await phone.setOfflineMode(false);
  // A question is answered by a tap as by a click: the quit question's
  // CANCEL keeps the editor, its OK ends it.
  const asking = async () => (await pixel(QUESTION_FACE)) === '182,182,182';
  for (const c of [{ what: 'CANCEL', at: QUESTION_NO, ends: false }, { what: 'OK', at: QUESTION_YES, ends: true }]) {
    // Tapped again while the question has not come (a tap just after the
    // last question went may be taken by its closing).
    await until(`the quit question shows (${c.what})`, async () => {
      if (await asking()) return true;
      await screenTap(tool(TOOL_QUIT));
      for (let t = 0; t < 10 && !(await asking()); t++) await sleep(200);
      return asking();
    }, 15);
    await screenTap(c.at);
    if (c.ends) await phone.waitForSelector('#ended:not([hidden])', { timeout: 20000 });
    else await until('the question goes at a tap on CANCEL', async () => !(await asking()), 10);
    assert.equal(await phone.evaluate(() => window.zepPage.running()), !c.ends, `a tap on ${c.what}`);
  }
  wholeScale = true;
  page = desktop;
  await context.close();
});

test('no page errors', async () => {
  const stats = await page.evaluate(() => window.zepPage.stats);
  const mean = (ms, n) => (n ? Math.round((ms / n) * 1000) / 1000 : 0);
  timings.presents = stats.presents;
  timings.convertMsMean = mean(stats.convertMs, stats.presents);
  timings.draws = stats.drawn;
  timings.drawMsMean = mean(stats.drawMs, stats.drawn);
  console.log('figures: ' + JSON.stringify(timings));
  assert.deepEqual(pageErrors, []);
});
