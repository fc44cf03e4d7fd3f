#!/usr/bin/env node
// Opens the built page in headless Chromium and checks that its sounds load:
// the player preloads every sound as the game starts and, with ?verbose, logs
// "audio: ..." for a device that does not open and for each sound that is
// missing or does not decode, so a run with the audio device open and no such
// line has loaded them all. Prints the sound files in the package, the audio device and any audio
// line; exits 1 on a fault.
//   node tools/web/page-sounds.js [PAGE_DIR]      (default build/web/page)
// Needs the browser tests' puppeteer-core (tests/web/install.sh).
'use strict';

const path = require('node:path');

if (process.argv[2]) process.env.ZD_WEB_PAGE = path.resolve(process.argv[2]);
const h = require(path.join(__dirname, '..', '..', 'tests', 'web', 'harness.js'));

async function main() {
  h.requirePage();
  const server = await h.servePage();
  const browser = await h.launch(h.tempDir('sounds'));
  try {
    // Without ?verbose the player keeps its log lines to itself.
    const page = await h.openGame(browser, server.url + '?verbose', h.DESIGN_VIEWPORT);
    // A second of play: well past the preloading, which happens before the first frame.
    await h.waitGameTime(page, 1, 60000);
    const found = await page.evaluate(() => {
      const ctx = Module.SDL2 && Module.SDL2.audioContext;
      return {
        files: Module.FS.readdir('/assets/sounds').filter((f) => !f.startsWith('.')),
        device: ctx ? `${ctx.state}, ${ctx.sampleRate} Hz` : null,
      };
    });
    const audio = page.consoleLines.filter((l) => l.startsWith('audio:'));
    const count = (ext) => found.files.filter((f) => f.endsWith(ext)).length;
    console.log(`page-sounds: ${found.files.length} sound files (${count('.ogg')} Ogg, ${count('.wav')} WAV)`);
    console.log(`page-sounds: audio device: ${found.device || 'none'}`);
    for (const line of audio) console.log(`page-sounds: the page said: ${line}`);
    const faults = [];
    if (!found.device) faults.push('no audio context: nothing was loaded, so nothing is shown');
    if (found.files.length === 0) faults.push('no sounds in the package');
    if (audio.length) faults.push(`${audio.length} audio lines`);
    console.log(faults.length ? `page-sounds: FAILED: ${faults.join('; ')}` : 'page-sounds: every sound loads');
    return faults.length ? 1 : 0;
  } finally {
    await browser.close();
    server.stop();
  }
}

main().then((code) => process.exit(code), (e) => {
  console.error(`page-sounds: ${e.stack || e}`);
  process.exit(1);
});
