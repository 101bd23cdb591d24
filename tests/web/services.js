// The browser page's online services on a phone-sized screen, against a web
// service of the test's own on the page's server (127.0.0.1): the
// registration and the configuration reach it with the device id, which a
// reload keeps and another browser profile does not share; offline, the game
// says it lost the network and sends no probe, and online again it comes
// back; the share button puts the invitation on the clipboard, and where the
// browser has Web Share (stood in for here: Linux chromium has none) hands
// it a PNG of the canvas's size and pixels, within the activation of the
// finger's lift.
//   node tests/web/services.js PAGE_DIR OUT_DIR
// puppeteer-core is found through NODE_PATH; CHROMIUM names the browser.
'use strict';
const path = require('path');
const { serve, gameService, launch, phonePage, waitForScreen, sleep, look, checks, keptFile, runMain } = require('./support/browser');

const pageDir = path.resolve(process.argv[2] || 'build/web');
const outDir = path.resolve(process.argv[3] || '.');

// Resolves once `test()` holds, polled; rejects after `ms` saying `what`.
async function until(test, what, ms = 15000) {
  for (const end = Date.now() + ms; Date.now() < end; await sleep(100)) if (test()) return;
  throw new Error('timed out waiting for ' + what);
}

// The device id file as kept in the site's storage.
const keptId = async (page) => {
  const kept = await keptFile(page, '/ludo/device-id');
  return kept ? kept.text.trim() : null;
};

async function main() {
  const { check, finish } = checks();
  const calls = [], probes = [];
  const registrations = () => calls.filter((c) => c.name === 'register');
  const registration = (k) => registrations()[k];
  const configurations = () => calls.filter((c) => c.name === 'configuration');
  const service = gameService(calls);
  const server = await serve(pageDir, (req, res) => {
    if (req.url === '/' && req.method === 'HEAD') probes.push(Date.now());  // then answered as any server would
    return service(req, res);
  });
  const origin = `http://127.0.0.1:${server.address().port}`;
  const browser = await launch();
  const errors = [];
  try {
    await browser.defaultBrowserContext().overridePermissions(origin, ['clipboard-read', 'clipboard-write', 'clipboard-sanitized-write']);
    const page = await phonePage(browser, errors);
    const said = [];
    page.on('console', (m) => said.push(m.text()));
    const count = (text, from = 0) => said.slice(from).filter((l) => l.includes(text)).length;

    // The registration and the configuration, to the page's own server.
    await page.goto(origin + '/', { waitUntil: 'load' });
    await waitForScreen(page, 'GameSelection');
    await until(() => registrations().length >= 1 && configurations().length >= 1, 'the registration and the configuration');
    const first = registration(0);
    let uid = null;
    try { uid = JSON.parse(first.body).uid; } catch (e) {}
    const type = first.headers['content-type'];
    check(first.method === 'POST' && /^application\/json/.test(type || ''), `the registration came as ${first.method} ${type}`);
    check(/^[0-9a-f]{32}$/.test(uid || ''), `the registration names the device as ${first.body}, not 128 random bits`);
    check(!first.headers.cookie, 'the registration sent cookies');
    check(configurations()[0].method === 'GET', `the configuration was asked for with ${configurations()[0].method}`);
    await until(() => count('data Json') >= 1, 'the configuration to be read');
    check(await keptId(page) === uid, 'the device id is not kept in the site\'s storage');

    // A reload keeps the id; another profile (its own site storage) has one of its own.
    const reloaded = said.length;
    await page.reload({ waitUntil: 'load' });
    await waitForScreen(page, 'GameSelection');
    await until(() => registrations().length >= 2, 'the registration after a reload');
    check(registration(1).body === first.body, `after a reload the registration is ${registration(1).body}, not ${first.body}`);
    const other = await browser.createBrowserContext();
    const otherPage = await phonePage(other, errors);
    await otherPage.goto(origin + '/', { waitUntil: 'load' });
    await until(() => registrations().length >= 3, 'the registration from another profile');
    check(/^\{"uid":"[0-9a-f]{32}"\}$/.test(registration(2).body) && registration(2).body !== first.body,
          `another profile registered as ${registration(2).body}`);
    await other.close();

    // Offline: the game says so at its next check and sends no probe; online again it is back.
    await until(() => count('Internet: online', reloaded) >= 1, 'the game to find the network', 12000);
    const wentOffline = Date.now(), offline = said.length;
    await page.setOfflineMode(true);
    const probesBefore = probes.length;
    await until(() => count('Internet: offline', offline) >= 1, 'the game to see it is offline', 12000);
    const offlineAfterMs = Date.now() - wentOffline;
    await sleep(5500);  // one more check while offline
    check(probes.length === probesBefore, `${probes.length - probesBefore} probes reached the server while the browser was offline`);
    check(count('Internet: online', offline) === 0, 'the game said it was online while the browser was offline');
    const cameBack = Date.now(), online = said.length;
    await page.setOfflineMode(false);
    await until(() => count('Internet: online', online) >= 1, 'the game to find the network again', 12000);
    const onlineAfterMs = Date.now() - cameBack;
    check(probes.length > probesBefore, 'back online, the game found the network without a probe reaching the server');

    // The share button, on the title screen's menu: a player gets there from
    // the rules (opened from a mode panel's info button) with the back key.
    // Positions are of the 1080x1920 screen, a third of that on the page.
    const tap = (x, y) => page.touchscreen.tap(x / 3, y / 3);
    const toTitle = async (p) => {
      await p.touchscreen.tap(540 / 3, 520 / 3);  // "Against the computer"
      await sleep(1500);
      await p.touchscreen.tap(810 / 3, 1540 / 3);  // its info button
      await waitForScreen(p, 'InfoScreen');
      await p.keyboard.press('Escape');
      await waitForScreen(p, 'IntroScreen');
      await sleep(1500);
    };
    const invitation = `Download > ${origin}/store/apps/details?id=com.tarvo.crossroute`;
    await page.bringToFront();
    await toTitle(page);
    await page.evaluate(() => navigator.clipboard.writeText('before'));
    await tap(640, 1560);
    await until(() => count('OnShareGamesClicked') >= 1, 'the share button');
    await sleep(1000);
    await page.screenshot({ path: path.join(outDir, 'services-shared.png') });
    const copied = await page.evaluate(() => navigator.clipboard.readText());
    check(copied === invitation, `the clipboard holds ${JSON.stringify(copied)}, not the invitation`);

    // Where the browser can share files (stood in for), the share sheet gets
    // the picture and the invitation when the finger lifts, not before: the
    // page's activation follows the HTML standard's rule here (a touch
    // activates as it lifts, for five seconds), which this chromium's
    // synthetic touches do not.
    const sharing = await phonePage(browser, errors);
    sharing.on('console', (m) => said.push(m.text()));
    await sharing.evaluateOnNewDocument(() => {
      let lifted = -1e9;
      addEventListener('pointerup', (e) => { if (e.pointerType !== 'mouse') lifted = performance.now(); }, true);
      const activation = { get isActive() { return performance.now() - lifted < 5000; }, get hasBeenActive() { return lifted > 0; } };
      Object.defineProperty(Navigator.prototype, 'userActivation', { get: () => activation, configurable: true });
      window.shared = [];
      navigator.canShare = (d) => !!(d && d.files && d.files.length && d.files.every((f) => f instanceof File));
      navigator.share = (d) => {
        window.shared.push({ active: navigator.userActivation.isActive, text: d.text, file: d.files[0] });
        return Promise.resolve();
      };
    });
    await sharing.goto(origin + '/', { waitUntil: 'load' });
    await waitForScreen(sharing, 'GameSelection');
    await sharing.bringToFront();
    await sleep(1500);
    await toTitle(sharing);
    await sharing.evaluate(() => navigator.clipboard.writeText('before'));
    const shown = await look(sharing);
    // The taps on the way here activated the page for a few seconds: the
    // share comes once that has passed, as a tap would after a pause.
    await sharing.waitForFunction(() => !navigator.userActivation.isActive, { timeout: 10000 });
    await sharing.touchscreen.touchStart(640 / 3, 1560 / 3);
    await until(() => count('OnShareGamesClicked') >= 2, 'the share button with the finger down');
    await sleep(300);
    const early = await sharing.evaluate(() => window.shared.length);
    await sharing.touchscreen.touchEnd();
    await sharing.waitForFunction(() => window.shared.length > 0, { timeout: 5000 });
    const got = await sharing.evaluate(async (upTo) => {
      const s = window.shared[0];
      const bytes = new Uint8Array(await s.file.arrayBuffer());
      const c = document.getElementById('screen');
      const word = (at) => ((bytes[at] << 24) | (bytes[at + 1] << 16) | (bytes[at + 2] << 8) | bytes[at + 3]) >>> 0;
      // The picture against the canvas, above the notice the share puts up.
      let differ = -1;
      try {
        const picture = await createImageBitmap(s.file);
        const a = document.createElement('canvas');
        a.width = c.width; a.height = c.height;
        const actx = a.getContext('2d');
        actx.drawImage(picture, 0, 0);
        const b = document.createElement('canvas');
        b.width = c.width; b.height = c.height;
        const bctx = b.getContext('2d');
        bctx.drawImage(c, 0, 0);
        const h = Math.round(c.height * upTo);
        const pa = actx.getImageData(0, 0, c.width, h).data, pb = bctx.getImageData(0, 0, c.width, h).data;
        let n = 0, off = 0;
        for (let i = 0; i < pa.length; i += 4 * 5, n++)
          if (Math.abs(pa[i] - pb[i]) + Math.abs(pa[i + 1] - pb[i + 1]) + Math.abs(pa[i + 2] - pb[i + 2]) > 24) off++;
        differ = off / n;
      } catch (e) {}
      return {
        active: s.active, text: s.text, type: s.file.type, name: s.file.name, size: bytes.length,
        magic: Array.from(bytes.slice(0, 8)), width: word(16), height: word(20), canvas: [c.width, c.height], differ,
        clipboard: await navigator.clipboard.readText(),
      };
    }, 0.6);
    await sharing.screenshot({ path: path.join(outDir, 'services-shared-sheet.png') });
    check(early === 0, 'the share sheet was asked for while the finger was still down (no activation yet)');
    check(got.active, 'the share sheet was asked for outside the activation of the tap');
    check(got.text === invitation, `the share sheet got the text ${JSON.stringify(got.text)}`);
    check(got.type === 'image/png' && got.magic.join() === '137,80,78,71,13,10,26,10', `the shared file is ${got.type}, starting ${got.magic}`);
    check(got.width === got.canvas[0] && got.height === got.canvas[1], `the picture is ${got.width}x${got.height}, the canvas ${got.canvas}`);
    check(got.differ >= 0 && got.differ < 0.01, `the picture differs from the canvas at ${(100 * got.differ).toFixed(1)}% of the top of the screen`);
    check(got.clipboard === invitation, `with a share sheet the clipboard holds ${JSON.stringify(got.clipboard)}`);
    check(shown.ludo.screen === 'IntroScreen', `the share was made from ${shown.ludo.screen}`);

    check(errors.length === 0, 'the pages reported:\n  ' + errors.join('\n  '));
    console.log(JSON.stringify({ deviceId: uid, probes: probes.length, offlineAfterMs, onlineAfterMs, picture: got.size,
                                 pictureSize: `${got.width}x${got.height}` }));
  } finally {
    await browser.close();
    server.close();
  }
  finish('services');
}

runMain('services', main);
