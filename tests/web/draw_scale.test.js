// The page draws a smaller picture while frames run long and scales it to the window: the picture
// still fills the window and a tap still lands on the widget under the finger.
'use strict';

const { test } = require('node:test');
const assert = require('node:assert/strict');
const h = require('./harness');

const run = h.siteAndBrowser();

function canvasSize(page) {
  return page.evaluate(() => {
    const c = document.getElementById('canvas');
    const box = c.getBoundingClientRect();
    return { width: c.width, height: c.height, shownWidth: box.width, shownHeight: box.height };
  });
}

test('a smaller picture fills the window and taps reach the widget under the pointer', async () => {
  const context = await run.browser.newContext({ viewport: h.viewport, deviceScaleFactor: 1 });
  try {
    const { page, errors } = await h.openGame(context, run.site.url, 'scene=scene-main');
    assert.equal(await h.waitWatch(page, 'cityNameText:text', (t) => t === 'Tremor'), 'Tremor');
    const full = await canvasSize(page);
    assert.equal(full.width, h.viewport.width, 'full speed draws the whole size');

    await page.evaluate(() => Module._tremor_draw_scale(0.5));
    await page.waitForFunction(() => document.getElementById('canvas').width < 1000);
    const half = await canvasSize(page);
    assert.deepEqual(
      [half.width, half.height, half.shownWidth, half.shownHeight],
      [full.width / 2, full.height / 2, full.shownWidth, full.shownHeight],
    );
    // The city's name field at the bottom left, at the same place on the page as at full size.
    await page.mouse.click(129, 658);
    for (let i = 0; i < 'Tremor'.length; i++) await page.keyboard.press('Backspace');
    await page.keyboard.type('Tainan');
    await page.keyboard.press('Enter');
    assert.equal(await h.waitWatch(page, 'cityNameText:text', (t) => t === 'Tainan'), 'Tainan');
    assert.deepEqual(errors, []);
  } finally {
    await context.close();
  }
});
