// The store in IndexedDB: a reload and a browser restart on the same profile
// read back the records as they were saved; a page closed, or a browser
// killed, in the middle of a battle reopens on a whole store.
'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const h = require('./harness');

h.requirePage();

const OPTIONS = 'seed=3&clock=1800000000&speed=2&no-sw';

// Plays into the battle, then hides the page (which saves) and waits until
// the save is in IndexedDB; the records as they were saved. The page stays
// hidden: shown again, it would play on and save anew on its way out.
async function playAndSave(browser, page) {
  await h.playIntoBattle(page, 41);
  await h.waitGameTime(page, 50);
  await h.hide(browser, page);
  await h.waitSynced(page);
  return h.records(page);
}

const storedKills = (records) => Number((records.match(/^T_D .*?"nDestroyZ":(\d+)/m) || [0, -1])[1]);

// What the store's folder holds besides the desktop host's own files: the
// store alone, no damaged copy set aside, no journal left behind.
function storeFiles(page) {
  return page.evaluate(() => FS.readdir('/data').filter((f) => f.startsWith('settings.db')));
}

test('a reload and a browser restart keep the progress', { timeout: 300000 }, async () => {
  const server = await h.servePage();
  const profile = h.tempDir('store');
  let browser = await h.launch(profile);
  try {
    let page = await h.openGame(browser, `${server.url}?${OPTIONS}`, h.DESIGN_VIEWPORT);
    const saved = await playAndSave(browser, page);
    assert.match(saved, /"nDestroyZ":[1-9]/, 'the battle was saved with kills');

    // Reloaded in the background, the game starts and reads its store but
    // plays no frame, so nothing is saved anew before the records are read.
    await page.reload({ waitUntil: 'load' });
    await h.waitFor(page, () => window.Module && Module.zdRunning && Module.UTF8ToString(Module._zd_web_records()),
                    'the reload');
    assert.equal(await h.records(page), saved, 'after a reload');

    await browser.close();
    browser = await h.launch(profile);
    page = await h.openGame(browser, `${server.url}?${OPTIONS}`, h.DESIGN_VIEWPORT);
    assert.equal(await h.records(page), saved, 'after a browser restart');
    assert.deepEqual(await storeFiles(page), ['settings.db']);
  } finally {
    await browser.close();
    server.stop();
  }
});

for (const how of ['the tab closed', 'the browser killed']) {
  test(`a battle ended by ${how} reopens on a whole store`, { timeout: 300000 }, async () => {
    const server = await h.servePage();
    const profile = h.tempDir('close');
    let browser = await h.launch(profile);
    try {
      let page = await h.openGame(browser, `${server.url}?${OPTIONS}`, h.DESIGN_VIEWPORT);
      await h.playIntoBattle(page, 41);
      // A stage reached for the first time saves; the next one is under way
      // when the battle ends, between two frames of its own choosing.
      await h.readGuides(page, 43, 55);
      await h.waitFor(page, () => / \(best [2-9]/.test(Module.UTF8ToString(Module._zd_web_summary())), 'stage 2', 60000);
      await h.waitSynced(page);
      const saved = storedKills(await h.records(page));
      assert.ok(saved > 0, "the stage's win saved the kills");
      await h.waitGameTime(page, (await h.gameTime(page)) + 2.37);
      if (how === 'the tab closed') {
        await page.close({ runBeforeUnload: false });
        await browser.close();
      } else {
        browser.process().kill('SIGKILL');
        await new Promise((resolve) => browser.process().once('exit', resolve));
      }
      browser = await h.launch(profile);
      page = await h.openGame(browser, `${server.url}?${OPTIONS}`, h.DESIGN_VIEWPORT);
      const stored = await h.records(page);
      // Every record is whole JSON; no damaged copy was set aside, no journal left.
      for (const line of stored.trim().split('\n')) {
        const space = line.indexOf(' ');
        assert.doesNotThrow(() => JSON.parse(line.slice(space + 1)), `record ${line.slice(0, 40)}`);
      }
      assert.deepEqual(await storeFiles(page), ['settings.db']);
      assert.ok(storedKills(stored) >= saved, `kills stored ${storedKills(stored)}, ${saved} saved before it ended`);
    } finally {
      if (browser.connected) await browser.close();
      server.stop();
    }
  });
}
