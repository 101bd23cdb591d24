// Typing a name on the phone: a tap on a name field focuses the page's hidden
// input within the tap (a phone shows its keyboard for nothing else), what is
// typed there reaches the field (letters, Backspace, Enter), the edit's end
// lets the keyboard go, and a tap elsewhere ends an edit as it does natively.
//   node tests/web/typing.js PAGE_DIR OUT_DIR
'use strict';
const path = require('path');
const { serve, launch, phonePage, waitForScreen, sleep, checks, runMain } = require('./support/browser');
const { locate, tap, steady } = require('./support/taps');

const pageDir = path.resolve(process.argv[2] || 'build/web');
const outDir = path.resolve(process.argv[3] || '.');
const field = (k) => `LocalMode/LocalTxtPanel2/Panel/txtPlayer${k}`;
const focused = (page) => page.evaluate(() => (document.activeElement || {}).id === 'typing');

async function main() {
  const { check, finish } = checks();
  const server = await serve(pageDir);
  const browser = await launch();
  const errors = [];
  try {
    const page = await phonePage(browser, errors);
    await page.goto(`http://127.0.0.1:${server.address().port}/`, { waitUntil: 'load' });
    await waitForScreen(page, 'GameSelection');
    await tap(page, 'ModeButtons/LocalButton');
    const first = await steady(page, field(1));
    check(!(await focused(page)), 'the hidden input has the focus before any field was tapped');

    // Each case: what is typed into the first field, and the name it ends
    // with. The keys come faster than frames: what one frame takes of them
    // must keep their order.
    const cases = [
      { keys: ['Anna', 'Backspace', 'e'], name: 'Anne' },            // a tap marks the whole name: typing replaces it
      { keys: ['Backspace', 'Backspace', 'Backspace', 'Backspace', 'Bo'], name: 'Bo' },
      { keys: ['Backspace', 'Backspace'], name: 'Player 1' },        // nothing left: the default name comes back
    ];
    for (const c of cases) {
      await page.touchscreen.tap(first.cx, first.cy);
      check(await focused(page), `a tap on the name field did not focus the page's input (${c.name})`);
      if (c.keys[0] !== 'Anna') {
        // A second tap on the field being edited keeps the name and puts the caret after it.
        await sleep(100);
        await page.touchscreen.tap(first.cx, first.cy);
      }
      for (const k of c.keys) {
        if (k === 'Backspace') await page.keyboard.press('Backspace');
        else await page.keyboard.type(k);
      }
      await page.keyboard.press('Enter');
      await sleep(300);
      const shown = (await locate(page, field(1))).text;
      check(shown === c.name, `typing ${JSON.stringify(c.keys)} left "${shown}", not "${c.name}"`);
      check(!(await focused(page)), `after Enter the page's input keeps the keyboard up (${c.name})`);
    }

    // A tap elsewhere ends the edit: the name typed so far stays, the keyboard goes.
    await page.touchscreen.tap(first.cx, first.cy);
    await page.keyboard.type('Cy', { delay: 20 });
    await sleep(100);
    const title = await locate(page, 'LocalMode/Title');  // the panel itself, where a tap starts nothing
    await page.touchscreen.tap(title.cx, title.cy);
    await sleep(300);
    check((await locate(page, field(1))).text === 'Cy', `a tap away from the field left "${(await locate(page, field(1))).text}"`);
    check(!(await focused(page)), 'a tap away from the field kept the keyboard up');

    // From the keyboard: Tab ends the edit and takes the ring to the next
    // field; Enter there starts its edit (its key comes up in the page's
    // input, as a person's does), and the Enter typed after the name ends it.
    await page.touchscreen.tap(first.cx, first.cy);
    await page.keyboard.type('Di', { delay: 20 });
    await page.keyboard.press('Tab');
    await sleep(300);
    check((await locate(page, field(1))).text === 'Di', `Tab out of the field left "${(await locate(page, field(1))).text}"`);
    check(!(await focused(page)), 'Tab out of the field kept the keyboard up');
    await page.keyboard.down('Enter');
    await sleep(200);
    await page.keyboard.up('Enter');
    check(await focused(page), 'Enter on the next field did not start its edit');
    await page.keyboard.type('Ed', { delay: 20 });
    await page.keyboard.press('Enter');
    await sleep(300);
    check((await locate(page, field(2))).text === 'Ed', `Enter on the second field left "${(await locate(page, field(2))).text}"`);
    check(!(await focused(page)), 'the Enter that ends the name was lost');
    await page.screenshot({ path: path.join(outDir, 'typing.png') });
    check(errors.length === 0, 'the page reported:\n  ' + errors.join('\n  '));
  } finally {
    await browser.close();
    server.close();
  }
  finish('typing');
}

runMain('typing', main);
