// The browser build played in headless Chromium (software WebGL 2), as a player on a phone
// would: the page loads and reaches the game scene, real touches on the joystick, the look
// area and the action button move, turn and fill the bag, the frame passes the same checks
// as the desktop's rendered frame, the HUD fits a phone's landscape screen, portrait shows the
// turn card, progress survives a reload (IndexedDB), and a browser without WebGL 2 or without
// storage is told so on the page. trouble_cases.mjs adds a damaged save in IndexedDB, content
// that fails to load, sound waiting for the first gesture and a controller; progress_cases.mjs
// moves the phone's progress to another browser through the menu's Export and Import.
//
//   node web/test/browser_test.mjs SITE_DIR RENDER_CHECK [--measure [--desktop-bench MS_BENCH]]
//
// SITE_DIR is build-web/site; RENDER_CHECK the desktop build's frame checker
// (build/tests/render_check). --measure also prints load time and frame times on levels 1
// and 3 (figures, not checks); with --desktop-bench, the desktop build's benchmark of the
// same levels in its offscreen window follows in the same run. Chromium is Debian's
// (/usr/bin/chromium, or $CHROMIUM).
import { chromium } from 'playwright-core';
import { execFileSync } from 'node:child_process';
import { mkdtempSync, writeFileSync, statSync, readdirSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { serve } from '../serve.mjs';
import { sleep, until, dump, run, openGame, drag, widgetRect, capture, answerConsent } from './helpers.mjs';
import { phoneWithDamagedStore, backupAndController, damagedRecord, damagedContent } from './trouble_cases.mjs';
import { exportByTouch, importInAnotherBrowser } from './progress_cases.mjs';
import { clicksWhileTheCanvasResizes } from './resize_cases.mjs';

const argv = process.argv.slice(2);
const option = (name) => { const i = argv.indexOf(name); return i >= 0 ? argv.splice(i, 2)[1] : undefined; };
const desktopBench = option('--desktop-bench');
const [siteDir, renderCheck] = argv.filter((a) => !a.startsWith('--'));
const measure = argv.includes('--measure');
if (!siteDir || !renderCheck) {
  console.error('usage: node web/test/browser_test.mjs SITE_DIR RENDER_CHECK [--measure]');
  process.exit(2);
}

const PHONE = { viewport: { width: 844, height: 390 }, deviceScaleFactor: 3, hasTouch: true, isMobile: true };
const failures = [];
let current = '';
function check(ok, what, detail = '') {
  console.log(`${ok ? 'ok  ' : 'FAIL'} ${current}: ${what}${detail ? ' (' + detail + ')' : ''}`);
  if (!ok) failures.push(`${current}: ${what}`);
  return ok;
}

// Frames the game ran over `seconds` and where their time went, from the page's own frame
// clock: the game's update, the drawing (building and issuing the GL calls) and the rest of
// each frame's interval, spent by the browser (compositing, the software GPU) or waiting.
async function frameTimes(page, seconds) {
  const a = await dump(page);
  const t0 = Date.now();
  await sleep(seconds * 1000);
  const b = await dump(page);
  const ms = Date.now() - t0;
  const frames = b.webFrames.frames - a.webFrames.frames;
  const per = (key) => (b.webFrames.total[key] - a.webFrames.total[key]) / Math.max(1, frames);
  const update = per('updateMs'), render = per('renderMs'), interval = per('intervalMs');
  return { frames, fps: (frames * 1000) / ms, msPerFrame: ms / Math.max(1, frames), update, render,
           browser: Math.max(0, interval - update - render), canvas: b.webFrames.canvas,
           scale: b.webFrames.pixelScale };
}
const describe = (t) => `${t.fps.toFixed(1)} fps (${t.msPerFrame.toFixed(1)} ms/frame: update ${t.update.toFixed(1)}, ` +
  `drawing ${t.render.toFixed(1)}, browser and GPU ${t.browser.toFixed(1)}; canvas ${t.canvas.join('x')}, pixel scale ${t.scale.toFixed(2)})`;

const work = mkdtempSync(join(tmpdir(), 'maplesweep-web-'));
let exported = null;  // the phone's progress, downloaded from its menu
const { server, url } = await serve(siteDir, 0);
const browser = await chromium.launch({
  executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
  headless: true,
  // The browser's own sound rule (off until a gesture) holds: the sound case checks it.
  args: ['--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--ignore-gpu-blocklist', '--no-sandbox'],
});

try {
  // --- a phone in landscape: start, touch play, the frame, the HUD, a reload ------------------
  current = 'phone';
  const phone = await browser.newContext(PHONE);
  const page = await phone.newPage();
  const pageErrors = [];
  page.on('pageerror', (e) => pageErrors.push(String(e)));
  page.on('console', (m) => { if (m.type() === 'error') pageErrors.push(m.text()); });
  // The checks look at every pixel of the budget: the pixel scale is held at 1 here (the
  // figures below let it follow the frame times, as a player's page does).
  const loadMs = await openGame(page, url + '?scale=1');
  let d = await dump(page);
  check(d.scene === 'Main' && d.level === 1, 'first start reaches scene Main on level 1', `scene ${d.scene}, level ${d.level}`);
  check(d.storage && d.storage.kept === true, 'the data folder is kept in IndexedDB');
  const cdp = await phone.newCDPSession(page);
  const W = PHONE.viewport.width, H = PHONE.viewport.height;
  await answerConsent(page, cdp);

  // The joystick: a thumb on the left half pushed up walks forward.
  await run(page, 'place 0 0 -10 0 0');
  await run(page, 'frames 2');
  d = await dump(page);
  const before = d.player.position;
  await drag(cdp, 1, [0.2 * W, 0.75 * H], [0.2 * W, 0.75 * H - 70], 6, 900);
  d = await dump(page);
  const moved = Math.hypot(d.player.position[0] - before[0], d.player.position[2] - before[2]);
  check(moved > 0.5, 'a drag on the joystick walks the player', `moved ${moved.toFixed(2)} m`);

  // The look area: a drag on the right half turns the view.
  const yaw0 = d.player.yaw, pitch0 = d.player.pitch;
  await drag(cdp, 2, [0.75 * W, 0.5 * H], [0.75 * W + 120, 0.5 * H + 40], 8, 0);
  d = await dump(page);
  const turned = Math.abs(d.player.yaw - yaw0);
  check(turned > 5, 'a drag on the look area turns the view', `yaw ${yaw0.toFixed(1)} -> ${d.player.yaw.toFixed(1)}`);
  check(d.player.pitch !== pitch0, 'and tilts it', `pitch ${pitch0.toFixed(1)} -> ${d.player.pitch.toFixed(1)}`);

  // The frame: level 1 with the lawn, leaves, the coin text and the crosshair, checked by the
  // desktop's frame checker; the HUD laid out inside the phone's screen.
  await run(page, 'place 0 0.05 -12 0 0');
  await run(page, 'aim 0 0 -8');
  await run(page, 'frames 3');
  let shot = await capture(page);
  const framePng = join(work, 'phone.png');
  writeFileSync(framePng, shot.png);
  writeFileSync(framePng + '.json', JSON.stringify(shot.notes));
  let checked = '';
  let checkOk = true;
  try { checked = execFileSync(renderCheck, [framePng], { encoding: 'utf8' }); } catch (e) { checkOk = false; checked = String(e.stdout || e); }
  check(checkOk, 'the level 1 frame passes the frame checks', checkOk ? '' : checked.trim().split('\n').filter((l) => l.startsWith('FAIL')).join('; '));
  const notes = shot.notes;
  const cut = [];
  for (const [path, w] of Object.entries(notes.widgets)) {
    if (!path.startsWith('HUD/')) continue;
    const [x0, y0, x1, y1] = w.rect;
    if (x0 < 0 || y0 < 0 || x1 > notes.width || y1 > notes.height) cut.push(`${path} [${w.rect}]`);
  }
  check(Object.keys(notes.widgets).some((p) => p.startsWith('HUD/')), 'the HUD is drawn');
  check(cut.length === 0, 'nothing of the HUD is cut off on an 844x390 screen', cut.slice(0, 4).join(', '));
  check(notes.width > W && notes.width <= W * 3, 'the canvas draws at a capped device pixel ratio',
        `${notes.width}x${notes.height} for ${W}x${H} at ratio 3`);

  // The action button: held on the lawn, the hand vacuum fills the bag.
  await run(page, 'place 0 0 -10 0 0');
  await run(page, 'aim 0 0 -7');
  await run(page, 'frames 1');
  const action = await widgetRect(page, notes, 'HUD/Action');
  let bag = 0;
  if (check(action !== null, 'the action button is on the screen')) {
    const c = [(action[0] + action[2]) / 2, (action[1] + action[3]) / 2];
    await drag(cdp, 3, c, c, 1, 250);
    d = await until(page, () => { const x = window.maplesweep.dump(); return x.bag.leaves > 0 ? x : null; }, null, 5000, 'leaves in the bag')
      .catch(() => dump(page));
    bag = d.bag.leaves;
    check(bag > 0, 'a touch on the action button fills the bag', `bag ${bag}`);
  }

  // Sold at the trash can (held action), then the bag filled again: coins and a bag to keep.
  await run(page, 'place 5 0.05 -6.5 90 0');
  await run(page, 'aim 7.2 0.8 -6.5');
  await run(page, 'frames 1');
  if (action) {
    // The action button held down at the can: the bag drains into coins.
    const c = [(action[0] + action[2]) / 2, (action[1] + action[3]) / 2];
    await cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [{ x: c[0], y: c[1], id: 5 }] });
    await until(page, () => window.maplesweep.dump().bag.leaves === 0, null, 15000, 'the bag to empty').catch(() => {});
    await cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
  }
  await run(page, 'frames 2');
  d = await dump(page);
  check(d.coins > 0 && d.bag.leaves === 0, 'holding the action button at the trash can sells the bag', `coins ${d.coins}, bag ${d.bag.leaves}`);
  await run(page, 'place 0 0 -10 0 0');
  await run(page, 'aim 0 0 -7');
  await run(page, 'wait 0.5');
  if (action) {
    const c = [(action[0] + action[2]) / 2, (action[1] + action[3]) / 2];
    await drag(cdp, 4, c, c, 1, 250);
    await until(page, () => window.maplesweep.dump().bag.leaves > 0, null, 5000, 'leaves in the bag again').catch(() => {});
  }

  // Progress kept: the page goes to the background (the phone's home button), the game saves
  // and the store reaches IndexedDB; the reloaded page shows the same bag and coins.
  await run(page, 'wait 1.5');
  d = await dump(page);
  const kept = { coins: d.coins, bag: d.bag.leaves, upgrades: JSON.stringify(d.upgrades) };
  await page.evaluate(() => {
    Object.defineProperty(document, 'visibilityState', { value: 'hidden', configurable: true });
    document.dispatchEvent(new Event('visibilitychange'));
  });
  await until(page, () => { const s = window.maplesweep.dump().storage; return s.synced && s.syncs > 0; }, null, 10000, 'the save to reach IndexedDB');
  await page.reload();
  await until(page, () => window.maplesweep && window.maplesweep.ready.then(() => true), null, 90000, 'the game to start again');
  await until(page, () => window.maplesweep.dump().scene === 'Main', null, 30000, 'scene Main again');
  await run(page, 'frames 2');
  d = await dump(page);
  check(d.bag.leaves === kept.bag && kept.bag > 0, 'the reloaded page keeps the bag', `${kept.bag} -> ${d.bag.leaves}`);
  check(d.coins === kept.coins && kept.coins > 0, 'and the coins', `${kept.coins} -> ${d.coins}`);
  check(pageErrors.length === 0, 'no errors on the page', pageErrors.slice(0, 3).join(' | '));

  // The progress of this page, exported through the menu: imported in another browser below.
  current = 'export of progress';
  exported = await exportByTouch(page, cdp, work, check);
  current = 'phone';

  // Portrait: the turn card covers the game.
  const turnCard = (shown) => until(page, (want) => (getComputedStyle(document.getElementById('turn')).display !== 'none') === want,
                                    shown, 5000, 'the turn card').then(() => true, () => false);
  await page.setViewportSize({ width: 390, height: 844 });
  check(await turnCard(true), 'portrait shows the "turn your phone" card');
  await page.setViewportSize({ width: 844, height: 390 });
  check(await turnCard(false), 'landscape hides it again');
  if (measure) {
    // Figures, not checks: frame rate on level 1 with every pixel of the budget, then on a
    // page of its own whose pixel scale follows the frame times, level 1 and level 3 (reached
    // through the level-complete panel), on this phone screen.
    const full = await frameTimes(page, 8);
    console.log(`measure: phone 844x390@3 load to first Main frame ${loadMs} ms; level 1 at full pixels ${describe(full)}`);
  }
  await phone.close();

  if (measure) {
    current = 'phone, pixels following the frame times';
    const adaptive = await browser.newContext(PHONE);
    const page = await adaptive.newPage();
    await openGame(page, url);
    await answerConsent(page, await adaptive.newCDPSession(page));
    await sleep(6000);  // the scale finds its size
    const l1 = await frameTimes(page, 8);
    console.log(`measure: phone 844x390@3 level 1 ${describe(l1)}`);
    for (let level = 2; level <= 3; ++level) {
      await run(page, 'call TestCompleteLevel');
      // The level-complete card comes after the sector windows and its own delay.
      for (let i = 0; i < 60; ++i) {
        const w = (await dump(page)).widgets['LevelComplete/Next'];
        if (w && w.visible && w.interactable !== false) break;
        const open = Object.entries((await dump(page)).widgets).find(([p, x]) => /^SectorComplete\/Close$/.test(p) && x.visible);
        if (open) await run(page, 'click SectorComplete/Close');
        await run(page, 'wait 0.5');
      }
      await run(page, 'click LevelComplete/Next');
      await until(page, (lv) => { const x = window.maplesweep.dump(); return x.level === lv && x.scene === 'Main'; }, level, 60000, `level ${level}`);
      await run(page, 'wait 1');
    }
    await sleep(6000);
    const l3 = await frameTimes(page, 8);
    console.log(`measure: phone 844x390@3 level 3 ${describe(l3)}`);
    await adaptive.close();
  }

  // --- no WebGL 2: a message on the page, never a blank canvas --------------------------------
  current = 'no WebGL 2';
  const bare = await browser.newContext();
  await bare.addInitScript(() => {
    const get = HTMLCanvasElement.prototype.getContext;
    HTMLCanvasElement.prototype.getContext = function (type, ...rest) { return type === 'webgl2' ? null : get.call(this, type, ...rest); };
  });
  const p2 = await bare.newPage();
  await p2.goto(url);
  await sleep(500);
  check(await p2.evaluate(() => getComputedStyle(document.getElementById('nowebgl')).display !== 'none'),
        'the page says that the browser cannot show the game');
  await bare.close();

  // --- storage denied (private modes): the game runs and says so once -------------------------
  current = 'no storage';
  const priv = await browser.newContext({ viewport: { width: 960, height: 540 } });
  await priv.addInitScript(() => { Object.defineProperty(window, 'indexedDB', { value: undefined }); });
  const p3 = await priv.newPage();
  await openGame(p3, url);
  d = await dump(p3);
  check(d.scene === 'Main' && d.storage.kept === false, 'the game runs without storage', `scene ${d.scene}`);
  const notice = await until(p3, () => { const x = window.maplesweep.dump(); return x.save && x.save.notice ? x : null; }, null, 10000,
                             'a notice').catch(() => dump(p3));
  const shown = notice.widgets['HUD/Notice/Text'];
  check(notice.save.notice === 'Progress will not be kept' && shown && shown.visible,
        'and says on the HUD that progress will not be kept', `${notice.save.notice}`);
  // The same desktop page: mouse clicks while the canvas's pixel count changes.
  current = 'clicks while the canvas resizes';
  await clicksWhileTheCanvasResizes(p3, check);
  await priv.close();

  // --- a damaged save, content that does not load, a controller ------------------------------
  const cases = { browser, url, siteDir, work, exported, check, section: (name) => { current = name; } };
  for (const part of [phoneWithDamagedStore, backupAndController, damagedRecord, damagedContent, importInAnotherBrowser]) {
    try { await part(cases); } catch (e) { check(false, 'the case ran to its end', String(e && e.stack || e)); }
  }

  // --- a desktop window, and level 3 for the figures ------------------------------------------
  if (measure) {
    current = 'desktop';
    const desk = await browser.newContext({ viewport: { width: 1280, height: 720 } });
    const p4 = await desk.newPage();
    const ms = await openGame(p4, url);
    const l1 = await frameTimes(p4, 5);
    shot = await capture(p4);
    writeFileSync(join(work, 'desktop.png'), shot.png);
    console.log(`measure: desktop 1280x720 load to first Main frame ${ms} ms; level 1 ${describe(l1)}`);
    await desk.close();
    const size = readdirSync(siteDir).reduce((s, f) => s + statSync(join(siteDir, f)).size, 0);
    console.log(`measure: site ${(size / 1e6).toFixed(2)} MB (${readdirSync(siteDir).join(', ')}); frames in ${work}`);
  }

  // --- the desktop build on this machine, offscreen, the same levels ---------------------------
  if (measure && desktopBench) {
    const out = execFileSync(desktopBench, ['--benchmark_filter=BM_WindowFrame/', '--benchmark_format=json'],
                             { encoding: 'utf8', maxBuffer: 1 << 24, stdio: ['ignore', 'pipe', 'ignore'] });
    for (const b of JSON.parse(out).benchmarks) {
      const level = b.name.split('/')[1];
      console.log(`measure: desktop build offscreen 1280x720 level ${level} ${b.real_time.toFixed(1)} ms/frame ` +
                  `(${(1000 / b.real_time).toFixed(1)} fps; leaves drawn ${b.drawn}, draw calls ${b.draws})`);
    }
  }
} catch (e) {
  check(false, 'the run finished', String(e && e.stack || e));
} finally {
  await browser.close();
  server.close();
}

console.log(failures.length ? `browser test: ${failures.length} failed` : 'browser test: all passed');
process.exit(failures.length ? 1 : 0);
