// Frames a second of the page in headless Chromium at the design size (394 x
// 700): the first session into the battle, then the median of each second's
// frame count over the next SECONDS (default 60) seconds of battle.
//   node tests/web/fps.js [SECONDS]
'use strict';
const h = require('./harness');

(async () => {
  h.requirePage();
  const seconds = Number(process.argv[2] || 60);
  const server = await h.servePage();
  const browser = await h.launch(h.tempDir('fps'));
  try {
    const page = await h.openGame(browser, `${server.url}?seed=1&clock=1800000000&no-sw`,
                                  h.DESIGN_VIEWPORT);
    await h.playIntoBattle(page, 41);
    // The guides are read meanwhile, so the battle goes on.
    const start = await h.gameTime(page);
    const measuring = page.evaluate((n) => new Promise((resolve) => {
      const perSecond = [];
      let frames = 0;
      let start = performance.now();
      function frame(now) {
        frames++;
        if (now - start >= 1000) {
          perSecond.push(frames * 1000 / (now - start));
          frames = 0;
          start = now;
        }
        if (perSecond.length < n) requestAnimationFrame(frame);
        else resolve(perSecond);
      }
      requestAnimationFrame(frame);
    }), seconds);
    await h.readGuides(page, Math.ceil(start) + 2, Math.ceil(start) + seconds - 4);
    const counts = await measuring;
    const sorted = [...counts].sort((a, b) => a - b);
    const median = sorted[Math.floor(sorted.length / 2)];
    console.log(`page frames a second over ${seconds} s of battle at 394x700: median ${median.toFixed(1)}, ` +
                `lowest ${sorted[0].toFixed(1)}, highest ${sorted[sorted.length - 1].toFixed(1)}; ` +
                `${h.kills(await h.summary(page))} kills`);
  } finally {
    await browser.close();
    server.stop();
  }
})().catch((e) => {
  console.error(e.message);
  process.exit(1);
});
