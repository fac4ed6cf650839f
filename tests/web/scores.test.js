// The page with a real score server: a tremor-scores on a free loopback port, with its SQLite store
// in a temporary folder. The page signs in and posts through the browser's fetch (cross-origin, with
// the preflight for the token and the JSON body), the quake report shows the server's world rank,
// and a post made while the server is down arrives once it is back, across a reload of the page.
'use strict';

const { test } = require('node:test');
const assert = require('node:assert/strict');
const { spawn } = require('node:child_process');
const fs = require('node:fs');
const path = require('node:path');
const h = require('./harness');

const scoresServer = path.join(h.root, 'build/default/server/tremor-scores');
const board = JSON.parse(fs.readFileSync(path.join(h.root, 'config/settings.json'), 'utf8')).leaderboardId;
const reportRank = '/Canvas-top/Menu02/EQ report/Text_rank:text';
const youText = JSON.parse(fs.readFileSync(path.join(h.root, 'lang/en.json'), 'utf8'))['scores.you'];

// Screen points of the controls at the harness's 1280x720, from their rects in scene-main.
const leaderboardButton = { x: 1150, y: 48 };
const showBoardButton = { x: 640, y: 386 };
const closeBoardPanel = { x: 640, y: 526 };
const closeServicesScreen = { x: 640, y: 636 };
const repairButton = { x: 640, y: 570 };
const payRepairButton = { x: 540, y: 502 };
const skipRepairShow = { x: 1170, y: 660 };

// A tremor-scores process; `port` 0 lets the system pick one, which its first line names.
function startScores(dir, port = 0) {
  return new Promise((resolve, reject) => {
    const child = spawn(
      scoresServer,
      ['--listen', '127.0.0.1:' + port, '--store', 'sqlite:' + path.join(dir, 'scores.db'),
        '--address-rate', '100000', '--address-burst', '100000'],
      { stdio: ['ignore', 'pipe', 'inherit'] },
    );
    let out = '';
    const onData = (chunk) => {
      out += chunk;
      const m = /listening on 127\.0\.0\.1:(\d+)/.exec(out);
      if (!m) return;
      child.stdout.off('data', onData);
      child.stdout.resume();
      child.off('exit', onEarlyExit);
      resolve({
        port: Number(m[1]),
        url: 'http://127.0.0.1:' + m[1],
        stop: () =>
          new Promise((done) => {
            if (child.exitCode !== null || child.signalCode !== null) return done();
            child.once('exit', done);
            child.kill('SIGTERM');
          }),
      });
    };
    const onEarlyExit = (code) => reject(new Error('tremor-scores ended with status ' + code + ': ' + out));
    child.stdout.on('data', onData);
    child.once('exit', onEarlyExit);
  });
}

// The API as a second client: players made and scores posted from here, the board read back.
async function api(server, method, route, { token, body } = {}) {
  const headers = {};
  if (token) headers.Authorization = 'Bearer ' + token;
  if (body !== undefined) headers['Content-Type'] = 'application/json';
  const r = await fetch(server.url + route, { method, headers, body: body === undefined ? undefined : JSON.stringify(body) });
  const text = await r.text();
  return { status: r.status, body: text ? JSON.parse(text) : null };
}

async function seedPlayer(server, name, score) {
  const made = await api(server, 'POST', '/v1/players', { body: {} });
  assert.equal(made.status, 201);
  const { id, token } = made.body;
  assert.equal((await api(server, 'PUT', `/v1/players/${id}/name`, { token, body: { name } })).status, 204);
  assert.equal((await api(server, 'POST', `/v1/leaderboards/${board}/scores`, { token, body: { score } })).status, 200);
  return id;
}

async function top(server) {
  const r = await api(server, 'GET', `/v1/leaderboards/${board}/top?limit=100`);
  assert.equal(r.status, 200);
  return r.body.entries;
}

async function waitFor(what, check, timeout = 30000) {
  const started = Date.now();
  for (;;) {
    const value = await check();
    if (value) return value;
    if (Date.now() - started > timeout) throw new Error('timed out waiting for ' + what);
    await new Promise((done) => setTimeout(done, 200));
  }
}

// The console's errors, without Chromium's own lines for answers that are not 2xx (the board has
// no row for a player before the first post, and a stopped server refuses connections).
function pageErrors(errors) {
  return errors.filter((e) => !e.startsWith('Failed to load resource'));
}

// The page's log lines (the game's log goes to the console as warnings).
function watchLog(page) {
  const lines = [];
  page.on('console', (msg) => lines.push(msg.text()));
  return lines;
}

// Opens the game on the score server and waits until it is signed in: the server has answered the
// naming of the player the page made, and the game has had a few frames to take the answer.
async function openSignedIn(context, server) {
  const named = context.waitForEvent('response', {
    predicate: (r) => r.request().method() === 'PUT' && /\/v1\/players\/[0-9a-f]{16}\/name$/.test(r.url()),
    timeout: 60000,
  });
  const { page, errors } = await h.openGame(context, run.site.url, query(server));
  const log = watchLog(page);
  assert.equal((await named).status(), 204);
  const frames = await page.evaluate(() => window.tremor.frames());
  await page.waitForFunction((n) => window.tremor.frames() > n + 5, frames);
  return { page, errors, log };
}

// Clicks at `point` until `effect` holds: a panel's buttons take presses only once it has opened,
// and on a busy machine its opening may take longer than it should.
async function clickUntil(page, point, what, effect) {
  for (let attempt = 0; attempt < 5; attempt++) {
    await page.mouse.click(point.x, point.y);
    try {
      return await waitFor(what, effect, 3000);
    } catch {
      // not yet: press again
    }
  }
  throw new Error('no ' + what + ' after five presses');
}

const watch = (page, expr) => page.evaluate((e) => window.tremor.watch(e), expr);

// The leaderboard button, then the panel's button that posts the total and opens the board; done
// once the game has heard how the post went.
async function postFromTheBoardPanel(page, log) {
  await clickUntil(page, leaderboardButton, 'board panel', async () => (await watch(page, 'Menu03:animator.leaderBoard_open')) === true);
  await clickUntil(page, showBoardButton, 'post', () => log.some((l) => l.startsWith('Score Post')));
}

// What a player presses after the shaking until the report is open: the repair button, the paid
// repair, the skip of the repair show. A quake below magnitude 3 opens the report by itself.
async function playOnToTheReport(page) {
  const started = Date.now();
  for (;;) {
    const state = await page.evaluate(() => ({
      report: window.tremor.watch('Menu02:animator.EQreport_open'),
      repair: window.tremor.watch('Button fix:animator.isWait4fix'),
      pay: window.tremor.watch('switchMenu:animator.FixMenuOpen'),
      skip: window.tremor.watch('Button skip:animator.isWait4skip'),
    }));
    if (state.report) return;
    if (Date.now() - started > 90000) throw new Error('no report: ' + JSON.stringify(state));
    if (state.pay) await page.mouse.click(payRepairButton.x, payRepairButton.y);
    else if (state.skip) await page.mouse.click(skipRepairShow.x, skipRepairShow.y);
    else if (state.repair) await page.mouse.click(repairButton.x, repairButton.y);
    await page.waitForTimeout(700);
  }
}

const run = h.siteAndBrowser();

function query(server) {
  return 'scene=scene-main&lang=en&now=2026-06-01T12:00:00&services=' + encodeURIComponent(server.url);
}

test('the page signs in and posts to the score server, and the quake report shows the world rank', async () => {
  const dir = h.tempDir('scores');
  const server = await startScores(dir);
  const context = await run.browser.newContext({ viewport: h.viewport, deviceScaleFactor: 1 });
  try {
    const seeded = [await seedPlayer(server, 'Alpha', 900), await seedPlayer(server, 'Beta', 700)];
    const { page, errors, log } = await openSignedIn(context, server);
    await postFromTheBoardPanel(page, log);
    assert.ok(log.includes('Score Post OOOOOO'), log.join('\n'));
    // The server has the new player, named, with the posted total, behind the two seeded ones.
    const entries = await waitFor('the page\'s post', async () => {
      const e = await top(server);
      return e.length === 3 && e;
    });
    const mine = entries[2];
    assert.ok(!seeded.includes(mine.id), JSON.stringify(entries));
    assert.match(mine.name, /^Player [0-9a-f]{4}$/);
    assert.deepEqual([mine.rank, mine.score], [3, 0]);
    // The client's own screen lists the server's board, the player's row last.
    const myRow = 'GameServicesLeaderboard/Card/Row3/Player:text';
    assert.equal(await h.waitWatch(page, myRow, (t) => typeof t === 'string'), youText.replace('{}', mine.name));
    await clickUntil(page, closeServicesScreen, 'closed board', async () => (await watch(page, 'GameServicesLeaderboard:active')) === false);
    await clickUntil(page, closeBoardPanel, 'closed panel', async () => (await watch(page, 'Menu03:animator.leaderBoard_open')) === false);

    await h.shake(page, 1.5, 3);
    await h.waitWatch(page, 'Text_Degree:text', (t) => /^\d+$/.test(t));
    await playOnToTheReport(page);
    const rank = await api(server, 'GET', `/v1/leaderboards/${board}/rank/${mine.id}`);
    assert.equal(rank.status, 200);
    assert.equal(await h.waitWatch(page, reportRank, (t) => t === String(rank.body.rank)), '3');
    assert.deepEqual(pageErrors(errors), []);
  } finally {
    await context.close();
    await server.stop();
    fs.rmSync(dir, { recursive: true, force: true });
  }
});

test('a post made while the server is down arrives once it is back, across a reload of the page', async () => {
  const dir = h.tempDir('scores-down');
  let server = await startScores(dir);
  const port = server.port;
  const context = await run.browser.newContext({ viewport: h.viewport, deviceScaleFactor: 1 });
  try {
    const { page, errors, log } = await openSignedIn(context, server);
    await server.stop();
    await postFromTheBoardPanel(page, log);
    assert.ok(log.includes('Score Post XXXXXX'), log.join('\n'));

    // The queue is in services.db, which lives in IndexedDB: the reloaded page still has it. The
    // page writes IndexedDB after the frame that wrote the post; the reload waits for that write.
    await page.evaluate(() => window.tremor.persist());
    await page.reload();
    await page.waitForFunction(() => window.tremor && window.tremor.frames() > 30, null, { timeout: 60000 });
    server = await startScores(dir, port);
    const entries = await waitFor('the queued post', async () => {
      const e = await top(server);
      return e.length === 1 && e;
    });
    assert.deepEqual([entries[0].rank, entries[0].score], [1, 0]);
    assert.match(entries[0].name, /^Player [0-9a-f]{4}$/);
    assert.deepEqual(pageErrors(errors), []);
  } finally {
    await context.close();
    await server.stop();
    fs.rmSync(dir, { recursive: true, force: true });
  }
});
