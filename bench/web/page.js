// The browser page's figures, one JSON line per run on stdout:
//   node bench/web/page.js first-picture PAGE_DIR RUNS
//     time from navigation start to the first complete picture (the page's
//     own mark, window.ludo.firstPicture), on loopback and on an emulated
//     slow phone (9 Mbit/s down, 60 ms latency, CPU 4x slower); the cache
//     is off, so each run downloads the whole page again.
//   node bench/web/page.js cpu PAGE_DIR RUNS SECONDS [ARG...]
//     CPU of every chromium process while a match waits for the player to
//     roll (the page opened with ?arg=... as program arguments; by default
//     a four-seat match against the computer, as tools/cpu-idle.sh measures
//     natively), in % of one core over SECONDS of wall time.
// The page is served from 127.0.0.1 (tests/web/support/browser.js); chromium
// draws in software (--disable-gpu) and may resolve no host name, so nothing
// leaves the machine. puppeteer-core is found through NODE_PATH; CHROMIUM
// names the browser. The browser's profile lives under $HOME.
'use strict';
const fs = require('fs');
const os = require('os');
const path = require('path');
const zlib = require('zlib');
const { serve, launch, phonePage, sleep } = require('../../tests/web/support/browser');

// Software drawing as a phone without a usable GPU has it, and no name
// resolved: the only address used is the loopback one the page comes from.
const browserArgs = [
  '--disable-gpu',
  '--host-resolver-rules=MAP * ~NOTFOUND, EXCLUDE 127.0.0.1',
  '--disable-background-networking', '--disable-component-update', '--disable-sync',
  '--disable-domain-reliability', '--no-pings', '--metrics-recording-only',
];

// Each file gzipped once (-9) and sent so when the browser accepts it, as a
// static host sends a page: what a phone downloads, not the bytes on disk.
function gzipped(pageDir) {
  const packed = new Map();
  for (const name of fs.readdirSync(pageDir)) {
    const file = path.join(pageDir, name);
    if (fs.statSync(file).isFile()) packed.set('/' + name, zlib.gzipSync(fs.readFileSync(file), { level: 9 }));
  }
  const types = { '.html': 'text/html; charset=utf-8', '.js': 'text/javascript', '.wasm': 'application/wasm' };
  return (req, res) => {
    let name = new URL(req.url, 'http://127.0.0.1').pathname;
    if (name === '/') name = '/index.html';
    const body = packed.get(name);
    if (!body || !/\bgzip\b/.test(req.headers['accept-encoding'] || '')) return false;
    res.writeHead(200, {
      'Content-Type': types[path.extname(name)] || 'application/octet-stream', 'Content-Encoding': 'gzip',
      'Content-Length': body.length,
    });
    res.end(body);
    return true;
  };
}

function emit(fields) { process.stdout.write(JSON.stringify(fields) + '\n'); }

async function openBrowser() {
  const profile = fs.mkdtempSync(path.join(process.env.HOME || os.tmpdir(), 'chromium-'));
  return launch([...browserArgs, `--user-data-dir=${profile}`]);
}

// A slow phone on a mobile network, as Chrome's own presets describe one.
async function slowPhone(page) {
  const cdp = await page.target().createCDPSession();
  await cdp.send('Network.enable');
  await cdp.send('Network.emulateNetworkConditions', {
    offline: false, latency: 60, downloadThroughput: 9e6 / 8, uploadThroughput: 9e6 / 8,
  });
  await cdp.send('Emulation.setCPUThrottlingRate', { rate: 4 });
  return cdp;
}

async function firstPicture(pageDir, runs) {
  const server = await serve(pageDir, gzipped(pageDir));
  const url = `http://127.0.0.1:${server.address().port}/`;
  const browser = await openBrowser();
  try {
    for (const network of ['loopback', 'slow-phone']) {
      // One run unmeasured first: chromium's own start-up (its first
      // renderer, the wasm compiler's warm-up) is not the page's.
      for (let run = 0; run <= runs; run++) {
        // A first visit each time: a context of its own has no cache, no
        // saved settings and no service worker (which would answer every
        // file from its cache, past the network's emulation).
        const context = await browser.createBrowserContext();
        const errors = [];
        const page = await phonePage(context, errors);
        await page.setCacheEnabled(false);
        const cdp = network === 'slow-phone' ? await slowPhone(page) : null;
        await page.goto(url, { waitUntil: 'load', timeout: 60000 });
        await page.waitForFunction(() => window.ludo && window.ludo.firstPicture > 0, { timeout: 60000 });
        const got = await page.evaluate(() => ({
          ms: window.ludo.firstPicture, screen: window.ludo.firstPictureScreen,
          bytes: performance.getEntriesByType('resource').reduce((s, e) => s + e.transferSize, 0) +
                 performance.getEntriesByType('navigation').reduce((s, e) => s + e.transferSize, 0),
        }));
        if (cdp) await cdp.detach();
        await page.close();
        await context.close();
        if (errors.length) throw new Error(errors.join('; '));
        if (run > 0) emit({ figure: 'first_picture_ms', network, run, value: +got.ms.toFixed(1), screen: got.screen, transferred: got.bytes });
      }
    }
  } finally {
    await browser.close();
    server.close();
  }
}

// The browser's process and all it started, from /proc.
function descendants(root) {
  const parent = new Map();
  for (const name of fs.readdirSync('/proc')) {
    if (!/^\d+$/.test(name)) continue;
    try { parent.set(+name, +stat(+name)[1]); } catch (e) { /* gone meanwhile */ }
  }
  const all = new Set([root]);
  for (let grew = true; grew;) {
    grew = false;
    for (const [pid, ppid] of parent) if (!all.has(pid) && all.has(ppid)) { all.add(pid); grew = true; }
  }
  return all;
}

// /proc/PID/stat from its state on (fields 3...), as the name may hold spaces.
function stat(pid) {
  const s = fs.readFileSync(`/proc/${pid}/stat`, 'utf8');
  return s.slice(s.lastIndexOf(')') + 2).split(' ');
}

// Which of chromium's processes: its --type (renderer, gpu-process, ...), or the browser's own.
function kindOf(pid) {
  try {
    const m = /--type=([a-z-]+)/.exec(fs.readFileSync(`/proc/${pid}/cmdline`, 'utf8').replace(/\0/g, ' '));
    const utility = /--utility-sub-type=([A-Za-z.]+)/.exec(fs.readFileSync(`/proc/${pid}/cmdline`, 'utf8').replace(/\0/g, ' '));
    return m ? m[1] + (utility ? ':' + utility[1].split('.').pop() : '') : 'browser';
  } catch (e) { return 'gone'; }
}

// Clock ticks of user and system time for each process of the tree.
function ticks(root) {
  const out = new Map();
  for (const pid of descendants(root)) {
    try { const f = stat(pid); out.set(pid, +f[11] + +f[12]); } catch (e) { /* gone meanwhile */ }
  }
  return out;
}

async function cpu(pageDir, runs, seconds, args, screen) {
  const hz = +process.env.CLK_TCK || 100;  // what /proc counts in
  const server = await serve(pageDir, gzipped(pageDir));
  const query = args.map((a) => 'arg=' + encodeURIComponent(a)).join('&');
  const url = `http://127.0.0.1:${server.address().port}/${query ? '?' + query : ''}`;
  try {
    for (let run = 1; run <= runs; run++) {
      // A fresh browser each run: nothing from the run before is still busy.
      const browser = await openBrowser();
      try {
        const errors = [];
        const page = await phonePage(browser, errors);
        await page.goto(url, { waitUntil: 'load' });
        await page.waitForFunction((s) => window.ludo && window.ludo.screen === s && window.ludo.pending === 0,
                                   { timeout: 30000 }, screen);
        await sleep(3000);  // the board's entrance is over, and the dice waits for the player
        const root = browser.process().pid;
        const framesBefore = await page.evaluate(() => window.ludo.frames);
        const before = ticks(root);
        const t0 = process.hrtime.bigint();
        await sleep(seconds * 1000);
        const after = ticks(root);
        const wall = Number(process.hrtime.bigint() - t0) / 1e9;
        const state = await page.evaluate(() => ({ frames: window.ludo.frames, screen: window.ludo.screen }));
        if (errors.length) throw new Error(errors.join('; '));
        let used = 0;
        const byKind = {};
        for (const [pid, t] of after) {
          used += t - (before.get(pid) || 0);
          const kind = kindOf(pid);
          byKind[kind] = +((byKind[kind] || 0) + (100 * (t - (before.get(pid) || 0)) / hz / wall)).toFixed(2);
        }
        emit({
          figure: 'cpu_percent', program: 'browser', run, value: +(100 * used / hz / wall).toFixed(2), processes: after.size,
          frames_per_second: +((state.frames - framesBefore) / wall).toFixed(1), screen: state.screen, by_process: byKind,
        });
      } finally {
        await browser.close();
      }
    }
  } finally {
    server.close();
  }
}

async function main() {
  const [what, pageDir, runs, ...rest] = process.argv.slice(2);
  if (!pageDir || !fs.existsSync(path.join(pageDir, 'index.html'))) {
    console.error('usage: page.js first-picture|cpu PAGE_DIR RUNS [SECONDS [ARG...]] (PAGE_DIR holds index.html)');
    process.exit(2);
  }
  if (what === 'first-picture') await firstPicture(pageDir, +runs || 5);
  else if (what === 'cpu') {
    const args = rest.slice(1);
    // The screen waited for: the one --screen names, else a match's board.
    const named = args.indexOf('--screen');
    await cpu(pageDir, +runs || 3, +rest[0] || 10, args.length ? args : ['--mode', 'computer', '--seats', '4'],
              named >= 0 ? args[named + 1] : 'LudoBoard');
  } else throw new Error('no such figure: ' + what);
}

main().catch((e) => { console.error('page.js: ' + (e && e.stack || e)); process.exit(1); });
