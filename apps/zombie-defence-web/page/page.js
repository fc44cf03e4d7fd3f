// The page around the game: its options from the address and settings.json,
// the store's folder on IndexedDB, the browser's back, the loading progress,
// and the service worker that keeps the page for offline play.
'use strict';

(function () {
  const DATA_DIR = '/data';
  const query = new URLSearchParams(window.location.search);
  const statusBox = document.getElementById('status');
  const statusText = document.getElementById('status-text');
  const statusProgress = document.getElementById('status-progress');

  function say(text, progress) {
    statusBox.hidden = false;
    statusText.textContent = text;
    if (progress === undefined) {
      statusProgress.hidden = true;
    } else {
      statusProgress.hidden = false;
      if (progress === null) statusProgress.removeAttribute('value');
      else statusProgress.value = progress;
    }
  }

  // Query parameters that are options of the game, as on its command line.
  const OPTIONS = ['seed', 'clock', 'lang', 'country', 'autoplay', 'speed', 'host-faults', 'server'];

  // The browser's language, as the phone's would be ("ko-KR" plays in Korean).
  function browserLanguage() {
    const tag = (navigator.languages && navigator.languages[0]) || navigator.language || 'en';
    const [lang, country] = tag.split('-');
    return { lang: (lang || 'en').toLowerCase(), country: (country || '').toUpperCase() };
  }

  function gameArguments(settings, scriptPath) {
    const args = ['--data-dir', DATA_DIR];
    const values = {};
    const language = browserLanguage();
    values.lang = language.lang;
    if (language.country) values.country = language.country;
    if (typeof settings.server === 'string' && settings.server) values.server = settings.server;
    for (const name of OPTIONS) {
      if (query.has(name)) values[name] = query.get(name);
    }
    for (const name of OPTIONS) {
      if (values[name] !== undefined && values[name] !== '') args.push('--' + name, String(values[name]));
    }
    if (query.has('verbose')) args.push('--verbose');
    if (scriptPath) args.push('--script', scriptPath);
    return args;
  }

  async function fetchText(url) {
    const reply = await fetch(url, { cache: 'no-cache' });
    if (!reply.ok) throw new Error(url + ': HTTP ' + reply.status);
    return reply.text();
  }

  // Deployment settings beside the page (optional): {"server": "https://..."}.
  async function loadSettings() {
    try {
      return JSON.parse(await fetchText('settings.json'));
    } catch (e) {
      return {};
    }
  }

  let syncing = false;
  let syncAgain = false;
  function syncStore() {
    if (syncing) {
      syncAgain = true;
      return;
    }
    syncing = true;
    Module.zdSyncs = (Module.zdSyncs || 0) + 1;
    FS.syncfs(false, (error) => {
      syncing = false;
      if (error) {
        // The player must know: the next visit would start from an older save.
        console.error('zombie-defence: the store could not be kept in IndexedDB:', error);
        say('This browser refused to keep the game\'s progress (is its storage full?).');
        setTimeout(() => { if (Module.zdRunning) statusBox.hidden = true; }, 5000);
      } else {
        Module.zdSynced = (Module.zdSynced || 0) + 1;
      }
      if (syncAgain) {
        syncAgain = false;
        syncStore();
      }
    });
  }

  function gameEnded(code) {
    say(code === 0 ? 'The game has ended.' : 'The game could not go on (see the console).');
    const again = document.createElement('button');
    again.textContent = 'Play again';
    again.addEventListener('click', () => window.location.reload());
    statusBox.appendChild(again);
  }

  // The browser's back button is the phone's back key: each press is taken
  // back into the page's own history entry.
  function catchBack() {
    history.pushState({ zd: true }, '');
    window.addEventListener('popstate', () => {
      history.pushState({ zd: true }, '');
      if (Module.zdRunning) Module._zd_web_back();
    });
  }

  const canvas = document.getElementById('canvas');
  canvas.addEventListener('webglcontextlost', (e) => {
    e.preventDefault();
    say('The graphics were lost; reload the page to go on.');
  });

  var Module = {
    canvas: canvas,
    arguments: [],
    preRun: [function () {
      ENV.ZD_ASSETS = '/assets';
      FS.mkdir(DATA_DIR);
      FS.mount(IDBFS, {}, DATA_DIR);
      addRunDependency('zd-store');
      addRunDependency('zd-options');
      FS.syncfs(true, (error) => {
        if (error) console.error('zombie-defence: the store could not be read from IndexedDB:', error);
        removeRunDependency('zd-store');
      });
      (async () => {
        const settings = await loadSettings();
        let scriptPath = '';
        if (query.has('script')) {
          try {
            FS.writeFile('/tmp/script.txt', await fetchText(query.get('script')));
            scriptPath = '/tmp/script.txt';
          } catch (e) {
            console.error('zombie-defence: script:', e.message);
          }
        }
        Module.arguments.push(...gameArguments(settings, scriptPath));
        removeRunDependency('zd-options');
      })();
    }],
    onRuntimeInitialized: function () {
      Module.zdRunning = true;
      statusBox.hidden = true;
      catchBack();
    },
    zdSyncStore: syncStore,
    zdSyncBusy: () => syncing || syncAgain,
    zdGameEnded: function (code) {
      Module.zdRunning = false;
      gameEnded(code);
    },
    setStatus: function (text) {
      // "Downloading data... (3/9)" while the package loads.
      const m = text && text.match(/\((\d+(?:\.\d+)?)\/(\d+)\)/);
      if (m) say('Loading…', Number(m[1]) / Number(m[2]));
      else if (text) say('Loading…', null);
    },
    print: (text) => console.log(text),
    printErr: (text) => console.error(text),
  };
  Module.onAbort = (what) => say('The game stopped: ' + what);
  window.Module = Module;

  window.addEventListener('pagehide', () => {
    if (Module.zdRunning) Module._zd_web_hide();
  });

  if ('serviceWorker' in navigator && !query.has('no-sw')) {
    navigator.serviceWorker.register('sw.js').catch((e) => console.warn('zombie-defence: no offline copy:', e.message));
  }
  if (typeof WebAssembly !== 'object') say('This browser cannot run WebAssembly.');
})();
