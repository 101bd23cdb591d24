// Typing on the page. A phone shows its keyboard only for an input focused
// within the tap itself, and the game sees that tap a frame later: so the
// tap's own handler asks the game whether it lands on a text field and, if
// so, focuses a hidden input there and then. What is typed into it is queued
// for the game as text, Backspace and Enter; the input is set back after
// each change, so that the browser's own editing (autocorrect, selection)
// never holds text the game does not.
mergeInto(LibraryManager.library, {
  $LudoTyping: {
    input: null,
    reset: null,
    // What was typed, in order: [0, text], [1] Backspace, [2] Enter.
    typed: [],
    start: function (canvas) {
      var input = document.createElement('input');
      input.type = 'text';
      input.id = 'typing';
      input.autocomplete = 'off';
      input.setAttribute('autocapitalize', 'words');
      input.setAttribute('autocorrect', 'off');
      input.spellcheck = false;
      input.setAttribute('aria-label', 'Name');
      // Out of sight but focusable: a zero-sized or hidden input opens no keyboard.
      input.style.cssText = 'position:fixed;left:0;bottom:0;width:1px;height:1px;opacity:0;border:0;padding:0;' +
                            'font-size:16px;background:transparent;color:transparent;caret-color:transparent;';
      document.body.appendChild(input);
      LudoTyping.input = input;
      var press = function (key) { LudoTyping.typed.push([key]); };
      // The input always holds one invisible character before the caret: a
      // phone's keyboard sends nothing for Backspace in an empty input, so a
      // Backspace shows as that character gone.
      var mark = '\u200b';
      LudoTyping.reset = function () { input.value = mark; input.setSelectionRange(1, 1); };
      input.addEventListener('beforeinput', function (e) {
        if (e.inputType === 'insertLineBreak' || e.inputType === 'insertParagraph') { press(2); e.preventDefault(); }
      });
      input.addEventListener('input', function () {
        var value = input.value;
        if (value.indexOf(mark) < 0) press(1);
        var text = value.split(mark).join('');
        if (text) LudoTyping.typed.push([0, text]);
        LudoTyping.reset();
      });
      input.addEventListener('keydown', function (e) {
        if (e.key === 'Enter') { press(2); e.preventDefault(); }
      });
      // Focus within the tap: `fieldAt` tells whether the game will start an edit there.
      canvas.addEventListener('pointerdown', function (e) {
        var box = canvas.getBoundingClientRect();
        var x = (e.clientX - box.left) * canvas.width / Math.max(1, box.width);
        var y = (e.clientY - box.top) * canvas.height / Math.max(1, box.height);
        if (Module['_ludo_web_field_at'](x, y)) {
          LudoTyping.reset();
          input.focus({ preventScroll: true });
        }
      }, true);
    },
  },

  ludo_web_typing_init__deps: ['$LudoTyping'],
  ludo_web_typing_init: function () {
    LudoTyping.start(Module['canvas'] || document.getElementById('screen'));
  },

  // Keeps the hidden input focused exactly while the game edits a field.
  ludo_web_typing_want__deps: ['$LudoTyping'],
  ludo_web_typing_want: function (want) {
    var input = LudoTyping.input;
    if (!input) return;
    var focused = document.activeElement === input;
    if (want && !focused) { LudoTyping.reset(); input.focus({ preventScroll: true }); }
    else if (!want && focused) input.blur();
    if (!want) LudoTyping.typed.length = 0;
  },

  // What one frame of the game takes of the typing, in the order a field
  // applies it (a Backspace, then text, then Enter), as bits: 1 Backspace,
  // 2 Enter; the text as UTF-8 into buf (at most size - 1 bytes, whole
  // characters). The rest waits for the next frames, so that nothing typed
  // quickly is applied out of order.
  ludo_web_typing_take__deps: ['$LudoTyping'],
  ludo_web_typing_take: function (buf, size) {
    var q = LudoTyping.typed, keys = 0, text = '';
    if (q.length && q[0][0] === 1) { keys |= 1; q.shift(); }
    while (q.length && q[0][0] === 0) {
      var taken = '';
      for (var ch of q[0][1]) {
        if (lengthBytesUTF8(text + taken + ch) > size - 1) break;
        taken += ch;
      }
      text += taken;
      if (taken.length < q[0][1].length) { q[0][1] = q[0][1].substring(taken.length); break; }
      q.shift();
    }
    if (q.length && q[0][0] === 2) { keys |= 2; q.shift(); }
    stringToUTF8(text, buf, size);
    return keys;
  },
});
