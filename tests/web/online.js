// A quick online match between the browser page and the desktop program,
// through a real ludo-server on 127.0.0.1 that also serves the page: the
// page goes to the online panel by taps, chooses two seats and logs in as a
// guest, which opens a public room; the desktop program (headless, its own
// home folder) takes the other seat; the page then plays its seat by taps,
// its die when its turn comes and a marked piece of its own when asked, and
// says hello once, until the result panel shows. Both sides must end with
// the dice verified and the same ranking, the page with no error.
//   node tests/web/online.js PAGE_DIR OUT_DIR LUDO LUDO_SERVER
// Both clocks run sped up (the page's window.ludo.pace, the desktop's --pace):
// the server's deadlines are real seconds, and each side's showing of the
// moves, a frame at a time, is what holds the match back (about a minute in
// all). Pictures of the match in play and of its result go to OUT_DIR.
'use strict';
const { spawn } = require('child_process');
const fs = require('fs');
const os = require('os');
const path = require('path');
const readline = require('readline');
const { launch, phonePage, sleep, checks, runMain } = require('./support/browser');
const { locate, steady, tap, until, shown, onScreen } = require('./support/taps');

const [pageDir, outDir, ludo, ludoServer] = process.argv.slice(2).map((a) => path.resolve(a));
const pagePace = 8;
const deskPace = '8';
const matchWallLimitMs = 150000;  // a long match of two seats (about 280 turns) takes about 90 s
const colours = ['BLUE', 'RED', 'GREEN', 'YELLOW'];

// `promise`'s value, or `fallback` once `ms` have passed; the timer is let go
// either way, so that none keeps node running after the test.
function within(promise, ms, fallback) {
  let timer;
  const late = new Promise((resolve) => { timer = setTimeout(() => resolve(fallback), ms); });
  return Promise.race([promise, late]).finally(() => clearTimeout(timer));
}

// The programs this test started, ended with it however it ends (ctest's
// timeout sends a SIGTERM).
const children = new Set();
process.on('exit', () => { for (const c of children) c.kill('SIGKILL'); });
process.on('SIGTERM', () => process.exit(143));

// A child process whose stdout is read line by line, and the warnings and
// errors the game's log writes to its stderr kept; `stop()` ends it (and is
// harmless once it has ended), `ended` resolves to its exit code.
function child(program, args, env) {
  const proc = spawn(program, args, { env, stdio: ['ignore', 'pipe', 'pipe'] });
  children.add(proc);
  const lines = [], warnings = [];
  let stderr = '';
  const waiters = [];
  readline.createInterface({ input: proc.stdout }).on('line', (l) => {
    lines.push(l);
    for (const w of waiters.splice(0)) w();
  });
  proc.stderr.on('data', (d) => { stderr = (stderr + d).slice(-4000); });
  readline.createInterface({ input: proc.stderr }).on('line', (l) => { if (/^\[(warn|error)\]/.test(l)) warnings.push(l); });
  const ended = new Promise((resolve) => proc.on('exit', (code, signal) => {
    children.delete(proc);
    resolve(signal ? signal : code);
  }));
  let done = false;
  ended.then(() => { done = true; for (const w of waiters.splice(0)) w(); });
  // Resolves with the first line that `test` accepts, or null once the process ended or `ms` passed.
  const line = async (test, ms) => {
    const end = Date.now() + ms;
    for (;;) {
      const found = lines.find(test);
      if (found !== undefined) return found;
      if (done || Date.now() >= end) return null;
      await within(new Promise((r) => waiters.push(r)), end - Date.now());
    }
  };
  // Asked to end, then made to if it has not within 5 s.
  const stop = async () => {
    if (done) return ended;
    proc.kill('SIGTERM');
    if ((await within(ended, 5000, 'running')) === 'running') proc.kill('SIGKILL');
    return ended;
  };
  return { proc, lines, warnings, line, ended, stop, stderr: () => stderr };
}

// What the match asks of the page's seat now: its die when it waits for a
// finger, the marked pieces of its colour, and whether the result is up.
function asked(page, seat, colour) {
  return page.evaluate((seat, colour) => {
    const l = window.ludo.locate;
    const marked = [];
    for (let n = 1; n <= 4; n++) {
      const piece = `Board/Pieces/${colour}_${n}`;
      if (l(piece + '/Indicator')) marked.push(l(piece + '/Player'));
    }
    return { marked: marked.filter((r) => r), die: l(`Hud/Die${seat}/RollControl`), over: l('GameOverScreen/WinnerList') };
  }, seat, colour);
}

async function main() {
  const { check, finish } = checks();
  const report = {};
  const t0 = Date.now();
  const home = fs.mkdtempSync(path.join(os.tmpdir(), 'ludo-online-'));
  const server = child(ludoServer, ['--listen', '127.0.0.1:0', '--web', pageDir], process.env);
  let desk = null, browser = null;
  try {
    const listening = await server.line((l) => /listening on 127\.0\.0\.1:\d+/.test(l), 10000);
    if (!listening) throw new Error(`ludo-server said no address: ${server.lines.join(' | ')} ${server.stderr()}`);
    const port = /listening on 127\.0\.0\.1:(\d+)/.exec(listening)[1];
    const url = `http://127.0.0.1:${port}/`;

    browser = await launch();
    const errors = [];
    const page = await phonePage(browser, errors);
    // The game's own warnings too: a board that went another way than the server's says so there.
    page.on('console', (m) => { if (/^\[(warn|error)\]/.test(m.text())) errors.push('the game logged: ' + m.text()); });
    await page.goto(url, { waitUntil: 'load' });
    await onScreen(page, 'GameSelection', 20000);

    // The online card opens its panel once the game knows it is online;
    // two seats, then the guest login: a public room of two, waiting.
    await until(page, (locate) => {
      const card = locate('ModeButtons/OnlineButton');
      return card && card.reachable;
    }, null, 10000);
    for (let tries = 0; tries < 20 && !(await locate(page, 'OnlineMode/OnlineP2')); tries++) {
      await tap(page, 'ModeButtons/OnlineButton');
      await sleep(500);
    }
    await tap(page, 'OnlineMode/OnlineP2');
    await until(page, (locate) => locate('OnlineMode/OnlineP2/Image') && !locate('OnlineMode/OnlineP3/Image'), null, 3000)
      .catch(() => check(false, 'the two-seat button of the online panel shows no tick'));
    await tap(page, 'OnlineMode/GuestLogin');
    await onScreen(page, 'LudoBoard', 20000);
    const waiting = await until(page, (locate) => {
      const t = locate('OnlineNotice/Text');
      return t && /Waiting for players: 1 of 2/.test(t.text);
    }, null, 10000).then(() => true, () => false);
    check(waiting, `before the desktop came the room panel said ${JSON.stringify((await locate(page, 'OnlineNotice/Text') || {}).text)}`);

    // The desktop takes the room's other seat.
    for (const d of ['home', 'data', 'config', 'cache', 'state']) fs.mkdirSync(path.join(home, d));
    desk = child(ludo, ['--headless', '--online', 'quick', '--seats', '2', '--name', 'Desk', '--pace', deskPace], {
      ...process.env,
      LUDO_GAME_SERVER: `ws://127.0.0.1:${port}`, LUDO_SERVER_URL: `${url}games/android/fourpawns/`, LUDO_PING_ADDRESS: '127.0.0.1',
      HOME: path.join(home, 'home'), XDG_DATA_HOME: path.join(home, 'data'), XDG_CONFIG_HOME: path.join(home, 'config'),
      XDG_CACHE_HOME: path.join(home, 'cache'), XDG_STATE_HOME: path.join(home, 'state'),
    });
    await until(page, (locate) => locate('Emotes') && !locate('OnlineNotice'), null, 20000)
      .catch(() => { throw new Error(`the match did not start; the desktop printed ${JSON.stringify(desk.lines)} ${desk.stderr()}`); });

    // The page's seat: the display named YOU; its colour the one whose pieces wait in that corner.
    const seat = await page.evaluate(() => [1, 2, 3, 4].find((s) => {
      const name = window.ludo.locate(`PlayerNames/Player${s}Text`);
      return name && name.text === 'YOU';
    }));
    if (!seat) throw new Error('no seat display of the page says YOU');
    const colour = await page.evaluate((colours, seat) => {
      const hub = window.ludo.locate(`Hud/BGHud${seat}`);
      let best = null, bestDistance = Infinity;
      for (const c of colours) {
        const p = window.ludo.locate(`Board/Pieces/${c}_1/Player`);
        if (!p) continue;
        const d = Math.hypot(p.cx - hub.cx, p.cy - hub.cy);
        if (d < bestDistance) { best = c; bestDistance = d; }
      }
      return best;
    }, colours, seat);
    report.seat = seat;
    report.colour = colour;
    await page.evaluate((p) => { window.ludo.pace = p; }, pagePace);

    // The match by taps. A tap is given time to take effect before the next.
    const started = Date.now();
    let rolls = 0, moves = 0, lastTap = 0, said = false, heard = false, pictured = false;
    while (Date.now() - started < matchWallLimitMs) {
      const a = await asked(page, seat, colour);
      if (a.over) break;
      if (rolls >= 3 && !said) {
        // Said once: the server sends it back to every seat, this one's display among them.
        await tap(page, 'Emotes/Emote_hello', 3000);
        said = true;
        heard = await until(page, (locate, seat) => {
          const bubble = locate(`Hud/BGHud${seat}/Emote/Text`);
          return bubble && bubble.text === 'Hello!';
        }, seat, 5000).then(() => true, () => false);
        continue;
      }
      if (rolls >= 8 && !pictured) {
        pictured = true;
        await page.screenshot({ path: path.join(outDir, 'online-match.png') });
      }
      if (Date.now() - lastTap > 250) {
        const piece = a.marked.find((r) => r.reachable);
        const target = piece || (a.die && a.die.reachable ? a.die : null);
        if (target) {
          await page.touchscreen.tap(target.cx, target.cy);
          if (piece) moves++;
          else rolls++;
          lastTap = Date.now();
          continue;
        }
      }
      await sleep(40);
    }
    const over = !!(await locate(page, 'GameOverScreen/WinnerList'));
    report.match = { rolls, moves, s: Math.round((Date.now() - started) / 1000) };
    check(over, `no result on the page after ${report.match.s} s (${rolls} rolls, ${moves} pieces tapped)`);
    check(rolls > 10 && moves > 0, `the page's seat was played with ${rolls} rolls and ${moves} pieces tapped`);
    check(said && heard, 'the hello the page said did not come back over its seat');
    // Each seat played by its own player to the end: no seat display says the computer took it over.
    const labels = await page.evaluate(() => [1, 2, 3, 4].map((s) => (window.ludo.locate(`PlayerNames/Player${s}Text`) || {}).text)
      .filter((t) => t).sort());
    check(JSON.stringify(labels) === '["Desk","YOU"]', `at the end the seats' displays say ${JSON.stringify(labels)}`);

    // The page's result: the dice checked against the revealed seed, and the ranking.
    let pageRanking = [], diceText = null;
    if (over) {
      // The game's card after a match comes first, as a player closes it; then the panel itself, steady.
      if (await shown(page, 'HouseInterstitial/Close', 3000).then(() => true, () => false)) await tap(page, 'HouseInterstitial/Close');
      await steady(page, 'GameOverScreen/Home');
      diceText = (await locate(page, 'GameOverScreen/DiceCheck/Text') || {}).text;
      pageRanking = await page.evaluate(() => [1, 2, 3, 4].map((k) => window.ludo.locate(`GameOverScreen/WinnerList/Player${k}/WinnerName`))
        .filter((r) => r).map((r) => r.text));
    }
    await page.screenshot({ path: path.join(outDir, 'online-result.png') });
    check(diceText === 'dice verified', `the page's result panel says ${JSON.stringify(diceText)} of the dice`);

    // The desktop's result: its last line once it has ended.
    const exit = await within(desk.ended, 30000, 'still running');
    const last = desk.lines.filter((l) => l.startsWith('{')).pop();
    const end = last ? JSON.parse(last) : null;
    check(exit === 0 && end && end.online === 'over' && end.dice === 'dice verified',
          `the desktop ended (${exit}) with ${last} (${desk.stderr().trim().split('\n').slice(-3).join(' / ')})`);
    const deskRanking = end && end.ranking || [];
    // Both seats ranked, by the names the server gave them: the desktop's and the page's guest.
    check(JSON.stringify(pageRanking) === JSON.stringify(deskRanking) && deskRanking.length === 2 &&
          deskRanking.includes('Desk') && deskRanking.some((n) => /^Guest\d+$/.test(n)),
          `the rankings differ: the page ${JSON.stringify(pageRanking)}, the desktop ${JSON.stringify(deskRanking)}`);
    report.ranking = deskRanking;
    report.turns = end && end.turns;
    check(errors.length === 0, 'the page reported:\n  ' + errors.join('\n  '));
    check(desk.warnings.length === 0, 'the desktop logged:\n  ' + desk.warnings.join('\n  '));
  } finally {
    if (browser) await browser.close();
    if (desk) await desk.stop();
    await server.stop();
    fs.rmSync(home, { recursive: true, force: true });
  }
  report.s = Math.round((Date.now() - t0) / 1000);
  console.log(JSON.stringify(report));
  finish('online');
}

runMain('online', main);
