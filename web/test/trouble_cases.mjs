// The browser game when things go wrong or come from elsewhere: a damaged save in IndexedDB
// (with and without a sound backup beside it), content that does not load, sound that waits
// for the first gesture, and a controller plugged into the browser. Pages are shared between
// cases where a case needs the game running anyway (each start of the game costs seconds).
//
// Each part takes { browser, url, siteDir, check, section } from browser_test.mjs.
import { readFileSync } from 'node:fs';
import { join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { sleep, until, dump, run, openGame, drag, clickWidget, writeStored, readStored, gamepadInitScript } from './helpers.mjs';

const here = fileURLToPath(new URL('.', import.meta.url));
const fixture = (name) => readFileSync(resolve(here, '../../tests/scenarios/fixtures', name), 'utf8');

// A store cut off in the middle of a write (what a torn flush would leave).
const TORN_STORE = '{"int":{},"float":{"MusicVolume":0.3},"string":{"MyGameSaveDa';
const BACKUP_NOTICE = 'Your last save was damaged; we went back to the one before';
const SMALL = { viewport: { width: 640, height: 360 } };

// A page of the site's origin that is not the game: where IndexedDB is filled before a start.
const blankPage = (url) => url + 'blank-for-storage';

async function answerConsentWithMouse(page) {
  const w = (await dump(page)).widgets['Consent/Decline'];
  if (!w || !w.visible) return;
  await clickWidget(page, 'Consent/Decline');
  await until(page, () => { const x = window.maplesweep.dump().widgets['Consent/Decline']; return !x || !x.visible; }, null, 30000,
              'the consent panel to close');
}

const synced = (page, what) =>
  until(page, () => { const s = window.maplesweep.dump().storage; return s.synced && s.syncs > 0; }, null, 10000, what);

const badCopies = (files) => Object.keys(files).filter((n) => /^prefs\.json\.bad-\d+(-\d+)?$/.test(n));

// Waits for the game scene without a gesture of the test's own: the ordinary page calls of a
// test count as one (a user gesture) and would turn the sound on by themselves.
async function openGameQuietly(page, cdp, url) {
  await page.goto(url);
  const end = Date.now() + 90000;
  for (;;) {
    const r = await cdp.send('Runtime.evaluate', {
      expression: 'window.maplesweep.audio() !== "none" && window.maplesweep.dump().scene === "Main"', returnByValue: true, userGesture: false });
    if (!r.exceptionDetails && r.result.value) return;
    if (Date.now() > end) throw new Error('timed out waiting for the game to start');
    await sleep(100);
  }
}

// A damaged store in IndexedDB follows the desktop's rules: kept aside whole, one line that
// says so, and either the backup before it (with a notice on the HUD) or a first start.
async function damagedStore(page, lines, c, check) {
  let d = await dump(page);
  check(d.coins === c.coins && d.level === c.level, c.notice ? 'the game goes on from the backup' : 'the game starts from defaults',
        `coins ${d.coins}, level ${d.level}`);
  const said = lines.filter((l) => l.includes('prefs.json') && /moved aside|damaged|cannot/.test(l));
  check(said.length === 1 && c.line.test(said[0]), 'one line says what happened to the store', said.join(' | ') || 'nothing said');
  if (c.notice) {
    d = await until(page, () => { const x = window.maplesweep.dump(); return x.save && x.save.notice ? x : null; }, null, 10000, 'a notice')
      .catch(() => dump(page));
    const shown = d.widgets['HUD/Notice/Text'];
    check(d.save.notice === BACKUP_NOTICE && shown && shown.visible, 'the HUD says the save before was used', `notice "${d.save.notice}"`);
  } else {
    await run(page, 'wait 1');
    d = await dump(page);
    check(d.save.notice !== BACKUP_NOTICE, 'no backup is claimed', `notice "${d.save.notice}"`);
  }

  // The damaged text is kept aside in IndexedDB itself (what the next start of this browser
  // sees), byte for byte; the backup is left as it was.
  await synced(page, 'the kept-aside store to reach IndexedDB').catch(() => {});
  let stored = await readStored(page);
  const bad = badCopies(stored);
  check(bad.length === 1 && stored[bad[0]] === TORN_STORE, 'IndexedDB keeps the damaged store aside, whole',
        `files ${Object.keys(stored).join(', ')}`);
  check(!('prefs.json' in stored) || stored['prefs.json'] !== TORN_STORE, 'and the damaged store is no longer the store');
  if (c.files['prefs.json.bak'])
    check(stored['prefs.json.bak'] === c.files['prefs.json.bak'], 'the backup itself is not changed by reading it');

  // The next save keeps what is in play.
  await run(page, 'call SaveGame');
  await run(page, 'frames 2');
  await synced(page, 'the save to reach IndexedDB').catch(() => {});
  stored = await readStored(page);
  let record = null;
  try { record = JSON.parse(JSON.parse(stored['prefs.json']).string.MyGameSaveData); } catch { /* checked below */ }
  check(record && record.currentCoins === c.coins, 'the next save keeps the coins in play', `coins in the record ${record && record.currentCoins}`);
}

const NO_BACKUP = {
  files: { 'prefs.json': TORN_STORE }, coins: 0, level: 1, notice: false,
  line: /prefs\.json.*moved aside as .*prefs\.json\.bad-\d+, starting from defaults/,
};
const WITH_BACKUP = {
  files: { 'prefs.json': TORN_STORE, 'prefs.json.bak': fixture('progression_level1_1000_coins.json') }, coins: 1000, level: 1, notice: true,
  line: /prefs\.json.*moved aside as .*prefs\.json\.bad-\d+; the store before it .*prefs\.json\.bak\) is used instead/,
};

// A phone whose stored save is damaged and has no backup: the first touch turns the sound on
// (browsers keep it off until a gesture), and the game starts from defaults.
export async function phoneWithDamagedStore({ browser, url, check, section }) {
  const ctx = await browser.newContext({ viewport: { width: 844, height: 390 }, hasTouch: true, isMobile: true });
  const page = await ctx.newPage();
  const cdp = await ctx.newCDPSession(page);
  const lines = [];
  page.on('console', (m) => lines.push(m.text()));
  await page.goto(blankPage(url));
  await writeStored(page, NO_BACKUP.files);
  await openGameQuietly(page, cdp, url);

  section('sound');
  const audio = async () => (await cdp.send('Runtime.evaluate', { expression: 'window.maplesweep.audio()', returnByValue: true, userGesture: false })).result.value;
  const before = await audio();
  check(before === 'suspended', 'sound waits for the first gesture', before);
  // The first touch is a thumb on the joystick: down, a push, up.
  await drag(cdp, 1, [150, 300], [150, 240], 4, 0);
  let after = before;
  for (let i = 0; i < 30 && after !== 'running'; ++i) {
    await sleep(100);
    after = await audio();
  }
  check(after === 'running', 'the first touch turns the sound on', after);

  section('damaged store');
  await damagedStore(page, lines, NO_BACKUP, check);
  await ctx.close();
}

// A desktop browser whose stored save is damaged with a sound backup beside it: the game goes
// on from the backup, and the next start keeps it. Then a controller is plugged in.
export async function backupAndController({ browser, url, check, section }) {
  const ctx = await browser.newContext(SMALL);
  await ctx.addInitScript(gamepadInitScript);
  const page = await ctx.newPage();
  const lines = [];
  page.on('console', (m) => lines.push(m.text()));
  await page.goto(blankPage(url));
  await writeStored(page, WITH_BACKUP.files);
  // The pixel scale is held, as in the main test: a slow machine would otherwise resize the
  // canvas under the mouse clicks of the controller case.
  await openGame(page, url + '?scale=1');

  section('damaged store with a sound backup');
  await damagedStore(page, lines, WITH_BACKUP, check);
  lines.length = 0;
  await page.reload();
  await openGame(page, null);
  await run(page, 'frames 2');
  const d = await dump(page);
  const again = lines.filter((l) => l.includes('prefs.json') && /moved aside|damaged/.test(l));
  check(d.coins === WITH_BACKUP.coins && again.length === 0, 'the next start shows the same coins and says nothing more',
        `coins ${d.coins}; ${again.join(' | ')}`);
  check(badCopies(await readStored(page)).length === 1, 'with still one copy kept aside');

  section('controller');
  await controller(page, check);
  await ctx.close();
}

// A sound store whose save record has faults: the game keeps the sound values and defaults
// the rest, as on the desktop, and the record's text is kept aside beside the store, in
// IndexedDB too, before anything is written over it.
export async function damagedRecord({ browser, url, check, section }) {
  section('damaged save record');
  const store = fixture('flow_bad_record.json');
  const recordText = JSON.parse(store).string.MyGameSaveData;
  const ctx = await browser.newContext(SMALL);
  const page = await ctx.newPage();
  await page.goto(blankPage(url));
  await writeStored(page, { 'prefs.json': store });
  await openGame(page, url);
  const d = await dump(page);
  check(d.level === 2 && d.coins === 0 && d.tools.rakeUnlocked === true, 'the sound values are kept and the faulty ones defaulted',
        `level ${d.level}, coins ${d.coins}, rake ${d.tools.rakeUnlocked}`);
  check(/MyGameSaveData\.bad-\d+/.test(d.save.badCopy), 'the record is kept aside', `badCopy "${d.save.badCopy}"`);
  await synced(page, 'the kept-aside record to reach IndexedDB').catch(() => {});
  const stored = await readStored(page);
  const copies = Object.keys(stored).filter((n) => /^MyGameSaveData\.bad-\d+(-\d+)?\.json$/.test(n));
  check(copies.length === 1 && stored[copies[0]] === recordText, 'IndexedDB holds the record\'s text kept aside, whole',
        `files ${Object.keys(stored).join(', ')}`);
  await ctx.close();
}

// Content that cannot be loaded is shown on the page (what failed, where), not only on the
// console; the game stops cleanly instead of leaving a blank or frozen canvas.
export async function damagedContent({ browser, url, siteDir, check, section }) {
  const data = readFileSync(join(siteDir, 'game.data'));
  const loader = readFileSync(join(siteDir, 'game.js'), 'utf8');
  // Where the first level's file lies in the preloaded package.
  const at = /"filename":\s*"\/content\/Levels\/Level_1\.json",\s*"start":\s*(\d+),\s*"end":\s*(\d+)/.exec(loader);
  const cases = [
    { name: 'damaged level', body: () => {
        if (!at) return null;
        const d = Buffer.from(data);
        // The level's text cut short: its first part, then spaces to the end of its place.
        d.fill(0x20, Number(at[1]) + Math.floor((Number(at[2]) - Number(at[1])) / 2), Number(at[2]));
        return d;
      }, shows: /Level_1\.json/ },
    { name: 'content package missing', status: 404, shows: /game\.data/ },
  ];
  for (const c of cases) {
    section(c.name);
    const ctx = await browser.newContext(SMALL);
    if (c.body) {
      const body = c.body();
      if (!check(body !== null, 'the level is found in the content package')) { await ctx.close(); continue; }
      await ctx.route('**/game.data', (route) => route.fulfill({ status: 200, contentType: 'application/octet-stream', body }));
    } else {
      await ctx.route('**/game.data', (route) => route.fulfill({ status: c.status, contentType: 'text/plain', body: 'not found\n' }));
    }
    const page = await ctx.newPage();
    await page.goto(url);
    const shown = await until(page, () => {
      const card = document.getElementById('error');
      return getComputedStyle(card).display !== 'none' ? document.getElementById('error-text').textContent : null;
    }, null, 30000, 'the error card').catch(() => null);
    check(shown !== null && c.shows.test(shown), 'the page shows what could not be loaded', shown === null ? 'no error card' : shown.slice(0, 160));
    const loading = await page.evaluate(() => getComputedStyle(document.getElementById('loading')).display);
    check(loading === 'none', 'the loading card gives way to it');
    // The page still answers (not frozen), and the game has stopped drawing frames.
    const frames = await page.evaluate(() => { try { return window.maplesweep.dump().frame; } catch { return null; } });
    await sleep(400);
    const later = await page.evaluate(() => { try { return window.maplesweep.dump().frame; } catch { return null; } });
    check(frames === later, 'the game stops instead of running on broken content', `frame ${frames} -> ${later}`);
    await ctx.close();
  }
}

// A controller plugged into the browser: the left stick walks, the right stick looks, A uses
// the tool in hand, Start opens the menu and B closes it, and pulling the controller out lets
// go of what it held.
async function controller(page, check) {
  await answerConsentWithMouse(page);
  await page.evaluate(() => window.testPad.connect());
  const pad = (state) => page.evaluate((s) => window.testPad.set(s), state);

  await run(page, 'place 0 0 -10 0 0');
  await run(page, 'frames 2');
  let d = await dump(page);
  const start = d.player.position;
  await pad({ axes: { 1: -1 } });
  await sleep(900);
  await pad({ axes: { 1: 0 } });
  await sleep(200);
  d = await dump(page);
  const walked = Math.hypot(d.player.position[0] - start[0], d.player.position[2] - start[2]);
  check(walked > 0.5, 'the left stick walks the player', `moved ${walked.toFixed(2)} m`);

  const yaw0 = d.player.yaw;
  await pad({ axes: { 2: 1 } });
  await sleep(500);
  await pad({ axes: { 2: 0 } });
  await sleep(100);
  d = await dump(page);
  check(Math.abs(d.player.yaw - yaw0) > 5, 'the right stick turns the view', `yaw ${yaw0.toFixed(1)} -> ${d.player.yaw.toFixed(1)}`);

  // A held on the lawn: the hand vacuum fills the bag.
  await run(page, 'place 0 0 -10 0 0');
  await run(page, 'aim 0 0 -7');
  await run(page, 'frames 1');
  await pad({ buttons: { 0: 1 } });
  d = await until(page, () => { const x = window.maplesweep.dump(); return x.bag.leaves > 0 ? x : null; }, null, 5000, 'leaves in the bag')
    .catch(() => dump(page));
  await pad({ buttons: { 0: 0 } });
  check(d.bag.leaves > 0, 'button A uses the hand vacuum', `bag ${d.bag.leaves}`);

  // Start opens the menu and B, the controller's back button, closes it.
  const menuShown = (want) => until(page, (w) => { const x = window.maplesweep.dump().widgets['Menu/Close']; return !!(x && x.visible) === w; },
                                    want, 5000, want ? 'the menu' : 'the menu to close').then(() => true, () => false);
  const tap = async (button) => { await pad({ buttons: { [button]: 1 } }); await sleep(200); await pad({ buttons: { [button]: 0 } }); };
  await tap(9);
  check(await menuShown(true), 'Start opens the menu');
  await tap(1);
  check(await menuShown(false), 'B closes it');

  // The controller pulled out with the stick pushed: the player stops.
  await pad({ axes: { 1: -1 } });
  await sleep(300);
  await page.evaluate(() => window.testPad.unplug());
  await sleep(200);
  const atUnplug = (await dump(page)).player.position;
  await sleep(600);
  d = await dump(page);
  const drift = Math.hypot(d.player.position[0] - atUnplug[0], d.player.position[2] - atUnplug[2]);
  check(drift < 0.05, 'pulling the controller out stops the walk it held', `moved ${drift.toFixed(2)} m after`);

  // The script's press holds the action while the devices drive the game, and its wait is
  // game time: at the trash can, two seconds drain the bag into coins.
  const coins0 = d.coins;
  await run(page, 'place 5 0.05 -6.5 90 0');
  await run(page, 'aim 7.2 0.8 -6.5');
  await run(page, 'frames 1');
  await run(page, 'press');
  await sleep(300);  // frames of the browser's own, with the mouse and the controller reading
  check((await dump(page)).tools.actionHeld === true, 'a scripted press stays held across the browser\'s frames');
  await run(page, 'wait 2');
  await run(page, 'release');
  await run(page, 'frames 2');
  d = await dump(page);
  check(d.bag.leaves === 0 && d.coins > coins0, 'a scripted press held at the trash can sells the bag', `coins ${coins0} -> ${d.coins}, bag ${d.bag.leaves}`);
}
