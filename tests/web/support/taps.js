// Finding and tapping the game's own objects on the page, by the names
// content/scenes gives them (window.ludo.locate), as a finger would.
'use strict';
const { sleep } = require('./browser');

const locate = (page, path) => page.evaluate((p) => window.ludo.locate(p), path);

// Where `path` stands still and a tap at its middle reaches it (a panel pops
// in from nothing: its buttons move until it has); throws when it never does.
async function steady(page, path, timeout = 10000) {
  const end = Date.now() + timeout;
  let last = null;
  while (Date.now() < end) {
    const r = await locate(page, path);
    if (r && r.reachable && last && Math.abs(r.cx - last.cx) < 0.5 && Math.abs(r.cy - last.cy) < 0.5 &&
        Math.abs(r.width - last.width) < 0.5) return r;
    last = r && r.reachable ? r : null;
    await sleep(100);
  }
  throw new Error(`${path} is not there to tap on ${await page.evaluate(() => window.ludo.screen)}`);
}

async function tap(page, path, timeout) {
  const r = await steady(page, path, timeout);
  await page.touchscreen.tap(r.cx, r.cy);
  return r;
}

// Resolves once `test(locate)` holds in the page (it runs there, with the page's locate).
function until(page, test, arg, timeout = 10000) {
  return page.waitForFunction(new Function('arg', `return !!window.ludo && (${test})(window.ludo.locate, arg, window.ludo);`),
                              { timeout, polling: 50 }, arg);
}

const shown = (page, path, timeout) => until(page, (locate, p) => locate(p) !== null, path, timeout);
const gone = (page, path, timeout) => until(page, (locate, p) => locate(p) === null, path, timeout);
const onScreen = (page, screen, timeout) =>
  until(page, (locate, s, ludo) => ludo.screen === s && ludo.pending === 0, screen, timeout);

module.exports = { locate, steady, tap, until, shown, gone, onScreen };
