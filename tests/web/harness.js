// What the browser tests share: a static server for the built site on a free loopback port, Debian's
// chromium through playwright-core kept off the network, the game's page with its console watched,
// waits on the game's watch expressions, and a PNG reader for the screenshot comparison.
'use strict';

const { spawn, execFileSync } = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const zlib = require('node:zlib');
const { chromium } = require('playwright-core');
const { before, after } = require('node:test');

const root = path.resolve(__dirname, '../..');
const site = path.join(root, 'build/web/site');
const nativeGame = path.join(root, 'build/default/app/tremor');

// The sky point of the runner's bare `tap`: half the width, a fifth of the height from the top.
const skyPoint = { x: 640, y: 144 };
const viewport = { width: 1280, height: 720 };

function chromiumPath() {
  if (process.env.CHROMIUM) return process.env.CHROMIUM;
  return execFileSync('sh', ['-c', 'command -v chromium || command -v chromium-browser'], { encoding: 'utf8' }).trim();
}

// Flags that keep the browser off the network it has no business with, and the colours unmanaged so
// that screenshots compare with the native renderer's.
function chromiumArgs() {
  const args = [
    '--disable-background-networking',
    '--disable-component-update',
    '--disable-sync',
    '--no-first-run',
    '--disable-quic',
    '--force-color-profile=srgb',
    '--autoplay-policy=no-user-gesture-required',
  ];
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  return args;
}

async function launchBrowser() {
  return chromium.launch({ executablePath: chromiumPath(), args: chromiumArgs() });
}

// A browser with its own profile folder, so that IndexedDB survives closing it and starting again.
async function launchProfile(userDataDir, options = {}) {
  return chromium.launchPersistentContext(userDataDir, {
    executablePath: chromiumPath(),
    args: chromiumArgs(),
    viewport,
    deviceScaleFactor: 1,
    ...options,
  });
}

function tempDir(name) {
  return fs.mkdtempSync(path.join(os.tmpdir(), 'tremor-web-' + name + '-'));
}

// python3's plain static server on a port the system picks; resolves once it listens.
function serve(dir = site) {
  return new Promise((resolve, reject) => {
    const server = spawn('python3', ['-u', '-m', 'http.server', '0', '--bind', '127.0.0.1', '--directory', dir], {
      stdio: ['ignore', 'pipe', 'pipe'],
    });
    let out = '';
    const onData = (chunk) => {
      out += chunk;
      const m = /port (\d+)/.exec(out);
      if (m) {
        server.stdout.off('data', onData);
        resolve({
          url: 'http://127.0.0.1:' + m[1] + '/',
          stop: () =>
            new Promise((done) => {
              if (server.exitCode !== null || server.signalCode !== null) return done();
              server.once('exit', done);
              server.kill('SIGTERM');
            }),
        });
      }
    };
    server.stdout.on('data', onData);
    server.stderr.resume();
    server.once('exit', (code) => reject(new Error('the static server ended with status ' + code + ': ' + out)));
  });
}

// The site's static server and a browser for the tests of one file: started before its first test,
// stopped after its last; `site` and `browser` are set once they run.
function siteAndBrowser() {
  const shared = {};
  before(async () => {
    shared.site = await serve();
    shared.browser = await launchBrowser();
  });
  after(async () => {
    await shared.browser?.close();
    await shared.site?.stop();
  });
  return shared;
}

// Collects the page's console errors and uncaught exceptions.
function watchErrors(page) {
  const errors = [];
  page.on('console', (msg) => {
    if (msg.type() === 'error') errors.push(msg.text());
  });
  page.on('pageerror', (err) => errors.push(String(err)));
  return errors;
}

// Opens the game's page with the URL query given and waits for its first frame.
async function openGame(context, url, query = '') {
  const page = await context.newPage();
  const errors = watchErrors(page);
  await page.goto(url + (query ? '?' + query : ''));
  await page.waitForFunction(() => window.tremor && window.tremor.frames() > 0, null, { timeout: 60000 });
  return { page, errors };
}

// Waits until the watch expression's value passes the check; returns that value.
async function waitWatch(page, expr, check, timeout = 20000) {
  const started = Date.now();
  let value;
  for (;;) {
    value = await page.evaluate((e) => window.tremor.watch(e), expr);
    if (check(value)) return value;
    if (Date.now() - started > timeout) {
      throw new Error('watch ' + expr + ' never passed its check; last value ' + JSON.stringify(value));
    }
    await page.waitForTimeout(50);
  }
}

// Six taps at the sky point, each in a frame of its own (a frame counts one release), as a player
// starts the title.
async function tapSixTimes(page) {
  for (let i = 0; i < 6; i++) {
    const frames = await page.evaluate(() => window.tremor.frames());
    await page.mouse.click(skyPoint.x, skyPoint.y);
    await page.waitForFunction((n) => window.tremor.frames() > n + 1, frames);
  }
}

// The title's six taps, and the city once the title's show has played.
async function openCity(page) {
  await tapSixTimes(page);
  await waitWatch(page, 'scene', (s) => s === 'scene-main', 30000);
}

// Synthetic devicemotion events at 60 a second for the seconds given, the sideways acceleration
// swinging between +g and -g in g every few events, with gravity along the upright screen's y.
async function shake(page, g, seconds) {
  await page.evaluate(
    ([g, seconds]) =>
      new Promise((done) => {
        const earth = 9.80665;
        let n = 0;
        const timer = setInterval(() => {
          const x = (Math.floor(n / 4) % 2 ? -g : g) * earth;
          window.dispatchEvent(
            new DeviceMotionEvent('devicemotion', {
              accelerationIncludingGravity: { x, y: earth, z: 0 },
              interval: 16,
            }),
          );
          if (++n >= seconds * 60) {
            clearInterval(timer);
            done();
          }
        }, 1000 / 60);
      }),
    [g, seconds],
  );
}

// An 8-bit RGB or RGBA PNG, not interlaced, as rows of RGB.
function readPng(data) {
  if (data.readUInt32BE(0) !== 0x89504e47) throw new Error('not a PNG');
  let pos = 8;
  let width, height, colourType;
  const idat = [];
  while (pos < data.length) {
    const length = data.readUInt32BE(pos);
    const kind = data.toString('ascii', pos + 4, pos + 8);
    const body = data.subarray(pos + 8, pos + 8 + length);
    if (kind === 'IHDR') {
      width = body.readUInt32BE(0);
      height = body.readUInt32BE(4);
      colourType = body[9];
      if (body[8] !== 8 || (colourType !== 2 && colourType !== 6) || body[12] !== 0) {
        throw new Error('only 8-bit RGB or RGBA PNGs without interlacing are read');
      }
    } else if (kind === 'IDAT') {
      idat.push(body);
    }
    pos += 12 + length;
  }
  const bpp = colourType === 6 ? 4 : 3;
  const raw = zlib.inflateSync(Buffer.concat(idat));
  const stride = width * bpp;
  const pixels = Buffer.alloc(width * height * 3);
  let prev = Buffer.alloc(stride);
  for (let y = 0; y < height; y++) {
    const filter = raw[y * (stride + 1)];
    const line = Buffer.from(raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1)));
    for (let i = 0; i < stride; i++) {
      const a = i >= bpp ? line[i - bpp] : 0;
      const b = prev[i];
      const c = i >= bpp ? prev[i - bpp] : 0;
      let add = 0;
      if (filter === 1) add = a;
      else if (filter === 2) add = b;
      else if (filter === 3) add = (a + b) >> 1;
      else if (filter === 4) {
        const p = a + b - c;
        const pa = Math.abs(p - a), pb = Math.abs(p - b), pc = Math.abs(p - c);
        add = pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
      }
      line[i] = (line[i] + add) & 0xff;
    }
    for (let x = 0; x < width; x++) line.copy(pixels, (y * width + x) * 3, x * bpp, x * bpp + 3);
    prev = line;
  }
  return { width, height, pixels };
}

// How two pictures of one size differ: the share of pixels with any channel more than `tolerance`
// apart, and the largest channel difference.
function compareImages(a, b, tolerance) {
  if (a.width !== b.width || a.height !== b.height) {
    throw new Error(`sizes differ: ${a.width}x${a.height} and ${b.width}x${b.height}`);
  }
  let over = 0, largest = 0;
  for (let i = 0; i < a.pixels.length; i += 3) {
    let d = 0;
    for (let c = 0; c < 3; c++) d = Math.max(d, Math.abs(a.pixels[i + c] - b.pixels[i + c]));
    if (d > tolerance) over++;
    largest = Math.max(largest, d);
  }
  return { overShare: over / (a.width * a.height), largest };
}

module.exports = {
  root,
  site,
  nativeGame,
  skyPoint,
  viewport,
  launchBrowser,
  launchProfile,
  tempDir,
  serve,
  siteAndBrowser,
  watchErrors,
  openGame,
  waitWatch,
  tapSixTimes,
  openCity,
  shake,
  readPng,
  compareImages,
};
