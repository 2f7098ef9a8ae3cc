// Moving progress between browsers as a player does it: the menu's Export downloads the
// progress file (on the phone page of the main test, which has played to coins and a bag, by
// touch); in another browser with nothing stored the menu's Import opens the file picker (by
// mouse), a faulty file is refused with the reason on the screen, the downloaded one is asked
// about (level and coins), confirmed, and kept over a reload.
import { readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { until, dump, run, openGame, clickWidget, tapWidget } from './helpers.mjs';

const visible = (d, path) => !!(d.widgets[path] && d.widgets[path].visible);
const record = (store) => JSON.parse(store.string.MyGameSaveData);

// On the phone page: the menu opened with a tap on its button, a tap on Export; the download
// is kept in `work`. Returns { file, played } (the dump when it was exported), or null.
export async function exportByTouch(page, cdp, work, check) {
  const played = await dump(page);
  await tapWidget(page, cdp, 'HUD/Menu/Open', 120);
  await until(page, () => { const w = window.maplesweep.dump().widgets['Menu/Export']; return w && w.visible; }, null, 10000, 'the menu');
  const [download] = await Promise.all([page.waitForEvent('download', { timeout: 15000 }), tapWidget(page, cdp, 'Menu/Export', 120)]);
  const file = join(work, 'maplesweep-progress.json');
  await download.saveAs(file);
  check(download.suggestedFilename() === 'maplesweep-progress.json', 'Menu Export downloads maplesweep-progress.json',
        download.suggestedFilename());
  let exported = null;
  try { exported = JSON.parse(readFileSync(file, 'utf8')); } catch (e) { /* checked below */ }
  const r = exported && exported.string && exported.string.MyGameSaveData ? record(exported) : {};
  const ok = check(exported && exported.maplesweepProgress === 1 && r.currentCoins === played.coins &&
                   r.bagCurrentLeaves === played.bag.leaves && played.coins > 0 && played.bag.leaves > 0,
                   'the download holds the progress in play', `coins ${r.currentCoins} of ${played.coins}, bag ${r.bagCurrentLeaves} of ${played.bag.leaves}`);
  const said = (await dump(page)).widgets['Menu/Transfer'];
  check(said && said.visible && said.text === 'Progress downloaded as maplesweep-progress.json', 'the menu says so', said && said.text);
  await tapWidget(page, cdp, 'Menu/Close', 120);
  return ok ? { file, played } : null;
}

// Opens the menu with its key (a mouse over the game looks around until Tab frees it), unless
// it is open.
async function openMenu(page) {
  if (visible(await dump(page), 'Menu/Export')) return;
  await page.keyboard.press('Escape');
  await until(page, () => { const w = window.maplesweep.dump().widgets['Menu/Import']; return w && w.visible; }, null, 10000, 'the menu');
}

// Clicks the menu's Import and answers the browser's file picker with `file`.
async function importFile(page, file) {
  await openMenu(page);
  const [chooser] = await Promise.all([page.waitForEvent('filechooser', { timeout: 15000 }), clickWidget(page, 'Menu/Import')]);
  await chooser.setFiles(file);
}

// `exported`: what exportByTouch returned.
export async function importInAnotherBrowser({ browser, url, work, check, section, exported }) {
  section('import of progress in another browser');
  if (!check(exported !== null, 'there is an exported file to import')) return;
  const { file, played } = exported;
  const errors = [];
  const ctx = await browser.newContext({ viewport: { width: 640, height: 360 } });
  const page = await ctx.newPage();
  page.on('pageerror', (e) => errors.push(String(e)));
  await openGame(page, url + '?scale=1');
  if (visible(await dump(page), 'Consent/Decline')) {
    await clickWidget(page, 'Consent/Decline');
    await until(page, () => { const x = window.maplesweep.dump().widgets['Consent/Decline']; return !x || !x.visible; }, null, 30000,
                'the consent panel to close');
  }
  const fresh = await dump(page);
  check(fresh.coins === 0 && fresh.bag.leaves === 0, 'the other browser starts a new game', `coins ${fresh.coins}, bag ${fresh.bag.leaves}`);

  const faulty = join(work, 'faulty-progress.json');
  writeFileSync(faulty, JSON.stringify({ maplesweepProgress: 1, string: { MyGameSaveData: '{"currentCoins":-5}' } }));
  await importFile(page, faulty);
  const refused = await until(page, () => {
    const x = window.maplesweep.dump();
    const t = x.widgets['Menu/Transfer'];
    return t && t.visible && /cannot be used/.test(t.text) ? x : null;
  }, null, 10000, 'the refusal').catch(() => dump(page));
  const line = refused.widgets['Menu/Transfer'];
  check(line && /currentCoins/.test(line.text) && !visible(refused, 'ImportProgress') && refused.coins === 0,
        'a faulty file is refused with the reason on the screen', line && line.text);

  await importFile(page, file);
  const asked = await until(page, () => { const x = window.maplesweep.dump(); return x.widgets.ImportProgress && x.widgets.ImportProgress.visible ? x : null; },
                            null, 10000, 'the import question').catch(() => dump(page));
  const info = asked.widgets['ImportProgress/Info'];
  check(info && info.text.includes(`level ${played.level}, ${Math.floor(played.coins)} coins`),
        'the chosen file is asked about with its level and coins', info && info.text);
  await clickWidget(page, 'ImportProgress/Confirm');
  const now = await until(page, (coins) => { const x = window.maplesweep.dump(); return x.scene === 'Main' && x.coins === coins ? x : null; },
                          played.coins, 30000, 'the imported game').catch(() => dump(page));
  check(now.level === played.level && now.coins === played.coins && now.bag.leaves === played.bag.leaves,
        'Replace starts the game on the imported progress', `level ${now.level}, coins ${now.coins}, bag ${now.bag.leaves}`);
  await until(page, () => { const s = window.maplesweep.dump().storage; return s.synced && s.syncs > 0; }, null, 10000, 'IndexedDB')
    .catch(() => {});
  await page.reload();
  await openGame(page, null);
  await run(page, 'frames 2');
  const again = await dump(page);
  check(again.level === played.level && again.coins === played.coins && again.bag.leaves === played.bag.leaves,
        'and the reloaded page keeps it', `level ${again.level}, coins ${again.coins}, bag ${again.bag.leaves}`);
  check(errors.length === 0, 'no errors on the page', errors.slice(0, 3).join(' | '));
  await ctx.close();
}
