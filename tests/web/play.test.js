// The first session played on the page with the pointer, at a phone's size
// (touch, pixel ratio 3) and a desktop's (mouse): intro, story, title, battle,
// the guides closed, zombies falling.
'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const h = require('./harness');

h.requirePage();

// Chromium draws in software here: a phone's 1170 x 2532 pixels come a few
// frames a second on two cores, so its game time runs faster, in whole frames
// as ever.
const SPEED = { phone: 6, desktop: 2 };

for (const [name, viewport] of Object.entries(h.VIEWPORTS)) {
  test(`the first session plays on a ${name}`, { timeout: 420000 }, async () => {
    const server = await h.servePage();
    const browser = await h.launch(h.tempDir('play'));
    try {
      const page = await h.openGame(browser, `${server.url}?seed=1&clock=1800000000&speed=${SPEED[name]}&no-sw`, viewport);
      // The canvas fills the viewport at the game's aspect, at the device's pixels.
      const canvas = await page.evaluate(() => {
        const c = document.getElementById('canvas');
        const r = c.getBoundingClientRect();
        return { css: [r.width, r.height], pixels: [c.width, c.height], dpr: window.devicePixelRatio };
      });
      const fit = Math.min(viewport.width / h.DESIGN.width, viewport.height / h.DESIGN.height);
      assert.ok(Math.abs(canvas.css[0] - h.DESIGN.width * fit) <= 1, `canvas width ${canvas.css}`);
      assert.ok(Math.abs(canvas.css[1] - h.DESIGN.height * fit) <= 1, `canvas height ${canvas.css}`);
      assert.ok(Math.abs(canvas.pixels[0] - canvas.css[0] * canvas.dpr) <= canvas.dpr, `pixels ${canvas.pixels}`);

      await h.playIntoBattle(page, 43);
      await h.waitGameTime(page, 45);
      const early = h.kills(await h.summary(page));
      await h.readGuides(page, 47, 59);
      await h.waitGameTime(page, 60);
      const late = h.kills(await h.summary(page));
      assert.ok(early > 0, `no zombie fell by 45 s (${await h.summary(page)})`);
      assert.ok(late > early, `kills stood still: ${early} at 45 s, ${late} at 60 s`);
      assert.match(await h.scene(page), /^  Game /m, 'the battle scene runs');

      // Escape and the browser's back are the back key: the pause popup opens
      // and closes again. A guide that opens just then takes the key first.
      const paused = async () => /picture="Setting_Pause_Bg.png"/.test(await h.scene(page));
      let opened = false;
      for (let i = 0; i < 3 && !opened; i++) {
        await h.closeOpenGuides(page);
        await page.keyboard.press('Escape');
        await h.waitGameTime(page, (await h.gameTime(page)) + 1);
        opened = await paused();
      }
      assert.ok(opened, 'Escape opens the pause popup');
      await page.goBack();
      await h.waitGameTime(page, (await h.gameTime(page)) + 1);
      assert.ok(!(await paused()), "the browser's back closes it");
      assert.equal(await page.evaluate(() => location.pathname), '/', 'the page stays');
    } finally {
      await browser.close();
      server.stop();
    }
  });
}
