// Frame pacing of the browser build in headless Chromium: a player shakes (synthetic devicemotion,
// ±4 g, the sign turning every frame) until the magnitude card reads 10, then goes on shaking for 20 s while the page records the
// interval of every frame. Run once at full speed and once with the CPU slowed 4 times (Chromium's
// throttling through the DevTools protocol, as a mid-range phone). Writes the 99th percentile and
// the median into its own section of bench/README.md. Target: p99 at most 40 ms in both runs.
//
//   node bench/web_frames.js [--no-build] [--seconds S]
'use strict';

const { execFileSync } = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');

const root = path.resolve(__dirname, '..');
const args = process.argv.slice(2);
const seconds = args.includes('--seconds') ? Number(args[args.indexOf('--seconds') + 1]) : 20;
if (!(seconds > 0)) throw new Error('--seconds takes a positive number');
if (!args.includes('--no-build')) {
  execFileSync(path.join(root, 'scripts/web-site.sh'), { stdio: 'inherit' });
  execFileSync(path.join(root, 'scripts/web-npm.sh'), { stdio: 'inherit' });
}
const h = require(path.join(root, 'tests/web/harness.js'));

const targetMs = 40;
const shakeG = 4; // as hard as a hand shakes a phone
const section = ['<!-- web frame pacing -->', '<!-- end of web frame pacing -->'];

function percentile(sorted, p) {
  return sorted[Math.min(sorted.length - 1, Math.ceil((p / 100) * sorted.length) - 1)];
}

// Shakes at ±g in g, the sign turning with every frame of the game (events between two frames
// would otherwise merge, at any frame rate), until stopped. The same animation callback records the
// canvas's drawing widths once watchDrawingWidth has begun the list: one callback of the benchmark's
// own in each screen refresh, not two.
function startShaking(page, g) {
  return page.evaluate((g) => {
    const earth = 9.80665;
    const canvas = document.getElementById('canvas');
    let lastFrame = -1, sign = 1;
    const step = () => {
      const frame = window.tremor.frames();
      if (frame !== lastFrame) {
        lastFrame = frame;
        sign = -sign;
        const x = sign * g * earth;
        window.dispatchEvent(new DeviceMotionEvent('devicemotion', { accelerationIncludingGravity: { x, y: earth, z: 0 } }));
      }
      const widths = window.benchWidths;
      if (widths && canvas.width !== widths[widths.length - 1]) widths.push(canvas.width);
      window.benchShake = requestAnimationFrame(step);
    };
    step();
  }, g);
}

// The canvas's drawing widths in the order the game chose them (it draws smaller while frames run
// long), as the shaking callback records them from now on.
function watchDrawingWidth(page) {
  return page.evaluate(() => {
    window.benchWidths = [document.getElementById('canvas').width];
  });
}

async function measure(server, throttle) {
  const profile = h.tempDir('bench');
  const context = await h.launchProfile(profile);
  try {
    const { page } = await h.openGame(context, server.url, 'lang=en&now=2026-06-01T12:00:00');
    if (throttle > 1) {
      const cdp = await context.newCDPSession(page);
      await cdp.send('Emulation.setCPUThrottlingRate', { rate: throttle });
    }
    await h.openCity(page);
    await startShaking(page, shakeG);
    await h.waitWatch(page, 'Text_Degree:text', (t) => t === '10', 60000 * throttle);
    await page.evaluate(() => window.tremor.resetFrameIntervals());
    await watchDrawingWidth(page);
    await page.waitForTimeout(seconds * 1000);
    const intervals = await page.evaluate(() => window.tremor.frameIntervals());
    const widths = await page.evaluate(() => window.benchWidths);
    await page.evaluate(() => cancelAnimationFrame(window.benchShake));
    if (intervals.length < seconds * 10) throw new Error(`only ${intervals.length} frames in ${seconds} s`);
    const sorted = [...intervals].sort((a, b) => a - b);
    return {
      throttle,
      frames: intervals.length,
      median: percentile(sorted, 50),
      p99: percentile(sorted, 99),
      worst: sorted[sorted.length - 1],
      // intervals past the target: the 99th percentile meets it while at most 1 % of them are
      over: intervals.filter((t) => t > targetMs).length,
      widths,
    };
  } finally {
    await context.close();
    fs.rmSync(profile, { recursive: true, force: true }); // a browser profile, about 20 MB
  }
}

function writeSection(results) {
  const readme = path.join(root, 'bench/README.md');
  const cpus = os.cpus();
  const rows = results.map(
    (r) =>
      `| ${r.throttle > 1 ? `slowed ${r.throttle}×` : 'full speed'} | ${r.frames} | ${r.median.toFixed(1)} ms | ` +
      `${r.p99.toFixed(1)} ms | ${r.worst.toFixed(1)} ms | ${r.widths.join(' → ')} | ≤ ${targetMs} ms | ` +
      `${r.p99 <= targetMs ? 'yes' : '**no**'} |`,
  );
  const text = [
    section[0],
    '## The browser build: frame pacing',
    '',
    `Measured by \`node bench/web_frames.js\` on ${new Date().toISOString().slice(0, 10)}, ${cpus.length} CPUs ` +
      `(${cpus[0] ? cpus[0].model.trim() : 'unknown'}), shared with other builds (load average ` +
      `${os.loadavg()[0].toFixed(1)} when written): Debian's chromium, headless, ` +
      'at 1280x720. Shaken with devicemotion at ±4 g (the sign turning every frame) until the magnitude card reads 10, then ' +
      `${seconds} s more of shaking through the end of the quake and the harbour wave, with every frame ` +
      "interval recorded by the page (`window.tremor.frameIntervals()`). The CPU is slowed by Chromium's " +
      'throttling (`Emulation.setCPUThrottlingRate`). The game draws a smaller picture (0.75 or 0.5 of the ' +
      'size) while its frames run too long for 30 a second, and the page scales it to the window; the drawing ' +
      'width column lists the widths it drew at during the measured seconds, in order.',
    '',
    '| CPU | Frames | Median interval | 99th percentile | Longest | Drawing width (px) | Target (p99) | Met |',
    '|---|---|---|---|---|---|---|---|',
    ...rows,
    section[1],
  ].join('\n');
  let body = fs.readFileSync(readme, 'utf8');
  const start = body.indexOf(section[0]);
  const end = body.indexOf(section[1]);
  if (start >= 0 && end > start) body = body.slice(0, start) + text + body.slice(end + section[1].length);
  else body = body.replace(/\n*$/, '\n\n') + text + '\n';
  fs.writeFileSync(readme, body);
  console.log(text);
}

(async () => {
  const server = await h.serve();
  try {
    const results = [];
    for (const throttle of [1, 4]) {
      const r = await measure(server, throttle);
      console.log(JSON.stringify(r));
      results.push(r);
    }
    writeSection(results);
  } finally {
    await server.stop();
  }
})().catch((err) => {
  console.error(err);
  process.exit(1);
});
