// The page around the editor: the canvas, input, sound, the file store and
// restarts.  Every browser call of the program is made here; webhost.cpp
// reaches this object as Module.zepPage.
(() => {
  'use strict';

  const HOME = '/home/web_user';          // the start-up directory, kept in the browser
  const STATE = HOME + '/.local/state';   // where the recovery copy goes
  const CONFIG = HOME + '/tilepad.cfg';
  // The editor looks for its resources in the start-up directory before its
  // own: a file given to the page under one of these names would stand in
  // for the bundled one, so it is renamed on the way in.
  const RESOURCES = ['zize.dat', 'default.pal', 'sprite.hlp'];
  const RESERVED = RESOURCES.concat(['tilepad.cfg']);

  const canvas = document.getElementById('screen');
  const stage = document.getElementById('stage');
  const statusLine = document.getElementById('status');
  const toolLine = document.getElementById('line');
  const fileList = document.getElementById('files');
  const ended = document.getElementById('ended');
  const loading = document.getElementById('loading');
  const keysIn = document.getElementById('keys');
  const rightToggle = document.getElementById('right');
  const g = canvas.getContext('2d', { alpha: false });

  let mod = null;          // the running program (its Module object)
  let firstRun = false;    // no configuration when it started
  const queue = [];        // events for the program: [type, x, y, buttons, key]
  let lastWasMove = false; // the newest queued event is a plain move
  let wake = null;         // ends the program's current wait
  let buttons = 0, px = 160, py = 100;

  // Figures the tests and the closing note read.
  // presents: frames the program gave (convertMs converting them); drawn:
  // frames put on the canvas (drawMs doing it), at most one per animation frame.
  // waits: times the program waited; runMs: time it ran from a wake to its
  // next wait; tones: tones sounded (once the first gesture allowed sound).
  // storeWrites: store transactions that completed; storeFailures: ones
  // that did not (each retried).
  const stats = { presents: 0, convertMs: 0, drawn: 0, drawMs: 0, waits: 0, runMs: 0, tones: 0, starts: 0, started: 0,
    storeWrites: 0, storeFailures: 0, exports: 0 };
  let resumed = 0;

  function say(text) { statusLine.textContent = text; }

  // ---- showing frames: at most one draw per animation frame ----
  let image = null, shown = null, frameRequest = 0;

  function draw() {
    frameRequest = 0;
    if (!shown || !mod || !mod.HEAPU8) return;
    const t0 = performance.now();
    const { at, w, h } = shown;
    if (loading && !loading.hidden) loading.hidden = true;
    if (canvas.width !== w || canvas.height !== h || !image) {
      canvas.width = w;
      canvas.height = h;
      image = g.createImageData(w, h);
    }
    image.data.set(mod.HEAPU8.subarray(at, at + w * h * 4));
    g.putImageData(image, 0, 0);
    stats.drawn++;
    stats.drawMs += performance.now() - t0;
  }

  // The largest whole multiple of 320x200 device pixels that fits, centred;
  // on a touch screen (a phone, a tablet: small device pixels, little room)
  // the largest size that fits, pixels kept square and sharp.
  const coarse = window.matchMedia('(pointer: coarse)');
  function fit() {
    const dpr = window.devicePixelRatio || 1;
    const w = stage.clientWidth * dpr, h = stage.clientHeight * dpr;
    const most = Math.min(w / 320, h / 200);
    let s = Math.max(1, Math.floor(most));
    if (coarse.matches && most > 1) s = most;
    canvas.style.width = (320 * s) / dpr + 'px';
    canvas.style.height = (200 * s) / dpr + 'px';
    // On whole device pixels, so no row or column is blended with the next.
    canvas.style.left = Math.max(0, Math.floor((w - 320 * s) / 2)) / dpr + 'px';
    canvas.style.top = Math.max(0, Math.floor((h - 200 * s) / 2)) / dpr + 'px';
  }
  new ResizeObserver(fit).observe(stage);
  fit();

  // On a touch screen a click must hit at least a fingertip's width (about
  // 7 mm, 26 CSS pixels) in frame pixels as the canvas is shown; with a
  // mouse or a pen no minimum.
  function minHit() {
    if (!coarse.matches) return 0;
    const shown = canvas.getBoundingClientRect().width;
    return shown > 0 ? Math.min(24, Math.ceil((26 * 320) / shown)) : 0;
  }

  // ---- input ----
  function post(ev, isMove) {
    // Consecutive moves fold into the newest; presses and releases keep
    // their place and their position.
    if (isMove && lastWasMove && queue.length) queue[queue.length - 1] = ev;
    else queue.push(ev);
    lastWasMove = isMove;
    if (wake) wake();
  }

  function toFrame(e) {
    const r = canvas.getBoundingClientRect();
    return [Math.floor(((e.clientX - r.left) * 320) / r.width), Math.floor(((e.clientY - r.top) * 200) / r.height)];
  }

  // A second finger on the screen (a pinch) is not drawing: the stroke of
  // the first ends there and is taken back, and nothing more is drawn until
  // every finger is up.
  const contacts = new Set();
  let heldOff = false;

  // A finger held still on the screen is the right button: its press waits
  // until it moves (the left button, from where it came down), lifts (a
  // left click) or has held still for LONG_PRESS_MS (the right button,
  // held until it lifts).  Still means within SLOP CSS pixels.
  const LONG_PRESS_MS = 500, SLOP = 8;
  let waiting = null;  // the finger whose press is not yet decided
  let heldRight = false;  // the finger down now is the right button

  function decide(b) {
    const w = waiting;
    clearTimeout(w.timer);
    waiting = null;
    heldRight = b === 2;
    buttons = b;
    post([1, w.fx, w.fy, b, 0], false);
  }

  function onPointer(e) {
    e.preventDefault();
    gesture();
    const down = e.type === 'pointerdown', up = e.type === 'pointerup' || e.type === 'pointercancel';
    // A first finger down begins anew, whichever finger of a pinch lifted last.
    if (down && !contacts.size) heldOff = false;
    if (down) contacts.add(e.pointerId);
    if (up) contacts.delete(e.pointerId);
    if (!e.isPrimary) {
      if (down && waiting) {
        // A pinch before the first finger's press was decided: nothing is pressed.
        clearTimeout(waiting.timer);
        waiting = null;
        heldOff = true;
      } else if (down && buttons) {
        heldOff = true;
        buttons = 0;
        heldRight = false;
        post([1, px, py, 0, 0], false);
        post([8, px, py, 0, 0], false);
      }
      return;
    }
    if (heldOff) {
      if (!contacts.size) heldOff = false;
      return;
    }
    if (down) canvas.setPointerCapture(e.pointerId);
    [px, py] = toFrame(e);
    // While the text console waits for a key, a tap or click is that key.
    if (down && shown && shown.w === 640) {
      post([2, px, py, buttons, 13], false);
      return;
    }
    const toggled = e.pointerType !== 'mouse' && rightToggle && rightToggle.checked;
    if (down && e.pointerType === 'touch' && !toggled && (e.buttons & 7) === 1) {
      // The pointer goes where the finger is; the press waits.
      waiting = { x: e.clientX, y: e.clientY, fx: px, fy: py, timer: setTimeout(() => waiting && decide(2), LONG_PRESS_MS) };
      post([1, px, py, buttons, 0], true);
      return;
    }
    if (waiting) {
      if (e.type === 'pointercancel') {
        clearTimeout(waiting.timer);
        waiting = null;
        return;
      }
      if (e.type === 'pointermove' && Math.hypot(e.clientX - waiting.x, e.clientY - waiting.y) <= SLOP) return;
      decide(1);
    }
    // Mouse, pen and touch all report bit 0 for the main contact or button,
    // bit 1 for the right and bit 2 for the middle: the program's own bits.
    // With "Right button" on, a touch or pen contact is the right button,
    // and so is a finger that was held still.
    let b = e.type === 'pointercancel' ? 0 : e.buttons & 7;
    if (b && (toggled || heldRight)) b = 2;
    if (!b) heldRight = false;
    const isMove = b === buttons;
    buttons = b;
    post([1, px, py, b, 0], isMove);
  }
  for (const t of ['pointerdown', 'pointermove', 'pointerup', 'pointercancel'])
    canvas.addEventListener(t, onPointer);
  canvas.addEventListener('contextmenu', (e) => e.preventDefault());

  // Wheel steps, positive turned away from the user.  Pixel and line
  // deltas are gathered into whole notches.
  let wheelRest = 0;
  canvas.addEventListener('wheel', (e) => {
    // Ctrl with the wheel (and a trackpad's pinch, which comes so) zooms the page.
    if (e.ctrlKey || e.metaKey) return;
    e.preventDefault();
    const unit = e.deltaMode === 0 ? 100 : e.deltaMode === 1 ? 3 : 1;
    wheelRest -= e.deltaY / unit;
    const steps = Math.trunc(wheelRest);
    if (!steps) return;
    wheelRest -= steps;
    [px, py] = toFrame(e);
    post([4, px, py, buttons, steps], false);
  }, { passive: false });

  // The program's own table decides which keys it takes.  It is called
  // directly, not through ccall, which while the program waits would hold
  // the runtime alive for good (and its exit would never be reported).
  const encoder = new TextEncoder();
  function keyCode(key, ctrl, alt) {
    const bytes = encoder.encode(key.slice(0, 32));
    const sp = mod.stackSave();
    const at = mod.stackAlloc(bytes.length + 1);
    mod.HEAPU8.set(bytes, at);
    mod.HEAPU8[at + bytes.length] = 0;
    const code = mod._zep_web_key_code(at, ctrl ? 1 : 0, alt ? 1 : 0);
    mod.stackRestore(sp);
    return code;
  }

  // The program can take keys once it runs: until then they are the page's.
  const ready = () => mod && mod.calledRun && mod._zep_web_key_code && mod.stackSave;

  // Keys are taken from the whole document, so the canvas needs no focus
  // (and draws no focus outline over the picture); keys meant for the
  // page's own controls stay theirs.
  function onKey(e) {
    if (!ready() || e.isComposing) return;
    const t = e.target;
    if (t !== keysIn && (t instanceof HTMLInputElement || t instanceof HTMLButtonElement || t instanceof HTMLAnchorElement ||
        t instanceof HTMLSelectElement || t instanceof HTMLTextAreaElement)) return;
    const code = keyCode(e.key, e.ctrlKey || e.metaKey, e.altKey);
    if (code < 0) return;
    gesture();
    e.preventDefault();
    post([2, px, py, buttons, code], false);
  }
  document.addEventListener('keydown', onKey);

  // Typed text from an on-screen keyboard: it gives its characters as input
  // to a focused text box, often with no key names.  The box is emptied at
  // once, so it only ever carries the latest keys.
  keysIn.addEventListener('beforeinput', (e) => {
    if (!ready()) return;
    e.preventDefault();
    if (e.inputType === 'deleteContentBackward') post([2, px, py, buttons, 8], false);
    else if (e.inputType === 'insertLineBreak' || e.inputType === 'insertParagraph') post([2, px, py, buttons, 13], false);
    else if (e.data)
      for (const ch of e.data) {
        const code = keyCode(ch, false, false);
        if (code >= 0) post([2, px, py, buttons, code], false);
      }
  });
  keysIn.addEventListener('input', () => (keysIn.value = ''));

  // The program reads typed text: the text box takes the focus, which raises
  // an on-screen keyboard, and gives it back when the field closes.
  let textWanted = false;
  function wantText(on) {
    textWanted = !!on;
    keysIn.value = '';
    if (textWanted) keysIn.focus({ preventScroll: true });
    else if (document.activeElement === keysIn) keysIn.blur();
  }
  // A tap on the canvas while a field is open keeps the keyboard up.
  canvas.addEventListener('pointerup', () => {
    if (textWanted && document.activeElement !== keysIn) keysIn.focus({ preventScroll: true });
  });

  // Undo and redo for touch, where there is no keyboard: the keys' own codes.
  for (const [id, code] of [['undo', 26], ['redo', 25]]) {
    document.getElementById(id).addEventListener('click', () => {
      if (!mod) return;
      gesture();
      post([2, px, py, buttons, code], false);
    });
  }

  // ---- sound: a square wave, started on the first gesture ----
  let audio = null, osc = null, toneHz = 0;

  function gesture() {
    if (audio) return;
    try {
      audio = new AudioContext();
    } catch (err) {
      return;
    }
    applyTone();
  }

  function applyTone() {
    if (!audio) return;
    if (toneHz > 0) {
      if (!osc) {
        osc = audio.createOscillator();
        osc.type = 'square';
        const gain = audio.createGain();
        gain.gain.value = 0.05;
        osc.connect(gain).connect(audio.destination);
        osc.start();
      }
      osc.frequency.value = toneHz;
      audio.resume();
      stats.tones++;
    } else {
      if (osc) {
        osc.stop();
        osc.disconnect();
        osc = null;
      }
      // A silent context is suspended so an idle page costs nothing.
      audio.suspend();
    }
  }

  // ---- the file store ----
  // The start-up directory lives in memory while the program runs and in
  // the browser's IndexedDB between runs, one record per file or folder
  // (the layout the runtime's own loader reads at start).  Every file the
  // program writes, renames or removes is noted; the notes go to the store
  // together, shortly after, file by file: nothing else in the store is
  // touched.  A store that refuses (full, or gone) is said on the page and
  // to the program, and tried again until it takes the files.
  let store = null;  // the running program's file system
  const dirty = new Set();
  let flushing = false, flushTimer = 0, retryMs = 0, storeBroken = false;
  let syncWaiters = [];

  const absolute = (FS, p) => (p && p[0] === '/' ? p : FS.cwd() + '/' + p);
  const inHome = (p) => p === HOME || p.startsWith(HOME + '/');

  function note(FS, p) {
    if (typeof p !== 'string') return;
    p = absolute(FS, p);
    if (!inHome(p) || p === HOME) return;
    dirty.add(p);
    schedule(0);
  }

  // The one place that learns a file was written, renamed or removed:
  // the program's streams, renames and removals pass through here.
  function watchWrites(FS) {
    const wrap = (name, paths) => {
      const was = FS[name];
      FS[name] = function () {
        const r = was.apply(this, arguments);
        paths(arguments).forEach((p) => note(FS, p));
        return r;
      };
    };
    const close = FS.close;
    FS.close = function (stream) {
      const wrote = (stream.flags & 3) !== 0, p = stream.path;
      const r = close.apply(this, arguments);
      if (wrote) note(FS, p);
      return r;
    };
    wrap('rename', (a) => [a[0], a[1]]);
    wrap('unlink', (a) => [a[0]]);
    wrap('mkdir', (a) => [a[0]]);
    wrap('rmdir', (a) => [a[0]]);
  }

  function schedule(ms) {
    if (flushTimer || flushing) return;
    // After the program's current step, so a save's write and rename go
    // out together.
    flushTimer = setTimeout(() => {
      flushTimer = 0;
      flush();
    }, ms);
  }

  // The record of a path as the store keeps it, or null when it is gone.
  // Whether it is there is asked of its folder's listing: a path looked up
  // at once after its removal can still give the removed node.
  function recordOf(FS, p) {
    let st;
    try {
      const cut = p.lastIndexOf('/');
      if (!FS.readdir(p.slice(0, cut) || '/').includes(p.slice(cut + 1))) return null;
      st = FS.stat(p);
    } catch (err) {
      return null;
    }
    if (FS.isDir(st.mode)) return { timestamp: st.mtime, mode: st.mode };
    if (!FS.isFile(st.mode)) return null;
    return { timestamp: st.mtime, mode: st.mode, contents: FS.readFile(p) };
  }

  function openDB(FS) {
    return new Promise((ok, fail) => FS.filesystems.IDBFS.getDB(HOME, (err, db) => (err ? fail(err) : ok(db))));
  }

  // Writes every noted path in one transaction.  Its end, whichever it is
  // (complete, error, abort, or a throw before it starts), is reported once.
  function flush() {
    const FS = store;
    if (flushing || !FS || !dirty.size) {
      if (!flushing && !dirty.size) settle();
      return;
    }
    flushing = true;
    const paths = [...dirty].sort();
    dirty.clear();
    let over = false;
    const end = (err) => {
      if (over) return;
      over = true;
      flushing = false;
      if (err) {
        // The paths are noted again; their newest contents go at the retry.
        paths.forEach((p) => dirty.add(p));
        stats.storeFailures++;
        retryMs = Math.min(retryMs ? retryMs * 2 : 1000, 30000);
        if (!storeBroken) {
          storeBroken = true;
          tellProgram(0);
        }
        say('Your files are NOT being kept in this browser (' + (err.name || err.message || err) +
          '): the storage may be full. Download what you need; trying again in ' + Math.round(retryMs / 1000) + ' s.');
        schedule(retryMs);
        return;
      }
      stats.storeWrites++;
      retryMs = 0;
      if (storeBroken) {
        storeBroken = false;
        tellProgram(1);
        say('Your files are kept in this browser again.');
      }
      listFiles(FS);
      if (dirty.size) flush();
      else settle();
    };
    openDB(FS).then((db) => {
      const tx = db.transaction(['FILE_DATA'], 'readwrite');
      const files = tx.objectStore('FILE_DATA');
      tx.oncomplete = () => end(null);
      tx.onerror = (e) => e.preventDefault();  // the abort that follows reports it
      tx.onabort = () => end(tx.error || new Error('the store stopped the write'));
      try {
        for (const p of paths) {
          const rec = recordOf(FS, p);
          if (rec) files.put(rec, p);
          else files.delete(p);
        }
        // Committed once the writes are done, without first handing each
        // write's result back to the page: a page that is going (its
        // leave question showing, then unloaded) may never run those.
        if (tx.commit) tx.commit();
      } catch (err) {
        end(err);
        try {
          tx.abort();
        } catch (ignored) {}
      }
    }, end);
  }

  function settle() {
    const w = syncWaiters;
    syncWaiters = [];
    w.forEach((f) => f());
  }

  // Resolves once every file noted so far is in the store.
  function synced() {
    return !flushing && !dirty.size && !flushTimer ? Promise.resolve() : new Promise((ok) => syncWaiters.push(ok));
  }

  function tellProgram(kept) {
    if (mod) post([7, px, py, buttons, kept], false);
  }

  function exists(FS, path) {
    try {
      FS.stat(path);
      return true;
    } catch (err) {
      return false;
    }
  }

  // The files listed for the user: the start-up directory's, without the
  // editor's own configuration, hidden files and unfinished saves.
  function userFiles(FS) {
    let names = [];
    try {
      names = FS.readdir(HOME).filter((n) => n[0] !== '.' && n !== 'tilepad.cfg' && !/\.tmp-[A-Za-z0-9]{6}$/.test(n));
    } catch (err) {
      return [];
    }
    return names.sort().filter((n) => {
      try {
        return FS.isFile(FS.stat(HOME + '/' + n).mode);
      } catch (err) {
        return false;
      }
    });
  }

  let links = [];
  // The list is made again after every store write: a link or button that
  // had the focus has it again, so the keyboard does not lose its place.
  const focusKey = (e) => e.getAttribute('aria-label') || e.download;
  function listFiles(FS) {
    const focused = fileList.contains(document.activeElement) ? focusKey(document.activeElement) : null;
    links.forEach((u) => URL.revokeObjectURL(u));
    links = [];
    fileList.textContent = '';
    for (const name of userFiles(FS)) {
      const path = HOME + '/' + name;
      const data = FS.readFile(path);
      const a = document.createElement('a');
      a.href = URL.createObjectURL(new Blob([data]));
      links.push(a.href);
      a.download = name;
      a.textContent = name;
      a.title = data.length + ' bytes: download';
      const li = document.createElement('li');
      li.appendChild(a);
      for (const [label, act] of [['Rename', renameFile], ['Delete', deleteFile]]) {
        const b = document.createElement('button');
        b.type = 'button';
        b.className = 'small';
        b.textContent = label;
        b.setAttribute('aria-label', label + ' ' + name);
        b.addEventListener('click', () => act(name));
        li.appendChild(b);
      }
      fileList.appendChild(li);
    }
    const again = focused && Array.from(fileList.querySelectorAll('a, button')).find((e) => focusKey(e) === focused);
    if (again) again.focus({ preventScroll: true });
  }

  // A name not yet used in the start-up directory and not one of the
  // editor's own: "name.ext", else "name-2.ext", "name-3.ext" ...
  function freeName(FS, name) {
    const reserved = (n) => RESERVED.includes(n.toLowerCase());
    if (!reserved(name) && !exists(FS, HOME + '/' + name)) return name;
    const dot = name.lastIndexOf('.');
    const stem = dot > 0 ? name.slice(0, dot) : name, ext = dot > 0 ? name.slice(dot) : '';
    for (let k = 2; ; k++) {
      const n = stem + '-' + k + ext;
      if (!reserved(n) && !exists(FS, HOME + '/' + n)) return n;
    }
  }

  const validName = (n) => n && n[0] !== '.' && !/[\\/\0]/.test(n) && n.length <= 200;

  function renameFile(name) {
    const FS = store;
    if (!FS) return;
    const to = window.prompt('New name for ' + name + ':', name);
    if (to === null || to === name) return;
    if (!validName(to) || RESERVED.includes(to.toLowerCase()) || exists(FS, HOME + '/' + to)) {
      say('Not renamed: "' + to + '" is taken or cannot be a file name.');
      return;
    }
    FS.rename(HOME + '/' + name, HOME + '/' + to);
    listFiles(FS);
    say('Renamed ' + name + ' to ' + to + '.');
  }

  function deleteFile(name) {
    const FS = store;
    if (!FS || !window.confirm('Delete ' + name + ' from this browser?')) return;
    FS.unlink(HOME + '/' + name);
    listFiles(FS);
    say('Deleted ' + name + '.');
  }

  // Files given to the page are copied into the start-up directory, where
  // the file selector finds them.  A file never replaces one kept there: it
  // takes a new name, and so does one named like the editor's own files.
  async function addFiles(files) {
    if (!store) return;
    const FS = store;
    const told = [];
    for (const f of files) {
      const name = f.name.replace(/^.*[\\/]/, '');
      if (!validName(name)) continue;
      const data = new Uint8Array(await f.arrayBuffer());
      const as = freeName(FS, name);
      FS.writeFile(HOME + '/' + as, data);
      told.push(as === name ? name : name + ' (as ' + as + ', since that name is taken)');
      const beside = await pictureBeside(FS, as, data);
      if (beside) told.push(beside);
    }
    if (told.length) {
      listFiles(FS);
      say('Copied ' + told.join(', ') + ': choose it in the editor\'s file selector.');
    }
  }

  // Stored files named like the editor's resources (from before they were
  // renamed on the way in) would stop every start: they are renamed too.
  function renameShadows(FS) {
    const moved = [];
    for (const name of FS.readdir(HOME))
      if (RESOURCES.includes(name.toLowerCase()) && FS.isFile(FS.stat(HOME + '/' + name).mode)) {
        const to = freeName(FS, name);
        FS.rename(HOME + '/' + name, HOME + '/' + to);
        moved.push(name + ' to ' + to);
      }
    if (moved.length) say('Renamed ' + moved.join(', ') + ': the editor keeps its own files under those names.');
  }

  const opener = document.getElementById('open');
  opener.addEventListener('change', () => {
    addFiles(Array.from(opener.files)).then(() => (opener.value = ''));
  });
  document.addEventListener('dragover', (e) => e.preventDefault());
  document.addEventListener('drop', (e) => {
    e.preventDefault();
    if (e.dataTransfer && e.dataTransfer.files.length) addFiles(Array.from(e.dataTransfer.files));
  });

  // ---- pictures in and out, through zeptool ----
  // zeptool (the same converters as on the desktop) is loaded when first
  // needed and compiled once; each conversion runs in an instance of its
  // own, on in-memory files, and ends.  PNG and GIF files given to the page
  // get a PCX beside them, which the picture menu loads (the other picture
  // formats it reads are kept as they come).  The set in hand goes out as
  // PNGs (one zip), as a sheet with its atlas JSON (one zip), and an
  // animation list as a GIF, each a download.
  let toolProgram = null;  // a promise of zeptool's compiled WebAssembly

  function loadTool() {
    if (!toolProgram) {
      toolProgram = new Promise((ok, fail) => {
        const s = document.createElement('script');
        s.src = 'zeptool.js';
        s.onload = ok;
        s.onerror = () => fail(new Error('zeptool.js could not be loaded'));
        document.head.appendChild(s);
      }).then(() => fetch('zeptool.wasm')).then((r) => {
        if (!r.ok) throw new Error('zeptool.wasm: ' + r.status);
        return r.arrayBuffer();
      }).then((bytes) => WebAssembly.compile(bytes));
      toolProgram.catch(() => (toolProgram = null));  // tried again next time
    }
    return toolProgram;
  }

  // Runs one zeptool command in /w, the inputs (name: bytes) put there
  // first.  Gives its status, what it printed and its file system.
  async function runTool(args, inputs) {
    const compiled = await loadTool();
    const lines = [];
    let failed = null;
    const T = await createZeptool({
      print: (s) => lines.push(s),
      printErr: (s) => lines.push(s),
      locateFile: (name) => name,
      instantiateWasm: (imports, done) => {
        WebAssembly.instantiate(compiled, imports).then((instance) => done(instance, compiled));
        return {};
      },
      onAbort: (what) => (failed = String(what)),
    });
    T.FS.mkdir('/w');
    T.FS.chdir('/w');
    for (const [name, data] of Object.entries(inputs)) T.FS.writeFile('/w/' + name, data);
    const code = T.callMain(args);
    if (failed) return { code: -1, lines: lines.concat([failed]), FS: null };
    return { code, lines, FS: T.FS };
  }

  // Why zeptool refused, in its own last words.
  const toolSaid = (r) => (r.lines.filter((l) => l.trim()).pop() || 'status ' + r.code).replace(/^zeptool: /, '');

  function pictureKind(d) {
    if (d.length >= 8 && d[0] === 0x89 && d[1] === 0x50 && d[2] === 0x4e && d[3] === 0x47) return 'png';
    if (d.length >= 6 && d[0] === 0x47 && d[1] === 0x49 && d[2] === 0x46 && d[3] === 0x38) return 'gif';
    return '';
  }

  // A PCX beside a PNG or GIF given to the page (a GIF's first frame):
  // what to tell the user, or '' for files that are not such pictures.
  async function pictureBeside(FS, name, data) {
    const kind = pictureKind(data);
    if (!kind) return '';
    let r;
    try {
      r = await runTool(['convert', 'in.' + kind, 'out.pcx', '--nearest'], { ['in.' + kind]: data });
    } catch (err) {
      return 'no PCX of ' + name + ' (' + (err.message || err) + ')';
    }
    if (r.code !== 0) return 'no PCX of ' + name + ' (' + toolSaid(r) + ')';
    const as = freeName(FS, name.replace(/\.[^.]*$/, '') + '.pcx');
    FS.writeFile(HOME + '/' + as, r.FS.readFile('/w/out.pcx'));
    return 'its picture as ' + as + ' (Load PCX on the picture menu)';
  }

  // The set in hand and an animation list, as the editor writes them: the
  // list is the editor's own (empty value) or a stored .ani file.
  const aniChoice = document.getElementById('out-list');
  function listLists() {
    const was = aniChoice.value;
    aniChoice.textContent = '';
    const names = [''].concat(store ? userFiles(store).filter((n) => /\.ani$/i.test(n)) : []);
    for (const n of names) {
      const o = document.createElement('option');
      o.value = n;
      o.textContent = n || 'the editor\'s animation';
      aniChoice.appendChild(o);
    }
    aniChoice.value = names.includes(was) ? was : '';
  }
  aniChoice.addEventListener('focus', listLists);
  aniChoice.addEventListener('pointerdown', listLists);
  listLists();

  function workInHand() {
    if (!ready() || !mod._zep_web_export) throw new Error('the editor is not running');
    const FS = store, dir = '/tmp/zep-out';
    if (!exists(FS, dir)) FS.mkdir(dir);
    const set = dir + '/set.spr', seq = dir + '/sequence.ani';
    const sp = mod.stackSave();
    const str = (s) => {
      const b = encoder.encode(s);
      const at = mod.stackAlloc(b.length + 1);
      mod.HEAPU8.set(b, at);
      mod.HEAPU8[at + b.length] = 0;
      return at;
    };
    const failed = mod._zep_web_export(str(set), str(seq));
    mod.stackRestore(sp);
    if (failed) throw new Error('the editor could not write its work out');
    const out = { 'set.spr': FS.readFile(set), list: 'sequence' };
    out['sequence.ani'] = FS.readFile(seq);
    FS.unlink(set);
    FS.unlink(seq);
    const chosen = aniChoice.value;
    if (chosen && exists(FS, HOME + '/' + chosen)) {
      out.list = chosen.replace(/\.ani$/i, '');
      out[out.list + '.ani'] = FS.readFile(HOME + '/' + chosen);
    }
    return out;
  }

  let downloads = [];
  function download(name, data, type) {
    const a = document.createElement('a');
    a.href = URL.createObjectURL(new Blob([data], { type }));
    a.download = name;
    document.body.appendChild(a);
    a.click();
    a.remove();
    downloads.push(a.href);
    setTimeout(() => URL.revokeObjectURL(downloads.shift()), 60000);
  }

  // A zip of stored (uncompressed) files: [name, bytes] each.
  const CRC = new Int32Array(256).map((_, n) => {
    let c = n;
    for (let k = 0; k < 8; k++) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
    return c;
  });
  function zip(files) {
    const parts = [], central = [];
    let at = 0;
    // Every entry made now, in the DOS form of local time.
    const t = new Date();
    const time = (t.getHours() << 11) | (t.getMinutes() << 5) | (t.getSeconds() >> 1);
    const date = ((t.getFullYear() - 1980) << 9) | ((t.getMonth() + 1) << 5) | t.getDate();
    for (const [name, data] of files) {
      let c = -1;
      for (const b of data) c = CRC[(c ^ b) & 255] ^ (c >>> 8);
      c = (c ^ -1) >>> 0;
      const n = encoder.encode(name);
      const head = (size, sig) => {
        const h = new DataView(new ArrayBuffer(size));
        h.setUint32(0, sig, true);
        return h;
      };
      // The fields both headers share, from the version needed on.
      const shared = (h, from) => {
        h.setUint16(from, 20, true);
        h.setUint16(from + 6, time, true);
        h.setUint16(from + 8, date, true);
        h.setUint32(from + 10, c, true);
        h.setUint32(from + 14, data.length, true);
        h.setUint32(from + 18, data.length, true);
        h.setUint16(from + 22, n.length, true);
        return h;
      };
      const local = shared(head(30, 0x04034b50), 4);
      const dir = shared(head(46, 0x02014b50), 6);
      dir.setUint16(4, 20, true);  // made by: the version of the format
      dir.setUint32(42, at, true);
      parts.push(local, n, data);
      central.push(dir, n);
      at += 30 + n.length + data.length;
    }
    const size = central.reduce((s, p) => s + p.byteLength, 0);
    const end = new DataView(new ArrayBuffer(22));
    end.setUint32(0, 0x06054b50, true);
    end.setUint16(8, files.length, true);
    end.setUint16(10, files.length, true);
    end.setUint32(12, size, true);
    end.setUint32(16, at, true);
    return new Blob(parts.concat(central, [end]).map((p) => (p instanceof DataView ? p.buffer : p)));
  }

  const exporters = {
    // Each occupied slot as NNNN.png, in one zip.
    async pngs(work) {
      const r = await runTool(['export', 'set.spr', 'png'], work);
      if (r.code !== 0) return toolSaid(r);
      const names = r.FS.readdir('/w/png').filter((n) => /\.png$/.test(n)).sort();
      download('sprites-png.zip', zip(names.map((n) => [n, r.FS.readFile('/w/png/' + n)])), 'application/zip');
      return names.length + ' PNGs in sprites-png.zip';
    },
    // One sheet and its JSON, with the chosen list as an animation, in one
    // zip (one download: a second from the same click is held back by the
    // browser's question about several downloads).
    async sheet(work) {
      let r = await runTool(['export', 'set.spr', 'sprites.png', '--sheet', '--ani', work.list + '.ani'], work);
      // A list with no frames makes no animation: the sheet alone.
      if (r.code !== 0) r = await runTool(['export', 'set.spr', 'sprites.png', '--sheet'], work);
      if (r.code !== 0) return toolSaid(r);
      download('sprites-sheet.zip', zip(['sprites.png', 'sprites.json'].map((n) => [n, r.FS.readFile('/w/' + n)])),
        'application/zip');
      return 'sprites.png and sprites.json in sprites-sheet.zip';
    },
    // The chosen list as an animated GIF.
    async gif(work) {
      const r = await runTool(['gif', 'set.spr', work.list + '.ani', work.list + '.gif'], work);
      if (r.code !== 0) return toolSaid(r);
      download(work.list + '.gif', r.FS.readFile('/w/' + work.list + '.gif'), 'image/gif');
      return work.list + '.gif';
    },
  };

  let exporting = false;
  for (const [id, kind] of [['out-png', 'pngs'], ['out-sheet', 'sheet'], ['out-gif', 'gif']]) {
    document.getElementById(id).addEventListener('click', async (e) => {
      e.currentTarget.blur();  // keys typed next are the editor's
      if (exporting) return;
      exporting = true;
      say('Exporting...');
      try {
        const said = await exporters[kind](workInHand());
        stats.exports++;
        say('Exported: ' + said + '.');
      } catch (err) {
        say('Not exported: ' + (err.message || err) + '.');
      } finally {
        exporting = false;
      }
    });
  }

  // ---- the high-contrast display mode: kept in the browser, switched at once ----
  const contrast = document.getElementById('contrast');
  contrast.checked = localStorage.getItem('zepsprite.contrast') === '1';
  contrast.addEventListener('change', () => {
    localStorage.setItem('zepsprite.contrast', contrast.checked ? '1' : '0');
    if (mod) post([5, px, py, buttons, contrast.checked ? 1 : 0], false);
    contrast.blur();  // keys typed next are the editor's, not the box's
  });

  // Unsaved work, kept now: when the page may go away with no more notice
  // (hidden, reloaded, closed), the recovery copy is written and sent to
  // the store at once.
  function keepNow() {
    if (!mod || !mod.calledRun || !mod._zep_web_keep) return 0;
    const unsaved = mod._zep_web_keep(1);
    if (flushTimer) {
      clearTimeout(flushTimer);
      flushTimer = 0;
    }
    flush();
    return unsaved;
  }
  window.addEventListener('beforeunload', (e) => {
    if (keepNow()) {
      // The browser's own question: leave with work unsaved?
      e.preventDefault();
      e.returnValue = '';
    }
  });
  window.addEventListener('pagehide', keepNow);
  document.addEventListener('visibilitychange', () => {
    if (document.visibilityState === 'hidden') keepNow();
  });

  // ---- the program ----
  const page = {
    takeEvent() {
      if (!queue.length) return null;
      lastWasMove = queue.length > 1 && lastWasMove;
      return Int32Array.from(queue.shift());
    },
    block(ms) {
      if (resumed) stats.runMs += performance.now() - resumed;
      stats.waits++;
      return new Promise((ok) => {
        let timer = 0;
        wake = () => {
          wake = null;
          if (timer) clearTimeout(timer);
          resumed = performance.now();
          ok();
        };
        if (ms >= 0) timer = setTimeout(wake, ms);
      });
    },
    show(at, w, h, costMs) {
      stats.presents++;
      stats.convertMs += costMs;
      shown = { at, w, h };
      if (!frameRequest) frameRequest = requestAnimationFrame(draw);
    },
    tone(hz) {
      toneHz = hz;
      applyTone();
    },
    opened() {
      stats.started = performance.now();
    },
    textWanted: wantText,
    minHit,
    statusText(text) {
      toolLine.textContent = text;
    },
  };

  function prepare(M) {
    const FS = (store = M.FS);
    FS.mount(FS.filesystems.IDBFS, {}, HOME);
    // The program lives in /app, beside its bundled resources.
    FS.symlink('/app/zepsprite', '/proc/self/exe');
    M.ENV.HOME = HOME;
    M.ENV.XDG_STATE_HOME = STATE;
    M.addRunDependency('store');
    // The store is read once, whole, at start; from then on only written.
    FS.syncfs(true, (err) => {
      if (err) say('Files cannot be kept in this browser: ' + err);
      FS.chdir(HOME);
      // The runtime's fsync would mirror the whole folder into the store
      // (and, waiting for it, suspend the program): here it only sends the
      // noted files, without waiting.
      FS.filesystems.IDBFS.syncfs = (mount, populate, done) => {
        schedule(0);
        done(null);
      };
      watchWrites(FS);
      try {
        renameShadows(FS);
      } catch (err2) {}
      firstRun = !exists(FS, CONFIG);
      listFiles(FS);
      M.removeRunDependency('store');
    });
  }

  // How the last run ended, for the one who asks for the editor next.
  let leaving = null;  // set while the editor is stopping for another tab

  function finished(code) {
    const FS = store;
    mod = null;
    queue.length = 0;
    wantText(false);
    synced().then(() => {
      if (leaving) {
        const done = leaving;
        leaving = null;
        done();
        return;
      }
      // The first run only sets the editor up and ends: it is started
      // again, as on the desktop.
      if (code === 1 && firstRun && exists(FS, CONFIG)) start();
      else showEnded(code === 0 ? 'The editor has ended.' : 'The editor has ended (status ' + code + ').', 'Start again');
    });
  }

  function showEnded(text, button) {
    ended.querySelector('span').textContent = text;
    document.getElementById('again').textContent = button;
    ended.hidden = false;
    if (loading) loading.hidden = true;
    toolLine.textContent = '';
  }

  function start() {
    ended.hidden = true;
    queue.length = 0;
    lastWasMove = false;
    buttons = 0;
    stats.starts++;
    const M = {
      zepPage: page,
      arguments: contrast.checked ? ['--high-contrast'] : [],
      preRun: [() => prepare(M)],
      onExit: finished,
      print: (s) => console.log(s),
      printErr: (s) => console.warn(s),
      locateFile: (name) => name,
      // The download's progress, while the loading line shows.
      setStatus: (text) => {
        if (loading && !loading.hidden && text) loading.textContent = 'Loading the editor: ' + text.replace(/[()]/g, '');
      },
    };
    mod = M;
    createZepsprite(M).catch((err) => say('The editor could not start: ' + err));
  }

  // exit() leaves the program's stack by throwing; that is its normal end.
  window.addEventListener('error', (e) => {
    if (e.error && e.error.name === 'ExitStatus') e.preventDefault();
  });
  window.addEventListener('unhandledrejection', (e) => {
    if (e.reason && e.reason.name === 'ExitStatus') e.preventDefault();
  });

  // ---- one editor per browser ----
  // The editor runs only in the tab that holds the lock; every tab of the
  // page shares one store.  Another tab says so and offers to take it over:
  // the holder then ends its editor as at a termination signal (its work
  // written to the recovery copy and stored) and lets the lock go.
  const LOCK = 'zepsprite-editor';
  const channel = 'BroadcastChannel' in window ? new BroadcastChannel(LOCK) : null;
  let releaseLock = null;

  function run() {
    return new Promise((release) => {
      releaseLock = release;
      start();
    });
  }

  function stopForOtherTab() {
    if (!releaseLock) return;
    const release = () => {
      const r = releaseLock;
      releaseLock = null;
      showEnded('The editor is now open in another tab.', 'Use it here');
      r();
    };
    if (!mod) return release();
    leaving = release;
    post([6, px, py, buttons, 0], false);
    // A program that cannot end now (still starting) is left where it is.
    setTimeout(() => {
      if (leaving !== release) return;
      leaving = null;
      mod = null;
      flush();
      synced().then(release);
    }, 5000);
  }

  function takeOver() {
    ended.hidden = true;
    say('Taking the editor over from the other tab...');
    if (channel) channel.postMessage('take');
    navigator.locks.request(LOCK, () => {
      say('Drop files here to copy them into the editor\'s folder.');
      return run();
    });
  }

  if (channel) channel.onmessage = (e) => e.data === 'take' && stopForOtherTab();

  document.getElementById('again').addEventListener('click', () => {
    if (releaseLock) start();
    else takeOver();
  });

  // Kept through storage pressure where the browser allows it; the page's
  // own files kept for use with no network.
  if (navigator.storage && navigator.storage.persist) navigator.storage.persist().catch(() => {});
  if ('serviceWorker' in navigator) navigator.serviceWorker.register('sw.js').catch(() => {});

  window.zepPage = {
    stats,
    synced,
    files: () => Array.from(fileList.querySelectorAll('a'), (a) => a.download),
    stored: () => (store ? FS_names(store) : []),
    unsaved: () => (mod && mod.calledRun && mod._zep_web_keep ? mod._zep_web_keep(0) : 0),
    running: () => !!mod,
  };
  function FS_names(FS) {
    try {
      return FS.readdir(HOME).filter((n) => n !== '.' && n !== '..').sort();
    } catch (err) {
      return [];
    }
  }

  // A reload's own earlier page may hold the lock for a moment after it
  // went: the lock is asked for a few times before the page says that
  // another tab has the editor.
  function claim(tries) {
    navigator.locks.request(LOCK, { ifAvailable: true }, (lock) => {
      if (lock) return run();
      if (tries > 0) setTimeout(() => claim(tries - 1), 400);
      else showEnded('The editor is open in another tab of this browser.', 'Use it here');
      return undefined;
    });
  }
  if (navigator.locks) claim(4);
  else start();
})();
