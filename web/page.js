// The page around the game: loading, the checks before it starts (WebGL 2), the phone's
// needs (landscape, fullscreen and sound on the first touch, no scrolling or zooming), saving
// when the page goes to the background, and window.maplesweep for tests.
'use strict';
(function () {
  const $ = (id) => document.getElementById(id);
  const show = (id, on) => { $(id).style.display = on ? 'flex' : 'none'; };
  const canvas = $('canvas');
  let started = false;
  let readyResolve, readyReject;
  const ready = new Promise((res, rej) => { readyResolve = res; readyReject = rej; });

  function showError(text) {
    show('loading', false);
    $('error-text').textContent = text;
    show('error', true);
    readyReject(new Error(text));
  }

  function noWebGL(detail) {
    show('loading', false);
    if (detail) { $('nowebgl-detail').textContent = detail; $('nowebgl-detail').hidden = false; }
    show('nowebgl', true);
    readyReject(new Error('no WebGL 2' + (detail ? ': ' + detail : '')));
  }

  // --- the phone -----------------------------------------------------------------------------
  const touchDevice = ('ontouchstart' in window) || navigator.maxTouchPoints > 0;
  function layout() {
    document.body.classList.toggle('touch', touchDevice);
    document.body.classList.toggle('portrait', window.innerHeight > window.innerWidth);
  }
  window.addEventListener('resize', layout);
  window.addEventListener('orientationchange', layout);
  layout();

  // No page scrolling, zooming, selection or long-press menus while playing.
  const stop = (e) => { if (e.cancelable) e.preventDefault(); };
  for (const type of ['touchmove', 'gesturestart', 'gesturechange', 'dblclick', 'contextmenu', 'selectstart'])
    document.addEventListener(type, stop, { passive: false });
  document.addEventListener('wheel', (e) => { if (e.ctrlKey) stop(e); }, { passive: false });

  // Sound: browsers keep an audio context suspended until the player makes a gesture that
  // counts as one (a tap's end, a click, a key; a touch's start does not). The sound library's
  // own unlock listens once, to events that on a phone come before that or never reach it (the
  // game takes the canvas's touches), so every context made on this page is resumed here on
  // each such gesture until it runs.
  const audioContexts = [];
  const NativeAudioContext = window.AudioContext || window.webkitAudioContext;
  if (NativeAudioContext) {
    class TrackedAudioContext extends NativeAudioContext {
      constructor(...args) { super(...args); audioContexts.push(this); }
    }
    window.AudioContext = TrackedAudioContext;
    if (window.webkitAudioContext) window.webkitAudioContext = TrackedAudioContext;
  }
  function unlockAudio() {
    for (const ac of audioContexts)
      if (ac.state === 'suspended') ac.resume().catch(() => {});
  }
  for (const type of ['touchend', 'pointerup', 'mousedown', 'keydown', 'click'])
    document.addEventListener(type, unlockAudio, { capture: true, passive: true });

  // The first touch asks for fullscreen (and landscape) where the browser allows it.
  let askedFullscreen = false;
  function firstTouch() {
    if (askedFullscreen) return;
    askedFullscreen = true;
    const el = document.documentElement;
    const req = el.requestFullscreen || el.webkitRequestFullscreen;
    if (req && !document.fullscreenElement) {
      try {
        const p = req.call(el, { navigationUI: 'hide' });
        if (p && p.then) {
          p.then(() => { if (screen.orientation && screen.orientation.lock) screen.orientation.lock('landscape').catch(() => {}); })
           .catch(() => {});
        }
      } catch (e) { /* not allowed here */ }
    }
    canvas.focus();
  }
  document.addEventListener('touchend', firstTouch, { passive: true });
  document.addEventListener('pointerup', (e) => { if (e.pointerType === 'touch') firstTouch(); });

  // --- saving when the page is left ----------------------------------------------------------
  function toBackground() { if (started) Module.ccall('ms_web_background', null, [], []); }
  document.addEventListener('visibilitychange', () => { if (document.visibilityState === 'hidden') toBackground(); });
  window.addEventListener('pagehide', toBackground);

  // The data folder to IndexedDB, one sync at a time; a sync asked for during one follows it.
  let syncing = false, pending = 0;
  function syncData(n) {
    if (syncing) { pending = Math.max(pending, n); return; }
    syncing = true;
    FS.syncfs(false, (err) => {
      syncing = false;
      if (err) console.warn('maplesweep: saving to the browser failed: ' + err);
      Module.ccall('ms_web_synced', null, ['number', 'number'], [n, err ? 0 : 1]);
      if (pending > n) { const next = pending; pending = 0; syncData(next); }
    });
  }

  // --- files for the player ------------------------------------------------------------------
  // A file the game hands over (exported progress) is downloaded under its name.
  function offerFile(path, name) {
    try {
      const url = URL.createObjectURL(new Blob([FS.readFile(path)], { type: 'application/json' }));
      const a = document.createElement('a');
      a.href = url;
      a.download = name;
      a.style.display = 'none';
      document.body.appendChild(a);
      a.click();
      a.remove();
      setTimeout(() => URL.revokeObjectURL(url), 60000);
      return 1;
    } catch (e) {
      console.warn('maplesweep: download: ' + e);
      return 0;
    }
  }
  // A file the game asks for comes from the browser's file picker (opened on the player's
  // click, which the game has just taken): its bytes are written to /picked and handed to the
  // game as a file dropped onto the window, which checks it as any drop.
  const kMaxPicked = 64 * 1024 * 1024;
  function askFile(accept) {
    const input = document.createElement('input');
    input.type = 'file';
    input.accept = accept;
    input.style.display = 'none';
    input.addEventListener('change', async () => {
      const file = input.files && input.files[0];
      input.remove();
      if (!file) return;
      let name = file.name.replace(/[\/\0]/g, '_');
      if (name === '' || name === '.' || name === '..') name = 'picked.json';
      const path = '/picked/' + name;
      try {
        FS.mkdirTree('/picked');
        try { FS.unlink(path); } catch (e) { /* not there */ }
        // A file far larger than any progress is not read in: the game says it cannot be read.
        if (file.size <= kMaxPicked) FS.writeFile(path, new Uint8Array(await file.arrayBuffer()));
      } catch (e) {
        console.warn('maplesweep: the chosen file: ' + e);
      }
      Module.ccall('ms_web_drop', null, ['string'], [path]);
    });
    input.addEventListener('cancel', () => input.remove());
    document.body.appendChild(input);
    input.click();
    return 1;
  }

  // --- the program ---------------------------------------------------------------------------
  const bar = document.querySelector('#bar div');
  window.Module = {
    canvas: canvas,
    print: (t) => console.log(t),
    printErr: (t) => console.warn(t),
    setStatus: (t) => {
      const m = /\((\d+(?:\.\d+)?)\/(\d+)\)/.exec(t || '');
      if (m) bar.style.width = (100 * Number(m[1]) / Number(m[2])).toFixed(0) + '%';
      $('status').textContent = t ? 'Loading…' : 'Starting…';
    },
    msStarted: () => { started = true; show('loading', false); canvas.focus(); readyResolve(); },
    msShowError: showError,
    msNoWebGL: noWebGL,
    msEnded: (why) => { if (why !== 'error') show('ended', true); },
    msSyncData: syncData,
    msOfferFile: offerFile,
    msAskFile: askFile,
    onAbort: (what) => showError('The program stopped: ' + what),
  };
  window.addEventListener('error', (e) => { if (!started) showError(String(e.message || e)); });

  const take = (ptr) => { const s = Module.UTF8ToString(ptr); Module._free(ptr); return s; };
  window.maplesweep = {
    ready: ready,
    // The state dump, as the headless scenarios see it.
    dump: () => JSON.parse(take(Module.ccall('ms_web_dump', 'number', [], []))),
    // One script command ("tap", "wait 1", "expect coins > 0"); throws with the failure.
    run: (command) => {
      const why = take(Module.ccall('ms_web_run', 'number', ['string'], [command]));
      if (why) throw new Error(command + ': ' + why);
    },
    // Holds the canvas's pixel scale (0.5 to 1) from the next frame on; 0 lets it follow the
    // frame times again.
    pinScale: (scale) => Module.ccall('ms_web_pin_scale', null, ['number'], [scale]),
    // The state of the game's sound output: 'none' before it opened, else 'suspended' (waiting
    // for a gesture), 'running' or 'closed'.
    audio: () => audioContexts.length ? audioContexts[audioContexts.length - 1].state : 'none',
    // The frame as --screenshot writes it: PNG bytes and the widget notes.
    capture: () => {
      const path = '/tmp/capture.png';
      if (!Module.ccall('ms_web_capture', 'number', ['string'], [path])) throw new Error('no frame to capture');
      const png = FS.readFile(path);
      const notes = JSON.parse(FS.readFile(path + '.json', { encoding: 'utf8' }));
      return { png: png, notes: notes };
    },
  };

  // WebGL 2 first: without it the player gets a message, never a blank canvas.
  const probe = document.createElement('canvas').getContext('webgl2');
  if (!probe) { noWebGL(''); return; }
  const lose = probe.getExtension('WEBGL_lose_context');
  if (lose) lose.loseContext();
  const script = document.createElement('script');
  script.src = 'game.js';
  script.onerror = () => showError('game.js could not be loaded');
  document.body.appendChild(script);
})();
