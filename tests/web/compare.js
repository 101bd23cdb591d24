// Each screen the native renderer pictures, drawn by the page at the same
// size, the same seed and the same game time (the page's clock held still
// from its first frame), compared pixel by pixel: no more than 3% of the
// pixels may differ by more than 32 levels in any channel. A failing screen's
// difference is saved to OUT_DIR as compare-NAME-diff.png (the page's picture
// greyed, the differing pixels red, what is left out blue), beside both pictures.
//   node tests/web/compare.js PAGE_DIR OUT_DIR LUDO
// LUDO is the native build's program; puppeteer-core is found through NODE_PATH.
'use strict';
const fs = require('fs');
const os = require('os');
const path = require('path');
const { execFileSync } = require('child_process');
const { serve, launch, phonePage, checks, runMain } = require('./support/browser');

const pageDir = path.resolve(process.argv[2] || 'build/web');
const outDir = path.resolve(process.argv[3] || '.');
const ludo = process.argv[4];
const size = { width: 720, height: 1280 };  // 360x640 at a pixel ratio of 2
const maxShare = 0.03, maxLevels = 32;

// As tools/render-screens.sh reaches each of them. The page's pictures of the
// tutorial's board positions are smaller, lossy copies of the native ones
// (made so for the download's size): on a tutorial page their rectangles are
// left out of the comparison, on both sides.
const screens = [
  { name: 'splash', screen: 'Splash', args: ['--screen', 'Splash', '--step', '0.7'] },
  { name: 'title', screen: 'IntroScreen', args: ['--screen', 'IntroScreen', '--step', '2'] },
  { name: 'selection', screen: 'GameSelection', args: ['--screen', 'GameSelection', '--step', '1'] },
  { name: 'selection-computer', screen: 'GameSelection',
    args: ['--screen', 'GameSelection', '--step', '1', '--tap', 'ModeButtons/ComputerButton'] },
  { name: 'selection-local', screen: 'GameSelection',
    args: ['--screen', 'GameSelection', '--step', '1', '--tap', 'ModeButtons/LocalButton', '--tap', 'LocalMode/LocalPlayersButton/LocalP4'] },
  { name: 'tutorial-1', screen: 'InfoScreen', args: ['--screen', 'InfoScreen', '--step', '1'], lessons: 1 },
  { name: 'tutorial-2', screen: 'InfoScreen', args: ['--screen', 'InfoScreen', '--step', '1', '--tap', 'NextButton'], lessons: 2 },
  { name: 'match', screen: 'LudoBoard', args: ['--mode', 'computer', '--seats', '4', '--step', '3'] },
  { name: 'match-pause', screen: 'LudoBoard', args: ['--mode', 'computer', '--seats', '4', '--step', '3', '--tap', 'PauseButton'] },
];

// The native picture, in a home of the test's own (the first run's settings).
function nativePicture(s, file, home) {
  const args = ['--headless', '--size', `${size.width}x${size.height}`, '--seed', '7', '--screenshot', file, ...s.args];
  execFileSync(ludo, args, {
    env: { ...process.env, HOME: home, XDG_DATA_HOME: path.join(home, 'data'), XDG_CACHE_HOME: path.join(home, 'cache'),
           XDG_CONFIG_HOME: path.join(home, 'config') },
    stdio: ['ignore', 'ignore', 'pipe'],
  });
  return fs.readFileSync(file);
}

async function main() {
  const { check, finish } = checks();
  if (!ludo || !fs.existsSync(ludo)) {
    console.error('compare: give the native program as the third argument');
    process.exit(2);
  }
  const home = fs.mkdtempSync(path.join(os.tmpdir(), 'ludo-compare-'));
  const server = await serve(pageDir);
  const base = `http://127.0.0.1:${server.address().port}/`;
  const browser = await launch();
  const errors = [];
  const figures = {};
  try {
    for (const s of screens) {
      const nativeFile = path.join(outDir, `compare-${s.name}-native.png`);
      const png = nativePicture(s, nativeFile, home);
      const page = await phonePage(browser, errors);
      const query = new URLSearchParams([['pace', '0'], ...['--seed', '7', ...s.args].map((a) => ['arg', a])]);
      await page.goto(base + '?' + query, { waitUntil: 'load' });
      // Held still, the page draws again only as pictures come in: settled once none is pending.
      await page.waitForFunction((screen) => window.ludo && window.ludo.frames > 0 && window.ludo.screen === screen &&
                                             window.ludo.pending === 0, { timeout: 20000 }, s.screen);
      await new Promise((r) => setTimeout(r, 300));
      const masks = await page.evaluate((n) => {
        const out = [];
        for (let k = 1; k <= 3; k++) {
          const r = window.ludo.locate(`Pages/Page${n}/Picture/Board${k}`);
          if (r) out.push(r);
        }
        return out;
      }, s.lessons || 0);
      check(!s.lessons || masks.length > 0, `${s.name}: the page shows no board position to leave out`);
      const result = await page.evaluate(async (nativeUrl, maxLevels, masks) => {
        const c = document.getElementById('screen');
        const img = new Image();
        await new Promise((resolve, reject) => { img.onload = resolve; img.onerror = reject; img.src = nativeUrl; });
        if (img.width !== c.width || img.height !== c.height)
          return { error: `the page's canvas is ${c.width}x${c.height}, the native picture ${img.width}x${img.height}` };
        const read = (source) => {
          const copy = document.createElement('canvas');
          copy.width = c.width;
          copy.height = c.height;
          const ctx = copy.getContext('2d');
          ctx.drawImage(source, 0, 0);
          return { copy, ctx, data: ctx.getImageData(0, 0, c.width, c.height) };
        };
        const web = read(c), native = read(img);
        const a = web.data.data, b = native.data.data;
        const diff = web.ctx.createImageData(c.width, c.height);
        // CSS pixels to canvas pixels, the masks' edges included.
        const k = c.width / c.getBoundingClientRect().width;
        const skip = new Uint8Array(c.width * c.height);
        for (const m of masks)
          for (let y = Math.max(0, Math.floor(m.y * k)); y < Math.min(c.height, Math.ceil((m.y + m.height) * k)); y++)
            skip.fill(1, y * c.width + Math.max(0, Math.floor(m.x * k)), y * c.width + Math.min(c.width, Math.ceil((m.x + m.width) * k)));
        let differing = 0, compared = 0;
        for (let i = 0; i < a.length; i += 4) {
          if (skip[i / 4]) {
            diff.data.set([0, 0, 96, 255], i);
            continue;
          }
          compared++;
          const d = Math.max(Math.abs(a[i] - b[i]), Math.abs(a[i + 1] - b[i + 1]), Math.abs(a[i + 2] - b[i + 2]));
          const grey = (a[i] + a[i + 1] + a[i + 2]) / 12;
          const off = d > maxLevels;
          if (off) differing++;
          diff.data[i] = off ? 255 : grey;
          diff.data[i + 1] = off ? 0 : grey;
          diff.data[i + 2] = off ? 0 : grey;
          diff.data[i + 3] = 255;
        }
        web.ctx.putImageData(diff, 0, 0);
        return { share: differing / Math.max(1, compared), diff: web.copy.toDataURL('image/png'), web: c.toDataURL('image/png'),
                 frames: window.ludo.frames };
      }, 'data:image/png;base64,' + png.toString('base64'), maxLevels, masks);
      const save = (url, file) => fs.writeFileSync(path.join(outDir, file), Buffer.from(url.split(',')[1], 'base64'));
      if (result.error) {
        check(false, `${s.name}: ${result.error}`);
      } else {
        figures[s.name] = +(100 * result.share).toFixed(2);
        save(result.web, `compare-${s.name}-web.png`);
        const ok = result.share <= maxShare;
        if (!ok) save(result.diff, `compare-${s.name}-diff.png`);
        check(ok, `${s.name}: ${(100 * result.share).toFixed(2)}% of the pixels differ by more than ${maxLevels} levels ` +
                  `(at most ${100 * maxShare}%); see compare-${s.name}-diff.png`);
      }
      await page.close();
    }
    check(errors.length === 0, 'the page reported:\n  ' + errors.join('\n  '));
    console.log(JSON.stringify({ differingPercent: figures }));
  } finally {
    await browser.close();
    server.close();
    fs.rmSync(home, { recursive: true, force: true });
  }
  finish('compare');
}

runMain('compare', main);
