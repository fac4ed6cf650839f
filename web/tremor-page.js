// The browser page of Tremor: loads the game's module into the canvas, gives it the device's motion,
// battery, visibility and focus, keeps its store in IndexedDB, and answers window.tremor for tests.
'use strict';

(function () {
  const query = new URLSearchParams(location.search);
  const canvas = document.getElementById('canvas');
  const loading = document.getElementById('loading');
  const standardGravity = 9.80665; // m/s² in one g
  const intervalCount = 1200; // frame intervals kept: 20 seconds at 60 frames a second
  const hintSeconds = 8;
  const batteryWaitMs = 1000;

  let running = false; // the module's runtime is up and its functions may be called
  let failed = false;
  let storeMounted = false;
  const lastErrors = []; // the module's last lines on stderr, shown if it fails

  // The page's own texts come from the game's string tables; the English markup stands in until then.
  let texts = {};
  const language = pageLanguage();

  // ---- language ----

  // Traditional Chinese for zh-Hant, or zh with Taiwan, Hong Kong or Macau and no Hans; else English.
  function isTraditionalChinese(tag) {
    const parts = tag.toLowerCase().split(/[-_]/).filter(Boolean);
    if (parts[0] !== 'zh') return false;
    const rest = parts.slice(1);
    const region = rest.some((p) => p === 'tw' || p === 'hk' || p === 'mo');
    return rest.includes('hant') || (region && !rest.includes('hans'));
  }

  function pageLanguage() {
    const tag = query.get('lang') || (navigator.languages && navigator.languages[0]) || navigator.language || 'en';
    return isTraditionalChinese(tag) ? 'zh-TW' : 'en';
  }

  function text(key, fallback) {
    return texts[key] || fallback;
  }

  function applyTexts() {
    document.documentElement.lang = language;
    for (const el of document.querySelectorAll('[data-text]')) {
      el.textContent = text(el.dataset.text, el.textContent);
    }
  }

  const textsLoaded = fetch('lang/' + language + '.json')
    .then((r) => (r.ok ? r.json() : {}))
    .then((table) => {
      texts = table;
      applyTexts();
    })
    .catch(() => {});

  // ---- failures: a clear message, never a blank page ----

  function fail(key, fallback, detail) {
    if (failed) return;
    failed = true;
    running = false;
    textsLoaded.finally(() => {
      document.getElementById('failure-text').textContent = text(key, fallback);
      document.getElementById('failure-detail').textContent = [detail, ...lastErrors.slice(-6)]
        .filter(Boolean)
        .join('\n');
      loading.hidden = true;
      document.getElementById('failure').hidden = false;
    });
  }

  document.getElementById('failure-reload').addEventListener('click', () => location.reload());

  // An uncaught error before the game runs is a failed load; after, the game's loop has stopped.
  function failOnError(event) {
    if (failed) return;
    const reason = String(event.reason || event.error || event.message);
    if (running) fail('web.crashed', 'Tremor stopped with an error.', reason);
    else fail('web.loadFailed', 'Tremor could not be loaded. Check the connection and reload the page.', reason);
  }
  window.addEventListener('error', failOnError);
  window.addEventListener('unhandledrejection', failOnError);

  // ---- the runner's options from the URL ----

  function runnerArguments() {
    const args = ['--data', '/data'];
    for (const name of ['scene', 'lang', 'seed', 'battery', 'now', 'services']) {
      const value = query.get(name);
      if (value !== null && value !== '') args.push('--' + name, value);
    }
    return args;
  }

  // ---- the store in IndexedDB ----

  // IndexedDB writes asynchronously: a page that closes or reloads while one runs loses it. So when the
  // page is hidden or goes away with a change IndexedDB has not confirmed, the files of /data also go to
  // localStorage, which keeps them at once; the next start takes them when they are newer than what
  // IndexedDB holds, and the copy is dropped once IndexedDB has stored a state taken after it.
  const copyKey = 'tremor-store-copy';
  let storedState = null; // the files' times as IndexedDB last confirmed them
  let copyState = null; // the same for the copy in localStorage, null without one
  let generation = 0; // counts copies written, so that a sync knows whether it began after the copy
  let copyGeneration = 0;

  // The files and folders under /data with their stat, parents first.
  function storeEntries(dir = '/data', out = []) {
    for (const name of FS.readdir(dir)) {
      if (name === '.' || name === '..') continue;
      const path = dir + '/' + name;
      const stat = FS.stat(path);
      out.push({ path, stat });
      if (FS.isDir(stat.mode)) storeEntries(path, out);
    }
    return out;
  }

  // What IDBFS compares: each path with its time of change.
  function stateOf(entries) {
    return entries
      .map((e) => e.path + ':' + e.stat.mtime.getTime())
      .sort()
      .join('\n');
  }

  function newest(times) {
    return times.reduce((a, b) => Math.max(a, b), 0);
  }

  function toBase64(bytes) {
    let text = '';
    for (let i = 0; i < bytes.length; i += 0x8000) {
      text += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
    }
    return btoa(text);
  }

  function fromBase64(text) {
    const raw = atob(text);
    const bytes = new Uint8Array(raw.length);
    for (let i = 0; i < raw.length; i++) bytes[i] = raw.charCodeAt(i);
    return bytes;
  }

  function dropCopy() {
    try {
      localStorage.removeItem(copyKey);
    } catch (err) {
      console.warn('Tremor: the store\'s copy in localStorage could not be removed', err);
    }
    copyState = null;
    copyGeneration = 0;
  }

  // Synchronous, for pagehide and visibilitychange: the page may be gone before any callback runs.
  function keepCopy() {
    if (!storeMounted) return;
    const entries = storeEntries();
    const state = stateOf(entries);
    if (state === storedState || state === copyState) return;
    const files = entries.map(({ path, stat }) => ({
      path,
      mode: stat.mode,
      time: stat.mtime.getTime(),
      data: FS.isFile(stat.mode) ? toBase64(FS.readFile(path)) : null,
    }));
    try {
      localStorage.setItem(copyKey, JSON.stringify({ files }));
      copyState = state;
      copyGeneration = ++generation;
    } catch (err) {
      console.warn('Tremor: the store could not be copied to localStorage; its last change may be lost', err);
    }
  }

  // The copy's entries with their bytes, parents first; null when it is damaged.
  function readCopy(text) {
    try {
      const copy = JSON.parse(text);
      return copy.files.map((f) => {
        const dir = FS.isDir(f.mode);
        const fine = typeof f.path === 'string' && f.path.startsWith('/data/') && Number.isFinite(f.time);
        if (!fine || !(dir || (FS.isFile(f.mode) && typeof f.data === 'string'))) throw new Error('damaged');
        return { path: f.path, mode: f.mode, time: f.time, bytes: dir ? null : fromBase64(f.data) };
      });
    } catch (err) {
      return null;
    }
  }

  // At start, over what IndexedDB gave: the copy replaces /data when its newest file is newer than
  // IndexedDB's newest (a copy no newer is one IndexedDB stored too, or one a later visit overtook).
  function takeCopy() {
    let text;
    try {
      text = localStorage.getItem(copyKey);
    } catch (err) {
      return; // no localStorage here: no copy either
    }
    if (!text) return;
    const files = readCopy(text);
    if (!files) console.warn('Tremor: the store\'s copy in localStorage is damaged and was dropped');
    const local = storeEntries();
    if (!files || newest(files.map((f) => f.time)) <= newest(local.map((e) => e.stat.mtime.getTime()))) {
      dropCopy();
      return;
    }
    const kept = new Set(files.map((f) => f.path));
    for (const { path, stat } of local.reverse()) {
      if (kept.has(path)) continue;
      if (FS.isDir(stat.mode)) FS.rmdir(path);
      else FS.unlink(path);
    }
    for (const f of files) {
      if (f.bytes) FS.writeFile(f.path, f.bytes);
      else FS.mkdirTree(f.path);
      FS.chmod(f.path, f.mode);
      FS.utime(f.path, f.time, f.time);
    }
    copyState = stateOf(storeEntries());
    copyGeneration = ++generation;
  }

  function mountStore() {
    FS.mkdir('/data');
    FS.mount(IDBFS, {}, '/data');
    addRunDependency('tremor-store');
    FS.syncfs(true, (err) => {
      // Without IndexedDB (a private window in some browsers) the game still plays, from a fresh store.
      if (err) {
        console.warn('Tremor: the stored game could not be read; this visit starts afresh', err);
      } else {
        storeMounted = true;
        storedState = stateOf(storeEntries());
        takeCopy();
      }
      removeRunDependency('tremor-store');
    });
  }

  function syncStore() {
    // IDBFS lists the files as it begins, so the state stored is at least this one.
    const state = stateOf(storeEntries());
    const began = generation;
    return new Promise((resolve) => {
      FS.syncfs(false, (err) => {
        if (err) {
          console.warn('Tremor: the store could not be saved', err);
        } else {
          storedState = state;
          if (copyGeneration && copyGeneration <= began) dropCopy();
        }
        resolve(!err);
      });
    });
  }

  // Writes /data to IndexedDB. Calls coalesce: at most one write runs and one more waits, which takes
  // every change made while the first ran. The promise resolves when the state at the call is stored.
  let inFlight = null;
  let queued = null;
  function persist() {
    if (!storeMounted) return Promise.resolve(false);
    if (!inFlight) {
      inFlight = syncStore().finally(() => {
        inFlight = null;
      });
      return inFlight;
    }
    if (!queued) {
      queued = inFlight.then(() => {
        queued = null;
        return persist();
      });
    }
    return queued;
  }

  // The page may go away before IndexedDB finishes: the copy holds the change meanwhile.
  function leaving() {
    keepCopy();
    persist();
  }

  // ---- the device ----

  // devicemotion gives the device's axes (x to its right, y to its top, z out of its screen, with the
  // device upright in its natural orientation); the game wants the landscape screen's. The screen's
  // angle is how far its content is turned counter-clockwise from the natural orientation.
  function screenAngle() {
    if (screen.orientation && typeof screen.orientation.angle === 'number') return screen.orientation.angle;
    if (typeof window.orientation === 'number') return window.orientation;
    return 0;
  }

  function toScreenAxes(x, y, z, angleDegrees) {
    const a = (angleDegrees * Math.PI) / 180;
    const c = Math.round(Math.cos(a) * 1e6) / 1e6;
    const s = Math.round(Math.sin(a) * 1e6) / 1e6;
    return [x * c - y * s, x * s + y * c, z];
  }

  window.addEventListener('devicemotion', (event) => {
    const g = event.accelerationIncludingGravity;
    if (!running || !g || g.x === null || g.y === null) return;
    const [x, y, z] = toScreenAxes(g.x, g.y, g.z || 0, screenAngle());
    Module._tremor_motion(x / standardGravity, y / standardGravity, z / standardGravity);
  });

  // The battery is read before the game starts, so that the first scene's battery check sees it (the
  // game reads Module.tremorBattery); then each change is reported. Without the Battery Status API, or
  // with a level in the URL, the game keeps its own (1, or the URL's).
  function readBattery() {
    if (query.has('battery') || typeof navigator.getBattery !== 'function') return;
    addRunDependency('tremor-battery');
    let waiting = true;
    const go = () => {
      if (waiting) removeRunDependency('tremor-battery');
      waiting = false;
    };
    setTimeout(go, batteryWaitMs); // a browser that never answers does not hold the game up
    Promise.resolve()
      .then(() => navigator.getBattery())
      .then((battery) => {
        Module.tremorBattery = battery.level;
        battery.addEventListener('levelchange', () => {
          Module.tremorBattery = battery.level;
          if (running) Module._tremor_battery(battery.level);
        });
      })
      .catch((err) => console.warn('Tremor: the battery cannot be read', err))
      .finally(go);
  }

  document.addEventListener('visibilitychange', () => {
    const visible = document.visibilityState === 'visible';
    if (running) Module._tremor_visibility(visible ? 1 : 0);
    if (!visible) {
      lastFrameTime = null; // no interval spans the time away
      leaving();
    }
  });
  window.addEventListener('pagehide', leaving);
  window.addEventListener('focus', () => running && Module._tremor_focus(1));
  window.addEventListener('blur', () => running && Module._tremor_focus(0));

  // ---- the city name's text box ----

  // A phone opens its keyboard only for a text box the player taps (iOS only for a focus made inside a
  // tap), and its input method composes only there: so a real text box lies over the game's field
  // wherever the game draws it, and hands the field its committed text. The game's field stays the
  // one that counts: the game's OK button saves it, a tap elsewhere ends the typing.
  const nameEntry = document.getElementById('name-entry');
  const smallestLettering = 16; // CSS pixels: iOS zooms into a text box with smaller lettering

  // The field and the canvas's box that the box was last laid out over: this runs every game frame, and
  // the box's style is written again only when either has changed.
  let placedOver = '';
  function placeNameEntry() {
    const place = Module.ccall('tremor_text_field', 'string', [], []);
    const field = JSON.parse(place);
    const typingHere = document.activeElement === nameEntry;
    if (!field) {
      if (typingHere) nameEntry.blur();
      nameEntry.hidden = true;
      placedOver = '';
      return;
    }
    // The picture is scaled to fit the canvas's box and centred in it (object-fit: contain).
    const box = canvas.getBoundingClientRect();
    const over = [place, box.left, box.top, box.width, box.height, canvas.width, canvas.height].join(' ');
    if (over !== placedOver) {
      placedOver = over;
      const scale = Math.min(box.width / canvas.width, box.height / canvas.height);
      const left = box.left + (box.width - canvas.width * scale) / 2;
      const top = box.top + (box.height - canvas.height * scale) / 2;
      const style = nameEntry.style;
      style.left = left + field.left * scale + 'px';
      style.top = top + field.top * scale + 'px';
      style.width = field.width * scale + 'px';
      style.height = field.height * scale + 'px';
      style.fontSize = Math.max(smallestLettering, field.size * scale) + 'px';
    }
    nameEntry.hidden = false;
    if (!typingHere && nameEntry.value !== field.text) nameEntry.value = field.text;
    // The game ended the typing (a tap elsewhere, its OK button): so does the box, and the keyboard goes.
    if (typingHere && !field.typing) nameEntry.blur();
    // The game began it (a press on its field where the box does not reach): keys come to the box.
    else if (!typingHere && field.typing) nameEntry.focus({ preventScroll: true });
  }

  // The box's text as the field's, once committed: what an input method is still composing waits.
  function sendName() {
    if (!running) return;
    const kept = Module.ccall('tremor_text_set', 'string', ['string'], [nameEntry.value]);
    if (kept !== nameEntry.value) nameEntry.value = kept; // the field's limit cut it
  }

  // As in the desktop game, typing goes on at the end of the name. The tap or click that focuses the box
  // puts the caret where it landed after the focus, so its click puts it at the end again; later taps
  // place it as in any text box.
  let caretToEnd = false;
  const caretAtEnd = () => nameEntry.setSelectionRange(nameEntry.value.length, nameEntry.value.length);
  nameEntry.addEventListener('focus', () => {
    if (!running) return;
    Module._tremor_text_begin();
    caretAtEnd();
    caretToEnd = true;
  });
  nameEntry.addEventListener('click', () => {
    if (caretToEnd) caretAtEnd();
    caretToEnd = false;
  });
  nameEntry.addEventListener('blur', () => {
    caretToEnd = false;
    if (running) Module._tremor_text_end();
  });
  nameEntry.addEventListener('input', (event) => {
    if (!event.isComposing) sendName();
  });
  nameEntry.addEventListener('compositionend', sendName);
  for (const type of ['keydown', 'keypress', 'keyup']) {
    nameEntry.addEventListener(type, (event) => {
      // The game's own key handling would type these keys a second time, and take Backspace away.
      event.stopPropagation();
      if (type !== 'keydown' || event.isComposing || event.keyCode === 229) return;
      if (event.key === 'Enter' || event.key === 'Escape') {
        event.preventDefault();
        nameEntry.blur(); // Return and Escape end the typing, as in the desktop game
      }
    });
  }

  // ---- the first tap: full screen on a phone, motion permission, sound ----

  const isPhone = matchMedia('(pointer: coarse)').matches;
  let firstTapDone = false;

  function firstTap() {
    if (firstTapDone) return;
    firstTapDone = true;
    // iOS asks for motion only from a tap; elsewhere the events come without asking.
    if (typeof DeviceMotionEvent !== 'undefined' && typeof DeviceMotionEvent.requestPermission === 'function') {
      DeviceMotionEvent.requestPermission().catch((err) => console.warn('Tremor: no motion permission', err));
    }
    // Either may be missing (iOS on a phone has neither) or refuse: the game then plays as it is.
    const page = document.documentElement;
    if (isPhone && document.fullscreenEnabled && !document.fullscreenElement && typeof page.requestFullscreen === 'function') {
      Promise.resolve()
        .then(() => page.requestFullscreen({ navigationUI: 'hide' }))
        .then(() => screen.orientation && typeof screen.orientation.lock === 'function' && screen.orientation.lock('landscape'))
        .catch(() => {});
    }
    resumeAudio();
  }

  // Browsers start WebAudio suspended until a gesture; SDL's context is resumed on the first one.
  function resumeAudio() {
    const context = window.Module && Module.SDL2 && Module.SDL2.audioContext;
    if (context && context.state === 'suspended') context.resume().catch(() => {});
  }

  for (const type of ['touchend', 'click', 'keydown']) {
    window.addEventListener(type, firstTap, { capture: true, passive: true });
  }
  window.addEventListener('pointerdown', resumeAudio, { capture: true, passive: true });

  // ---- frame pacing ----

  // The intervals between the game's frames, in milliseconds, as a ring of the latest ones.
  const intervals = new Float64Array(intervalCount);
  let intervalTotal = 0;
  let lastFrameTime = null;
  let shown = false;

  function frameIntervals() {
    const n = Math.min(intervalTotal, intervalCount);
    const out = [];
    for (let i = intervalTotal - n; i < intervalTotal; i++) out.push(intervals[i % intervalCount]);
    return out;
  }

  // The game calls this after each frame it showed, with the time of the screen refresh it ran in; the
  // page then needs no animation callback of its own.
  function frameShown(time) {
    if (!running) return;
    if (!shown) {
      shown = true;
      started();
    }
    if (lastFrameTime !== null) intervals[intervalTotal++ % intervalCount] = time - lastFrameTime;
    lastFrameTime = time;
    placeNameEntry();
  }

  // ---- start ----

  let resolveReady;
  const ready = new Promise((resolve) => (resolveReady = resolve));

  function started() {
    loading.hidden = true;
    showHint();
    resolveReady();
  }

  function showHint() {
    const hint = document.getElementById('hint');
    hint.textContent = isPhone
      ? text('web.hintPhone', 'Shake the phone or tap the screen')
      : text('desktop.shakeHint', 'Shake: tap ← → quickly, or hold the right mouse button and move');
    hint.hidden = false;
    setTimeout(() => hint.classList.add('gone'), hintSeconds * 1000);
  }

  function setStatus(status) {
    const progress = /\((\d+(?:\.\d+)?)\/(\d+)\)/.exec(status || '');
    if (progress) {
      const share = Number(progress[1]) / Math.max(1, Number(progress[2]));
      document.getElementById('loading-bar').style.width = Math.round(share * 100) + '%';
    }
  }

  window.tremor = {
    ready,
    language,
    // The runner's watch value of EXPR, parsed from its JSON text.
    watch(expr) {
      if (!running) throw new Error('the game is not running');
      return JSON.parse(Module.ccall('tremor_watch', 'string', ['string'], [String(expr)]));
    },
    frames: () => (running ? Module._tremor_frames() : 0),
    frameIntervals,
    resetFrameIntervals() {
      intervalTotal = 0;
      lastFrameTime = null;
    },
    persist,
    toScreenAxes,
  };

  if (typeof WebAssembly !== 'object' || typeof WebAssembly.instantiate !== 'function') {
    fail('web.noWasm', 'This browser cannot run Tremor: it has no WebAssembly.');
    return;
  }

  window.Module = {
    canvas,
    arguments: runnerArguments(),
    preRun: [mountStore, readBattery],
    tremorPersist: persist,
    tremorFrameShown: frameShown,
    print: (line) => console.log(line),
    // The game's log goes to stderr; its lines are reports, not page errors.
    printErr: (line) => {
      lastErrors.push(line);
      if (lastErrors.length > 20) lastErrors.shift();
      console.warn(line);
    },
    setStatus,
    onRuntimeInitialized() {
      running = !failed;
    },
    onAbort(what) {
      fail('web.crashed', 'Tremor stopped with an error.', String(what));
    },
    onExit(status) {
      if (status !== 0) fail('web.crashed', 'Tremor stopped with an error.', 'exit status ' + status);
    },
  };

  const script = document.createElement('script');
  script.src = 'tremor.js';
  script.async = true;
  script.onerror = () => fail('web.loadFailed', 'Tremor could not be loaded. Check the connection and reload the page.');
  document.body.appendChild(script);

  if ('serviceWorker' in navigator && window.isSecureContext) {
    navigator.serviceWorker.register('sw.js').catch((err) => console.warn('Tremor: no offline copy', err));
  }
})();
