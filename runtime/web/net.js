// The page's side of the game's online services: web requests through
// fetch, a guard on the making of message connections, the network as the
// browser sees it and probes of an address, the page's origin and random
// bytes, the canvas read back as a picture, and the share step. Whatever
// finishes on the browser's time (an answer, a probe) is queued here and
// taken by the game in its next frame.
mergeInto(LibraryManager.library, {
  $LudoNet__postset: 'LudoNet.watch();',
  $LudoNet: {
    nextId: 0,
    requests: {},      // id -> {controller, timer} while out
    answers: [],       // {id, status (0: failed), bytes (the body, or why it failed)}, in arrival order
    probes: {},        // id -> {state: 0 out, 1 answered, -1 failed; controller, timer}
    probeLimitMs: 30000,  // past any asker's own patience: only so that nothing stays out for ever
    badAddress: null,  // the last address refused, said once
    png: null,         // the last picture encoded, until taken
    clipboard: 'unknown',  // the clipboard-write permission, where the browser tells
    fingers: 0,        // touch or pen pointers down now
    later: [],         // steps waiting for a finger's lift, which activates the page
    laterTimer: 0,

    watch: function () {
      if (typeof window === 'undefined') return;
      if (navigator.permissions && navigator.permissions.query) {
        try {
          navigator.permissions.query({ name: 'clipboard-write' }).then(function (status) {
            LudoNet.clipboard = status.state;
            status.onchange = function () { LudoNet.clipboard = status.state; };
          }, function () {});  // a browser that does not know the name: unknown, not denied
        } catch (e) {}
      }
      var down = function (e) { if (e.pointerType !== 'mouse') LudoNet.fingers++; };
      var up = function (e) {
        if (e.type !== 'click' && e.type !== 'touchend' && e.pointerType !== 'mouse') LudoNet.fingers = Math.max(0, LudoNet.fingers - 1);
        LudoNet.runLater();
      };
      window.addEventListener('pointerdown', down, true);
      window.addEventListener('pointerup', up, true);
      window.addEventListener('touchend', up, true);
      window.addEventListener('click', up, true);
      window.addEventListener('pointercancel', function (e) {
        if (e.pointerType !== 'mouse') LudoNet.fingers = Math.max(0, LudoNet.fingers - 1);
      }, true);
    },
    text: function (why) { return new TextEncoder().encode(why); },
    abortable: function () { return typeof AbortController === 'function' ? new AbortController() : null; },

    // A browser grants a share or a copy only within a user activation, and
    // a finger gives one when it lifts: a step asked for while a finger is
    // down waits for that lift (the game acts on the touch going down).
    withActivation: function (step) {
      var activation = navigator.userActivation;
      if (!activation || activation.isActive || LudoNet.fingers === 0) { step(); return; }
      LudoNet.later.push(step);
      clearTimeout(LudoNet.laterTimer);
      LudoNet.laterTimer = setTimeout(function () {
        if (!LudoNet.later.length) return;
        LudoNet.later = [];
        console.warn('ludo: the finger stayed down, so nothing was shared or copied');
      }, 2000);
    },
    runLater: function () {
      if (!LudoNet.later.length || (navigator.userActivation && !navigator.userActivation.isActive)) return;
      var steps = LudoNet.later;
      LudoNet.later = [];
      clearTimeout(LudoNet.laterTimer);
      steps.forEach(function (step) { step(); });
    },
    // The clipboard's writeText settles later; it is asked for only where it can succeed.
    canCopy: function () {
      return !!(navigator.clipboard && navigator.clipboard.writeText && window.isSecureContext && document.hasFocus() &&
                LudoNet.clipboard !== 'denied');
    },
  },

  // Starts a request; its answer (or failure) is queued under the id returned.
  ludo_web_http_send__deps: ['$LudoNet'],
  ludo_web_http_send: function (post, url, headers, headerCount, body, bodyLength, timeoutMs, maxAnswerBytes) {
    var id = ++LudoNet.nextId;
    var finish = function (status, bytes) {
      var out = LudoNet.requests[id];
      if (!out) return;  // already timed out, or let go by the game
      clearTimeout(out.timer);
      delete LudoNet.requests[id];
      LudoNet.answers.push({ id: id, status: status, bytes: bytes });
    };
    var fail = function (why) { finish(0, LudoNet.text(why)); };
    // Cookies are not the game's business, and a configuration must be fresh.
    var init = { method: post ? 'POST' : 'GET', headers: [], cache: 'no-store', credentials: 'omit', redirect: 'manual' };
    for (var i = 0; i < headerCount; i++)
      init.headers.push([UTF8ToString(HEAP32[(headers >> 2) + 2 * i]), UTF8ToString(HEAP32[(headers >> 2) + 2 * i + 1])]);
    if (post) init.body = HEAPU8.slice(body, body + bodyLength);
    var controller = LudoNet.abortable();
    if (controller) init.signal = controller.signal;
    var seconds = timeoutMs / 1000;
    LudoNet.requests[id] = {
      controller: controller,
      timer: setTimeout(function () {
        fail('no answer within ' + seconds + ' s');
        if (controller) controller.abort();
      }, timeoutMs),
    };
    var target = UTF8ToString(url);
    try {
      fetch(target, init).then(function (response) {
        if (response.type === 'opaqueredirect') return fail('the server sent the request elsewhere, which the game does not follow');
        var announced = +response.headers.get('Content-Length');
        var tooLarge = 'the answer is larger than ' + maxAnswerBytes + ' bytes';
        if (announced > maxAnswerBytes) {
          fail(tooLarge);
          if (controller) controller.abort();
          return;
        }
        return response.arrayBuffer().then(function (data) {
          if (data.byteLength > maxAnswerBytes) fail(tooLarge);
          else if (response.status > 0) finish(response.status, new Uint8Array(data));
          else fail('the server gave no status');
        });
      }).catch(function (e) {
        // fetch says no more than this, on purpose: the cause shows in the browser's own console.
        fail('no answer from ' + target + ' (the network is down, the server is away, or it does not let this page ask)');
      });
    } catch (e) {
      fail('the request cannot be made: ' + e.message);  // a malformed address or header
    }
    return id;
  },

  // The id of the next answer queued (0: none): info[0] its status (0 when it failed), info[1] its length.
  ludo_web_http_next__deps: ['$LudoNet'],
  ludo_web_http_next: function (info) {
    var a = LudoNet.answers[0];
    if (!a) return 0;
    HEAP32[info >> 2] = a.status;
    HEAP32[(info >> 2) + 1] = a.bytes.length;
    return a.id;
  },

  // Copies that answer's body (or why it failed) and drops it.
  ludo_web_http_take__deps: ['$LudoNet'],
  ludo_web_http_take: function (out) {
    var a = LudoNet.answers.shift();
    if (a) HEAPU8.set(a.bytes, out);
  },

  ludo_web_http_abort__deps: ['$LudoNet'],
  ludo_web_http_abort: function (id) {
    var out = LudoNet.requests[id];
    if (!out) return;
    clearTimeout(out.timer);
    delete LudoNet.requests[id];
    if (out.controller) out.controller.abort();
  },

  // The browser's WebSocket through emscripten's own (websocket.h), which lets
  // the constructor's exceptions run on through the game: refused here, 0.
  ludo_web_socket_new__deps: ['emscripten_websocket_new'],
  ludo_web_socket_new: function (attributes) {
    try {
      return _emscripten_websocket_new(attributes);
    } catch (e) {
      console.warn('ludo: the browser will not open this connection: ' + e.message);
      return 0;
    }
  },

  // 0 offline, 1 on a cellular network, 2 on any other (the browser names the kind on some phones only).
  ludo_web_network: function () {
    if (navigator.onLine === false) return 0;
    var c = navigator.connection;
    if (c && c.type === 'none') return 0;
    return c && c.type === 'cellular' ? 1 : 2;
  },

  // A probe of host[:port] with the page's scheme; 0 for what is no such address (never answered).
  ludo_web_probe__deps: ['$LudoNet'],
  ludo_web_probe: function (address) {
    var a = UTF8ToString(address);
    // Only a host: a setting must not make the probe a request for some page's path.
    if (!/^([A-Za-z0-9-]+(\.[A-Za-z0-9-]+)*|\[[0-9A-Fa-f:.]+\])(:[0-9]{1,5})?$/.test(a)) {
      if (LudoNet.badAddress !== a) console.warn('ludo: "' + a + '" is no address to probe: the game counts as offline');
      LudoNet.badAddress = a;
      return 0;
    }
    var id = ++LudoNet.nextId;
    var controller = LudoNet.abortable();
    var probe = { state: 0, controller: controller };
    LudoNet.probes[id] = probe;
    probe.timer = setTimeout(function () {
      probe.state = -1;
      if (controller) controller.abort();
    }, LudoNet.probeLimitMs);
    var scheme = location.protocol === 'https:' ? 'https:' : 'http:';
    // no-cors: any server answers a page this way, its answer opaque (and enough); HEAD: only that it answers.
    var init = { method: 'HEAD', mode: 'no-cors', cache: 'no-store', credentials: 'omit' };
    if (controller) init.signal = controller.signal;
    try {
      fetch(scheme + '//' + a + '/', init).then(function () {
        if (probe.state === 0) probe.state = 1;
      }, function () {
        probe.state = -1;
      });
    } catch (e) {
      probe.state = -1;
    }
    return id;
  },

  // 1 answered, -1 will never be, 0 still out.
  ludo_web_probe_answered__deps: ['$LudoNet'],
  ludo_web_probe_answered: function (id) {
    var probe = LudoNet.probes[id];
    return probe ? probe.state : -1;
  },

  ludo_web_probe_forget__deps: ['$LudoNet'],
  ludo_web_probe_forget: function (id) {
    var probe = LudoNet.probes[id];
    if (!probe) return;
    clearTimeout(probe.timer);
    if (probe.state === 0 && probe.controller) probe.controller.abort();
    delete LudoNet.probes[id];
  },

  // The page's origin where it came from a web server; its length in bytes (0: none, or too long for `size`).
  ludo_web_origin: function (out, size) {
    if (location.protocol !== 'http:' && location.protocol !== 'https:') return 0;
    var origin = location.origin;
    var length = lengthBytesUTF8(origin);
    if (length >= size) return 0;
    stringToUTF8(origin, out, size);
    return length;
  },

  // Fills `size` bytes from the browser's cryptographic generator; 0 when it has none.
  ludo_web_random: function (out, size) {
    try {
      crypto.getRandomValues(HEAPU8.subarray(out, out + size));
      return 1;
    } catch (e) {
      return 0;
    }
  },

  ludo_web_canvas_size__deps: ['$LudoPage'],
  ludo_web_canvas_size: function (size) {
    var c = LudoPage.canvas;
    if (!c || !c.width || !c.height) return 0;
    HEAP32[size >> 2] = c.width;
    HEAP32[(size >> 2) + 1] = c.height;
    return 1;
  },

  // The canvas's pixels as RGB rows from the top; 0 when it is not that size or cannot be read.
  ludo_web_canvas_read__deps: ['$LudoPage'],
  ludo_web_canvas_read: function (rgb, width, height) {
    var c = LudoPage.canvas;
    if (!c || c.width !== width || c.height !== height) return 0;
    var px;
    try {
      px = LudoPage.ctx.getImageData(0, 0, width, height).data;
    } catch (e) {
      console.warn('ludo: the screen cannot be read back: ' + e.message);
      return 0;
    }
    var heap = HEAPU8;
    for (var i = 0, j = rgb; i < px.length; i += 4) {
      heap[j++] = px[i];
      heap[j++] = px[i + 1];
      heap[j++] = px[i + 2];
    }
    return 1;
  },

  // Encodes RGB rows as PNG with the browser's own encoder (toDataURL: the
  // one that answers at once); its length, the bytes kept until taken.
  ludo_web_png__deps: ['$LudoNet'],
  ludo_web_png: function (rgb, width, height) {
    var c = document.createElement('canvas');
    c.width = width;
    c.height = height;
    var ctx = c.getContext('2d');
    if (!ctx) return 0;
    var image = ctx.createImageData(width, height), d = image.data, heap = HEAPU8;
    for (var i = 0, j = rgb; i < d.length; i += 4) {
      d[i] = heap[j++];
      d[i + 1] = heap[j++];
      d[i + 2] = heap[j++];
      d[i + 3] = 255;  // opaque: the colours come back as they went in
    }
    ctx.putImageData(image, 0, 0);
    var prefix = 'data:image/png;base64,';
    var url = c.toDataURL('image/png');
    if (url.indexOf(prefix) !== 0) return 0;  // a canvas too large makes "data:,"
    var bin = atob(url.substring(prefix.length));
    var bytes = new Uint8Array(bin.length);
    for (var k = 0; k < bin.length; k++) bytes[k] = bin.charCodeAt(k);
    LudoNet.png = bytes;
    return bytes.length;
  },

  ludo_web_png_take__deps: ['$LudoNet'],
  ludo_web_png_take: function (out) {
    if (LudoNet.png) HEAPU8.set(LudoNet.png, out);
    LudoNet.png = null;
  },

  // The share step: bit 0 when the picture goes to the share sheet, bit 1 when the text's copy is asked for.
  ludo_web_share__deps: ['$LudoNet'],
  ludo_web_share: function (text, png, pngLength, name) {
    var t = UTF8ToString(text);
    var file = null;
    if (pngLength > 0 && typeof File === 'function')
      file = new File([HEAPU8.slice(png, png + pngLength)], UTF8ToString(name) || 'ludo.png', { type: 'image/png' });
    var data = file ? { text: t, files: [file] } : null;
    var shares = false;
    try {
      shares = !!(data && navigator.share && navigator.canShare && navigator.canShare(data));
    } catch (e) {}
    var copies = LudoNet.canCopy();
    if (!shares && !copies) return 0;
    LudoNet.withActivation(function () {
      // The copy first: a share takes the activation up, and a copy may need it too.
      if (copies) navigator.clipboard.writeText(t).catch(function (e) {
        console.warn('ludo: the invitation was not copied: ' + (e && e.message || e));
      });
      if (shares) navigator.share(data).catch(function (e) {
        if (!e || e.name !== 'AbortError') console.warn('ludo: the picture was not shared: ' + (e && e.message || e));
      });
    });
    return (shares ? 1 : 0) | (copies ? 2 : 0);
  },
});
