// What the browser tests share: the page served on loopback, Debian's
// Chromium driven by puppeteer-core, taps at design points, and reading the
// game's state back from the page.
'use strict';

const { spawn, execFileSync } = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const readline = require('node:readline');
const puppeteer = require('puppeteer-core');

const ROOT = path.resolve(__dirname, '..', '..');
const PAGE_DIR = process.env.ZD_WEB_PAGE || path.join(ROOT, 'build', 'web', 'page');
const DESIGN = { width: 394, height: 700 };

// Page sizes the game must play at: a phone held upright and a desktop window.
// The design size at one pixel a point is the cheapest to draw in software,
// for the tests that are about something else.
const VIEWPORTS = {
  phone: { width: 390, height: 844, deviceScaleFactor: 3, isMobile: true, hasTouch: true },
  desktop: { width: 1280, height: 800, deviceScaleFactor: 1, isMobile: false, hasTouch: false },
};
const DESIGN_VIEWPORT = { width: 394, height: 700, deviceScaleFactor: 1 };

// Missing page: 77, which CTest reports as skipped unless the run requires it.
function requirePage() {
  if (fs.existsSync(path.join(PAGE_DIR, 'index.html'))) return;
  console.error(`the page is not built in ${PAGE_DIR}: run scripts/web.sh --build-only`);
  process.exit(process.env.ZD_WEB_REQUIRED ? 1 : 77);
}

function chromiumPath() {
  if (process.env.ZD_CHROMIUM) return process.env.ZD_CHROMIUM;
  for (const name of ['chromium', 'chromium-browser', 'google-chrome']) {
    try {
      return execFileSync('sh', ['-c', `command -v ${name}`], { encoding: 'utf8' }).trim();
    } catch (e) { /* next */ }
  }
  throw new Error('no Chromium on PATH (set ZD_CHROMIUM)');
}

function tempDir(name) {
  return fs.mkdtempSync(path.join(os.tmpdir(), `zd-web-${name}-`));
}

// Reads lines of a child's stdout until one matches, bounded in time.
function waitForLine(child, pattern, what, timeoutMs = 20000) {
  return new Promise((resolve, reject) => {
    const lines = readline.createInterface({ input: child.stdout });
    const timer = setTimeout(() => reject(new Error(`${what}: no "${pattern}" after ${timeoutMs} ms`)), timeoutMs);
    lines.on('line', (line) => {
      const m = line.match(pattern);
      if (m) {
        clearTimeout(timer);
        resolve(m);
      }
    });
    child.on('exit', (code) => {
      clearTimeout(timer);
      reject(new Error(`${what} exited with ${code}`));
    });
  });
}

// The page on a free loopback port; stop() ends the server.
async function servePage(pageDir = PAGE_DIR) {
  const child = spawn('python3', [path.join(ROOT, 'apps', 'zombie-defence-web', 'serve.py'), pageDir],
                      { stdio: ['ignore', 'pipe', 'inherit'] });
  const m = await waitForLine(child, /^(http:\/\/127\.0\.0\.1:(\d+)\/)$/, 'page server');
  return { url: m[1], port: Number(m[2]), origin: m[1].replace(/\/$/, ''), stop: () => child.kill('SIGTERM') };
}

// Chromium headless on its own profile; without background networking (the
// machine's network is closed), with the software WebGL.
async function launch(profileDir) {
  const args = ['--disable-background-networking', '--disable-component-update', '--disable-sync',
                '--no-first-run', '--disable-quic', '--use-angle=swiftshader', '--enable-unsafe-swiftshader',
                '--autoplay-policy=no-user-gesture-required', '--disable-renderer-backgrounding'];
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  return puppeteer.launch({ executablePath: chromiumPath(), headless: true, userDataDir: profileDir, args,
                            protocolTimeout: 120000 });
}

// Opens the page and waits until the game runs; the page's console is kept
// for the failure message.
async function openGame(browser, url, viewport) {
  const page = await browser.newPage();
  page.consoleLines = [];
  page.on('console', (m) => page.consoleLines.push(m.text()));
  page.on('pageerror', (e) => page.consoleLines.push('page error: ' + e.message));
  await page.setViewport(viewport);
  await page.goto(url, { waitUntil: 'load', timeout: 60000 });
  await waitFor(page, () => window.Module && window.Module.zdRunning && Module._zd_web_game_time() > 0,
                'the game to start', 60000);
  return page;
}

async function waitFor(page, predicate, what, timeoutMs = 30000, arg = undefined) {
  try {
    await page.waitForFunction(predicate, { timeout: timeoutMs, polling: 50 }, arg);
  } catch (e) {
    throw new Error(`waited ${timeoutMs} ms for ${what}; page said:\n  ${page.consoleLines.slice(-15).join('\n  ')}`);
  }
}

function gameTime(page) {
  return page.evaluate(() => Module._zd_web_game_time());
}

// Game time runs with real time (times the page's speed option).
async function waitGameTime(page, seconds, timeoutMs = 120000) {
  await waitFor(page, (t) => Module._zd_web_game_time() >= t, `game time ${seconds} s`, timeoutMs, seconds);
}

// A design point (394 x 700, origin bottom left) on the page's canvas.
async function designToPage(page, x, y) {
  const box = await page.evaluate(() => {
    const r = document.getElementById('canvas').getBoundingClientRect();
    return { left: r.left, top: r.top, width: r.width, height: r.height };
  });
  return { x: box.left + (x / DESIGN.width) * box.width, y: box.top + (1 - y / DESIGN.height) * box.height };
}

// A finger on a touch screen, the mouse on a desktop.
async function tap(page, x, y) {
  const p = await designToPage(page, x, y);
  if (page.viewport().hasTouch) {
    await page.touchscreen.tap(p.x, p.y);
  } else {
    await page.mouse.click(p.x, p.y, { delay: 40 });
  }
}

const records = (page) => page.evaluate(() => Module.UTF8ToString(Module._zd_web_records()));
const summary = (page) => page.evaluate(() => Module.UTF8ToString(Module._zd_web_summary()));

function kills(summaryLine) {
  const m = summaryLine.match(/kills (\d+)/);
  if (!m) throw new Error('no kills in "' + summaryLine + '"');
  return Number(m[1]);
}

// Waits until every save so far is in IndexedDB.
async function waitSynced(page) {
  await waitFor(page, () => (Module.zdSynced || 0) >= (Module.zdSyncs || 0) && !Module.zdSyncBusy(),
                'the store to reach IndexedDB', 20000);
}

// Hides the page the way switching tabs does: another tab in front.
async function hide(browser, page) {
  const other = await browser.newPage();
  await other.bringToFront();
  await waitFor(page, () => document.visibilityState === 'hidden', 'the page to be hidden', 10000);
  return other;
}

// The first session: the story's start button, the title's, then "next" on
// every guide while the battle opens, as scripts/first-session.txt does. Where
// the region asks for consent (Korea), its panel is agreed to first and all
// comes 5.5 s later.
async function playIntoBattle(page, untilSeconds = 45, { consent = false } = {}) {
  const later = consent ? 5.5 : 0;
  if (consent) {
    await waitGameTime(page, 4.5);
    await tap(page, 197, 233);
  }
  await waitGameTime(page, 15 + later);
  await tap(page, 197, 95);
  await waitGameTime(page, 15.5 + later);
  await tap(page, 197, 85);
  await readGuides(page, 21 + later, untilSeconds + later);
}

// "next" every two seconds: a guide window holds the battle until it is read.
async function readGuides(page, fromSeconds, untilSeconds) {
  for (let t = fromSeconds; t <= untilSeconds; t += 2) {
    await waitGameTime(page, t);
    await tap(page, 312, 306);
  }
}

const scene = (page) => page.evaluate(() => Module.UTF8ToString(Module._zd_web_scene()));
// A guide window: the dark cover the battle puts over itself while one is read.
const GUIDE = /^    Sprite tag=6 z=9000 /m;

// Reads every guide still open (bounded: a guide may lead to the next).
async function closeOpenGuides(page) {
  for (let i = 0; i < 12 && GUIDE.test(await scene(page)); i++) {
    await tap(page, 312, 306);
    await waitGameTime(page, (await gameTime(page)) + 1.5);
  }
  if (GUIDE.test(await scene(page))) throw new Error('a guide window stays open');
}

module.exports = {
  ROOT, PAGE_DIR, DESIGN, VIEWPORTS, DESIGN_VIEWPORT, requirePage, tempDir, servePage, launch, openGame, waitFor, gameTime,
  waitGameTime, tap, records, summary, kills, waitSynced, hide, playIntoBattle, readGuides, closeOpenGuides, scene, waitForLine,
};
