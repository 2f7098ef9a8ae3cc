// Mouse clicks while the canvas's pixel count changes (the pixel scale follows the frame
// times: the page stays the same size on screen, its pixels do not): the click lands on what
// is under the pointer on the screen, whether the pointer rested there while the canvas was
// resized or the click came in just before the frame that resizes it. The button clicked is
// the menu's Close (the menu opened with Esc: over a window the mouse points and clicks).
import { sleep, until, dump, clickWidget, capture, widgetRect } from './helpers.mjs';

const menuShown = (page, shown) => until(page, (want) => { const w = window.maplesweep.dump().widgets['Menu/Close']; return !!(w && w.visible) === want; },
                                         shown, 5000, shown ? 'the menu' : 'the menu to close').then(() => true, () => false);
const canvasWidth = (page, width) => until(page, (w) => window.maplesweep.dump().webFrames.canvas[0] === w, width, 10000,
                                           `a canvas ${width} pixels wide`);

async function openMenu(page) {
  await page.keyboard.press('Escape');
  return menuShown(page, true);
}

// `page`: the game on a desktop page (device pixel ratio 1), nothing open.
export async function clicksWhileTheCanvasResizes(page, check) {
  const d = await dump(page);
  if (d.widgets['Consent/Decline'] && d.widgets['Consent/Decline'].visible) await clickWidget(page, 'Consent/Decline');
  const css = await page.evaluate(() => document.getElementById('canvas').clientWidth);
  await page.evaluate(() => window.maplesweep.pinScale(1));
  await canvasWidth(page, css);
  if (!check(await openMenu(page), 'Esc opens the menu')) return;
  const r = await widgetRect(page, (await capture(page)).notes, 'Menu/Close');
  const at = [(r[0] + r[2]) / 2, (r[1] + r[3]) / 2];

  // Without a resize: a click on Close closes the menu.
  await page.mouse.click(at[0], at[1], { delay: 80 });
  if (!check(await menuShown(page, false), 'a click on Close closes the menu')) return;

  // The pointer rests on Close; the canvas drops to half its pixels; then a click without a move.
  await openMenu(page);
  await page.mouse.move(at[0], at[1]);
  await sleep(300);
  await page.evaluate(() => window.maplesweep.pinScale(0.5));
  await canvasWidth(page, Math.round(css * 0.5));
  await page.mouse.down();
  await sleep(80);
  await page.mouse.up();
  check(await menuShown(page, false), 'a click after the canvas shrank under the resting pointer lands on Close');
  await page.keyboard.press('Escape');
  await menuShown(page, false);

  // The pointer comes onto Close and clicks in the moment the canvas grows back: the events
  // are in, the frame that resizes the canvas has not run yet.
  await openMenu(page);
  await page.mouse.move(5, 5);
  await sleep(300);
  await page.evaluate(([x, y]) => {
    const canvas = document.getElementById('canvas');
    const b = canvas.getBoundingClientRect();
    const ev = (type) => canvas.dispatchEvent(new MouseEvent(type, {
      bubbles: true, cancelable: true, clientX: b.left + x, clientY: b.top + y, button: 0, buttons: type === 'mouseup' ? 0 : 1,
    }));
    window.maplesweep.pinScale(1);
    ev('mousemove');
    ev('mousedown');
    ev('mouseup');
  }, at);
  await canvasWidth(page, css);
  check(await menuShown(page, false), 'a click that comes in while the canvas grows lands on Close');
  await page.evaluate(() => window.maplesweep.pinScale(0));
  if ((await dump(page)).widgets['Menu/Close'].visible) await page.keyboard.press('Escape');
}
