// The page while it loads: on a slow line its bar fills step by step with
// the bytes of the program and its pack, and goes once the game runs; when
// something fails, the panel says what (a browser without WebAssembly, a
// file the server refuses, a download cut off) and the game does not start.
//   node tests/web/loading.js PAGE_DIR OUT_DIR
// puppeteer-core is found through NODE_PATH; CHROMIUM names the browser.
'use strict';
const fs = require('fs');
const path = require('path');
const { serve, launch, phonePage, waitForScreen, sleep, checks, runMain } = require('./support/browser');

const pageDir = path.resolve(process.argv[2] || 'build/web');
const outDir = path.resolve(process.argv[3] || '.');

// How each case breaks the page, and what its panel must say.
const failures = [
  { name: 'no-webassembly', before: () => { delete window.WebAssembly; }, says: /no WebAssembly/ },
  { name: 'wasm-404', refuse: '/ludo.wasm', says: /ludo\.wasm .*HTTP 404/ },
  { name: 'data-cut-off', cut: '/ludo.data', says: /ludo\.data .*cut off after \d+ bytes/ },
  { name: 'script-404', refuse: '/ludo.js', says: /ludo\.js could not be loaded/ },
];

async function main() {
  const { check, finish } = checks();
  let breaking = {};
  const server = await serve(pageDir, (req, res) => {
    const name = new URL(req.url, 'http://127.0.0.1').pathname;
    if (name === breaking.refuse) {
      res.writeHead(404);
      res.end();
      return true;
    }
    if (name === breaking.cut) {
      // The length of the whole file promised, half of it sent, the connection dropped.
      const body = fs.readFileSync(path.join(pageDir, name));
      res.writeHead(200, { 'Content-Type': 'application/octet-stream', 'Content-Length': body.length });
      res.write(body.subarray(0, body.length >> 1), () => setTimeout(() => res.destroy(), 200));
      return true;
    }
    return false;
  });
  const url = `http://127.0.0.1:${server.address().port}/`;
  const browser = await launch();
  try {
    for (const f of failures) {
      breaking = f;
      const context = await browser.createBrowserContext();
      const page = await phonePage(context, []);
      if (f.before) await page.evaluateOnNewDocument(f.before);
      await page.goto(url, { waitUntil: 'load' });
      try {
        await page.waitForFunction(() => getComputedStyle(document.getElementById('failure')).display !== 'none', { timeout: 15000 });
      } catch (e) { /* told below */ }
      await sleep(1000);  // a game that starts anyway would have drawn by now
      const shown = await page.evaluate(() => ({
        panel: getComputedStyle(document.getElementById('failure')).display !== 'none',
        text: document.getElementById('failure-text').textContent,
        loading: getComputedStyle(document.getElementById('status')).display !== 'none',
        frames: window.ludo ? window.ludo.frames : 0,
      }));
      await page.screenshot({ path: path.join(outDir, `loading-${f.name}.png`) });
      check(shown.panel && f.says.test(shown.text), `${f.name}: the panel ${shown.panel ? 'says "' + shown.text + '"' : 'is not shown'}`);
      check(!shown.loading && shown.frames === 0, `${f.name}: the loading bar ${shown.loading ? 'still shows' : 'is gone'}, ${shown.frames} frames drawn`);
      await context.close();
    }

    // About 3 s of downloads on a slow line: the bar's share as it rises.
    breaking = {};
    const context = await browser.createBrowserContext();
    const errors = [];
    const page = await phonePage(context, errors);
    const cdp = await page.createCDPSession();
    await cdp.send('Network.emulateNetworkConditions',
                   { offline: false, latency: 40, downloadThroughput: 300 * 1024, uploadThroughput: 300 * 1024 });
    // Every value the bar is given, as it is given: a busy machine draws few
    // frames, and the last value may be set and hidden between two of them.
    await page.evaluateOnNewDocument(() => {
      window.barSeen = [];
      new MutationObserver(() => {
        const status = document.getElementById('status');
        if (!status || !status.hasAttribute('aria-valuenow')) return;
        const v = +status.getAttribute('aria-valuenow');
        if (window.barSeen[window.barSeen.length - 1] !== v) window.barSeen.push(v);
      }).observe(document, { subtree: true, attributes: true, attributeFilter: ['aria-valuenow'] });
    });
    await page.goto(url, { waitUntil: 'load' });
    await waitForScreen(page, 'Splash', 60000);
    const seen = await page.evaluate(() => window.barSeen);
    const between = new Set(seen.filter((v) => v > 0 && v < 100));
    const rising = seen.every((v, i) => i === 0 || v >= seen[i - 1]);
    check(between.size >= 5 && rising && seen[seen.length - 1] === 100,
          `on a slow line the bar showed ${JSON.stringify([...new Set(seen)])}`);
    const gone = await page.evaluate(() => getComputedStyle(document.getElementById('status')).display === 'none');
    check(gone, 'the loading bar still shows over the game');
    check(errors.length === 0, 'the page reported:\n  ' + errors.join('\n  '));
    await context.close();
    console.log(JSON.stringify({ failures: failures.length, barSteps: between.size }));
  } finally {
    await browser.close();
    server.close();
  }
  finish('loading');
}

runMain('loading', main);
