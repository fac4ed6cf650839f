// After one visit the service worker has the whole game: with the network gone the page starts again.
'use strict';

const { test } = require('node:test');
const assert = require('node:assert/strict');
const h = require('./harness');

test('the game starts with no network after one visit', async () => {
  const server = await h.serve();
  const browser = await h.launchBrowser();
  try {
    const context = await browser.newContext({ viewport: h.viewport, deviceScaleFactor: 1 });
    const { page } = await h.openGame(context, server.url);
    // The worker takes the page once it has cached every file.
    await page.waitForFunction(() => navigator.serviceWorker.controller !== null, null, { timeout: 60000 });
    await context.setOffline(true);
    await server.stop();
    const errors = h.watchErrors(page);
    await page.reload();
    await page.waitForFunction(() => window.tremor && window.tremor.frames() > 10, null, { timeout: 60000 });
    assert.equal(await page.evaluate(() => window.tremor.watch('scene')), 'scene-title');
    assert.equal(await page.locator('#failure').isHidden(), true);
    assert.deepEqual(errors, []);
  } finally {
    await browser.close();
    await server.stop();
  }
});
