// The page's sound on a phone-sized screen, measured where it leaves the
// mix: silent until the first tap although the selection screen asks for its
// music at once; after the tap the music that waited and the tap's own click
// sound; a hidden page is silent and sounds again when shown; with the
// effects and the music switched off on the selection screen nothing
// sounds, neither then nor after a reload that reads them back.
//   node tests/web/sound.js PAGE_DIR OUT_DIR
// puppeteer-core is found through NODE_PATH; CHROMIUM names the browser.
// Headless chromium needs no flag: it renders Web Audio without a sound
// card and keeps the browser's rule that sound starts only on a gesture
// (--autoplay-policy=no-user-gesture-required would hide that rule). But
// puppeteer runs page.evaluate and waitForFunction as if the user had
// acted, which lets sound start untapped: this test reads the page through
// a gestureless evaluation of its own instead.
'use strict';
const path = require('path');
const { serve, launch, phonePage, sleep, checks, runMain } = require('./support/browser');

const pageDir = path.resolve(process.argv[2] || 'build/web');
const outDir = path.resolve(process.argv[3] || '.');

// Output RMS above this is sound (the music alone gives 0.03 to 0.07), at or
// below the other silence: an idle graph gives exact zeros.
const kHeard = 0.01, kSilent = 1e-4;
// Buttons of the 1080x1920 selection screen, a third of that on a 360x640 page.
const at = (x, y) => [x / 3, y / 3];
const kFirstMode = at(540, 520), kSettings = at(984, 110), kEffects = at(860, 110), kMusic = at(736, 110);

// Evaluates `fn(...args)` in the page as script, not as the user's act.
async function gestureless(page) {
  const cdp = await page.createCDPSession();
  return async (fn, ...args) => {
    const expression = `(${fn})(...${JSON.stringify(args)})`;
    const r = await cdp.send('Runtime.evaluate', { expression, returnByValue: true, awaitPromise: true, userGesture: false });
    const e = r.exceptionDetails;
    if (e) throw new Error(`${expression}: ${e.exception ? e.exception.description : e.text}`);
    return r.result.value;
  };
}

// Milliseconds until `fn(...args)` holds in the page, or null past `timeout`.
async function until(js, timeout, fn, ...args) {
  const t0 = Date.now();
  while (!(await js(fn, ...args))) {
    if (Date.now() - t0 > timeout) return null;
    await sleep(10);
  }
  return Date.now() - t0;
}

const onScreen = (screen) => !!(window.ludo && window.ludo.screen === screen && window.ludo.pending === 0);
const heard = (level) => window.ludo.audio.state === 'running' && window.ludo.audio.level() > level;

// The output level over `ms`: its highest and lowest RMS, sampled every 25 ms,
// with the context's state and the voice counts at the end.
function listen(js, ms) {
  return js((ms) => new Promise((resolve) => {
    const a = window.ludo.audio;
    let max = 0, min = Infinity;
    const timer = setInterval(() => {
      const v = a.level();
      max = Math.max(max, v);
      min = Math.min(min, v);
    }, 25);
    setTimeout(() => {
      clearInterval(timer);
      resolve({ max, min, state: a.state, voices: Object.assign({}, a.voices), decodeMs: Object.assign({}, a.decodeMs) });
    }, ms);
  }), ms);
}

const tap = (page, [x, y]) => page.touchscreen.tap(x, y);

async function main() {
  const { check, finish } = checks();
  const server = await serve(pageDir);
  const url = `http://127.0.0.1:${server.address().port}/`;
  const browser = await launch();
  const errors = [];
  const measured = {};
  try {
    const page = await phonePage(browser, errors);
    const js = await gestureless(page);
    await page.goto(url, { waitUntil: 'load' });
    check(await until(js, 20000, onScreen, 'GameSelection') !== null, 'the selection screen did not open');
    await sleep(1000);

    // The selection screen has asked for its music, but nothing was tapped yet.
    const before = await listen(js, 1000);
    check(before.state === 'suspended', `before any tap the sound is ${before.state}, not suspended`);
    check(before.max === 0, `before any tap the output level reached ${before.max}`);
    check(before.voices.main === 0 && before.voices.oneShots === 0,
          `before any tap voices started: ${JSON.stringify(before.voices)}`);

    // The tap starts the sound: the music that waited for it, and the tap's own click.
    await tap(page, kFirstMode);
    measured.tapToSoundMs = await until(js, 3000, heard, kHeard);
    check(measured.tapToSoundMs !== null, 'no sound came out within 3 s of the first tap');
    const after = await listen(js, 1500);
    await page.screenshot({ path: path.join(outDir, 'sound-after-tap.png') });
    measured.musicRms = [+after.min.toFixed(4), +after.max.toFixed(4)];
    measured.decodeMs = after.decodeMs;
    check(after.state === 'running', `after the tap the sound is ${after.state}`);
    check(after.min > kHeard, `the music did not go on sounding after the tap (lowest RMS ${after.min})`);
    check(after.voices.main === 1, `${after.voices.main} main voices started, not the music alone`);
    check(after.voices.oneShots >= 1, `the first tap's click did not sound: ${JSON.stringify(after.voices)}`);

    // Another tab in front: the page is hidden and its sound stops until it is shown again.
    const other = await browser.newPage();
    await other.bringToFront();
    check(await until(js, 2000, () => window.ludo.audio.state === 'suspended') !== null,
          'the sound of a hidden page was not suspended');
    await page.bringToFront();
    await other.close();
    check(await until(js, 3000, heard, kHeard) !== null, 'the page shown again gives no sound');

    // Effects and music off in the selection screen's settings, then a tap
    // that would click: silence, and no voice started.
    await page.keyboard.press('Escape');  // closes the mode panel the first tap opened
    await sleep(600);
    await tap(page, kSettings);
    await sleep(500);  // the two buttons pop out
    await tap(page, kEffects);
    await sleep(300);
    await tap(page, kMusic);
    await sleep(300);
    await page.screenshot({ path: path.join(outDir, 'sound-switched-off.png') });
    const off = await listen(js, 300);
    await tap(page, kFirstMode);
    const offTapped = await listen(js, 1500);
    check(off.state === 'running' && offTapped.state === 'running', `switched off, the sound is ${offTapped.state}`);
    check(Math.max(off.max, offTapped.max) <= kSilent,
          `with effects and music off the output level reached ${Math.max(off.max, offTapped.max)}`);
    check(offTapped.voices.main === off.voices.main && offTapped.voices.oneShots === off.voices.oneShots,
          `with effects off a tap started a voice: ${JSON.stringify(off.voices)} -> ${JSON.stringify(offTapped.voices)}`);

    // The switches are kept: after a reload the first tap starts the context but nothing sounds.
    await page.reload({ waitUntil: 'load' });
    check(await until(js, 20000, onScreen, 'GameSelection') !== null, 'the selection screen did not open after the reload');
    await sleep(1000);
    await tap(page, kFirstMode);
    const reloaded = await listen(js, 2000);
    check(reloaded.state === 'running', `after the reload the tap left the sound ${reloaded.state}`);
    check(reloaded.max <= kSilent, `after the reload, switched off, the output level reached ${reloaded.max}`);
    check(reloaded.voices.main === 0 && reloaded.voices.oneShots === 0,
          `after the reload, switched off, voices started: ${JSON.stringify(reloaded.voices)}`);

    check(errors.length === 0, 'the page reported:\n  ' + errors.join('\n  '));
    console.log(JSON.stringify(measured));
  } finally {
    await browser.close();
    server.close();
  }
  finish('sound');
}

runMain('sound', main);
