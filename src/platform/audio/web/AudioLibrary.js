// The page's side of WebAudio: one AudioContext, made at the player's first press on the
// page (before it a browser keeps a page quiet), the sounds fetched by name from the
// sounds folder and decoded once, each effect a one-shot buffer source, each loop on a
// gain node of its own for the crossfades.
//
// Module['orderupAudio'].report() tells the page's tests what the device does: its
// state, the context's, the loop sounding and the effects started since the last report.

var LibraryOrderupAudio = {
  $orderupAudio: {
    folder: '',
    ctx: null,
    master: null,
    state: 0,        // 0 waiting for the first press, 1 open, -1 failed to open
    paused: false,   // the game's pause (start-up, a hidden tab, an ad)
    fetched: {},     // name -> Promise of the file's bytes (null when it cannot be had)
    buffers: {},     // name -> Promise of the decoded sound (null when it cannot be decoded)
    ready: {},       // name -> the decoded sound, once there
    playing: {},     // name -> the effect's sources still sounding
    wanted: null,    // {name, fade}: the loop the game asks for
    music: null,     // {name, source, gain}: the loop sounding (or fading in)
    started: [],     // effects started since the last report (the latest few)
    startedKept: 256,
    warned: {},
    // An effect that arrives later than this after it was asked for is not played.
    lateMs: 300,
    // A browser lets a page sound from the events that count as the player's activation:
    // a press of a mouse or a key, the end of a touch. An earlier event of a touch starts a
    // context that stays suspended until one of those comes.
    gestures: ['pointerdown', 'mousedown', 'keydown', 'pointerup', 'touchend'],

    warnOnce: function(name, why) {
      if (orderupAudio.warned[name]) return;
      orderupAudio.warned[name] = true;
      console.warn('Order Up: the sound ' + name + ' stays silent: ' + why);
    },
    fetch: function(name) {
      var a = orderupAudio;
      if (!a.fetched[name]) {
        var url = a.folder + '/' + name + '.wav';
        // Not before the first frame: the start screen's music would only slow it.
        var start = Module['orderupFirstFrameShown'] || Promise.resolve();
        a.fetched[name] = start.then(function() {
          return fetch(url);
        }).then(function(response) {
          if (!response.ok) throw new Error(url + ': HTTP ' + response.status);
          return response.arrayBuffer();
        }).catch(function(e) {
          a.warnOnce(name, String(e));
          return null;
        });
      }
      return a.fetched[name];
    },
    // The decoded sound (a promise); only once the context exists.
    sound: function(name) {
      var a = orderupAudio;
      if (!a.buffers[name]) {
        a.buffers[name] = a.fetch(name).then(function(bytes) {
          if (!bytes || !a.ctx) return null;
          return a.ctx.decodeAudioData(bytes).then(function(buffer) {
            a.ready[name] = buffer;
            return buffer;
          }, function(e) {
            a.warnOnce(name, 'it cannot be decoded (' + e + ')');
            return null;
          });
        });
      }
      return a.buffers[name];
    },
    listen: function(on) {
      var a = orderupAudio;
      a.gestures.forEach(function(type) {
        if (on) window.addEventListener(type, a.start, true);
        else window.removeEventListener(type, a.start, true);
      });
    },
    // At each press until the context runs: the first makes it, and each one after asks
    // it to run (unless the game holds the sound paused).
    start: function() {
      var a = orderupAudio;
      if (a.state === -1) return;
      if (!a.ctx) {
        try {
          var Context = window.AudioContext || window.webkitAudioContext;
          a.ctx = new Context();
        } catch (e) {
          a.state = -1;
          a.listen(false);
          console.info('Order Up: no sound device (' + e + '); the game plays silent');
          return;
        }
        a.master = a.ctx.createGain();
        a.master.connect(a.ctx.destination);
        a.state = 1;
        a.ctx.onstatechange = function() {
          if (a.ctx && a.ctx.state === 'running') a.listen(false);
        };
        console.info('Order Up: sound on (Web Audio, ' + a.ctx.sampleRate + ' Hz)');
        if (a.wanted) a.playMusic(a.wanted.name, a.wanted.fade);
      }
      if (a.paused) a.ctx.suspend();
      else if (a.ctx.state !== 'running') a.ctx.resume();
    },
    playEffect: function(buffer, name, repeats) {
      var a = orderupAudio;
      var at = a.ctx.currentTime;
      var list = a.playing[name] || (a.playing[name] = []);
      for (var i = 0; i <= repeats; ++i) {
        var source = a.ctx.createBufferSource();
        source.buffer = buffer;
        source.connect(a.master);
        source.onended = function() {
          var k = list.indexOf(this);
          if (k >= 0) list.splice(k, 1);
        };
        source.start(at + i * buffer.duration);
        list.push(source);
      }
      if (a.started.length >= a.startedKept) a.started.shift();
      a.started.push(name);
    },
    fadeOut: function(music, fade) {
      var now = orderupAudio.ctx.currentTime;
      music.gain.gain.cancelScheduledValues(now);
      music.gain.gain.setValueAtTime(music.gain.gain.value, now);
      if (fade > 0) music.gain.gain.linearRampToValueAtTime(0, now + fade);
      music.source.stop(now + Math.max(fade, 0));
    },
    playMusic: function(name, fade) {
      var a = orderupAudio;
      a.sound(name).then(function(buffer) {
        // Another loop may have been asked for while this one was on its way.
        if (!buffer || !a.wanted || a.wanted.name !== name) return;
        if (a.music && a.music.name === name) return;
        if (a.music) a.fadeOut(a.music, fade);
        var gain = a.ctx.createGain();
        gain.connect(a.master);
        var source = a.ctx.createBufferSource();
        source.buffer = buffer;
        source.loop = true;
        source.connect(gain);
        var now = a.ctx.currentTime;
        if (fade > 0) {
          gain.gain.setValueAtTime(0, now);
          gain.gain.linearRampToValueAtTime(1, now + fade);
        }
        source.start(now);
        a.music = {name: name, source: source, gain: gain};
      });
    },
  },

  orderup_audio_attach__deps: ['$orderupAudio'],
  orderup_audio_attach: function(folder) {
    var a = orderupAudio;
    if (!(window.AudioContext || window.webkitAudioContext)) return 0;
    a.folder = UTF8ToString(folder);
    a.state = 0;
    a.listen(true);
    Module['orderupAudio'] = {
      report: function() {
        var started = a.started;
        a.started = [];
        return {
          device: a.state === 1 ? 'open' : a.state === 0 ? 'waiting' : 'unavailable',
          context: a.ctx ? a.ctx.state : null,
          music: a.music ? a.music.name : null,
          started: started,
        };
      },
    };
    return 1;
  },

  orderup_audio_detach__deps: ['$orderupAudio'],
  orderup_audio_detach: function() {
    var a = orderupAudio;
    a.listen(false);
    if (a.ctx) a.ctx.close();
    a.ctx = null;
    a.music = null;
    a.state = 0;
  },

  orderup_audio_state__deps: ['$orderupAudio'],
  orderup_audio_state: function() {
    return orderupAudio.state;
  },

  orderup_audio_effect__deps: ['$orderupAudio'],
  orderup_audio_effect: function(name, repeats) {
    var a = orderupAudio;
    name = UTF8ToString(name);
    if (a.state !== 1) {
      // Nobody has pressed the page yet: no sound is allowed, but the file can be on its
      // way for the next time.
      if (a.state === 0) a.fetch(name);
      return;
    }
    var buffer = a.ready[name];
    if (buffer) return a.playEffect(buffer, name, repeats);
    var asked = performance.now();
    a.sound(name).then(function(decoded) {
      if (decoded && a.ctx && performance.now() - asked <= a.lateMs)
        a.playEffect(decoded, name, repeats);
    });
  },

  orderup_audio_stop_effect__deps: ['$orderupAudio'],
  orderup_audio_stop_effect: function(name) {
    var a = orderupAudio;
    name = UTF8ToString(name);
    (a.playing[name] || []).slice().forEach(function(source) {
      source.stop();
    });
    a.playing[name] = [];
  },

  orderup_audio_music__deps: ['$orderupAudio'],
  orderup_audio_music: function(name, fade) {
    var a = orderupAudio;
    name = UTF8ToString(name);
    a.wanted = {name: name, fade: fade};
    if (a.state === 1) a.playMusic(name, fade);
    else if (a.state === 0) a.fetch(name);
  },

  orderup_audio_end_music__deps: ['$orderupAudio'],
  orderup_audio_end_music: function(fade) {
    var a = orderupAudio;
    a.wanted = null;
    if (a.music && a.ctx) a.fadeOut(a.music, fade);
    a.music = null;
  },

  orderup_audio_pause__deps: ['$orderupAudio'],
  orderup_audio_pause: function() {
    var a = orderupAudio;
    a.paused = true;
    if (a.ctx) a.ctx.suspend();
  },

  orderup_audio_resume__deps: ['$orderupAudio'],
  orderup_audio_resume: function() {
    var a = orderupAudio;
    a.paused = false;
    if (a.ctx) a.ctx.resume();
  },
};

mergeInto(LibraryManager.library, LibraryOrderupAudio);
