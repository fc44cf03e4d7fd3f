// A seeded moment photographed in the page and by the native off-screen
// renderer: the same picture within a small tolerance (WebGL and the software
// renderer smooth scaled pictures differently).
'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const { execFileSync } = require('node:child_process');
const fs = require('node:fs');
const path = require('node:path');
const h = require('./harness');
const { decodePng, compare } = require('./png');

h.requirePage();

function gameBinary() {
  const candidates = [process.env.ZD_GAME_BIN,
    ...['asan', 'debug', 'release'].map((p) => path.join(h.ROOT, 'build', p, 'apps', 'zombie-defence', 'zombie-defence'))];
  const found = candidates.find((c) => c && fs.existsSync(c));
  if (!found) throw new Error('no zombie-defence built (set ZD_GAME_BIN)');
  return found;
}

// The first session up to the moment, then the picture.
function momentScript(seconds) {
  const lines = fs.readFileSync(path.join(h.ROOT, 'scripts', 'first-session.txt'), 'utf8').split('\n')
    .filter((l) => /^\d/.test(l) && Number(l.split(/\s+/)[0]) < seconds);
  return lines.concat([`${seconds} screenshot moment.png`, '']).join('\n');
}

const OPTIONS = { seed: '5', clock: '1800000000', lang: 'en', country: 'US' };

for (const seconds of [12, 36]) {
  test(`the page draws the moment at ${seconds} s as the native build does`, { timeout: 240000 }, async () => {
    const work = h.tempDir('shot');
    fs.writeFileSync(path.join(work, 'moment.txt'), momentScript(seconds));
    execFileSync(gameBinary(), ['--screenshot', 'native.png', '--seconds', String(seconds + 1), '--data-dir',
      path.join(work, 'data'), '--script', 'moment.txt',
      ...Object.entries(OPTIONS).flatMap(([k, v]) => [`--${k}`, v])], { cwd: work, stdio: 'ignore' });

    // The script is fetched by the page from its own folder.
    const pageDir = h.tempDir('page');
    fs.cpSync(h.PAGE_DIR, pageDir, { recursive: true });
    fs.copyFileSync(path.join(work, 'moment.txt'), path.join(pageDir, 'moment.txt'));
    const server = await h.servePage(pageDir);
    const browser = await h.launch(h.tempDir('shot-profile'));
    try {
      const query = new URLSearchParams({ ...OPTIONS, script: 'moment.txt', 'no-sw': '' });
      const page = await h.openGame(browser, `${server.url}?${query}`,
                                    h.DESIGN_VIEWPORT);
      await h.waitFor(page, () => FS.analyzePath('/moment.png').exists, 'the page\'s screenshot', 120000);
      const shot = Buffer.from(await page.evaluate(() => Array.from(FS.readFile('/moment.png'))));
      fs.writeFileSync(path.join(work, 'page.png'), shot);
      const native = decodePng(fs.readFileSync(path.join(work, 'moment.png')));
      const diff = compare(decodePng(shot), native);
      console.log(`moment ${seconds} s: mean difference ${diff.mean.toFixed(2)}, ` +
                  `${(diff.farShare * 100).toFixed(2)} % of pixels far apart (${work})`);
      assert.ok(diff.mean < 4 && diff.farShare < 0.03, `the page and the native build differ: ${JSON.stringify(diff)}`);
    } finally {
      await browser.close();
      server.stop();
    }
  });
}
