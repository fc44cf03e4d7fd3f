// The page against the reference server on loopback, which lets the page's
// origin call it: a time reply, and a queued gift delivered once.
'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const { spawn, execFileSync } = require('node:child_process');
const fs = require('node:fs');
const path = require('node:path');
const h = require('./harness');

h.requirePage();

function serverBinary() {
  const candidates = [process.env.ZD_SERVER_BIN,
    ...['asan', 'debug', 'release'].map((p) => path.join(h.ROOT, 'build', p, 'apps', 'zombie-defence-server',
                                                         'zombie-defence-server'))];
  const found = candidates.find((c) => c && fs.existsSync(c));
  if (!found) throw new Error('no zombie-defence-server built (set ZD_SERVER_BIN)');
  return found;
}

async function startGameServer(dataDir, allowOrigin) {
  const log = [];
  const child = spawn(serverBinary(), ['--data-dir', dataDir, '--port', '0', '--allow-origin', allowOrigin],
                      { stdio: ['ignore', 'pipe', 'pipe'] });
  child.stderr.on('data', (d) => log.push(...d.toString().split('\n').filter(Boolean)));
  const m = await h.waitForLine(child, /^(\d+)$/, 'game server');
  return { url: `http://127.0.0.1:${m[1]}/`, log, stop: () => child.kill('SIGTERM') };
}

const gems = (records) => Number(records.match(/^T_D .*?"nGem":(\d+)/m)[1]);

// Away and back: coming to the foreground asks the server for the time.
async function awayAndBack(browser, page) {
  const other = await h.hide(browser, page);
  await h.waitSynced(page);
  await page.bringToFront();
  await other.close();
  await h.waitFor(page, () => document.visibilityState === 'visible', 'the page to be shown again', 10000);
}

test('the page gets the time and a gift once from the server', { timeout: 240000 }, async () => {
  const pageServer = await h.servePage();
  const dataDir = h.tempDir('server');
  const game = await startGameServer(dataDir, pageServer.origin);
  const browser = await h.launch(h.tempDir('server-profile'));
  try {
    const url = `${pageServer.url}?seed=4&clock=1800000000&no-sw&server=${encodeURIComponent(game.url)}`;
    const page = await h.openGame(browser, url, h.DESIGN_VIEWPORT);
    const timeReplies = () => game.log.filter((l) => /GetServerTime/.test(l)).length;
    await h.waitGameTime(page, 3);
    assert.ok(timeReplies() >= 1, `no time request reached the server:\n${game.log.join('\n')}`);

    // The id the game gives the server, as the server lists its users.
    let user = '';
    for (let i = 0; i < 100 && !user; i++) {
      user = execFileSync(serverBinary(), ['--data-dir', dataDir, '--users'], { encoding: 'utf8' }).split(/\s/)[0];
      if (!user) await new Promise((r) => setTimeout(r, 100));
    }
    assert.ok(user, `the server saw no user:\n${game.log.join('\n')}`);
    execFileSync(serverBinary(), ['--data-dir', dataDir, '--gift', user, 'Gem_50']);
    const before = gems(await h.records(page));

    await awayAndBack(browser, page);
    await h.waitFor(page, (g) => /"nGem":(\d+)/.exec(Module.UTF8ToString(Module._zd_web_records())
                      .split('\n').find((l) => l.startsWith('T_D')))[1] >= g, 'the gift', 30000, before + 50)
      .catch((e) => { throw new Error(`${e.message}\nserver said:\n${game.log.join('\n')}`); });
    await awayAndBack(browser, page);
    await h.waitGameTime(page, (await h.gameTime(page)) + 3);
    assert.equal(gems(await h.records(page)), before + 50, 'the gift came once');
    assert.ok(game.log.some((l) => /Gem_50/.test(l)), `the server handed it out:\n${game.log.join('\n')}`);
  } finally {
    await browser.close();
    game.stop();
    pageServer.stop();
  }
});
