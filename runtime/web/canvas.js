// The page's side of the web back end: a 2D canvas the frame is replayed
// onto, pictures read from the preloaded files as browser images, and the
// taps and keys queued for the next frame. Coordinates here are canvas
// pixels; the C++ side maps the reference screen onto them.
mergeInto(LibraryManager.library, {
  $LudoPage__deps: ['$FS', '$IDBFS'],
  // Settings live in the browser's IndexedDB, mounted at /ludo and read in
  // before main() starts; without IndexedDB (some private windows) the
  // folder is still there, in memory only.
  $LudoPage__postset: 'LudoPage.openSaves(); LudoPage.ahead(); addOnPreRun(function () { LudoPage.mountSaves(); LudoPage.unpack(); });',
  $LudoPage: {
    // The content comes in two packs (tools/web-packs.py) the page downloads
    // and hands over (Module.ludoPack(name), a promise of the bytes): main()
    // waits for the first; the second, the sounds and the lesson pictures,
    // is asked for once the first picture is up, or as soon as something
    // wants one of its files.
    unpack: function () {
      addRunDependency('ludo-pack');
      Module['ludoPack']('ludo.data').then(function (buffer) {
        LudoPage.write(buffer);
        if (performance.mark) performance.mark('ludo:unpacked');
        removeRunDependency('ludo-pack');
      }, function () {});  // the page shows what failed, and the game does not start
    },
    // The pack's files: [path, bytes] each.
    files: function (buffer) {
      var head = new DataView(buffer).getUint32(0, true);
      var index = JSON.parse(new TextDecoder().decode(new Uint8Array(buffer, 4, head)));
      var base = 4 + head;
      return index.map(function (f) { return [f[0], new Uint8Array(buffer, base + f[1], f[2] - f[1])]; });
    },
    write: function (buffer) {
      var made = {};
      LudoPage.files(buffer).forEach(function (f) {
        var folder = f[0].substring(0, f[0].lastIndexOf('/'));
        if (!made[folder]) { FS.mkdirTree(folder); made[folder] = true; }
        FS.writeFile(f[0], f[1]);
      });
    },
    // The splash's pictures (content/scenes/FrontEndScreens.cpp, buildSplash)
    // read in and drawn at the size the splash will ask for, as soon as the
    // pack is in: while the program still compiles, the settings are read
    // and main() starts, so that the first frame finds them ready rather
    // than waiting for them a few frames more. The sizes follow the window
    // back end's layout (WebBackend.cpp) in the same float arithmetic, so
    // the keys are the ones the frame asks for; should one differ (another
    // window, another first screen), it is only read for nothing.
    ahead: function () {
      if ((Module['arguments'] || []).length || !Module['ludoPack']) return;  // a screen or a match named on the line
      Module['ludoPack']('ludo.data').then(function (buffer) {
        if (window.ludo && window.ludo.frames) return;  // too late to help
        var svgs = {};
        LudoPage.files(buffer).forEach(function (f) { if (/\.svg$/.test(f[0])) svgs[f[0]] = f[1]; });
        var text = function (path) { return svgs[path] ? new TextDecoder().decode(svgs[path]) : null; };
        var canvas = Module['canvas'] || document.getElementById('screen');
        var dpr = window.devicePixelRatio || 1;
        var w = Math.max(1, Math.round(canvas.clientWidth * dpr)), h = Math.max(1, Math.round(canvas.clientHeight * dpr));
        var f = Math.fround, refW = 1080, refH = 1920;  // kReferenceSize
        var scale = Math.min(f(w / refW), f(h / refH));
        var ox = f(f(w - f(refW * scale)) / 2), oy = f(f(h - f(refH * scale)) / 2);
        var px = function (x, y, rw, rh) { return [f(f(x * scale) + ox), f(f(y * scale) + oy), f(rw * scale), f(rh * scale)]; };
        var ui = '/content/pictures/';
        var backdrop = ui + 'ui/background.svg', svg = text(backdrop);
        if (svg !== null) {
          LudoPage.boxes[backdrop] = LudoPage.viewBox(svg);
          var frame = px(0, 0, refW, refH), dst = px(f(-ox / scale), f(-oy / scale), f(w / scale), f(h / scale));
          var got = LudoPage.boxes[backdrop] && LudoPage.backdropEntry(backdrop, svg, frame[0], frame[1], frame[2], frame[3], dst[0], dst[1], dst[2], dst[3]);
          if (got && !got.ready && !got.failed) got.want = [dst[2], dst[3]];
          if (got) LudoPage.foresee(got.key, dst[2], dst[3]);
        }
        // Centred at (540, 960) + offset, of size s: the logo and the die.
        [['ui/logo.svg', -80, 480], ['dice/red_6.svg', 520, 130]].forEach(function (p) {
          var path = ui + p[0], svg = text(path);
          if (svg === null || LudoPage.images[path]) return;
          var entry = LudoPage.load(path, LudoPage.sized(svg), 'image/svg+xml');
          var r = px(refW / 2 - p[2] / 2, refH / 2 + p[1] - p[2] / 2, p[2], p[2]);
          entry.want = [r[2], r[3]];
          LudoPage.foresee(path, r[2], r[3]);
        });
      }, function () {});
    },
    // What ahead() read in (keys, and keys at a pixel size), and what the
    // first frame asked for that it did not: a splash changed without
    // ahead() shows there (window.ludo.unforeseen), not only as a slower start.
    foreseen: null,
    firstFrame: false,
    foresee: function (key, w, h) {
      if (!LudoPage.foreseen) LudoPage.foreseen = new Set();
      LudoPage.foreseen.add(key);
      LudoPage.foreseen.add(key + '|' + Math.max(1, Math.round(w)) + 'x' + Math.max(1, Math.round(h)));
    },
    unforeseen: function (id) {
      if (LudoPage.firstFrame && LudoPage.foreseen && !LudoPage.foreseen.has(id) && window.ludo) window.ludo.unforeseen.push(id);
    },
    later: null,        // the second pack once asked for: {done, waiting: [callback]}
    fetchLater: function () {
      if (LudoPage.later) return LudoPage.later;
      var later = LudoPage.later = { done: false, waiting: [] };
      var finish = function () {
        later.done = true;
        var waiting = later.waiting;
        later.waiting = [];
        waiting.forEach(function (f) { f(); });
      };
      Module['ludoPack']('ludo-later.data').then(function (buffer) { LudoPage.write(buffer); finish(); }, function (e) {
        console.warn('ludo: the sounds and lesson pictures cannot be loaded: ' + (e && e.message || e));
        finish();
      });
      return later;
    },
    // For a file that is not there: true, and `then` called once the second
    // pack is in (or failed), when that pack may still bring it.
    afterLater: function (then) {
      var later = LudoPage.fetchLater();
      if (later.done) return false;
      later.waiting.push(then);
      return true;
    },
    saves: '/ludo',
    savesKept: false,   // the folder is IndexedDB's, not memory only
    syncing: false,     // a write to IndexedDB is under way
    syncAgain: false,   // and another save came after it started
    // The database opened as soon as this script runs, while the program
    // still compiles: opening it is the slowest step before main(), and the
    // mount below finds it open. (Files can be written only once the
    // program's memory is there.)
    openSaves: function () {
      if (typeof indexedDB === 'undefined') return;
      try { IDBFS.getDB(LudoPage.saves, function () {}); } catch (e) { /* the mount says so */ }
    },
    mountSaves: function () {
      FS.mkdir(LudoPage.saves);
      if (typeof indexedDB === 'undefined') return;
      try { FS.mount(IDBFS, {}, LudoPage.saves); } catch (e) { return; }
      addRunDependency('ludo-saves');
      FS.syncfs(true, function (error) {
        if (error) console.warn('ludo: saved settings cannot be read: ' + error);
        LudoPage.savesKept = !error;
        if (performance.mark) performance.mark('ludo:saves-read');
        removeRunDependency('ludo-saves');
      });
    },
    // Copies the folder to IndexedDB once the save under way is done (it
    // asks while its temporary file is not yet renamed over the old one, and
    // a copy that lists that file and then misses it fails); saves arriving
    // meanwhile are copied after.
    persist: function () {
      if (!LudoPage.savesKept) return;
      if (LudoPage.syncing) { LudoPage.syncAgain = true; return; }
      LudoPage.syncing = true;
      setTimeout(function () {
        FS.syncfs(false, function (error) {
          LudoPage.syncing = false;
          if (error) console.warn('ludo: settings cannot be saved: ' + (error.errno !== undefined ? 'error ' + error.errno : error));
          if (LudoPage.syncAgain) { LudoPage.syncAgain = false; LudoPage.persist(); }
        });
      }, 0);
    },
    canvas: null,
    ctx: null,
    events: [],
    images: {},        // file path -> {img, ready, failed}, also for backdrops (path + '@' + region)
    // Maps are made at first use: emscripten writes this object out as
    // source, and a Map written so comes back as a plain {}.
    tinted: null,      // a picture recoloured at one pixel size, most recent last
    pending: 0,         // pictures still loading
    redraw: false,      // something came in that the last picture lacked
    clipped: false,
    fontFamily: '"Noto Sans", "DejaVu Sans", Roboto, "Helvetica Neue", Arial, sans-serif',
    fonts: {},          // canvas font string -> [ascent, descent] of the font's own box

    font: function (px, bold) { return (bold ? 'bold ' : '') + px.toFixed(2) + 'px ' + LudoPage.fontFamily; },
    colour: function (r, g, b, a) {
      var c = function (v) { return Math.round(Math.min(1, Math.max(0, v)) * 255); };
      return 'rgba(' + c(r) + ',' + c(g) + ',' + c(b) + ',' + Math.min(1, Math.max(0, a)) + ')';
    },
    // A rectangle with corners of `radius` as the context's path, to fill or stroke.
    rounded: function (ctx, x, y, w, h, radius) {
      ctx.beginPath();
      ctx.moveTo(x + radius, y);
      ctx.arcTo(x + w, y, x + w, y + h, radius);
      ctx.arcTo(x + w, y + h, x, y + h, radius);
      ctx.arcTo(x, y + h, x, y, radius);
      ctx.arcTo(x, y, x + w, y, radius);
      ctx.closePath();
    },
    // Firefox draws no SVG without a size of its own: give the root element
    // its view box's size when it names none.
    sized: function (svg) {
      var start = svg.indexOf('<svg'), end = start < 0 ? -1 : svg.indexOf('>', start);
      if (end < 0) return svg;
      var tag = svg.substring(start, end);
      if (/\swidth\s*=/.test(tag) && /\sheight\s*=/.test(tag)) return svg;
      var box = /\sviewBox\s*=\s*"\s*([-0-9.eE+]+)[\s,]+([-0-9.eE+]+)[\s,]+([-0-9.eE+]+)[\s,]+([-0-9.eE+]+)/.exec(tag);
      if (!box) return svg;
      return svg.substring(0, start) + tag.replace(/\s(width|height)\s*=\s*"[^"]*"/g, '') +
             ' width="' + box[3] + '" height="' + box[4] + '"' + svg.substring(end);
    },
    // The SVG made to show `region` of its own units stretched over w x h:
    // its art past its view box too, as a backdrop reaching into the margins needs.
    showing: function (svg, region, w, h) {
      var start = svg.indexOf('<svg'), end = start < 0 ? -1 : svg.indexOf('>', start);
      if (end < 0) return svg;
      var tag = svg.substring(start, end).replace(/\s(width|height|viewBox|preserveAspectRatio)\s*=\s*"[^"]*"/g, '');
      return svg.substring(0, start) + tag + ' width="' + w + '" height="' + h + '" viewBox="' + region.join(' ') +
             '" preserveAspectRatio="none"' + svg.substring(end);
    },
    viewBox: function (svg) {
      var start = svg.indexOf('<svg'), end = start < 0 ? -1 : svg.indexOf('>', start);
      if (end < 0) return null;
      var tag = svg.substring(start, end);
      var m = /\sviewBox\s*=\s*"\s*([-0-9.eE+]+)[\s,]+([-0-9.eE+]+)[\s,]+([-0-9.eE+]+)[\s,]+([-0-9.eE+]+)/.exec(tag);
      if (m) return [+m[1], +m[2], +m[3], +m[4]];
      var w = /\swidth\s*=\s*"([0-9.]+)"/.exec(tag), h = /\sheight\s*=\s*"([0-9.]+)"/.exec(tag);
      return w && h ? [0, 0, +w[1], +h[1]] : null;
    },
    boxes: {},         // SVG file -> its view box (null: none, or no file), read once
    // The art of `file` (its text `svg`, or read when undefined) laid so that
    // its view box covers the frame, over dst: loading or loaded, its key beside.
    backdropEntry: function (file, svg, fx, fy, fw, fh, dx, dy, dw, dh) {
      var own = LudoPage.boxes[file];
      var sx = own[2] / fw, sy = own[3] / fh;
      var region = [own[0] + (dx - fx) * sx, own[1] + (dy - fy) * sy, dw * sx, dh * sy].map(function (v) { return +v.toFixed(3); });
      var w = Math.max(1, Math.round(dw)), h = Math.max(1, Math.round(dh));
      var key = file + '@' + region.join(',') + '@' + w + 'x' + h;
      var entry = LudoPage.images[key];
      if (!entry) {
        entry = LudoPage.load(key, LudoPage.showing(svg || LudoPage.text(file), region, w, h), 'image/svg+xml');
        entry.key = key;
      }
      return entry;
    },
    text: function (path) {
      try { return FS.readFile(path, { encoding: 'utf8' }); } catch (e) { return null; }
    },
    load: function (key, bytes, type) {
      LudoPage.unforeseen(key);
      var entry = { img: new Image(), ready: false, failed: false };
      LudoPage.images[key] = entry;
      LudoPage.pending++;
      var url = URL.createObjectURL(new Blob([bytes], { type: type }));
      var done = function (ok) {
        entry.ready = ok;
        entry.failed = !ok;
        // An SVG is drawn at the size it was asked for while it loaded at
        // once, in the time before the next frame rather than in it.
        if (ok && entry.want) LudoPage.raster(key, entry.img, entry.want[0], entry.want[1]);
        LudoPage.pending--;
        LudoPage.redraw = true;
        LudoPage.wake();
        URL.revokeObjectURL(url);
      };
      entry.img.onload = function () { done(true); };
      entry.img.onerror = function () { console.warn('ludo: picture ' + key + ' cannot be read'); done(false); };
      entry.img.src = url;
      return entry;
    },
    image: function (path) {
      var entry = LudoPage.images[path];
      if (entry) return entry;
      if (/\.svg$/.test(path)) {
        var svg = LudoPage.text(path);
        if (svg === null) return LudoPage.missing(path);
        return LudoPage.load(path, LudoPage.sized(svg), 'image/svg+xml');
      }
      var bytes;
      try { bytes = FS.readFile(path); } catch (e) { return LudoPage.missing(path); }
      return LudoPage.load(path, bytes, /\.webp$/.test(path) ? 'image/webp' : 'image/png');
    },
    // A picture not in the file system: loading while the second pack may
    // still bring it (read again then), else failed.
    missing: function (path) {
      var entry = LudoPage.images[path] = { ready: false, failed: false };
      var waits = LudoPage.afterLater(function () {
        if (LudoPage.images[path] === entry) delete LudoPage.images[path];
        LudoPage.pending--;
        LudoPage.redraw = true;
      });
      if (waits) LudoPage.pending++;
      else entry.failed = true;
      return entry;
    },
    placeholder: function (x, y, w, h) {
      var ctx = LudoPage.ctx;
      ctx.globalAlpha = 1;
      ctx.fillStyle = '#ff00ff';
      ctx.fillRect(x, y, w, h);
      ctx.strokeStyle = '#000';
      ctx.lineWidth = 1;
      ctx.beginPath();
      ctx.rect(x + 0.5, y + 0.5, w - 1, h - 1);
      ctx.moveTo(x, y); ctx.lineTo(x + w, y + h);
      ctx.moveTo(x + w, y); ctx.lineTo(x, y + h);
      ctx.stroke();
    },
    // An SVG drawn onto the canvas is drawn from its vector art each time,
    // which in a browser drawing in software costs more than the rest of a
    // frame: it is drawn once at the pixel size shown and copied after, as
    // the window back end keeps its rasters. Bitmaps are drawn as they are.
    rasters: null,     // an SVG at one pixel size, most recent last
    raster: function (key, img, w, h) {
      if (!/\.svg(@|$)/.test(key)) return img;
      if (!LudoPage.rasters) LudoPage.rasters = new Map();
      w = Math.max(1, Math.round(w)); h = Math.max(1, Math.round(h));
      var id = key + '|' + w + 'x' + h;
      var c = LudoPage.rasters.get(id);
      if (c) {
        LudoPage.rasters.delete(id);
        LudoPage.rasters.set(id, c);
        return c;
      }
      LudoPage.unforeseen(id);
      c = document.createElement('canvas');
      c.width = w; c.height = h;
      c.getContext('2d').drawImage(img, 0, 0, w, h);
      LudoPage.rasters.set(id, c);
      if (LudoPage.rasters.size > 256) LudoPage.rasters.delete(LudoPage.rasters.keys().next().value);
      return c;
    },
    // The image multiplied by the colour (as a renderer's colour modulation
    // does), at the pixel size drawn; kept for the next frames.
    tint: function (key, img, w, h, r, g, b) {
      w = Math.max(1, Math.round(w)); h = Math.max(1, Math.round(h));
      if (!LudoPage.tinted) LudoPage.tinted = new Map();
      var id = key + '|' + w + 'x' + h + '|' + r.toFixed(3) + ',' + g.toFixed(3) + ',' + b.toFixed(3);
      var c = LudoPage.tinted.get(id);
      if (c) {
        LudoPage.tinted.delete(id);
        LudoPage.tinted.set(id, c);
        return c;
      }
      c = document.createElement('canvas');
      c.width = w; c.height = h;
      var t = c.getContext('2d');
      t.drawImage(img, 0, 0, w, h);
      t.globalCompositeOperation = 'multiply';
      t.fillStyle = LudoPage.colour(r, g, b, 1);
      t.fillRect(0, 0, w, h);
      t.globalCompositeOperation = 'destination-in';
      t.drawImage(img, 0, 0, w, h);
      LudoPage.tinted.set(id, c);
      if (LudoPage.tinted.size > 64) LudoPage.tinted.delete(LudoPage.tinted.keys().next().value);
      return c;
    },
    blit: function (key, entry, x, y, w, h, degrees, r, g, b, a) {
      var ctx = LudoPage.ctx;
      if (!entry.ready) {
        if (entry.failed) LudoPage.placeholder(x, y, w, h);
        else if (r > 0.999 && g > 0.999 && b > 0.999) entry.want = [w, h];
        return;  // still loading: the picture is drawn again once it is in
      }
      var src = r > 0.999 && g > 0.999 && b > 0.999 ? LudoPage.raster(key, entry.img, w, h) : LudoPage.tint(key, entry.img, w, h, r, g, b);
      ctx.globalAlpha = Math.min(1, Math.max(0, a));
      if (degrees) {
        ctx.save();
        ctx.translate(x + w / 2, y + h / 2);
        ctx.rotate(degrees * Math.PI / 180);
        ctx.drawImage(src, -w / 2, -h / 2, w, h);
        ctx.restore();
      } else {
        ctx.drawImage(src, x, y, w, h);
      }
      ctx.globalAlpha = 1;
    },

    // The game sleeps between passes while nothing is due soon (no frames
    // asked for, a timer for when something is due): the page's own events,
    // anything the game is told of, wake it for the next frame at once.
    timer: null,
    asleep: false,
    sleep: function (seconds) {
      if (LudoPage.timer !== null) clearTimeout(LudoPage.timer);
      LudoPage.timer = null;
      LudoPage.asleep = seconds >= 0;
      if (!LudoPage.asleep) return;
      LudoPage.timer = setTimeout(function () {
        LudoPage.timer = null;
        LudoPage.asleep = false;
        if (Module['_ludo_web_pass_now']) Module['_ludo_web_pass_now']();
      }, Math.ceil(seconds * 1000) + 1);  // not a moment early: a pass woken before its time only waits again
    },
    wake: function () {
      if (!LudoPage.asleep) return;
      LudoPage.sleep(-1);
      if (Module['_ludo_web_wake']) Module['_ludo_web_wake']();
    },

    pace: 1,
    clock: 0,          // ms of the game's clock, the wall clock's times the pace
    wall: null,
    now: function () {
      var t = performance.now();
      if (LudoPage.wall !== null) LudoPage.clock += (t - LudoPage.wall) * LudoPage.pace;
      LudoPage.wall = t;
      return LudoPage.clock;
    },

    // The phone's back gesture is the browser's history back: one entry of
    // the page's own stays on top, and going back from it is the back key,
    // after which it is put back. The entry is pushed only once the player
    // has touched the page, as Chrome skips entries pushed without that.
    armed: false,
    keepHistory: function (queue) {
      var arm = function () {
        if (LudoPage.armed || window.ludo.closed) return;
        var ua = navigator.userActivation;
        if (ua && !ua.hasBeenActive) return;
        history.pushState({ ludoBack: true }, '', location.href);
        LudoPage.armed = true;
      };
      LudoPage.arm = arm;
      // Reloaded on its own entry: that one is still on top.
      LudoPage.armed = !!(history.state && history.state.ludoBack);
      window.addEventListener('popstate', function () {
        if (!LudoPage.armed || window.ludo.closed) return;
        LudoPage.armed = false;
        queue.push([2, 0, 0], [3, 0, 0]);
        arm();
      });
      window.addEventListener('pointerdown', arm, true);
      window.addEventListener('keydown', arm, true);
    },

    locate: function (path) {
      var locate = Module['_ludo_web_locate'];
      if (!locate || typeof path !== 'string') return null;
      var sp = stackSave();
      try {
        var bytes = lengthBytesUTF8(path) + 1;
        var text = stackAlloc(bytes);
        stringToUTF8(path, text, bytes);
        var rect = stackAlloc(16);
        var found = locate(text, rect);
        if (!found) return null;
        // Canvas pixels to the page's CSS pixels, where a finger lands.
        var canvas = LudoPage.canvas, box = canvas.getBoundingClientRect();
        var kx = box.width / Math.max(1, canvas.width), ky = box.height / Math.max(1, canvas.height);
        var x = box.left + HEAPF32[rect >> 2] * kx, y = box.top + HEAPF32[(rect >> 2) + 1] * ky;
        var w = HEAPF32[(rect >> 2) + 2] * kx, h = HEAPF32[(rect >> 2) + 3] * ky;
        var shown = Module['_ludo_web_text_of'](text);
        return { x: x, y: y, width: w, height: h, cx: x + w / 2, cy: y + h / 2, reachable: found === 2,
                 text: shown ? UTF8ToString(shown) : null };
      } finally {
        stackRestore(sp);
      }
    },
  },

  ludo_web_init__deps: ['$LudoPage'],
  ludo_web_init: function () {
    var canvas = Module['canvas'] || document.getElementById('screen');
    LudoPage.canvas = canvas;
    LudoPage.ctx = canvas.getContext('2d', { alpha: false });
    var queue = LudoPage.events;
    var pixel = function (e) {
      var box = canvas.getBoundingClientRect();
      return [(e.clientX - box.left) * canvas.width / Math.max(1, box.width),
              (e.clientY - box.top) * canvas.height / Math.max(1, box.height)];
    };
    // One tap per finger or click that goes down; the mouse events a touch
    // also sends are kept from reaching the game twice by taking pointers only.
    canvas.addEventListener('pointerdown', function (e) {
      if (e.pointerType === 'mouse' && e.button !== 0) return;
      var p = pixel(e);
      queue.push([1, p[0], p[1]]);
      e.preventDefault();
    });
    canvas.addEventListener('contextmenu', function (e) { e.preventDefault(); });
    // The keys of keyboard play, by the number WebBackend.cpp reads (Tab with
    // Shift is a key of its own). What goes to the page's input while a name
    // is typed is typing.js's, not a key of play.
    var playKey = function (e) {
      switch (e.key) {
        case 'Enter': return 1;
        case ' ': return 2;
        case 'Tab': return e.shiftKey ? 4 : 3;
        case 'ArrowUp': return 5;
        case 'ArrowDown': return 6;
        case 'ArrowLeft': return 7;
        case 'ArrowRight': return 8;
        case '1': case '2': case '3': case '4': return 8 + Number(e.key);
        case 'p': case 'P': return 13;
        default: return 0;
      }
    };
    var typing = function (e) { return e.target && (e.target.tagName === 'INPUT' || e.target.tagName === 'TEXTAREA'); };
    window.addEventListener('keydown', function (e) {
      if (e.key === 'Escape' && !e.repeat) { queue.push([2, 0, 0]); e.preventDefault(); return; }
      // Tab leaves a name being typed for the next target, as it does in the window.
      var k = (typing(e) && e.key !== 'Tab') || e.ctrlKey || e.altKey || e.metaKey ? 0 : playKey(e);
      if (!k) return;
      if (!e.repeat) queue.push([6, k, 0]);
      e.preventDefault();  // Tab keeps the focus on the game, Space and the arrows do not scroll
    });
    window.addEventListener('keyup', function (e) {
      if (e.key === 'Escape') { queue.push([3, 0, 0]); e.preventDefault(); return; }
      // Every key of play comes up, typed or not: one that went down on the
      // game (Enter that starts an edit) may come up in the page's input, and
      // would otherwise stay held and swallow its next press.
      var k = playKey(e);
      if (k === 3 || k === 4) { queue.push([7, 3, 0]); queue.push([7, 4, 0]); return; }  // Shift may come up first
      if (k) queue.push([7, k, 0]);
    });
    // A hidden page gets no more frames (and a phone may end it there): the
    // game hears of it, and keeps its settings, in a pass of its own at once.
    document.addEventListener('visibilitychange', function () {
      queue.push([document.hidden ? 4 : 5, 0, 0]);
      if (document.hidden && Module['_ludo_web_pass_now']) Module['_ludo_web_pass_now']();
    });
    window.addEventListener('resize', function () { LudoPage.redraw = true; });
    // Whatever the page hears wakes the game before the handlers queue it
    // (typing.js's input, the history's back among them).
    var wake = function () { LudoPage.wake(); };
    ['pointerdown', 'pointerup', 'keydown', 'keyup', 'beforeinput', 'input', 'popstate', 'resize', 'focus', 'blur']
      .forEach(function (type) { window.addEventListener(type, wake, true); });
    document.addEventListener('visibilitychange', wake, true);
    LudoPage.keepHistory(queue);
    var query = new URLSearchParams(location.search);
    LudoPage.pace = query.has('pace') ? Math.max(0, +query.get('pace') || 0) : 1;
    // What a test (or the page) reads of the game's progress, beside the
    // sound's (audio.js), and where a named object of the screen is (locate),
    // so that a test taps what a player sees. `pace` speeds the game's clock
    // up for a test, or holds it at 0.
    window.ludo = Object.assign(window.ludo || {}, {
      frames: 0, screen: '', pending: 0, closed: false, firstPicture: 0, firstPictureScreen: '', unforeseen: [],
      locate: function (path) { return LudoPage.locate(path); },
    });
    Object.defineProperty(window.ludo, 'pace', {
      get: function () { return LudoPage.pace; },
      set: function (p) { LudoPage.now(); LudoPage.pace = Math.max(0, +p || 0); LudoPage.wake(); },
    });
  },

  // Seconds of the game's clock (for pacing only), and whether a test holds it still.
  ludo_web_now__deps: ['$LudoPage'],
  ludo_web_now: function () { return LudoPage.now() / 1000; },
  ludo_web_held__deps: ['$LudoPage'],
  ludo_web_held: function () { return LudoPage.pace === 0 ? 1 : 0; },
  ludo_web_pace__deps: ['$LudoPage'],
  ludo_web_pace: function () { return LudoPage.pace; },

  // No frames until `seconds` of the wall clock have passed or the page
  // hears something; below 0, no timer (frames again).
  ludo_web_sleep__deps: ['$LudoPage'],
  ludo_web_sleep: function (seconds) { LudoPage.sleep(seconds); },

  // The canvas made as many pixels as the screen has for it; 1 when that changed.
  ludo_web_fit__deps: ['$LudoPage'],
  ludo_web_fit: function (size) {
    var canvas = LudoPage.canvas;
    var dpr = window.devicePixelRatio || 1;
    var w = Math.max(1, Math.round(canvas.clientWidth * dpr)), h = Math.max(1, Math.round(canvas.clientHeight * dpr));
    var changed = canvas.width !== w || canvas.height !== h;
    if (changed) { canvas.width = w; canvas.height = h; }
    HEAP32[size >> 2] = w;
    HEAP32[(size >> 2) + 1] = h;
    return changed ? 1 : 0;
  },

  // The next event queued: 0 none, 1 tap (x, y in canvas pixels), 2 back down, 3 back up (Escape or the
  // history's back), 4 hidden, 5 shown.
  ludo_web_next_event__deps: ['$LudoPage'],
  ludo_web_next_event: function (xy) {
    var e = LudoPage.events.shift();
    if (!e) return 0;
    HEAPF32[xy >> 2] = e[1];
    HEAPF32[(xy >> 2) + 1] = e[2];
    return e[0];
  },

  ludo_web_take_redraw__deps: ['$LudoPage'],
  ludo_web_take_redraw: function () {
    var r = LudoPage.redraw;
    LudoPage.redraw = false;
    return r ? 1 : 0;
  },

  // Starts painting the rectangle (x, y, w, h) of the canvas afresh: the
  // whole canvas, or only where the picture changed since the last frame.
  ludo_web_begin__deps: ['$LudoPage'],
  ludo_web_begin: function (r, g, b, x, y, w, h) {
    var ctx = LudoPage.ctx;
    LudoPage.firstFrame = window.ludo.frames === 0;
    if (LudoPage.clipped) ctx.restore();
    LudoPage.clipped = false;
    ctx.setTransform(1, 0, 0, 1, 0, 0);
    ctx.globalAlpha = 1;
    ctx.globalCompositeOperation = 'source-over';
    ctx.imageSmoothingQuality = 'high';
    ctx.fillStyle = LudoPage.colour(r, g, b, 1);
    ctx.fillRect(x, y, w, h);
  },

  ludo_web_end__deps: ['$LudoPage'],
  ludo_web_end: function (screen) {
    if (LudoPage.clipped) LudoPage.ctx.restore();
    LudoPage.clipped = false;
    window.ludo.frames++;
    window.ludo.screen = UTF8ToString(screen);
    window.ludo.pending = LudoPage.pending;
    if (window.ludo.frames === 1) {
      if (performance.mark) performance.mark('ludo:first-frame');
      window.ludo.foreseen = LudoPage.foreseen ? LudoPage.foreseen.size : 0;
      LudoPage.firstFrame = false;
    }
    // The first frame a player sees whole (a screen, no picture still
    // loading), in ms from the navigation's start: how long the page takes to
    // show, for bench/web. Polling from outside would add its own delay.
    if (!window.ludo.firstPicture && window.ludo.screen && LudoPage.pending === 0) {
      window.ludo.firstPicture = performance.now();
      window.ludo.firstPictureScreen = window.ludo.screen;
      if (performance.mark) performance.mark('ludo:first-picture');
      LudoPage.fetchLater();
    }
  },

  ludo_web_clip__deps: ['$LudoPage'],
  ludo_web_clip: function (x, y, w, h) {
    var ctx = LudoPage.ctx;
    if (LudoPage.clipped) ctx.restore();
    ctx.save();
    ctx.beginPath();
    ctx.rect(x, y, w, h);
    ctx.clip();
    LudoPage.clipped = true;
  },

  ludo_web_picture__deps: ['$LudoPage'],
  ludo_web_picture: function (path, x, y, w, h, degrees, r, g, b, a) {
    var key = UTF8ToString(path);
    LudoPage.blit(key, LudoPage.image(key), x, y, w, h, degrees, r, g, b, a);
  },

  // A backdrop: the SVG's art laid so that its view box covers `frame`,
  // drawn over `dst` (all canvas pixels). 0 when the file has no view box.
  ludo_web_backdrop__deps: ['$LudoPage'],
  ludo_web_backdrop: function (path, fx, fy, fw, fh, dx, dy, dw, dh, r, g, b, a) {
    var file = UTF8ToString(path);
    // The file is read again only for art at a new size, not at every frame.
    var svg;
    if (!(file in LudoPage.boxes)) {
      svg = LudoPage.text(file);
      LudoPage.boxes[file] = svg === null ? null : LudoPage.viewBox(svg);
    }
    var own = LudoPage.boxes[file];
    if (!own || fw <= 0 || fh <= 0) return 0;
    var entry = LudoPage.backdropEntry(file, svg, fx, fy, fw, fh, dx, dy, dw, dh);
    if (!entry.ready && !entry.failed) {
      // Until the wider art is in, the picture on its own rectangle if that
      // is in already: a large SVG is not decoded twice for the first frame.
      if (r > 0.999 && g > 0.999 && b > 0.999) entry.want = [dw, dh];
      var alone = LudoPage.images[file];
      if (alone) LudoPage.blit(file, alone, fx, fy, fw, fh, 0, r, g, b, a);
      return 1;
    }
    LudoPage.blit(entry.key, entry, dx, dy, dw, dh, 0, r, g, b, a);
    return 1;
  },

  ludo_web_fill__deps: ['$LudoPage'],
  ludo_web_fill: function (x, y, w, h, radius, r, g, b, a) {
    var ctx = LudoPage.ctx;
    ctx.fillStyle = LudoPage.colour(r, g, b, a);
    if (radius <= 0) { ctx.fillRect(x, y, w, h); return; }
    radius = Math.min(radius, w / 2, h / 2);
    LudoPage.rounded(ctx, x, y, w, h, radius);
    ctx.fill();
  },

  // The line is centred on its path, so the path goes half a line in from the edge.
  ludo_web_stroke__deps: ['$LudoPage'],
  ludo_web_stroke: function (x, y, w, h, radius, line, r, g, b, a) {
    var ctx = LudoPage.ctx, half = line / 2;
    if (w < 2 * line || h < 2 * line) return;
    x += half; y += half; w -= line; h -= line;
    radius = Math.max(0, Math.min(radius - half, w / 2, h / 2));
    ctx.strokeStyle = LudoPage.colour(r, g, b, a);
    ctx.lineWidth = line;
    LudoPage.rounded(ctx, x, y, w, h, radius);
    ctx.stroke();
  },

  ludo_web_measure__deps: ['$LudoPage'],
  ludo_web_measure: function (text, px, bold) {
    var ctx = LudoPage.ctx;
    ctx.font = LudoPage.font(px, bold);
    return ctx.measureText(UTF8ToString(text)).width;
  },

  // The height of a line of the font at `px`: its own box, as a text renderer lays lines.
  ludo_web_line_height__deps: ['$LudoPage'],
  ludo_web_line_height: function (px, bold) {
    var ctx = LudoPage.ctx, font = LudoPage.font(px, bold);
    var m = LudoPage.fonts[font];
    if (!m) {
      ctx.font = font;
      var t = ctx.measureText('Hg');
      var ascent = t.fontBoundingBoxAscent, descent = t.fontBoundingBoxDescent;
      if (!(ascent > 0)) { ascent = px * 1.07; descent = px * 0.29; }  // Noto Sans's own proportions
      m = LudoPage.fonts[font] = [ascent, descent];
    }
    return m[0] + m[1];
  },

  // A line whose box of the font's height starts at (x, top); clipped
  // across to [left, left + width] so it never runs out of its box.
  ludo_web_text__deps: ['$LudoPage', 'ludo_web_line_height'],
  ludo_web_text: function (text, x, top, px, bold, r, g, b, a, left, width) {
    var ctx = LudoPage.ctx, font = LudoPage.font(px, bold);
    _ludo_web_line_height(px, bold);
    var ascent = LudoPage.fonts[font][0];
    ctx.save();
    ctx.beginPath();
    ctx.rect(left, top - px, width, px * 4);
    ctx.clip();
    ctx.font = font;
    ctx.textAlign = 'left';
    ctx.textBaseline = 'alphabetic';
    ctx.fillStyle = LudoPage.colour(r, g, b, a);
    ctx.fillText(UTF8ToString(text), x, top + ascent);
    ctx.restore();
  },

  // 1 while files may still arrive with the later pack.
  ludo_web_files_coming__deps: ['$LudoPage'],
  ludo_web_files_coming: function () { return LudoPage.later && LudoPage.later.done ? 0 : 1; },

  // The folder settings are kept in, and whether they outlast the page.
  ludo_web_saves__deps: ['$LudoPage'],
  ludo_web_saves: function () { return LudoPage.savesKept ? 1 : 0; },
  ludo_web_persist__deps: ['$LudoPage'],
  ludo_web_persist: function () { LudoPage.persist(); },

  ludo_web_open_url: function (url) {
    return window.open(UTF8ToString(url), '_blank', 'noopener') ? 1 : 0;
  },

  // The game closed itself (the back key on the selection screen): the
  // history goes back for real, past the page's own entry when it is there.
  ludo_web_closed__deps: ['$LudoPage'],
  ludo_web_closed: function () {
    window.ludo.closed = true;
    if (Module['onClosed']) Module['onClosed']();
    history.go(LudoPage.armed ? -2 : -1);
    LudoPage.armed = false;
  },
});
