// The browser page played as a player plays it, on a phone: only taps on the
// game's own buttons and pieces (found by name through window.ludo.locate),
// the browser's back (the phone's back gesture) and the page going out of
// sight. From the selection screen: the back gesture closes a panel; the
// tutorial from the panel's info button, paged through to its Play; a match
// against one computer player: its pause button and panel, the back gesture
// and the page hidden each pausing it; then the whole match by taps until its
// result; the win or loss it counts kept over a reload; a rotation and a
// resize redrawn at once, letterboxed; and the back gesture on the selection
// screen closing the game and leaving the page.
//   node tests/web/play.js PAGE_DIR OUT_DIR
// The whole match runs on the page's clock sped up five times (window.ludo.pace):
// at the game's own pace it takes six to nine minutes. Pictures go to OUT_DIR.
'use strict';
const path = require('path');
const { serve, launch, phone, phonePage, sleep, checks, keptFile, runMain } = require('./support/browser');
const { locate, steady, tap, until, shown, gone, onScreen } = require('./support/taps');

const pageDir = path.resolve(process.argv[2] || 'build/web');
const outDir = path.resolve(process.argv[3] || '.');
const matchPace = 5;
const matchWallLimitMs = 150000;
const colours = ['BLUE', 'RED', 'GREEN', 'YELLOW'];

// The settings file as the page keeps it in IndexedDB: its values and when it was written.
async function stored(page) {
  const kept = await keptFile(page, '/ludo/settings.json');
  try {
    return kept && { values: JSON.parse(kept.text).values || {}, written: kept.written };
  } catch (err) { return null; }
}

// The browser's back, as the phone's back gesture is. It stays on the page
// (the page's own history entry) unless the game closes.
async function goBack(page) {
  await page.goBack({ timeout: 3000 }).catch(() => {});
}

// One turn's worth of what the match asks of the player: the marked pieces
// (their rings shown) and the player's die when it waits for a finger.
function asked(page, dieName) {
  return page.evaluate((colours, dieName) => {
    const marked = [];
    for (const c of colours)
      for (let n = 1; n <= 4; n++) {
        const piece = `Board/Pieces/${c}_${n}`;
        if (window.ludo.locate(piece + '/Indicator')) marked.push(window.ludo.locate(piece + '/Player'));
      }
    return { marked: marked.filter((r) => r), die: window.ludo.locate(dieName), over: window.ludo.locate('GameOverScreen'),
             paused: window.ludo.locate('PauseScreen'), frames: window.ludo.frames };
  }, colours, dieName);
}

// The match played to its end by taps; returns what it took.
async function playToTheEnd(page, dieName, check) {
  const started = Date.now();
  let rolls = 0, moves = 0, polls = 0, lastTap = 0;
  while (Date.now() - started < matchWallLimitMs && polls < 20000) {
    polls++;
    const a = await asked(page, dieName);
    if (a.over) break;
    if (a.paused) { check(false, 'the match paused by itself'); break; }
    // A tap is given time to take effect before the next (the die tumbles, the piece walks).
    if (Date.now() - lastTap > 250) {
      const piece = a.marked.find((r) => r.reachable) || a.marked[0];
      if (piece) {
        await page.touchscreen.tap(piece.cx, piece.cy);
        moves++;
        lastTap = Date.now();
        continue;
      }
      if (a.die && a.die.reachable) {
        await page.touchscreen.tap(a.die.cx, a.die.cy);
        rolls++;
        lastTap = Date.now();
        continue;
      }
    }
    await sleep(30);
  }
  return { rolls, moves, ms: Date.now() - started, over: !!(await locate(page, 'GameOverScreen')) };
}

async function main() {
  const { check, finish } = checks();
  const server = await serve(pageDir);
  const url = `http://127.0.0.1:${server.address().port}/`;
  const browser = await launch();
  const errors = [];
  const report = {};
  const shot = (page, name) => page.screenshot({ path: path.join(outDir, `play-${name}.png`) });
  try {
    const page = await phonePage(browser, errors);
    await page.goto('about:blank');
    await page.goto(url, { waitUntil: 'load' });
    await onScreen(page, 'GameSelection', 20000);
    const entries = await page.evaluate(() => history.length);

    // The back gesture on a panel closes it, on the selection screen.
    await tap(page, 'ModeButtons/ComputerButton');
    await steady(page, 'ComputerMode/PlayButton');
    check(await page.evaluate(() => history.length) === entries + 1, 'the first tap pushed no history entry of the page');
    await goBack(page);
    await gone(page, 'ComputerMode/PlayButton', 3000).catch(() => check(false, 'the back gesture left the computer panel open'));
    check(await page.evaluate(() => window.ludo.screen) === 'GameSelection', 'the back gesture on a panel left the selection screen');
    check(page.url() === url, `the back gesture on a panel left the page for ${page.url()}`);

    // The panel set to the fewest seats, then the tutorial from its info
    // button, paged through (forth, back and forth again) to its Play.
    await tap(page, 'ModeButtons/ComputerButton');
    await tap(page, 'ComputerMode/CompPlayerSelection/ComP1');
    await tap(page, 'ComputerMode/InfoButton');
    await onScreen(page, 'InfoScreen');
    const pageShown = () => page.evaluate(() => {
      const on = [];
      for (let p = 1; p <= 12; p++) if (window.ludo.locate('Pages/Page' + p)) on.push(p);
      return on.join(',');
    });
    const seen = [await pageShown()];
    check(await locate(page, 'PrevButton') === null, 'the tutorial opens with a way back before its first page');
    for (let p = 2; p <= 11; p++) {
      await tap(page, 'NextButton');
      await until(page, (locate, p) => locate('Pages/Page' + p) !== null, p, 3000).catch(() => {});
      seen.push(await pageShown());
    }
    check(await locate(page, 'NextButton') === null, 'the last page of the tutorial still offers a next page');
    await tap(page, 'PrevButton');
    await until(page, (locate) => locate('Pages/Page10') !== null, null, 3000).catch(() => {});
    seen.push(await pageShown());
    await tap(page, 'NextButton');
    await until(page, (locate) => locate('Pages/Page11') !== null, null, 3000).catch(() => {});
    seen.push(await pageShown());
    check(seen.join(' ') === '1 2 3 4 5 6 7 8 9 10 11 10 11', `the tutorial showed the pages ${seen.join(' ')}`);
    await shot(page, 'tutorial-last');
    await tap(page, 'OkButton');
    await onScreen(page, 'LudoBoard');
    await shot(page, 'match');

    // The match the panel set up: two seats, the player's at the bottom left.
    const hubs = await page.evaluate(() => [1, 2, 3, 4].filter((s) => window.ludo.locate('Hud/BGHud' + s)));
    check(hubs.length === 2, `the match has the seats ${hubs.join(', ')}, not the two the panel chose`);
    const hub1 = await locate(page, 'Hud/BGHud1');
    check(hub1 && hub1.cx < 180 && hub1.cy > 320, `the player's seat display is at ${JSON.stringify(hub1)}, not at the bottom left`);
    const dieName = 'Hud/Die1/RollControl';

    // Pausing by its button, and going on by the panel's Resume.
    await tap(page, 'PauseButton');
    await steady(page, 'PauseScreen/Resume');
    await shot(page, 'pause');
    await tap(page, 'PauseScreen/Resume');
    await gone(page, 'PauseScreen', 3000).catch(() => check(false, 'Resume left the pause panel open'));

    // The back gesture on the match pauses it.
    await goBack(page);
    await shown(page, 'PauseScreen/Resume', 3000).catch(() => check(false, 'the back gesture did not pause the match'));
    check(page.url() === url, `the back gesture on the match left the page for ${page.url()}`);
    await tap(page, 'PauseScreen/Resume');
    await gone(page, 'PauseScreen', 3000);

    // The page out of sight (another tab in front) pauses the match there and
    // then, before the browser's next frame that a hidden page never gets;
    // back in sight it stays paused, as the game does on a phone, until Resume.
    const other = await browser.newPage();
    await other.bringToFront();
    const hidden = await page.evaluate(() => ({ state: document.visibilityState, paused: !!window.ludo.locate('PauseScreen/Resume'),
                                                frames: window.ludo.frames }));
    check(hidden.state === 'hidden', `with another tab in front the page is ${hidden.state}`);
    check(hidden.paused, 'the match did not pause when the page was hidden');
    await sleep(500);
    const framesHidden = await page.evaluate(() => window.ludo.frames);
    await page.bringToFront();
    await other.close();
    await until(page, (locate, frames, ludo) => ludo.frames > frames, framesHidden, 3000)
      .catch(() => check(false, 'the page drew nothing once shown again'));
    check(await page.evaluate(() => document.visibilityState) === 'visible', 'the page is not visible again');
    check(!!(await locate(page, 'PauseScreen/Resume')), 'shown again, the match went on without the player');
    await tap(page, 'PauseScreen/Resume');
    await gone(page, 'PauseScreen', 3000);

    // The whole match by taps: the die when it waits, a ringed piece when one is to be chosen.
    const before = await stored(page);
    await page.evaluate((p) => { window.ludo.pace = p; }, matchPace);
    const match = await playToTheEnd(page, dieName, check);
    await page.evaluate(() => { window.ludo.pace = 1; });
    report.match = match;
    check(match.over, `no result after ${(match.ms / 1000).toFixed(0)} s (${match.rolls} rolls, ${match.moves} pieces tapped)`);
    check(match.rolls > 10 && match.moves > 5, `the match ended after ${match.rolls} rolls and ${match.moves} pieces tapped`);
    await shot(page, 'result');
    if (match.over) {
      // The game's card after a match comes first; then the result panel's Menu.
      if (await shown(page, 'HouseInterstitial/Close', 3000).then(() => true, () => false)) await tap(page, 'HouseInterstitial/Close');
      await tap(page, 'GameOverScreen/Home');
      await onScreen(page, 'GameSelection');
    }

    // The match counted a win or a loss, kept over a reload: the selection
    // screen writes the settings it read at every start, with the count.
    await sleep(500);
    const counted = await stored(page);
    const count = (s) => s ? (s.values.winCount || 0) + (s.values.loseCount || 0) : -1;
    check(count(before) === 0 && count(counted) === 1,
          `the counters went from ${JSON.stringify(before && before.values)} to ${JSON.stringify(counted && counted.values)}`);
    await page.reload({ waitUntil: 'load' });
    await onScreen(page, 'GameSelection', 20000);
    await sleep(500);
    const reloaded = await stored(page);
    check(reloaded && counted && reloaded.written > counted.written, 'after the reload the selection screen wrote no settings');
    check(reloaded && counted && reloaded.values.winCount === counted.values.winCount && reloaded.values.loseCount === counted.values.loseCount,
          `after a reload the counters are ${JSON.stringify(reloaded && reloaded.values)}`);
    report.counters = { winCount: counted && counted.values.winCount, loseCount: counted && counted.values.loseCount };

    // A rotation and a resize: the canvas takes the new size in device pixels
    // and the game redraws at once, its portrait screen letterboxed in the
    // middle, where taps still land on what is drawn.
    const portrait = await steady(page, 'ModeButtons/ComputerButton');
    const shapes = [
      { name: 'landscape', width: 640, height: 360, isLandscape: true },
      { name: 'portrait', width: 360, height: 640, isLandscape: false },
      { name: 'resized', width: 412, height: 860, isLandscape: false },
    ];
    report.redrawMs = {};
    for (const s of shapes) {
      const frames = await page.evaluate(() => window.ludo.frames);
      const t0 = Date.now();
      await page.setViewport({ ...phone.viewport, width: s.width, height: s.height, isLandscape: s.isLandscape });
      const drawn = await until(page, (locate, want, ludo) => {
        const c = document.getElementById('screen');
        return c.width === want.w && c.height === want.h && ludo.frames > want.frames;
      }, { w: 2 * s.width, h: 2 * s.height, frames }, 2000).then(() => true, () => false);
      report.redrawMs[s.name] = Date.now() - t0;
      check(drawn, `${s.name}: the canvas was not redrawn at ${2 * s.width}x${2 * s.height} within 2 s`);
      check(report.redrawMs[s.name] < 1000, `${s.name}: the redraw took ${report.redrawMs[s.name]} ms`);
      await shot(page, s.name);
      // The 1080x1920 screen at the largest scale the window holds, centred;
      // the button's white card drawn where the game has it.
      const k = Math.min(s.width / 1080, s.height / 1920);
      const want = { cx: s.width / 2, cy: s.height / 2 + (portrait.cy - 320) / (640 / 1920) * k, width: 900 * k };
      const at = await steady(page, 'ModeButtons/ComputerButton');
      check(Math.abs(at.cx - want.cx) < 1 && Math.abs(at.cy - want.cy) < 1 && Math.abs(at.width - want.width) < 1,
            `${s.name}: the computer button is at ${JSON.stringify(at)}, not ${JSON.stringify(want)}`);
      const card = await page.evaluate((x, y) => {
        const c = document.getElementById('screen'), k = c.width / c.getBoundingClientRect().width;
        const copy = document.createElement('canvas');
        copy.width = c.width;
        copy.height = c.height;
        const ctx = copy.getContext('2d');
        ctx.drawImage(c, 0, 0);
        return Array.from(ctx.getImageData(Math.round(x * k), Math.round(y * k), 1, 1).data.slice(0, 3));
      }, at.x + at.width * 0.06, at.cy);
      check(Math.min(...card) > 200, `${s.name}: the computer button's card is drawn elsewhere (${card} at its left end)`);
      await page.touchscreen.tap(at.cx, at.cy);
      const opened = await shown(page, 'ComputerMode/PlayButton', 3000).then(() => true, () => false);
      check(opened, `${s.name}: a tap on the computer button opened no panel`);
      if (opened) {
        await page.keyboard.press('Escape');
        await gone(page, 'ComputerMode/PlayButton', 3000);
      }
    }
    await page.setViewport(phone.viewport);

    // The back gesture on the selection screen closes the game, and the
    // browser goes back for real: to the page before it.
    await onScreen(page, 'GameSelection');
    await sleep(300);
    await goBack(page);
    const left = await page.waitForFunction(() => location.href === 'about:blank', { timeout: 5000 }).then(() => true, () => false);
    check(left, `after the game closed the browser stayed on ${page.url()}`);

    check(errors.length === 0, 'the page reported:\n  ' + errors.join('\n  '));
    console.log(JSON.stringify(report));
  } finally {
    await browser.close();
    server.close();
  }
  finish('play');
}

runMain('play', main);
