// The store lives in IndexedDB: what the game wrote is there after the browser is closed and started
// again on the same profile, even when the tab closes right after a purchase.
'use strict';

const { test, before, after } = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const h = require('./harness');

// One fixed clock for every run, so that no time-away energy is added between the two.
const query = 'lang=en&now=2026-06-01T12:00:00';
const volcanoButton = { x: 68, y: 312 };
const payButton = { x: 640, y: 508 };
const newPlayerEnergy = 600;
const volcanoCost = 500;
const soundButton = { x: 1228, y: 48 };
const copyKey = 'tremor-store-copy'; // the page's copy of a store change IndexedDB has not confirmed

let server;
before(async () => {
  server = await h.serve();
});
after(async () => {
  await server?.stop();
});

async function withProfile(dir, run) {
  const context = await h.launchProfile(dir);
  try {
    return await run(context);
  } finally {
    await context.close();
  }
}

test('energy drained by shaking is read again after a browser restart', async () => {
  const profile = h.tempDir('energy');
  try {
    const stored = await withProfile(profile, async (context) => {
      const { page, errors } = await h.openGame(context, server.url, query);
      await h.openCity(page);
      await h.shake(page, 1.5, 3);
      await h.waitWatch(page, 'Text_Degree:text', (t) => /^\d+$/.test(t));
      // The quake's own saves end once the shaking stops; take the value once it holds for a second.
      let last = null;
      for (;;) {
        const value = await h.waitWatch(page, 'store:energySave', (v) => typeof v === 'number');
        if (value === last) break;
        last = value;
        await page.waitForTimeout(1000);
      }
      assert.deepEqual(errors, []);
      return last;
    });
    assert.ok(stored < newPlayerEnergy, 'energy ' + stored);

    await withProfile(profile, async (context) => {
      const { page } = await h.openGame(context, server.url, query);
      assert.equal(await page.evaluate(() => window.tremor.watch('store:energySave')), stored);
      await h.openCity(page);
      const shown = await page.evaluate(() => window.tremor.watch('energy:energy.energyF'));
      assert.ok(Math.abs(shown - stored) < 1e-3, `the game plays on ${shown}, ${stored} was stored`);
    });
  } finally {
    fs.rmSync(profile, { recursive: true, force: true });
  }
});

test('a purchase is kept when the tab closes within the same second', async () => {
  const profile = h.tempDir('purchase');
  try {
    await withProfile(profile, async (context) => {
      const { page } = await h.openGame(context, server.url, query);
      await h.openCity(page);
      await page.waitForTimeout(1500); // the city's opening panels settle
      await page.mouse.click(volcanoButton.x, volcanoButton.y);
      await h.waitWatch(page, 'Button_Vocano:btn_volcano.volcanoMenuOpen', (open) => open === true);
      await page.waitForTimeout(500); // the panel's opening animation
      const paid = Date.now();
      await page.mouse.click(payButton.x, payButton.y);
      await page.waitForFunction(() => window.tremor.watch('store:VcountP') === 1, null, { polling: 'raf' });
      await page.close();
      const closed = Date.now() - paid;
      assert.ok(closed < 1000, `the tab closed ${closed} ms after the purchase`);
    });

    await withProfile(profile, async (context) => {
      const { page } = await h.openGame(context, server.url, query);
      assert.equal(await page.evaluate(() => window.tremor.watch('store:VcountP')), 1);
      assert.equal(await page.evaluate(() => window.tremor.watch('store:energySave')), newPlayerEnergy - volcanoCost);
    });
  } finally {
    fs.rmSync(profile, { recursive: true, force: true });
  }
});

// Many writes in a row make at most one IndexedDB write at a time and one more after it, and the last
// state is the one stored.
test('store writes to IndexedDB coalesce and keep the last state', async () => {
  const profile = h.tempDir('coalesce');
  try {
    await withProfile(profile, async (context) => {
      const { page } = await h.openGame(context, server.url, query);
      const counts = await page.evaluate(async () => {
        const persist = Module.tremorPersist;
        await persist(); // the game's own writes of its start are done
        // The game's frames ask for a write when they see the data folder change, whenever they run
        // beside the writes below: only the test's own calls are counted.
        Module.tremorPersist = () => Promise.resolve();
        const real = FS.syncfs;
        let running = 0, most = 0, writes = 0;
        FS.syncfs = (populate, done) => {
          writes++;
          most = Math.max(most, ++running);
          real.call(FS, populate, (err) => {
            running--;
            done(err);
          });
        };
        const waits = [];
        for (let i = 0; i < 10; i++) {
          FS.writeFile('/data/probe', String(i));
          waits.push(persist());
        }
        await Promise.all(waits);
        FS.syncfs = real;
        Module.tremorPersist = persist;
        return { most, writes };
      });
      assert.deepEqual(counts, { most: 1, writes: 2 });
    });
    await withProfile(profile, async (context) => {
      const { page } = await h.openGame(context, server.url, query);
      assert.equal(await page.evaluate(() => FS.readFile('/data/probe', { encoding: 'utf8' })), '9');
    });
  } finally {
    fs.rmSync(profile, { recursive: true, force: true });
  }
});

// Holds IndexedDB busy for the milliseconds given with a long transaction of the test's own over the
// page's file store, as a slow phone's storage would: the page's next write waits behind it.
function holdStore(ms) {
  return new Promise((resolve, reject) => {
    const open = indexedDB.open('/data');
    open.onerror = () => reject(open.error);
    open.onsuccess = () => {
      const db = open.result;
      const files = db.transaction(['FILE_DATA'], 'readwrite').objectStore('FILE_DATA');
      const until = performance.now() + ms;
      const spin = () => {
        if (performance.now() < until) files.count().onsuccess = spin;
        else db.close();
      };
      spin();
      resolve();
    };
  });
}

// The sound switch, a store write of the settings; resolves in the first animation frame after the
// frame that wrote it (reloading the page there when asked). Returns the value written.
async function toggleSound(page, reload = false) {
  const written = (await page.evaluate(() => window.tremor.watch('store:soundOnP'))) === 0 ? 1 : 0;
  await page.mouse.click(soundButton.x, soundButton.y);
  await page.evaluate(
    ([written, reload]) =>
      new Promise((done) => {
        const check = () => {
          if (window.tremor.watch('store:soundOnP') !== written) return requestAnimationFrame(check);
          if (reload) {
            window.leaving = true;
            location.reload();
          }
          done();
        };
        check();
      }),
    [written, reload],
  );
  return written;
}

// The worst moments for a write: the page goes right after the frame that made it, or while IndexedDB
// is still busy with an earlier write. Each round toggles the sound and reloads, or closes the tab and
// opens the game in a new one, at once.
test('a store write survives a reload or a closed tab right after it', async () => {
  const rounds = 20;
  const profile = h.tempDir('leave');
  const lost = {};
  try {
    await withProfile(profile, async (context) => {
      const gameQuery = query + '&scene=scene-main';
      let { page, errors } = await h.openGame(context, server.url, gameQuery);
      for (const leave of ['reload', 'close']) {
        for (const busy of [false, true]) {
          const name = leave + (busy ? ', IndexedDB busy' : '');
          lost[name] = 0;
          for (let round = 0; round < rounds; round++) {
            if (busy) await page.evaluate(holdStore, 1000);
            const written = await toggleSound(page, leave === 'reload');
            if (leave === 'reload') {
              await page.waitForFunction(() => !window.leaving && window.tremor && window.tremor.frames() > 0, null, {
                timeout: 60000,
              });
            } else {
              assert.deepEqual(errors, []);
              await page.close();
              ({ page, errors } = await h.openGame(context, server.url, gameQuery));
            }
            if ((await page.evaluate(() => window.tremor.watch('store:soundOnP'))) !== written) lost[name]++;
          }
        }
      }
      assert.deepEqual(errors, []);
    });
    assert.deepEqual(lost, { reload: 0, 'reload, IndexedDB busy': 0, close: 0, 'close, IndexedDB busy': 0 }, `writes lost in ${rounds} rounds each`);
  } finally {
    fs.rmSync(profile, { recursive: true, force: true });
  }
});

// A copy left by a page that died before IndexedDB confirmed it (a crash), after which IndexedDB
// stored newer writes, must not undo them; nor may a damaged copy. Both are dropped.
test('a stale or damaged copy of the store leaves what IndexedDB holds', async () => {
  const profile = h.tempDir('copy');
  try {
    await withProfile(profile, async (context) => {
      const gameQuery = query + '&scene=scene-main';
      const { page, errors } = await h.openGame(context, server.url, gameQuery);
      await page.evaluate(holdStore, 1000);
      await toggleSound(page);
      const stale = await page.evaluate((key) => {
        window.dispatchEvent(new Event('pagehide'));
        return localStorage.getItem(key);
      }, copyKey);
      assert.ok(stale, 'a write IndexedDB has not confirmed is copied as the page goes');
      await page.evaluate(() => window.tremor.persist());
      assert.equal(await page.evaluate((key) => localStorage.getItem(key), copyKey), null, 'the copy outlived its write');
      const last = await toggleSound(page);
      await page.evaluate(() => window.tremor.persist());

      for (const [name, copy] of [
        ['stale', stale],
        ['not JSON', '{"files": ['],
        ['bad bytes', JSON.stringify({ files: [{ path: '/data/settings.db', mode: 33206, time: Date.now() + 1e6, data: '%%' }] })],
      ]) {
        await page.evaluate(([key, copy]) => localStorage.setItem(key, copy), [copyKey, copy]);
        await page.reload();
        await page.waitForFunction(() => window.tremor && window.tremor.frames() > 0, null, { timeout: 60000 });
        assert.equal(await page.evaluate(() => window.tremor.watch('store:soundOnP')), last, name);
        assert.equal(await page.evaluate((key) => localStorage.getItem(key), copyKey), null, name + ' copy kept');
      }
      assert.deepEqual(errors, []);
    });
  } finally {
    fs.rmSync(profile, { recursive: true, force: true });
  }
});

// A private window may refuse IndexedDB: the game then plays from a fresh store, and leaving the page
// copies nothing.
test('without IndexedDB the game plays and the page leaves cleanly', async () => {
  const profile = h.tempDir('noidb');
  try {
    await withProfile(profile, async (context) => {
      await context.addInitScript(() => {
        IDBFactory.prototype.open = () => {
          throw new DOMException('IndexedDB is off in this window', 'InvalidStateError');
        };
      });
      const { page, errors } = await h.openGame(context, server.url, query + '&scene=scene-main');
      const written = await toggleSound(page);
      assert.equal(await page.evaluate(() => window.tremor.persist()), false);
      const copy = await page.evaluate((key) => {
        window.dispatchEvent(new Event('pagehide'));
        return localStorage.getItem(key);
      }, copyKey);
      assert.equal(copy, null);
      assert.equal(await page.evaluate(() => window.tremor.watch('store:soundOnP')), written);
      assert.deepEqual(errors, []);
    });
  } finally {
    fs.rmSync(profile, { recursive: true, force: true });
  }
});
