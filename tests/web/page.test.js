// The game's page in Debian's chromium: it loads cleanly, opens the city, shakes from devicemotion,
// follows the language, draws the title as the native build does, and fails with a message.
'use strict';

const { test } = require('node:test');
const assert = require('node:assert/strict');
const { execFileSync } = require('node:child_process');
const fs = require('node:fs');
const path = require('node:path');
const zlib = require('node:zlib');
const h = require('./harness');

const run = h.siteAndBrowser();

async function newContext(options = {}) {
  return run.browser.newContext({ viewport: h.viewport, deviceScaleFactor: 1, ...options });
}

test('the page loads with no console error, opens the city after six taps, and a shake starts a quake', async () => {
  const context = await newContext();
  try {
    const { page, errors } = await h.openGame(context, run.site.url);
    assert.equal(await page.evaluate(() => window.tremor.watch('scene')), 'scene-title');
    assert.equal(await page.locator('#loading').isHidden(), true);
    assert.equal(await page.locator('#failure').isHidden(), true);

    await h.openCity(page);
    assert.equal(await page.evaluate(() => window.tremor.watch('Text_Degree:text')), ' ');
    await h.shake(page, 1.5, 3);
    const magnitude = await h.waitWatch(page, 'Text_Degree:text', (t) => /^\d+$/.test(t));
    assert.ok(Number(magnitude) >= 1 && Number(magnitude) <= 10, 'magnitude ' + magnitude);
    assert.deepEqual(errors, []);
  } finally {
    await context.close();
  }
});

// The city's name is typed on a computer's keyboard as in the desktop game: a press on the field
// focuses it, Backspace takes a character, Return ends the typing.
test('the city name takes what is typed on the keyboard', async () => {
  const context = await newContext();
  try {
    const { page, errors } = await h.openGame(context, run.site.url, 'scene=scene-main');
    assert.equal(await h.waitWatch(page, 'cityNameText:text', (t) => t === 'Tremor'), 'Tremor');
    await page.mouse.click(129, 658);
    for (let i = 0; i < 'Tremor'.length; i++) await page.keyboard.press('Backspace');
    await page.keyboard.type('Taipei');
    await page.keyboard.press('Enter');
    await page.keyboard.type('x');  // after Return the field no longer takes keys
    assert.equal(await h.waitWatch(page, 'cityNameText:text', (t) => t === 'Taipei'), 'Taipei');
    await page.waitForTimeout(300);
    assert.equal(await page.evaluate(() => window.tremor.watch('cityNameText:text')), 'Taipei');
    assert.deepEqual(errors, []);
  } finally {
    await context.close();
  }
});

// devicemotion reports the device's own axes; whichever way the phone is turned to landscape, the
// game gets the sideways acceleration along the screen.
test('device motion reaches the game along the screen, whichever way the phone is turned', async () => {
  const context = await newContext();
  try {
    await context.addInitScript(() => {
      Object.defineProperty(ScreenOrientation.prototype, 'angle', { get: () => window.testAngle || 0 });
    });
    const { page, errors } = await h.openGame(context, run.site.url);
    await h.openCity(page);
    // The device's reading (in g) that means 0.5 g to the screen's right with gravity down the screen.
    const cases = [
      { angle: 0, device: [0.5, 1, 0] },
      { angle: 90, device: [1, -0.5, 0] },
      { angle: 180, device: [-0.5, -1, 0] },
      { angle: 270, device: [-1, 0.5, 0] },
    ];
    for (const c of cases) {
      await page.evaluate(({ angle, device }) => {
        window.testAngle = angle;
        const [x, y, z] = device.map((g) => g * 9.80665);
        window.dispatchEvent(new DeviceMotionEvent('devicemotion', { accelerationIncludingGravity: { x, y, z } }));
      }, c);
      const sideways = await h.waitWatch(page, 'Main Camera:shakeDegreeUI.shake_force', (a) => a !== 0);
      assert.ok(Math.abs(sideways - 0.5) < 1e-4, `angle ${c.angle}: ${sideways} g sideways`);
      await page.evaluate(() => {
        window.testAngle = 0;
        window.dispatchEvent(new DeviceMotionEvent('devicemotion', { accelerationIncludingGravity: { x: 0, y: 9.80665, z: 0 } }));
      });
      await h.waitWatch(page, 'Main Camera:shakeDegreeUI.shake_force', (a) => a === 0);
    }
    assert.deepEqual(errors, []);
  } finally {
    await context.close();
  }
});

test('the title speaks the language of the URL, else the browser\'s first preferred one', async () => {
  const cases = [
    { query: 'lang=zh-TW', locale: 'en-US', chinese: true },
    { query: '', locale: 'zh-TW', chinese: true },
    { query: '', locale: 'en-US', chinese: false },
    { query: 'lang=en', locale: 'zh-TW', chinese: false },
  ];
  for (const c of cases) {
    const context = await newContext({ locale: c.locale });
    try {
      const { page, errors } = await h.openGame(context, run.site.url, c.query);
      const label = JSON.stringify(c);
      const prompt = await page.evaluate(() => window.tremor.watch('t_Wait_or_Click:text'));
      assert.equal(prompt, c.chinese ? '搖晃手機或點擊' : 'Shake the phone or tap', label);
      assert.equal(await page.evaluate(() => document.documentElement.lang), c.chinese ? 'zh-TW' : 'en', label);
      // The start plays the lettering of that language.
      await h.tapSixTimes(page);
      const lettering = c.chinese ? 'title-CBig' : 'title-EBig';
      await h.waitWatch(page, lettering + ':clipPlayer.playing', (p) => p === (c.chinese ? 'title_C' : 'title_E'));
      assert.deepEqual(errors, [], label);
    } finally {
      await context.close();
    }
  }
});

// The title at one moment in both builds. The clouds drift 0.3 units a second from their start, so
// the first cloud's place gives the game time the page's picture shows, and the native runner is
// stepped to that same time. Text is drawn by the same code from the same font, but its
// anti-aliased edges may round differently: at most 0.5 % of the pixels may differ by more than
// 2/255 in a channel.
// One capture: the page's title paused, and the closest native screenshot of the same game time.
async function titleDifference(dir, now) {
  const context = await newContext();
  try {
    const { page } = await h.openGame(context, run.site.url, 'lang=en&seed=1&battery=1&now=' + now);
    await page.addStyleTag({ content: '#hint { display: none !important; }' });
    await page.waitForTimeout(2000);
    assert.equal(await page.evaluate(() => typeof Module.pauseMainLoop), 'function');
    await page.evaluate(() => new Promise((done) => requestAnimationFrame(() => done(Module.pauseMainLoop()))));
    const [cloudX] = await page.evaluate(() => window.tremor.watch('cloud1:position'));
    // The native run takes as many frames as the page ran: some of the title's motion steps per frame.
    const frames = await page.evaluate(() => window.tremor.frames());
    const webShot = path.join(dir, 'web.png');
    await page.screenshot({ path: webShot, clip: { x: 0, y: 0, ...h.viewport } });

    const seconds = (cloudX + 7.5) / 0.3;
    assert.ok(seconds > 1 && seconds < 60, 'game time ' + seconds);
    // The page's frame times vary, so its last frame may sit one frame either side of the native run's
    // even time steps: the closest of the three is the one to compare.
    const webImage = h.readPng(fs.readFileSync(webShot));
    let diff;
    for (const n of [frames - 1, frames, frames + 1]) {
      const nativeShot = path.join(dir, `native-${n}.png`);
      execFileSync(h.nativeGame, [
        '--headless', '--lang', 'en', '--seed', '1', '--battery', '1', '--now', now, '--data', path.join(dir, `data-${n}`),
        '--frames', String(n), '--dt', String(seconds / n), '--size', '1280x720', '--screenshot', nativeShot,
      ], { stdio: ['ignore', 'ignore', 'inherit'] });
      const d = h.compareImages(webImage, h.readPng(fs.readFileSync(nativeShot)), 2);
      if (!diff || d.overShare < diff.overShare) diff = d;
    }
    return diff;
  } finally {
    await context.close();
  }
}

test('the title matches the native headless screenshot', async (t) => {
  const now = '2026-06-01T12:00:00';
  const dir = h.tempDir('shot');
  try {
    const diff = await titleDifference(dir, now);
    t.diagnostic(`${(diff.overShare * 100).toFixed(3)} % of the pixels over 2/255, largest difference ${diff.largest}`);
    assert.ok(diff.overShare <= 0.005, `${(diff.overShare * 100).toFixed(3)} % of the pixels differ by more than 2/255 (largest ${diff.largest})`);
  } finally {
    fs.rmSync(dir, { recursive: true, force: true });
  }
});

test('a module that cannot load or run shows a message, never a blank page', async () => {
  const cases = [
    { broken: 'tremor.js', how: 'missing', text: 'Tremor could not be loaded' },
    { broken: 'tremor.wasm', how: 'garbage', text: 'Tremor stopped with an error' },
  ];
  for (const c of cases) {
    const dir = h.tempDir('broken');
    fs.cpSync(h.site, dir, { recursive: true });
    fs.rmSync(path.join(dir, 'sw.js'));
    if (c.how === 'missing') fs.rmSync(path.join(dir, c.broken));
    else fs.writeFileSync(path.join(dir, c.broken), 'not a module');
    const broken = await h.serve(dir);
    const context = await newContext();
    try {
      const page = await context.newPage();
      await page.goto(broken.url);
      await page.locator('#failure').waitFor({ state: 'visible', timeout: 30000 });
      assert.match(await page.locator('#failure-text').textContent(), new RegExp(c.text), c.broken);
      assert.equal(await page.locator('#loading').isHidden(), true, c.broken);
    } finally {
      await context.close();
      await broken.stop();
      fs.rmSync(dir, { recursive: true, force: true });
    }
  }
});

// The service worker fetches every file of the site on the first visit.
test('a first visit downloads at most 5 MB with gzip', () => {
  let total = 0;
  for (const name of fs.readdirSync(h.site, { recursive: true })) {
    const file = path.join(h.site, name);
    if (fs.statSync(file).isFile()) total += zlib.gzipSync(fs.readFileSync(file), { level: 9 }).length;
  }
  assert.ok(total <= 5 * 1000 * 1000, `${total} bytes with gzip`);
});
