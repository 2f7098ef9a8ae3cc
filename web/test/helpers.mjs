// What the browser tests do to the page, as a player or a device would: waiting for the game,
// reading its dump, touches through the DevTools protocol, the widgets of the drawn frame.
export const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
export async function until(page, fn, arg, timeoutMs, what) {
  const end = Date.now() + timeoutMs;
  for (;;) {
    const v = await page.evaluate(fn, arg).catch((e) => ({ __error: String(e) }));
    if (v && !v.__error) return v;
    if (Date.now() > end) throw new Error(`timed out after ${timeoutMs} ms waiting for ${what}` +
                                          (v && v.__error ? ': ' + v.__error : ''));
    await sleep(100);
  }
}
export const dump = (page) => page.evaluate(() => window.maplesweep.dump());
export const run = (page, cmd) => page.evaluate((c) => window.maplesweep.run(c), cmd);

// Loads the page (or, without a url, the page loading now) and waits for the game scene;
// returns milliseconds to the first Main frame.
export async function openGame(page, url) {
  const t0 = Date.now();
  if (url) await page.goto(url);
  await until(page, () => window.maplesweep && window.maplesweep.ready.then(() => true), null, 90000, 'the game to start');
  await until(page, () => window.maplesweep.dump().scene === 'Main', null, 30000, 'scene Main');
  return Date.now() - t0;
}

// Touches in CSS pixels through the DevTools protocol: what a finger on the screen sends.
export async function drag(cdp, id, from, to, steps, holdMs) {
  const pt = (p) => [{ x: p[0], y: p[1], id, radiusX: 4, radiusY: 4, force: 1 }];
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: pt(from) });
  for (let i = 1; i <= steps; ++i) {
    const p = [from[0] + (to[0] - from[0]) * i / steps, from[1] + (to[1] - from[1]) * i / steps];
    await cdp.send('Input.dispatchTouchEvent', { type: 'touchMove', touchPoints: pt(p) });
    await sleep(30);
  }
  if (holdMs) await sleep(holdMs);
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
}

// A widget's rectangle from the frame's notes, in CSS pixels of the page.
export async function widgetRect(page, notes, path) {
  const w = notes.widgets[path];
  if (!w) return null;
  // In the frame's own pixels: the canvas may have been resized since (its pixel scale follows
  // the frame times), while the widget stays where it was on the page.
  const scale = await page.evaluate(() => document.getElementById('canvas').clientWidth) / notes.width;
  return w.rect.map((v) => v * scale);
}

// The frame as --screenshot writes it: PNG bytes and the widget notes.
export async function capture(page) {
  const c = await page.evaluate(() => { const x = window.maplesweep.capture(); return { png: Array.from(x.png), notes: x.notes }; });
  return { png: Buffer.from(c.png), notes: c.notes };
}

// A finger on a widget, found by its path in the drawn frame's notes.
export async function tapWidget(page, cdp, path, holdMs = 300) {
  const { notes } = await capture(page);
  const r = await widgetRect(page, notes, path);
  if (!r) return false;
  const c = [(r[0] + r[2]) / 2, (r[1] + r[3]) / 2];
  await drag(cdp, 9, c, c, 1, holdMs);
  return true;
}

// The first start asks the ad layer's consent question; a player answers it with a touch.
export async function answerConsent(page, cdp) {
  const d = await dump(page);
  const w = d.widgets['Consent/Decline'];
  if (!w || !w.visible) return;
  await tapWidget(page, cdp, 'Consent/Decline');
  await until(page, () => { const x = window.maplesweep.dump().widgets['Consent/Decline']; return !x || !x.visible; }, null, 15000,
              'the consent panel to close');
}

// A player's click (mouse) on a widget of the drawn frame.
export async function clickWidget(page, path) {
  const { notes } = await capture(page);
  const r = await widgetRect(page, notes, path);
  if (!r) return false;
  await page.mouse.click((r[0] + r[2]) / 2, (r[1] + r[3]) / 2, { delay: 80 });
  return true;
}

// The game's data folder as the browser keeps it: IndexedDB database "/data", one record per
// file (key "/data/NAME", value { timestamp, mode, contents }). Run on a page of the site's
// origin; `files` maps a file name to its text.
export async function writeStored(page, files) {
  await page.evaluate(async (files) => {
    const db = await new Promise((ok, fail) => {
      const req = indexedDB.open('/data', 21);
      req.onupgradeneeded = () => {
        const store = req.result.createObjectStore('FILE_DATA');
        store.createIndex('timestamp', 'timestamp', { unique: false });
      };
      req.onsuccess = () => ok(req.result);
      req.onerror = () => fail(req.error);
    });
    const tx = db.transaction(['FILE_DATA'], 'readwrite');
    const store = tx.objectStore('FILE_DATA');
    for (const [name, text] of Object.entries(files))
      store.put({ timestamp: new Date(), mode: 0o100644, contents: new TextEncoder().encode(text) }, '/data/' + name);
    await new Promise((ok, fail) => { tx.oncomplete = ok; tx.onerror = () => fail(tx.error); });
    db.close();
  }, files);
}

// The files IndexedDB holds for the data folder, by name, with their text.
export async function readStored(page) {
  return page.evaluate(async () => {
    const db = await new Promise((ok, fail) => {
      const req = indexedDB.open('/data');
      req.onsuccess = () => ok(req.result);
      req.onerror = () => fail(req.error);
    });
    const out = {};
    if (!db.objectStoreNames.contains('FILE_DATA')) { db.close(); return out; }
    const tx = db.transaction(['FILE_DATA'], 'readonly');
    const store = tx.objectStore('FILE_DATA');
    const [keys, values] = await Promise.all([store.getAllKeys(), store.getAll()].map((req) =>
      new Promise((ok, fail) => { req.onsuccess = () => ok(req.result); req.onerror = () => fail(req.error); })));
    keys.forEach((k, i) => {
      if (values[i] && values[i].contents) out[String(k).replace(/^\/data\//, '')] = new TextDecoder().decode(values[i].contents);
    });
    db.close();
    return out;
  });
}

// A controller as the browser's Gamepad API shows it (a standard-layout pad): an init script
// for the page, after which window.testPad.connect(), .set({ axes, buttons }) and .unplug()
// do what plugging it in, moving its sticks and buttons and pulling it out do.
export function gamepadInitScript() {
  const pad = {
    id: 'Test controller (STANDARD GAMEPAD Vendor: 045e Product: 028e)', index: 0, connected: false,
    mapping: 'standard', timestamp: 0, axes: [0, 0, 0, 0],
    buttons: Array.from({ length: 17 }, () => ({ pressed: false, touched: false, value: 0 })),
  };
  const fire = (type) => {
    const e = new Event(type);
    Object.defineProperty(e, 'gamepad', { value: pad });
    window.dispatchEvent(e);
  };
  Object.defineProperty(Navigator.prototype, 'getGamepads', {
    configurable: true, value: () => (pad.connected ? [pad, null, null, null] : [null, null, null, null]),
  });
  window.testPad = {
    connect: () => { pad.connected = true; pad.timestamp = performance.now(); fire('gamepadconnected'); },
    unplug: () => { pad.connected = false; pad.timestamp = performance.now(); fire('gamepaddisconnected'); },
    set: ({ axes = {}, buttons = {} }) => {
      for (const [i, v] of Object.entries(axes)) pad.axes[i] = v;
      for (const [i, v] of Object.entries(buttons)) pad.buttons[i] = { pressed: v > 0.5, touched: v > 0, value: v };
      pad.timestamp = performance.now();
    },
  };
}
