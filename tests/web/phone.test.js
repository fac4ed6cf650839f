// The page on a phone (touch, a coarse pointer, a dense screen): the city name is typed through a text
// box the player taps, so that the on-screen keyboard and the input method work, and the first tap's
// full screen and landscape lock leave no error where the browser lacks them.
'use strict';

const { test } = require('node:test');
const assert = require('node:assert/strict');
const h = require('./harness');

// A landscape phone in CSS pixels: 16:9, so the game draws 1280x720 and shows it at three quarters.
const phone = { viewport: { width: 960, height: 540 }, deviceScaleFactor: 2, isMobile: true, hasTouch: true };
const scale = phone.viewport.width / h.viewport.width;
// Centres on the 1280x720 drawing: the city name field, the name's OK button, the sky.
const nameField = { x: 130 * scale, y: 659 * scale };
const nameOk = { x: 329 * scale, y: 659 * scale };
const sky = { x: h.skyPoint.x * scale, y: h.skyPoint.y * scale };

const run = h.siteAndBrowser();

const typingInBox = () => document.activeElement && document.activeElement.id === 'name-entry';

async function framesPass(page, n) {
  const frames = await page.evaluate(() => window.tremor.frames());
  await page.waitForFunction((f) => window.tremor.frames() > f, frames + n);
}

test('on a phone, a tap on the city name gives a text box whose committed text becomes the name the game shows and stores', async () => {
  const context = await run.browser.newContext(phone);
  try {
    const { page, errors } = await h.openGame(context, run.site.url, 'scene=scene-main');
    await h.waitWatch(page, 'cityNameText:text', (t) => t === 'Tremor');
    assert.equal(await page.evaluate(() => matchMedia('(pointer: coarse)').matches), true);

    await page.touchscreen.tap(nameField.x, nameField.y);
    await page.waitForFunction(typingInBox);
    assert.equal(await page.inputValue('#name-entry'), 'Tremor');
    await page.fill('#name-entry', '');
    await page.keyboard.insertText('台北市');
    await h.waitWatch(page, 'cityNameText:text', (t) => t === '台北市');

    // What the input method is still composing stays in the box; the committed character reaches the game.
    const cdp = await context.newCDPSession(page);
    await cdp.send('Input.imeSetComposition', { text: 'ㄉㄨㄥ', selectionStart: 3, selectionEnd: 3 });
    await framesPass(page, 3);
    assert.equal(await page.inputValue('#name-entry'), '台北市ㄉㄨㄥ');
    assert.equal(await page.evaluate(() => window.tremor.watch('cityNameText:text')), '台北市');
    await cdp.send('Input.insertText', { text: '東' });
    await h.waitWatch(page, 'cityNameText:text', (t) => t === '台北市東');

    // The field's limit (16 characters) holds, and the box shows what the field kept.
    await page.fill('#name-entry', 'Kaohsiung Harbour City');
    await h.waitWatch(page, 'cityNameText:text', (t) => t === 'Kaohsiung Harbou');
    assert.equal(await page.inputValue('#name-entry'), 'Kaohsiung Harbou');

    // The game's OK button stores the name and ends the typing; the box lets go of the keyboard.
    await page.fill('#name-entry', '台北市東區');
    await h.waitWatch(page, 'cityNameText:text', (t) => t === '台北市東區');
    await page.touchscreen.tap(nameOk.x, nameOk.y);
    await h.waitWatch(page, 'store:cityNameP', (v) => v === '台北市東區');
    await page.waitForFunction(() => !document.activeElement || document.activeElement.id !== 'name-entry');
    assert.deepEqual(errors, []);
  } finally {
    await context.close();
  }
});

test('Return and Escape end the typing as in the desktop game, and so does a tap elsewhere in the game', async () => {
  const context = await run.browser.newContext(phone);
  try {
    const { page, errors } = await h.openGame(context, run.site.url, 'scene=scene-main');
    await h.waitWatch(page, 'cityNameText:text', (t) => t === 'Tremor');
    const notTyping = () => !document.activeElement || document.activeElement.id !== 'name-entry';

    let name = 'Tremor';
    for (const key of ['Enter', 'Escape']) {
      await page.touchscreen.tap(nameField.x, nameField.y);
      await page.waitForFunction(typingInBox);
      await page.keyboard.insertText(key[0]);
      name += key[0];
      await h.waitWatch(page, 'cityNameText:text', (t) => t === name);
      await page.keyboard.press(key);
      await page.waitForFunction(notTyping);
      await page.keyboard.type('x'); // no field takes keys now
      await framesPass(page, 5);
      assert.equal(await page.evaluate(() => window.tremor.watch('cityNameText:text')), name, key);
    }
    assert.equal(await page.evaluate(() => window.tremor.watch('store:cityNameP')), null, 'only the OK button stores');

    await page.touchscreen.tap(nameField.x, nameField.y);
    await page.waitForFunction(typingInBox);
    await page.touchscreen.tap(sky.x, sky.y);
    await page.waitForFunction(notTyping);
    await page.keyboard.type('y');
    await framesPass(page, 5);
    assert.equal(await page.evaluate(() => window.tremor.watch('cityNameText:text')), name);
    assert.deepEqual(errors, []);
  } finally {
    await context.close();
  }
});

// The first tap asks for full screen and the landscape lock (and, on iOS, for motion): as the browser
// has them, and with all three missing or refusing, the game starts with no error.
test('the first tap on a phone leaves no error whether full screen, the landscape lock and motion permission are there or not', async () => {
  const cases = [
    { name: 'as the browser has them', strip: false },
    { name: 'missing or refusing', strip: true },
  ];
  for (const c of cases) {
    const context = await run.browser.newContext(phone);
    try {
      if (c.strip) {
        await context.addInitScript(() => {
          delete Element.prototype.requestFullscreen;
          Object.defineProperty(Document.prototype, 'fullscreenEnabled', { configurable: true, get: () => undefined });
          if (window.ScreenOrientation) delete ScreenOrientation.prototype.lock;
          DeviceMotionEvent.requestPermission = () => Promise.reject(new Error('denied'));
        });
      }
      const { page, errors } = await h.openGame(context, run.site.url);
      await page.touchscreen.tap(sky.x, sky.y);
      await framesPass(page, 10);
      assert.deepEqual(errors, [], c.name);
      assert.equal(await page.evaluate(() => window.tremor.watch('scene')), 'scene-title', c.name);
    } finally {
      await context.close();
    }
  }
});
