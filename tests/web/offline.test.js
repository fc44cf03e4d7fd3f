// A page a phone can keep: after one visit its service worker holds every
// file, so with the network off (and the server gone) it opens and plays.
'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const h = require('./harness');

h.requirePage();

test('after a first visit the page opens and plays offline', { timeout: 240000 }, async () => {
  const server = await h.servePage();
  const browser = await h.launch(h.tempDir('offline'));
  try {
    let page = await h.openGame(browser, `${server.url}?seed=2&clock=1800000000&speed=2`, h.DESIGN_VIEWPORT);
    await page.evaluate(() => navigator.serviceWorker.ready);
    const manifest = await page.evaluate(async () => (await fetch('manifest.webmanifest')).json());
    assert.equal(manifest.orientation, 'portrait');
    assert.ok(manifest.icons.some((i) => i.sizes === '512x512'), 'a 512 px icon');
    await page.close();

    server.stop();
    const offline = await browser.newPage();
    await offline.setOfflineMode(true);
    offline.consoleLines = [];
    offline.on('console', (m) => offline.consoleLines.push(m.text()));
    await offline.setViewport(h.DESIGN_VIEWPORT);
    await offline.goto(`${server.url}?seed=2&clock=1800000000&speed=2`, { waitUntil: 'load', timeout: 60000 });
    await h.waitFor(offline, () => window.Module && Module.zdRunning, 'the game to start offline', 60000);
    await h.playIntoBattle(offline, 41);
    await h.waitGameTime(offline, 55);
    assert.ok(h.kills(await h.summary(offline)) > 0, 'zombies fall offline');
  } finally {
    await browser.close();
    server.stop();
  }
});
