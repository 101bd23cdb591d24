// What every browser test shares: the page served from 127.0.0.1 on a free
// port, Debian's chromium through puppeteer-core (found on NODE_PATH; it
// downloads no browser) emulating a phone, and looks at the canvas.
'use strict';
const fs = require('fs');
const http = require('http');
const path = require('path');
const puppeteer = require('puppeteer-core');

const types = {
  '.html': 'text/html; charset=utf-8', '.js': 'text/javascript', '.wasm': 'application/wasm',
  '.data': 'application/octet-stream', '.json': 'application/json', '.webmanifest': 'application/manifest+json',
  '.png': 'image/png', '.svg': 'image/svg+xml', '.woff2': 'font/woff2', '.ttf': 'font/ttf', '.otf': 'font/otf',
};

// Serves `root` on 127.0.0.1; `extra(req, res)` may answer a request first
// (returning true), as a test's own web service does.
function serve(root, extra, service = gameService()) {
  root = path.resolve(root);
  const server = http.createServer((req, res) => {
    if (extra && extra(req, res)) return;
    if (service(req, res)) return;
    const name = decodeURIComponent(new URL(req.url, 'http://127.0.0.1').pathname);
    const file = path.join(root, name === '/' ? 'index.html' : name);
    if (!file.startsWith(root + path.sep) || !fs.existsSync(file) || !fs.statSync(file).isFile()) {
      res.writeHead(404);
      res.end();
      return;
    }
    res.writeHead(200, { 'Content-Type': types[path.extname(file)] || 'application/octet-stream' });
    fs.createReadStream(file).pipe(res);
  });
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve(server)));
}

// The game's own web service on the page's server, where the page sends its
// registration and asks for its configuration: an `extra` for serve() that
// answers both and keeps each call ({name: 'register' or 'configuration',
// method, headers, body}) in `calls`.
const gameBase = '/games/android/fourpawns/';
function gameService(calls = [], configuration = '{"cur_ver":"0.0.1"}') {
  const names = { [gameBase + 'php_scripts/registerGamer.php']: 'register', [gameBase + 'json/android_fourpawns.json']: 'configuration' };
  return (req, res) => {
    const name = names[new URL(req.url, 'http://127.0.0.1').pathname];
    if (!name) return false;
    let body = '';
    req.on('data', (d) => { body += d; });
    req.on('end', () => {
      calls.push({ name, method: req.method, headers: req.headers, body });
      res.writeHead(200, { 'Content-Type': name === 'register' ? 'text/plain' : 'application/json' });
      res.end(name === 'register' ? 'registered' : configuration);
    });
    return true;
  };
}

function launch(extraArgs = []) {
  return puppeteer.launch({
    executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
    headless: 'new',
    args: ['--no-sandbox', '--enable-unsafe-swiftshader', '--no-first-run', '--no-default-browser-check', ...extraArgs],
  });
}

const phone = {
  userAgent: 'Mozilla/5.0 (Linux; Android 13; Pixel 7) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/120 Mobile Safari/537.36',
  viewport: { width: 360, height: 640, deviceScaleFactor: 2, isMobile: true, hasTouch: true },
};

// A new page as a phone shows it, its errors collected into `errors`.
async function phonePage(browser, errors) {
  const page = await browser.newPage();
  page.on('pageerror', (e) => errors.push('page error: ' + e.message));
  page.on('console', (m) => { if (m.type() === 'error') errors.push('console: ' + m.text()); });
  // The game's network probe is a no-cors HEAD: chromium drops its opaque
  // answer unread and reports that as an abort, though the probe was answered.
  page.on('requestfailed', (r) => {
    if (r.method() === 'HEAD' && (r.failure() || {}).errorText === 'net::ERR_ABORTED') return;
    errors.push('request failed: ' + r.url());
  });
  page.on('response', (r) => { if (r.status() >= 400) errors.push(`HTTP ${r.status()}: ${r.url()}`); });
  await page.emulate(phone);
  return page;
}

// Resolves once the game shows `screen` with every picture on it in.
function waitForScreen(page, screen, timeout = 20000) {
  return page.waitForFunction((s) => window.ludo && window.ludo.screen === s && window.ludo.pending === 0,
                              { timeout }, screen);
}

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// What the canvas shows now: its size, and how its pixels fall apart from
// the bars' colour (a page that drew nothing is all bars) and from `before`,
// within the top `upTo` of its height.
async function look(page, before, upTo = 1) {
  return page.evaluate((before, upTo) => {
    const c = document.getElementById('screen');
    const copy = document.createElement('canvas');
    copy.width = c.width;
    copy.height = c.height;
    const ctx = copy.getContext('2d');
    ctx.drawImage(c, 0, 0);
    const px = ctx.getImageData(0, 0, c.width, c.height).data;
    let notBars = 0, changed = 0, n = 0;
    const sample = [];
    const end = 4 * c.width * Math.round(c.height * upTo);
    for (let i = 0; i < end; i += 4 * 7) {  // every seventh pixel is plenty
      const r = px[i], g = px[i + 1], b = px[i + 2];
      if (Math.abs(r - 8) + Math.abs(g - 10) + Math.abs(b - 22) > 24) notBars++;
      if (before && Math.abs(r - before[3 * n]) + Math.abs(g - before[3 * n + 1]) + Math.abs(b - before[3 * n + 2]) > 24) changed++;
      sample.push(r, g, b);
      n++;
    }
    return { width: c.width, height: c.height, notBars: notBars / n, changed: changed / n, sample, ludo: window.ludo };
  }, before || null, upTo);
}

// Collects failed checks; `finish(name)` prints them and sets the exit code.
function checks() {
  const failures = [];
  return {
    check: (ok, what) => { if (!ok) failures.push(what); },
    failures,
    finish: (name) => {
      for (const f of failures) console.error(name + ': ' + f);
      if (failures.length) process.exitCode = 1;
    },
  };
}

// A file of the page's saved folder (/ludo, IndexedDB through emscripten's
// IDBFS) as the site keeps it: {text, written} (written in ms), or null.
function keptFile(page, file) {
  return page.evaluate((file) => new Promise((resolve) => {
    const open = indexedDB.open('/ludo');
    open.onerror = () => resolve(null);
    open.onsuccess = () => {
      const db = open.result;
      if (!db.objectStoreNames.contains('FILE_DATA')) return resolve(null);
      const get = db.transaction('FILE_DATA').objectStore('FILE_DATA').get(file);
      get.onsuccess = () => {
        const e = get.result;
        resolve(e && e.contents ? { text: new TextDecoder().decode(e.contents), written: +e.timestamp } : null);
      };
      get.onerror = () => resolve(null);
    };
  }), file);
}

// Runs a test's main(); a throw fails the test with its stack, under the test's name.
function runMain(name, main) {
  main().catch((e) => {
    console.error(name + ': ' + (e && e.stack || e));
    process.exit(1);
  });
}

module.exports = { serve, gameService, launch, phone, phonePage, waitForScreen, sleep, look, checks, keptFile, runMain };
