// The page's side of the sound: one AudioContext for the page; clips read
// from the preloaded files and decoded once, when first asked for; each
// runtime channel a main voice and a set of one-shots, every voice its own
// source and gain into the mix, which goes through a limiter to the speakers.
//
// Browsers keep the context suspended until the player taps or presses a
// key, and this page suspends it while hidden. Meanwhile a looping main
// voice (the music) waits and starts with the sound; anything else asked for
// then is dropped, since a click or a die heard seconds late would be wrong,
// unless the context is about to run: the first tap's own click is asked
// for a frame after the tap, while the context is still starting.
mergeInto(LibraryManager.library, {
  $LudoAudio__deps: ['$FS', '$LudoPage'],
  $LudoAudio: {
    ctx: null,
    mix: null,          // where every voice goes: the limiter follows
    analyser: null,     // after the limiter: what comes out, for the page's tests
    started: false,     // a gesture has let the context run once
    resuming: false,    // the context was asked to run and has not answered yet
    held: [],           // voices that wait for it to run, if it does so soon
    late: 250,          // ms: a held voice that could not start sooner is dropped
    clips: {},          // file -> {buffer, failed, waiting: [voice]}
    channels: {},       // runtime channel -> {main: voice or null, shots: Set of voices}
    counts: { main: 0, oneShots: 0, dropped: 0 },
    decodeMs: {},       // file -> how long its decoding took

    running: function () { return LudoAudio.ctx !== null && LudoAudio.ctx.state === 'running'; },

    init: function () {
      var Context = window.AudioContext || window.webkitAudioContext;
      if (!Context) { console.warn('ludo: this browser has no Web Audio; playing silently'); return; }
      var ctx = LudoAudio.ctx = new Context();
      LudoAudio.mix = ctx.createGain();
      // As the desktop game's limiter: full level below about -1 dBFS, and
      // voices that pile up turned down at once, recovering over 50 ms.
      var limiter = ctx.createDynamicsCompressor();
      var threshold = -1, ratio = 20;
      limiter.threshold.value = threshold;
      limiter.knee.value = 0;
      limiter.ratio.value = ratio;
      limiter.attack.value = 0;
      limiter.release.value = 0.05;
      // The compressor adds make-up gain of its own (0.6 of what its curve
      // takes off at full scale); taken back, so quiet voices keep their
      // level and a pile-up stays below full scale.
      var trim = ctx.createGain();
      trim.gain.value = Math.pow(10, -0.6 * -threshold * (1 - 1 / ratio) / 20);
      // The compressor reacts within milliseconds, not at the very sample a
      // pile-up begins: what gets past it is bent below the ceiling.
      var ceiling = ctx.createWaveShaper();
      ceiling.curve = LudoAudio.ceilingCurve(0.8, 0.94);
      LudoAudio.analyser = ctx.createAnalyser();
      LudoAudio.analyser.fftSize = 2048;
      LudoAudio.mix.connect(limiter);
      limiter.connect(trim);
      trim.connect(ceiling);
      ceiling.connect(LudoAudio.analyser);
      LudoAudio.analyser.connect(ctx.destination);

      ctx.onstatechange = function () {
        if (!LudoAudio.running()) return;
        if (document.hidden) { ctx.suspend(); return; }  // hidden while a resume was under way
        LudoAudio.started = true;
        for (var n in LudoAudio.channels) {
          var main = LudoAudio.channels[n].main;
          if (main) LudoAudio.settle(main);
        }
        LudoAudio.release();
      };
      // The gesture's own handler has to ask (iOS allows nothing later).
      // Touches count on their way up, the mouse and keys on the way down.
      var unlock = function () {
        if (!document.hidden && ctx.state !== 'running' && ctx.state !== 'closed') LudoAudio.wake();
      };
      ['pointerdown', 'pointerup', 'touchend', 'keydown'].forEach(function (type) {
        window.addEventListener(type, unlock, { capture: true, passive: true });
      });
      document.addEventListener('visibilitychange', function () {
        if (document.hidden) { if (ctx.state === 'running') ctx.suspend(); }
        else if (LudoAudio.started) LudoAudio.wake();
      });
    },

    // Unchanged up to `knee`, then bending smoothly towards `top`, which
    // nothing passes (inputs past full scale take the curve's ends). An odd
    // number of points puts one on zero, so silence stays exactly silent.
    ceilingCurve: function (knee, top) {
      var n = 4097, curve = new Float32Array(n);
      for (var i = 0; i < n; i++) {
        var x = 2 * i / (n - 1) - 1, a = Math.abs(x);
        var y = a <= knee ? a : knee + (top - knee) * Math.tanh((a - knee) / (top - knee));
        curve[i] = x < 0 ? -y : y;
      }
      return curve;
    },

    wake: function () {
      LudoAudio.resuming = true;
      var answered = function () { LudoAudio.resuming = false; LudoAudio.release(); };
      LudoAudio.ctx.resume().then(answered, answered);
    },

    // The held voices started if the context runs, dropped if it will not
    // (or it came too late for them).
    release: function () {
      if (!LudoAudio.running() && LudoAudio.resuming) return;
      var held = LudoAudio.held, now = performance.now();
      LudoAudio.held = [];
      held.forEach(function (voice) {
        if (LudoAudio.running() && now - voice.asked <= LudoAudio.late) LudoAudio.settle(voice);
        else if (!voice.ended) { LudoAudio.counts.dropped++; LudoAudio.end(voice); }
      });
    },

    // The clip of `file`, its decoding begun on first use. The sounds come
    // in the page's second pack (canvas.js), after the first picture: a clip
    // asked for before then is decoded once the pack is in.
    clip: function (file) {
      var clip = LudoAudio.clips[file];
      if (clip) return clip;
      clip = LudoAudio.clips[file] = { buffer: null, failed: false, waiting: [], late: false };
      if (!LudoAudio.decode(file, clip, false)) {
        clip.late = true;
        if (!LudoPage.afterLater(function () { LudoAudio.decode(file, clip, true); })) LudoAudio.decode(file, clip, true);
      }
      return clip;
    },

    // Decodes the clip from its file; false when the file is not there and
    // `last` says it may still come.
    decode: function (file, clip, last) {
      var done = function (buffer) {
        if (clip.buffer || clip.failed) return;  // old Safari may answer twice
        if (buffer) {
          clip.buffer = buffer;
          LudoAudio.decodeMs[file] = Math.round(performance.now() - begun);
        } else {
          clip.failed = true;
          console.warn('ludo: sound ' + file + ' cannot be decoded');
        }
        var waiting = clip.waiting;
        clip.waiting = [];
        waiting.forEach(function (voice) {
          // A one-shot that waited for the pack is heard late or not at all.
          if (clip.late && !voice.loop && !voice.ended && performance.now() - voice.asked > LudoAudio.late) {
            LudoAudio.counts.dropped++;
            LudoAudio.end(voice);
          } else {
            LudoAudio.settle(voice);
          }
        });
      };
      var bytes;
      try { bytes = FS.readFile(file); } catch (e) {
        if (!last) return false;
        done(null);
        return true;
      }
      var begun = performance.now();
      // Old Safari knows only the callbacks, newer browsers also return a promise.
      var own = bytes.buffer.slice(bytes.byteOffset, bytes.byteOffset + bytes.byteLength);  // decoding takes it over
      var promise = LudoAudio.ctx.decodeAudioData(own, done, function () { done(null); });
      if (promise && promise.catch) promise.catch(function () { done(null); });
      return true;
    },

    // Starts the voice if its clip and the context are ready; drops it if
    // it can no longer sound in time; otherwise leaves it waiting.
    settle: function (voice) {
      if (voice.ended || voice.source) return;
      var clip = LudoAudio.clips[voice.file];
      if (clip.failed) { LudoAudio.end(voice); return; }
      if (!clip.buffer) return;  // the clip's decoding comes back to it
      if (!LudoAudio.running()) {
        if (voice.loop) return;  // the music waits for the context
        if (LudoAudio.resuming && performance.now() - voice.asked <= LudoAudio.late) LudoAudio.held.push(voice);
        else { LudoAudio.counts.dropped++; LudoAudio.end(voice); }
        return;
      }
      var ctx = LudoAudio.ctx;
      var source = voice.source = ctx.createBufferSource();
      source.buffer = clip.buffer;
      source.loop = voice.loop;
      voice.gain = ctx.createGain();
      voice.gain.gain.value = voice.volume;
      source.connect(voice.gain);
      voice.gain.connect(LudoAudio.mix);
      source.onended = function () { LudoAudio.end(voice); };
      source.start();
      LudoAudio.counts[voice.main ? 'main' : 'oneShots']++;
    },

    end: function (voice) {
      if (voice.ended) return;
      voice.ended = true;
      if (voice.source) {
        voice.source.onended = null;
        try { voice.source.stop(); } catch (e) {}
        voice.gain.disconnect();
      }
      voice.shots.delete(voice);
    },

    channel: function (n) {
      return LudoAudio.channels[n] || (LudoAudio.channels[n] = { main: null, shots: new Set() });
    },

    // An empty `file` for a main voice ends the one playing and starts none.
    play: function (n, file, main, loop, volume) {
      if (!LudoAudio.ctx) return;
      var channel = LudoAudio.channel(n);
      if (main && channel.main) { LudoAudio.end(channel.main); channel.main = null; }
      if (!file) return;
      var clip = LudoAudio.clip(file);
      var voice = { file: file, main: main, loop: main && loop, volume: volume, source: null, gain: null, ended: false,
                    shots: channel.shots, asked: performance.now() };
      if (main) channel.main = voice;
      else channel.shots.add(voice);
      if (clip.buffer || clip.failed) LudoAudio.settle(voice);
      else clip.waiting.push(voice);
    },

    stop: function (n) {
      var channel = LudoAudio.channels[n];
      if (!channel) return;
      delete LudoAudio.channels[n];
      if (channel.main) LudoAudio.end(channel.main);
      channel.shots.forEach(LudoAudio.end);
    },

    playing: function (n) {
      var channel = LudoAudio.channels[n];
      return !!(channel && channel.main && !channel.main.ended);
    },

    // The root mean square of the last 2048 samples out of the limiter.
    level: function () {
      if (!LudoAudio.analyser) return 0;
      var samples = new Float32Array(LudoAudio.analyser.fftSize);
      LudoAudio.analyser.getFloatTimeDomainData(samples);
      var sum = 0;
      for (var i = 0; i < samples.length; i++) sum += samples[i] * samples[i];
      return Math.sqrt(sum / samples.length);
    },
  },

  ludo_web_sound_init__deps: ['$LudoAudio'],
  ludo_web_sound_init: function () {
    LudoAudio.init();
    // What a test reads of the sound (canvas.js adds the rest of window.ludo).
    window.ludo = window.ludo || {};
    window.ludo.audio = {
      get state() { return LudoAudio.ctx ? LudoAudio.ctx.state : 'none'; },
      level: LudoAudio.level,
      voices: LudoAudio.counts,  // main voices and one-shots started, and voices dropped
      decodeMs: LudoAudio.decodeMs,
    };
  },

  ludo_web_sound_play__deps: ['$LudoAudio'],
  ludo_web_sound_play: function (channel, file, main, loop, volume) {
    LudoAudio.play(channel, UTF8ToString(file), main !== 0, loop !== 0, volume);
  },

  ludo_web_sound_stop__deps: ['$LudoAudio'],
  ludo_web_sound_stop: function (channel) { LudoAudio.stop(channel); },

  ludo_web_sound_playing__deps: ['$LudoAudio'],
  ludo_web_sound_playing: function (channel) { return LudoAudio.playing(channel) ? 1 : 0; },
});
