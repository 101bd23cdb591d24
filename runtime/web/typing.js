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
    text: '',          // typed since the game last took it
    keys: [],          // [key, down]: 1 Backspace, 2 Enter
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
      var press = function (key) { LudoTyping.keys.push([key, 1], [key, 0]); };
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
        LudoTyping.text += value.split(mark).join('');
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
    if (!want) { LudoTyping.text = ''; LudoTyping.keys.length = 0; }
  },

  // Text typed since the last call, as UTF-8 into buf (at most size - 1
  // bytes, whole characters); what did not fit stays for the next call.
  ludo_web_typing_text__deps: ['$LudoTyping'],
  ludo_web_typing_text: function (buf, size) {
    var text = LudoTyping.text;
    if (!text) return 0;
    var taken = '';
    for (var ch of text) {
      if (lengthBytesUTF8(taken + ch) > size - 1) break;
      taken += ch;
    }
    LudoTyping.text = text.substring(taken.length);
    stringToUTF8(taken, buf, size);
    return lengthBytesUTF8(taken);
  },

  // The next editing key: 0 none, else key * 2 + down (key 1 Backspace, 2 Enter).
  ludo_web_typing_key__deps: ['$LudoTyping'],
  ludo_web_typing_key: function () {
    var k = LudoTyping.keys.shift();
    return k ? k[0] * 2 + k[1] : 0;
  },
});
