// The page around the editor: the canvas, input, sound, the file store and
// restarts.  Every browser call of the program is made here; webhost.cpp
// reaches this object as Module.zepPage.
(() => {
  'use strict';

  const HOME = '/home/web_user';          // the start-up directory, kept in the browser
  const STATE = HOME + '/.local/state';   // where the recovery copy goes
  const CONFIG = HOME + '/tilepad.cfg';

  const canvas = document.getElementById('screen');
  const stage = document.getElementById('stage');
  const statusLine = document.getElementById('status');
  const fileList = document.getElementById('files');
  const ended = document.getElementById('ended');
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
  const stats = { presents: 0, convertMs: 0, drawn: 0, drawMs: 0, waits: 0, runMs: 0, tones: 0, starts: 0, started: 0 };
  let resumed = 0;

  function say(text) { statusLine.textContent = text; }

  // ---- showing frames: at most one draw per animation frame ----
  let image = null, shown = null, frameRequest = 0;

  function draw() {
    frameRequest = 0;
    if (!shown || !mod || !mod.HEAPU8) return;
    const t0 = performance.now();
    const { at, w, h } = shown;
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

  // The largest whole multiple of 320x200 device pixels that fits, centred.
  function fit() {
    const dpr = window.devicePixelRatio || 1;
    const w = stage.clientWidth * dpr, h = stage.clientHeight * dpr;
    const s = Math.max(1, Math.floor(Math.min(w / 320, h / 200)));
    canvas.style.width = (320 * s) / dpr + 'px';
    canvas.style.height = (200 * s) / dpr + 'px';
    // On whole device pixels, so no row or column is blended with the next.
    canvas.style.left = Math.max(0, Math.floor((w - 320 * s) / 2)) / dpr + 'px';
    canvas.style.top = Math.max(0, Math.floor((h - 200 * s) / 2)) / dpr + 'px';
  }
  new ResizeObserver(fit).observe(stage);
  fit();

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

  function onPointer(e) {
    if (!e.isPrimary) return;
    e.preventDefault();
    gesture();
    if (e.type === 'pointerdown') canvas.setPointerCapture(e.pointerId);
    [px, py] = toFrame(e);
    // Mouse, pen and touch all report bit 0 for the main contact or button,
    // bit 1 for the right and bit 2 for the middle: the program's own bits.
    const b = e.type === 'pointercancel' ? 0 : e.buttons & 7;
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

  // Keys are taken from the whole document, so the canvas needs no focus
  // (and draws no focus outline over the picture).
  document.addEventListener('keydown', (e) => {
    if (e.target instanceof HTMLInputElement || !mod || !mod._zep_web_key_code) return;
    gesture();
    const code = keyCode(e.key, e.ctrlKey || e.metaKey, e.altKey);
    if (code < 0) return;
    e.preventDefault();
    post([2, px, py, buttons, code], false);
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
  let store = null;  // the running program's file system
  let syncing = false, syncAgain = false, syncWaiters = [];

  // The one place that learns a file was written, renamed or removed:
  // the program's streams, renames and removals pass through here.
  function watchWrites(FS) {
    const close = FS.close, rename = FS.rename, unlink = FS.unlink;
    FS.close = function (stream) {
      const wrote = (stream.flags & 3) !== 0;
      const r = close.apply(this, arguments);
      if (wrote) changed();
      return r;
    };
    FS.rename = function () {
      const r = rename.apply(this, arguments);
      changed();
      return r;
    };
    FS.unlink = function () {
      const r = unlink.apply(this, arguments);
      changed();
      return r;
    };
  }

  function changed() {
    if (syncing) {
      syncAgain = true;
      return;
    }
    syncing = true;
    // After the program's current step, so a save's write and rename go
    // out together.
    const FS = store;
    setTimeout(() => {
      FS.syncfs(false, (err) => {
        if (err) say('Could not keep the files in this browser: ' + err);
        syncing = false;
        if (syncAgain) {
          syncAgain = false;
          changed();
          return;
        }
        listFiles(FS);
        const w = syncWaiters;
        syncWaiters = [];
        w.forEach((f) => f());
      });
    }, 0);
  }

  function synced() {
    return syncing ? new Promise((ok) => syncWaiters.push(ok)) : Promise.resolve();
  }

  function exists(FS, path) {
    try {
      FS.stat(path);
      return true;
    } catch (err) {
      return false;
    }
  }

  let links = [];
  function listFiles(FS) {
    links.forEach((u) => URL.revokeObjectURL(u));
    links = [];
    fileList.textContent = '';
    let names = [];
    try {
      names = FS.readdir(HOME).filter((n) => n[0] !== '.' && !/\.tmp-[A-Za-z0-9]{6}$/.test(n));
    } catch (err) {
      return;
    }
    for (const name of names.sort()) {
      const path = HOME + '/' + name;
      let st;
      try {
        st = FS.stat(path);
      } catch (err) {
        continue;
      }
      if (!FS.isFile(st.mode)) continue;
      const a = document.createElement('a');
      a.href = URL.createObjectURL(new Blob([FS.readFile(path)]));
      links.push(a.href);
      a.download = name;
      a.textContent = name;
      a.title = st.size + ' bytes: download';
      const li = document.createElement('li');
      li.appendChild(a);
      fileList.appendChild(li);
    }
  }

  // Files given to the page are copied into the start-up directory, where
  // the file selector finds them.
  async function addFiles(files) {
    if (!store) return;
    const FS = store;
    const names = [];
    for (const f of files) {
      const name = f.name.replace(/^.*[\\/]/, '');
      if (!name || name[0] === '.') continue;
      FS.writeFile(HOME + '/' + name, new Uint8Array(await f.arrayBuffer()));
      names.push(name);
    }
    if (names.length) {
      changed();
      say('Copied ' + names.join(', ') + ': choose it in the editor\'s file selector.');
    }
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

  // ---- the high-contrast display mode: kept in the browser, switched at once ----
  const contrast = document.getElementById('contrast');
  contrast.checked = localStorage.getItem('zepsprite.contrast') === '1';
  contrast.addEventListener('change', () => {
    localStorage.setItem('zepsprite.contrast', contrast.checked ? '1' : '0');
    if (mod) post([5, px, py, buttons, contrast.checked ? 1 : 0], false);
    contrast.blur();  // keys typed next are the editor's, not the box's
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
  };

  function prepare(M) {
    const FS = (store = M.FS);
    FS.mount(FS.filesystems.IDBFS, {}, HOME);
    // The program lives in /app, beside its bundled resources.
    FS.symlink('/app/zepsprite', '/proc/self/exe');
    M.ENV.HOME = HOME;
    M.ENV.XDG_STATE_HOME = STATE;
    M.addRunDependency('store');
    FS.syncfs(true, (err) => {
      if (err) say('Files cannot be kept in this browser: ' + err);
      FS.chdir(HOME);
      firstRun = !exists(FS, CONFIG);
      watchWrites(FS);
      listFiles(FS);
      M.removeRunDependency('store');
    });
  }

  function finished(code) {
    const FS = store;
    mod = null;
    queue.length = 0;
    synced().then(() => {
      // The first run only sets the editor up and ends: it is started
      // again, as on the desktop.
      if (code === 1 && firstRun && exists(FS, CONFIG)) start();
      else {
        ended.querySelector('span').textContent =
          code === 0 ? 'The editor has ended.' : 'The editor has ended (status ' + code + ').';
        ended.hidden = false;
      }
    });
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
  document.getElementById('again').addEventListener('click', start);

  window.zepPage = { stats, synced, files: () => Array.from(fileList.querySelectorAll('a'), (a) => a.download) };
  start();
})();
