// The page as an installed app: its first visit installs the service worker,
// which keeps every file of the page and lets the game's web services
// through; a new build's worker replaces it and its cache; the manifest parses and its icons are there; the text is in the
// page's own Noto Sans, measured only once it was in; and with the server
// gone and the browser offline, a reload still starts the game from the
// worker's cache, a tap still opens a panel, and the tutorial shows its
// lesson pictures.
//   node tests/web/offline.js PAGE_DIR OUT_DIR
// puppeteer-core is found through NODE_PATH; CHROMIUM names the browser.
'use strict';
const fs = require('fs');
const http = require('http');
const path = require('path');
const { serve, launch, phonePage, waitForScreen, sleep, look, checks, runMain } = require('./support/browser');

const pageDir = path.resolve(process.argv[2] || 'build/web');
const outDir = path.resolve(process.argv[3] || '.');
// Every file the build put beside the page is one to keep (its build tree is a folder).
const pageFiles = fs.readdirSync(pageDir).filter((f) => f !== 'sw.js' && fs.statSync(path.join(pageDir, f)).isFile());
const lessons = JSON.parse(fs.readFileSync(path.join(__dirname, '../../content/data/lessons.json'), 'utf8')).lessons;

const get = (url) => new Promise((resolve, reject) => {
  http.get(url, (res) => {
    const parts = [];
    res.on('data', (d) => parts.push(d));
    res.on('end', () => resolve({ status: res.statusCode, body: Buffer.concat(parts) }));
  }).on('error', reject);
});
// A PNG's width and height from its header, or null when it is none.
const pngSize = (b) => b.length > 24 && b.readUInt32BE(0) === 0x89504e47 && b.toString('latin1', 12, 16) === 'IHDR'
  ? `${b.readUInt32BE(16)}x${b.readUInt32BE(20)}` : null;

async function main() {
  const { check, finish } = checks();
  // The game's web services stand for any request that is not the page's:
  // each answer is new, so one kept by the worker would show.
  // The font comes late, as on a slow line, so that a game started before
  // it is in measures its text in another.
  let served = 0;
  let rebuilt = false;  // the worker as a new build of the same files writes it
  const server = await serve(pageDir, (req, res) => {
    if (rebuilt && req.url === '/sw.js') {
      res.writeHead(200, { 'Content-Type': 'text/javascript' });
      res.end(fs.readFileSync(path.join(pageDir, 'sw.js'), 'utf8').replace(/ludo-[0-9a-f]{16}/, 'ludo-0000000000000000'));
      return true;
    }
    if (/\.woff2$/.test(req.url)) {
      const file = path.join(pageDir, path.basename(req.url));
      if (!fs.existsSync(file)) return false;
      setTimeout(() => { res.writeHead(200, { 'Content-Type': 'font/woff2' }); res.end(fs.readFileSync(file)); }, 3000);
      return true;
    }
    if (!req.url.startsWith('/service/')) return false;
    res.writeHead(200, { 'Content-Type': 'text/plain' });
    res.end(String(++served));
    return true;
  });
  const url = `http://127.0.0.1:${server.address().port}/`;
  const browser = await launch();
  const errors = [];
  try {
    const page = await phonePage(browser, errors);
    const cdp = await page.createCDPSession();

    // First visit: the game starts from the network and the worker keeps every file.
    await page.goto(url, { waitUntil: 'load' });
    await waitForScreen(page, 'GameSelection');
    await page.waitForFunction(() => navigator.serviceWorker.controller, { timeout: 20000 });
    const kept = await page.evaluate(async () => {
      const names = await caches.keys();
      const files = names.length ? (await (await caches.open(names[0])).keys()).map((r) => new URL(r.url).pathname.slice(1)) : [];
      return { names, files };
    });
    check(kept.names.length === 1 && /^ludo-[0-9a-f]{16}$/.test(kept.names[0]), `the caches are ${JSON.stringify(kept.names)}`);
    const missing = pageFiles.filter((f) => !kept.files.includes(f));
    check(missing.length === 0, `the worker did not keep ${missing.join(', ')}`);

    // The worker's page asks the game's web services, and each answer comes from the server.
    const answers = await page.evaluate(async () => {
      const ask = async () => (await fetch('service/ping')).text();
      return [await ask(), await ask()];
    });
    check(served === 2 && answers.join() === '1,2', `two requests to a web service reached the server ${served} times, answered ${answers}`);

    // The manifest as the browser reads it, its icons as the server has them.
    const manifest = await cdp.send('Page.getAppManifest');
    check(manifest.errors.length === 0, 'the manifest has errors: ' + JSON.stringify(manifest.errors));
    let m = {};
    try { m = JSON.parse(manifest.data); } catch (e) { check(false, 'the manifest is not JSON: ' + e.message); }
    check(m.name === 'Ludo' && m.short_name && m.start_url === '.' && ['fullscreen', 'standalone'].includes(m.display) &&
          m.orientation === 'portrait' && m.background_color === '#080a16' && m.theme_color === '#080a16',
          'the manifest says ' + manifest.data);
    const sizes = [];
    for (const icon of m.icons || []) {
      const got = await get(new URL(icon.src, manifest.url).href);
      const size = pngSize(got.body);
      sizes.push(size);
      check(got.status === 200 && size === icon.sizes, `icon ${icon.src} is HTTP ${got.status}, ${size || 'no PNG'}, not ${icon.sizes}`);
    }
    check(sizes.includes('192x192') && sizes.includes('512x512'), `the manifest's icons are ${sizes.join(', ') || 'none'}`);
    const installable = await cdp.send('Page.getInstallabilityErrors');
    check(installable.installabilityErrors.length === 0,
          'chromium would not install the page: ' + JSON.stringify(installable.installabilityErrors));

    // The text is in our Noto Sans, both weights, and the sizes the game
    // keeps of its lines are those of that font, not of one before it.
    const font = await page.evaluate(() => {
      const faces = [...document.fonts].filter((f) => f.family.replace(/"/g, '') === 'Noto Sans' && f.status === 'loaded')
        .map((f) => f.weight);
      const files = performance.getEntriesByType('resource').map((e) => new URL(e.name).pathname).filter((p) => /\.woff2$/.test(p));
      const ctx = document.createElement('canvas').getContext('2d');
      const stale = Object.entries(LudoPage.fonts).filter(([f, kept]) => {
        ctx.font = f;
        const t = ctx.measureText('Hg');
        return Math.abs(t.fontBoundingBoxAscent - kept[0]) > 0.01 || Math.abs(t.fontBoundingBoxDescent - kept[1]) > 0.01;
      }).map(([f]) => f);
      return { check: document.fonts.check('16px "Noto Sans"') && document.fonts.check('bold 16px "Noto Sans"'),
               faces, files, measured: Object.keys(LudoPage.fonts).length, stale };
    });
    check(font.check && font.faces.includes('400') && font.faces.includes('700'),
          `Noto Sans is not in: ${JSON.stringify(font)}`);
    check(font.files.includes('/noto-sans-regular.woff2') && font.files.includes('/noto-sans-bold.woff2'),
          'the page did not load its own font files: ' + font.files.join(', '));
    check(font.measured > 0 && font.stale.length === 0,
          `of ${font.measured} line heights kept, these were measured in another font: ${font.stale.join('; ')}`);

    // A new build: once its page has started, the new worker takes over and
    // the old build's cache goes.
    rebuilt = true;
    await page.reload({ waitUntil: 'load' });
    await waitForScreen(page, 'GameSelection');
    let updated = [];
    try {
      await page.waitForFunction(async () => (await caches.keys()).join() === 'ludo-0000000000000000', { timeout: 15000 });
    } catch (e) { /* told below */ }
    updated = await page.evaluate(() => caches.keys());
    check(updated.join() === 'ludo-0000000000000000', `after a new build the caches are ${JSON.stringify(updated)}`);

    // Offline: no server, nothing in the browser's own cache, no network.
    await cdp.send('Network.clearBrowserCache');
    server.closeAllConnections();
    await new Promise((r) => server.close(r));
    await page.setOfflineMode(true);
    const online = errors.length;  // from here on the page's web service and probe are out of reach
    const fromWorker = {};
    page.on('response', (r) => { fromWorker[new URL(r.url()).pathname] = r.fromServiceWorker(); });
    await page.reload({ waitUntil: 'load' });
    await waitForScreen(page, 'GameSelection');
    for (const f of ['/', '/ludo.js', '/ludo.wasm', '/ludo.data', '/noto-sans-regular.woff2']) {
      check(fromWorker[f] === true, `offline, ${f} came ${f in fromWorker ? 'from elsewhere' : 'not at all'}`);
    }
    await sleep(1500);
    const selection = await look(page);
    await page.touchscreen.tap(540 / 3, 520 / 3);
    await sleep(1500);
    const after = await look(page, selection.sample);
    await page.screenshot({ path: path.join(outDir, 'offline-after-tap.png') });
    check(selection.notBars > 0.9, `offline, only ${(100 * selection.notBars).toFixed(1)}% of the selection screen is drawn`);
    check(after.changed > 0.05, `offline, a tap on the first mode button changed ${(100 * after.changed).toFixed(1)}% of the screen`);

    // The tutorial, still offline: every lesson's picture is in the pack and
    // the first page draws its own, not the placeholder of a missing one.
    await page.goto(url + '?arg=--screen&arg=InfoScreen', { waitUntil: 'load' });
    await waitForScreen(page, 'InfoScreen');
    await sleep(1000);
    const tutorial = await page.evaluate(() => {
      const c = document.getElementById('screen');
      const px = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
      let placeholder = 0;
      for (let i = 0; i < px.length; i += 4) if (px[i] > 240 && px[i + 1] < 16 && px[i + 2] > 240) placeholder++;
      return { placeholder, packed: FS.readdir('/content/pictures/lessons').filter((f) => f[0] !== '.').sort() };
    });
    await page.screenshot({ path: path.join(outDir, 'offline-tutorial.png') });
    const wanted = lessons.map((l) => l.name + '.webp').sort();
    check(JSON.stringify(tutorial.packed) === JSON.stringify(wanted),
          `the pack's lesson pictures are ${tutorial.packed.join(', ') || 'none'}, not ${wanted.join(', ')}`);
    check(tutorial.placeholder === 0, `the tutorial's first page shows ${tutorial.placeholder} pixels of a missing picture`);

    const unexpected = errors.filter((e, i) => i < online ||
      !(/request failed: http:\/\/127\.0\.0\.1:\d+\/(games\/android\/fourpawns\/.*)?$/.test(e) ||
        /ERR_INTERNET_DISCONNECTED/.test(e)));  // the game's web service and its probe of the server
    check(unexpected.length === 0, 'the page reported:\n  ' + unexpected.join('\n  '));
    console.log(JSON.stringify({ cache: kept.names[0], updated: updated[0], files: kept.files.length, lessons: tutorial.packed.length,
                                 fontLines: font.measured, changedByTap: +after.changed.toFixed(3) }));
  } finally {
    await browser.close();
    server.close();
  }
  finish('offline');
}

runMain('offline', main);
