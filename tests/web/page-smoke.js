// The browser page on a phone-sized screen: it loads, draws the splash and
// then the selection screen with its pictures, and a tap on the first mode
// button opens that mode's panel, which Escape closes; the settings are
// kept in the site's storage over a reload. Serves the page from 127.0.0.1 itself and
// drives the system's chromium through puppeteer-core (which downloads none).
//   node tests/web/page-smoke.js PAGE_DIR OUT_DIR
// puppeteer-core is found through NODE_PATH; CHROMIUM names the browser
// (default /usr/bin/chromium). Pictures of each stage go to OUT_DIR.
'use strict';
const path = require('path');
const { serve, gameService, launch, phonePage, look, checks, keptFile, runMain } = require('./support/browser');

const pageDir = path.resolve(process.argv[2] || 'build/web');
const outDir = path.resolve(process.argv[3] || '.');

async function main() {
  const { check, finish } = checks();
  const server = await serve(pageDir, gameService());  // the page registers with its own server
  const url = `http://127.0.0.1:${server.address().port}/`;
  const browser = await launch();
  const errors = [];
  try {
    const page = await phonePage(browser, errors);
    const started = Date.now();
    await page.goto(url, { waitUntil: 'load' });

    // The splash: its logo fades in for a second before the selection screen opens.
    await page.waitForFunction(() => window.ludo && window.ludo.frames > 0, { timeout: 20000 });
    const firstFrameMs = Date.now() - started;
    const splash = await look(page);
    await page.screenshot({ path: path.join(outDir, 'page-splash.png') });
    check(splash.width === 720 && splash.height === 1280, `the canvas is ${splash.width}x${splash.height}, not 720x1280 (360x640 at 2x)`);
    check(splash.ludo.screen === 'Splash', `the first frame drawn is of ${splash.ludo.screen}, not the splash`);
    // The page reads the splash's pictures in while the program starts
    // (canvas.js, ahead): everything the first frame drew was among them.
    check(splash.ludo.foreseen > 0 && splash.ludo.unforeseen.length === 0,
          `the splash's first frame asked for pictures the page did not read in ahead: ${JSON.stringify(splash.ludo.unforeseen)}`);

    // The selection screen, once every picture on it is in.
    await page.waitForFunction(() => window.ludo.screen === 'GameSelection' && window.ludo.pending === 0,
                               { timeout: 20000 });
    await new Promise((r) => setTimeout(r, 1500));  // let its buttons settle where they pop in
    const selection = await look(page);
    await page.screenshot({ path: path.join(outDir, 'page-selection.png') });
    check(selection.notBars > 0.9, `only ${(100 * selection.notBars).toFixed(1)}% of the selection screen is drawn over the bars`);
    const hidden = await page.evaluate(() => getComputedStyle(document.getElementById('status')).display);
    check(hidden === 'none', 'the loading line still shows over the game');

    // The first mode button ("Against the computer") lies at (540, 520) of
    // the 1080x1920 screen: a third of that on a 360x640 page.
    await page.touchscreen.tap(540 / 3, 520 / 3);
    await page.waitForFunction((frames) => window.ludo.frames > frames, { timeout: 5000 }, selection.ludo.frames);
    await new Promise((r) => setTimeout(r, 1500));
    const after = await look(page, selection.sample);
    await page.screenshot({ path: path.join(outDir, 'page-after-tap.png') });
    check(after.changed > 0.05, `a tap on the first mode button changed ${(100 * after.changed).toFixed(1)}% of the screen`);

    // Escape is the back key: the panel closes on the selection screen as it
    // was (above the banner's place at the bottom, which may have filled meanwhile).
    const tapped = await look(page, null, 0.85);
    await page.keyboard.press('Escape');
    await new Promise((r) => setTimeout(r, 1500));
    const back = await look(page, selection.sample.slice(0, tapped.sample.length), 0.85);
    const backFromPanel = await look(page, tapped.sample, 0.85);
    await page.screenshot({ path: path.join(outDir, 'page-after-escape.png') });
    check(backFromPanel.changed > 0.05, 'Escape left the panel open');
    check(back.changed < 0.01, `after Escape ${(100 * back.changed).toFixed(1)}% of the screen differs from the selection screen`);

    // The settings were written to the site's storage, and a reload opens the game again with them.
    const stored = async () => { const kept = await keptFile(page, '/ludo/settings.json'); return kept && kept.text; };
    // A first run names its player at random (Guest and a number): the name
    // read back after a reload, and saved again by a tap, is the same one.
    const read = async () => { try { return JSON.parse(await stored()).values || {}; } catch (e) { return {}; } };
    const before = await read();
    check(/^Guest\d+$/.test(before.PlayerName || ''), `the settings in IndexedDB hold no guest name: ${JSON.stringify(before)}`);
    await page.reload({ waitUntil: 'load' });
    await page.waitForFunction(() => window.ludo && window.ludo.screen === 'GameSelection' && window.ludo.pending === 0,
                               { timeout: 20000 });
    await new Promise((r) => setTimeout(r, 1500));
    await page.touchscreen.tap(540 / 3, 520 / 3);
    await new Promise((r) => setTimeout(r, 1500));
    const again = await read();
    check(again.PlayerName === before.PlayerName, `after a reload the player is ${again.PlayerName}, not ${before.PlayerName}`);

    check(errors.length === 0, 'the page reported:\n  ' + errors.join('\n  '));
    console.log(JSON.stringify({ firstFrameMs, frames: after.ludo.frames, screen: after.ludo.screen,
                                 drawn: +selection.notBars.toFixed(3), changedByTap: +after.changed.toFixed(3) }));
  } finally {
    await browser.close();
    server.close();
  }
  finish('page-smoke');
}

runMain('page-smoke', main);
