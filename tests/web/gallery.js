// The page photographed at a phone's size (390 x 844, pixel ratio 3), in
// English and Korean: the title and the battle of the first session, for
// docs/gallery. Not a test: people look at them.
//   node tests/web/gallery.js [OUT_DIR]   (default docs/gallery)
'use strict';
const path = require('node:path');
const h = require('./harness');

(async () => {
  h.requirePage();
  const out = process.argv[2] || path.join(h.ROOT, 'docs', 'gallery');
  const server = await h.servePage();
  try {
    for (const [lang, country] of [['en', 'US'], ['ko', 'KR']]) {
      const consent = country === 'KR';
      const browser = await h.launch(h.tempDir('gallery'));
      try {
        const page = await h.openGame(browser, `${server.url}?seed=1&clock=1800000000&lang=${lang}&country=${country}&no-sw`,
                                      h.VIEWPORTS.phone);
        await h.waitGameTime(page, consent ? 4 : 14.5);
        await page.screenshot({ path: path.join(out, `web_phone_${consent ? 'consent' : 'story'}_${lang}.png`) });
        await h.playIntoBattle(page, 41, { consent });
        await h.waitGameTime(page, 44.5 + (consent ? 5.5 : 0));
        await page.screenshot({ path: path.join(out, `web_phone_battle_${lang}.png`) });
        console.log(`web_phone_${consent ? 'consent' : 'story'}_${lang}.png, web_phone_battle_${lang}.png`);
      } finally {
        await browser.close();
      }
    }
  } finally {
    server.stop();
  }
})().catch((e) => {
  console.error(e.message);
  process.exit(1);
});
