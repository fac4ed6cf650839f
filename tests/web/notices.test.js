// What the page tells the game about the device: the battery's level (the Battery Status API, else
// full), the page hidden and shown again (the pause notice), and the window's focus (the focus notice).
'use strict';

const { test } = require('node:test');
const assert = require('node:assert/strict');
const h = require('./harness');

const run = h.siteAndBrowser();

async function framesPass(page, n) {
  const frames = await page.evaluate(() => window.tremor.frames());
  await page.waitForFunction((f) => window.tremor.frames() > f, frames + n);
}

// The city's first start warns of a battery below 15 %, with the level in its panel, whose shade then
// covers the city name.
test('the battery panel opens at the city\'s start on a low battery, and stays shut on a full one or without the Battery Status API', async () => {
  const cases = [
    { name: 'battery at 7 %', level: 0.07, open: true },
    { name: 'battery at 90 %', level: 0.9, open: false },
    { name: 'no Battery Status API', level: null, open: false },
  ];
  for (const c of cases) {
    const context = await run.browser.newContext({ viewport: h.viewport, deviceScaleFactor: 1 });
    try {
      await context.addInitScript((level) => {
        if (level === null) {
          delete Navigator.prototype.getBattery;
          delete navigator.getBattery;
          return;
        }
        const battery = Object.assign(new EventTarget(), { level, charging: false, chargingTime: Infinity, dischargingTime: 3600 });
        navigator.getBattery = () => Promise.resolve(battery);
      }, c.level);
      const { page, errors } = await h.openGame(context, run.site.url, 'scene=scene-main');
      await framesPass(page, 10);
      assert.equal(await page.evaluate(() => typeof navigator.getBattery), c.level === null ? 'undefined' : 'function', c.name);
      assert.equal(await page.evaluate(() => window.tremor.watch('Menu03:animator.lowBattery_open')), c.open, c.name);
      if (c.open) assert.equal(await page.evaluate(() => window.tremor.watch('batteryText:text')), ' 7', c.name);
      // The panel's shade covers the city name: the page's text box over the name goes with it.
      await page.waitForFunction((open) => document.getElementById('name-entry').hidden === open, c.open);
      assert.deepEqual(errors, [], c.name);
    } finally {
      await context.close();
    }
  }
});

// Headless Chromium keeps every tab visible, so the page's visibility is set by hand; the focus is the
// browser's own: another tab brought to the front takes it, bringing the game back returns it.
test('hiding the page gives the pause notice, and the focus coming back ends the pause', async () => {
  const context = await run.browser.newContext({ viewport: h.viewport, deviceScaleFactor: 1 });
  try {
    await context.addInitScript(() => {
      Object.defineProperty(Document.prototype, 'visibilityState', { configurable: true, get: () => window.testVisibility || 'visible' });
      Object.defineProperty(Document.prototype, 'hidden', { configurable: true, get: () => window.testVisibility === 'hidden' });
    });
    const { page, errors } = await h.openGame(context, run.site.url, 'scene=scene-main');
    const cdp = await context.newCDPSession(page);
    await cdp.send('Emulation.setFocusEmulationEnabled', { enabled: false });
    const setVisibility = (state) =>
      page.evaluate((s) => {
        window.testVisibility = s;
        document.dispatchEvent(new Event('visibilitychange'));
      }, state);
    const paused = () => page.evaluate(() => window.tremor.watch('Main Camera:UI.isGamePause'));

    await framesPass(page, 5);
    assert.equal(await paused(), false);
    await setVisibility('hidden');
    await h.waitWatch(page, 'Main Camera:UI.isGamePause', (p) => p === true);
    // Shown again, the game runs on; only the focus notice ends its pause.
    await setVisibility('visible');
    await framesPass(page, 5);
    assert.equal(await paused(), true);

    const targets = await run.browser.newBrowserCDPSession();
    const { targetInfo } = await cdp.send('Target.getTargetInfo');
    const { targetId: other } = await targets.send('Target.createTarget', {
      url: 'about:blank',
      browserContextId: targetInfo.browserContextId,
      newWindow: false,
    });
    await page.waitForFunction(() => !document.hasFocus());
    await framesPass(page, 5);
    assert.equal(await paused(), true, 'losing the focus does not end the pause');
    await targets.send('Target.activateTarget', { targetId: targetInfo.targetId });
    await h.waitWatch(page, 'Main Camera:UI.isGamePause', (p) => p === false);
    await targets.send('Target.closeTarget', { targetId: other });
    assert.deepEqual(errors, []);
  } finally {
    await context.close();
  }
});
