// The page's start-up, run before the game's code (emscripten's --pre-js): the page's
// address becomes the game's command line, every asset and the bundled font are fetched
// while the code compiles (so the first frame finds them all; a picture becomes an image
// only when it is first drawn, or once the first frame is up), the game waits for the
// page's tab lock (one tab plays at a time), and window.orderup lets the page and its
// tests look at the running game.
//
// Address options (others are left alone, so a link may carry its own):
//   ?seed=N  ?ads-interstitial=yes|no  ?ads-rewarded=yes|no  ?safe-area=X,Y,W,H  ?audio=yes|no
//   ?settings=URL   a settings file (JSON, as on the desktop) of the page's own site, relative
//                   to the page

var orderupDataFolder = '/data';

Module['arguments'] = (function() {
  var args = ['--data-dir', orderupDataFolder, '--assets', 'assets'];
  var query = new URLSearchParams(window.location.search);
  ['seed', 'ads-interstitial', 'ads-rewarded', 'safe-area', 'audio'].forEach(function(name) {
    if (query.has(name)) args.push('--' + name, query.get(name));
  });
  // Global Privacy Control: "Share usage data" starts off unless the player has chosen.
  if (navigator.globalPrivacyControl === true) args.push('--privacy-signal', 'yes');
  var settings = query.get('settings');
  if (settings) {
    // The settings choose where telemetry goes and what the remote settings are: anyone
    // can write a link, so the address may name only a file of the page's own site. The
    // deployment's own choice (orderupSettings in the page) may be anywhere.
    var url = null;
    try {
      url = new URL(settings, window.location.href);
    } catch (e) {
    }
    if (!url || url.origin !== window.location.origin)
      Module['orderupSettingsRefused'] = 'the address\'s ?settings=' + settings +
          ' is not on this page\'s site (' + window.location.origin + ')';
  } else {
    settings = Module['orderupSettings'];
  }
  if (settings) {
    Module['orderupSettingsUrl'] = settings;
    args.push('--settings', '/settings.json');
  }
  return args;
})();

// The game's standard output and errors (the log has a console sink of its own).
Module['print'] = function(text) { console.log(text); };
Module['printErr'] = function(text) { console.error(text); };

Module['orderupStopped'] = function(status) {
  var box = document.getElementById('status');
  if (!box) return;
  box.textContent = status === 0 ? 'The game has ended.' :
      'The game stopped (' + status + '): the browser console says why.';
  box.style.display = '';
};

// Resolves once the first frame is up: what the start screen does not need (the sounds)
// waits for it, so the first frame's download is the code, its pictures and the font.
var orderupFirstFrameUp;
Module['orderupFirstFrameShown'] = new Promise(function(up) {
  orderupFirstFrameUp = up;
});

Module['orderupFirstFrame'] = function() {
  var box = document.getElementById('status');
  if (box) box.style.display = 'none';
  orderupFirstFrameUp();
  orderupRegisterWorker();
};

// The service worker (sw.js) that keeps this build for offline starts, registered once
// the first frame is up so its install (a second download of the build, into its cache)
// never holds the start. At a later start the registration looks for a new build, which
// the worker then fetches in the background; it takes over at the start after that
// (orderup.html).
function orderupRegisterWorker() {
  if (!navigator.serviceWorker) {
    console.warn('Order Up: no service workers here (the page is served neither over https ' +
        'nor from this machine): it needs the network at every start');
    return;
  }
  navigator.serviceWorker.register('sw.js').catch(function(e) {
    // Offline, the check for a new build fails; the cached build plays on.
    console.warn('Order Up: the service worker was not registered or updated: ' + e);
  });
}

// Fetches every asset, the font and the settings at once, as the page starts: the code
// compiles meanwhile. Resolves to the files for the game's file system.
function orderupFetchAssets() {
  function fetchOk(url) {
    return fetch(url).then(function(response) {
      if (!response.ok) throw new Error(url + ': HTTP ' + response.status);
      return response.arrayBuffer();
    });
  }
  var files = {};
  // The pictures' bytes are kept for the browser to draw, but no image is made of them
  // yet: making one parses the picture (an SVG document each) on the main thread, and the
  // start screen shows only a few of them. The game makes each when it first draws it,
  // and the rest once the first frame is up (CanvasLibrary.js).
  var pictures = Module['orderupPictures'] = {};
  // The start screen's pictures (app/web/start-pictures.txt) are made at once, while the
  // code compiles, so the first frame finds them ready.
  var early = Module['orderupEarlyPictures'] = {};
  // Every asset but the sounds, in one file (app/web/pack-assets.py): a line of JSON,
  // [[path, bytes, early], ...], then the files' bytes in that order.
  var jobs = [fetchOk('assets.pack').then(function(bytes) {
    var all = new Uint8Array(bytes);
    var end = all.indexOf(10);
    if (end < 0) throw new Error('assets.pack: no index line');
    var index = JSON.parse(new TextDecoder().decode(all.subarray(0, end)));
    var at = end + 1;
    index.forEach(function(entry) {
      var path = entry[0], size = entry[1];
      if (at + size > all.length) throw new Error('assets.pack: ' + path + ' is cut short');
      var file = all.subarray(at, at + size);
      at += size;
      // The game finds its files in its own file system; the pictures are drawn by the
      // browser, from the same bytes.
      files['/' + path] = file;
      var type = /\.svg$/i.test(path) ? 'image/svg+xml' : /\.png$/i.test(path) ? 'image/png' : '';
      if (!type) return;
      pictures[path] = new Blob([file], {type: type});
      if (entry[2]) {
        var img = early[path] = new Image();
        img.src = URL.createObjectURL(pictures[path]);
      }
    });
  }).catch(function(e) {
    console.error('Order Up: cannot load the assets: ' + e);
  })];
  var faces = [['fonts/DejaVuSans.ttf', {}], ['fonts/DejaVuSans-Bold.ttf', {weight: 'bold'}]];
  faces.forEach(function(face) {
    var font = new FontFace('OrderUpSans', 'url(' + face[0] + ')', face[1]);
    jobs.push(font.load().then(function(loaded) {
      document.fonts.add(loaded);
    }).catch(function(e) {
      console.error('Order Up: cannot load the font ' + face[0] + ': ' + e);
    }));
  });
  var settings = Module['orderupSettingsUrl'];
  if (Module['orderupSettingsRefused']) {
    // The game then stops, naming the file it has not got.
    console.error('Order Up: cannot load the settings: ' + Module['orderupSettingsRefused']);
  } else if (settings) {
    jobs.push(orderupFetchSettings(settings).then(function(bytes) {
      files['/settings.json'] = new Uint8Array(bytes);
    }).catch(function(e) {
      // The game then stops, naming the file it cannot read.
      console.error('Order Up: cannot load the settings ' + settings + ': ' + e);
    }));
  }
  return Promise.all(jobs).then(function() {
    return files;
  });
}

// The deployment's settings are not the build's (they may change without a new build,
// and may live on another site), so the service worker leaves them to the network; the
// last copy fetched is kept here so that an offline start has them too.
function orderupFetchSettings(url) {
  var kept = 'orderup-settings';
  var fresh = fetch(url).then(function(response) {
    if (!response.ok) throw new Error(url + ': HTTP ' + response.status);
    return response.arrayBuffer();
  });
  if (!window.caches) return fresh;
  return fresh.then(function(bytes) {
    caches.open(kept).then(function(cache) {
      return cache.put(url, new Response(bytes.slice(0)));
    }).catch(function() {});
    return bytes;
  }, function(e) {
    return caches.open(kept).then(function(cache) {
      return cache.match(url);
    }).then(function(copy) {
      if (!copy) throw e;
      console.warn('Order Up: the settings ' + url + ' are not reachable (' + e +
          '); the copy of the last start is used');
      return copy.arrayBuffer();
    }, function() {
      throw e;
    });
  });
}

var orderupAssets = orderupFetchAssets();

// One tab plays at a time, as one copy of the game holds its data folder on the desktop:
// every tab of the page shares the progress in the browser's storage, and each keeps its
// own copy in memory, so two at once would write their progress over each other's. A
// later tab waits, saying so on the page, and starts once the tab that holds the lock is
// closed, with the progress that tab left. The lock lasts as long as the page. Resolves
// once this tab holds it.
var orderupTabLockName = 'orderup-progress';

function orderupHoldTab() {
  if (!navigator.locks) {
    // Only pages of a secure origin (https, or this machine) have Web Locks.
    console.warn('Order Up: this page has no Web Locks (navigator.locks: it is served neither ' +
        'over https nor from this machine), so a second tab of the game would write over ' +
        'this one\'s progress');
    return Promise.resolve();
  }
  return new Promise(function(held) {
    // A reload finds the lock of the page it replaces for a moment; only a longer wait is
    // another tab.
    var box = document.getElementById('status');
    var before = box ? box.textContent : '';
    var notice = setTimeout(function() {
      Module['orderupWaitingForTab'] = true;
      if (box) box.textContent = 'Order Up is open in another tab of this browser: ' +
          'it starts here once that tab is closed.';
    }, 300);
    navigator.locks.request(orderupTabLockName, function() {
      clearTimeout(notice);
      Module['orderupWaitingForTab'] = false;
      if (box) box.textContent = before;
      held();
      return new Promise(function() {});
    }).catch(function(e) {
      // The browser refused the lock itself (a sandboxed frame): as without Web Locks.
      clearTimeout(notice);
      console.warn('Order Up: no tab lock (' + e + '), so a second tab of the game would ' +
          'write over this one\'s progress');
      held();
    });
  });
}

var orderupTab = orderupHoldTab();

Module['preRun'] = [function() {
  addRunDependency('orderup-assets');
  orderupAssets.then(function(files) {
    for (var path in files) {
      FS.mkdirTree(path.substring(0, path.lastIndexOf('/')) || '/');
      FS.writeFile(path, files[path]);
    }
    removeRunDependency('orderup-assets');
  });
  // The progress is read as the game starts, so not before this tab holds the lock.
  addRunDependency('orderup-tab');
  orderupTab.then(function() {
    removeRunDependency('orderup-tab');
  });
}];

window.orderup = (function() {
  function call(f, text) {
    var arg = 0;
    if (text !== undefined) arg = allocateUTF8(String(text));
    try {
      return JSON.parse(UTF8ToString(f(arg)));
    } finally {
      if (arg) _free(arg);
    }
  }
  return {
    // The dump command's JSON: scene, coins, levelOver, save, prefs, audio, tree.
    dump: function() { return call(_orderup_dump); },
    // Where the first node on the screen at PATH (NAME or PARENT/NAME) is, in CSS pixels
    // of the page: {found, x, y, width, height, button, interactable} or {found, why}.
    find: function(path) {
      var at = call(_orderup_find, path);
      if (at.found) {
        var rect = document.getElementById('canvas').getBoundingClientRect();
        at.x += rect.left;
        at.y += rect.top;
      }
      return at;
    },
    // The paths of the ingredient buttons the order takes now.
    accepted: function() { return call(_orderup_accepted); },
    // The device's facts as the game has them: language, model, operating system,
    // processor, screen (pixels) and its safe area (x, y from the bottom-left, w, h).
    device: function() { return call(_orderup_device); },
    // Frames run and presented, and the game's time in seconds.
    frames: function() { return call(_orderup_frames); },
    // What the sound device does (null in a page without Web Audio): device 'waiting'
    // (for the first press), 'open' or 'unavailable'; context, the AudioContext's state;
    // music, the loop sounding; started, the effects started since the last call.
    audio: function() { return Module['orderupAudio'] ? Module['orderupAudio'].report() : null; },
    // The page's pictures: fetched, made into images, ready to draw, made by the first
    // frame; frames held back for a picture still loading, and shown without one that
    // never came.
    pictures: function() {
      return Module['orderupPictureReport'] ? Module['orderupPictureReport']() : null;
    },
    // Milliseconds from navigation to the first frame drawn with everything in it.
    firstFrameMs: function() { return Module['orderupFirstFrameMs']; },
    exitStatus: function() { return Module['orderupExitStatus']; },
  };
})();
