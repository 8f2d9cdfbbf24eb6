// The page of one program: turns the query string into the program's options, sets up the
// module object (canvas, console, end of the program), lays the picture out, sends the
// pointer and the touch buttons to the program, then loads the program's script. The
// page's controls: full screen, start again, the tilt sensor where the browser asks for
// it; the screen kept awake while the program runs, the program held while the tab is
// hidden.
'use strict';

(function () {
  const program = document.body.dataset.program;
  const params = new URLSearchParams(location.search);
  const canvas = document.getElementById('screen');
  const stage = document.getElementById('stage');
  const message = document.getElementById('message');
  const screenText = document.getElementById('text');
  const caption = document.getElementById('caption');
  const consoleBox = document.getElementById('console');
  const status = document.getElementById('status');

  // Page settings that are not program options: capture=all|last keeps the frames read
  // back from the canvas (tests), buttons=1 shows the touch buttons on any screen;
  // viewer=1 and ipd=MM are the phone viewer's (web/viewer.js); xr=enter enters the VR
  // headset's session at once (web/xr.js).
  const pageOnly = new Set(['capture', 'buttons', 'viewer', 'ipd', 'xr']);
  // The program's options that take no value (?help is --help). Every other item is an
  // option and its value, an empty value as an empty argument, so that it never takes
  // the next option for its value.
  const flags = new Set(['help', 'version', 'fullscreen']);
  function programArgs() {
    const list = [];
    for (const [name, value] of params) {
      if (pageOnly.has(name)) {
        continue;
      }
      list.push('--' + name);
      if (!flags.has(name) || value !== '') {
        list.push(value);
      }
    }
    return list;
  }

  // What the page knows of the program, also read by tests.
  const hv = {
    program: program,
    args: programArgs(),
    frames: 0,
    keep: params.get('capture'),
    captured: [],
    width: 0,
    height: 0,
    ended: null,
    running: false,
    hasOrientation: false,
    paused: false,
    runs: 0,  // how many times the program was started on this page
    // Hooks for the page's modes (the viewer, the headset): functions called with
    // (rgba, width, height) after each picture is drawn (the pixels are the program's
    // memory: copy what you keep); the elements; the layout, which a mode may take over
    // with layoutMode(stageWidth, stageHeight) -> {x, y, w, h} in CSS px (null: the
    // page's own); and the page's control buttons.
    onDraw: [],
    stage: stage,
    canvas: canvas,
    layoutMode: null,
    layout: null,
    addButton: null,
  };
  window.hv = hv;

  function showMessage(text) {
    message.textContent = text;
    message.hidden = text === '';
  }

  // ---- Layout ---------------------------------------------------------------------------

  // Whole device pixels for each picture pixel, sx across and sy down, the shape as near
  // the 4:3 of a VGA monitor as whole pixels allow (within a fifth: 320 x 200 at 1 x 1),
  // as large as fits w x h device pixels; null when not even 1 x 1 fits.
  function wholeScale(w, h, pw, ph) {
    let best = null;
    for (let sx = 1; sx * pw <= w; ++sx) {
      const ideal = (sx * pw * 3) / (4 * ph);
      for (const sy of [Math.floor(ideal), Math.ceil(ideal), sx]) {
        if (sy < 1 || sy * ph > h) {
          continue;
        }
        const shape = (sx * pw * 3) / (sy * ph * 4);
        const off = Math.abs(shape - 1);
        if (off > 0.2 + 1e-9) {
          continue;
        }
        // As large as a 4:3 picture; of two as large the truer shape.
        const size = Math.min((sx * pw) / 4, (sy * ph) / 3);
        if (best === null || size > best.size || (size === best.size && off < best.off)) {
          best = { sx: sx, sy: sy, size: size, off: off };
        }
      }
    }
    return best;
  }

  // The largest 4:3 area that fits, for a stage too small for one device pixel a pixel.
  function fit43(w, h) {
    let cw = w;
    let ch = Math.floor((w * 3) / 4);
    if (ch > h) {
      ch = h;
      cw = Math.floor((h * 4) / 3);
    }
    return { w: cw, h: ch };
  }

  // The picture centred in the stage, each of its pixels a whole number of device pixels
  // and its edges on device pixels; the browser scales the canvas by nearest pixels.
  function layout() {
    const w = stage.clientWidth;
    const h = stage.clientHeight;
    const mode = typeof hv.layoutMode === 'function' ? hv.layoutMode(w, h) : null;
    let box = mode;
    if (!box) {
      const dpr = window.devicePixelRatio || 1;
      const whole = wholeScale(Math.floor(w * dpr), Math.floor(h * dpr), canvas.width,
                               canvas.height);
      let size = fit43(w, h);
      if (whole !== null) {
        size = { w: (whole.sx * canvas.width) / dpr, h: (whole.sy * canvas.height) / dpr };
      }
      // The stage's own place on the page may fall between device pixels.
      const r = stage.getBoundingClientRect();
      const x = Math.round((r.left + (w - size.w) / 2) * dpr) / dpr - r.left;
      const y = Math.round((r.top + (h - size.h) / 2) * dpr) / dpr - r.top;
      box = { x: x, y: y, w: size.w, h: size.h };
    }
    canvas.style.width = box.w + 'px';
    canvas.style.height = box.h + 'px';
    canvas.style.left = box.x + 'px';
    canvas.style.top = box.y + 'px';
  }
  hv.layout = layout;
  // The stage changes size with the window, the rotation of a phone, and the page's own
  // lines and buttons as they appear; the device pixels with the zoom.
  if (typeof ResizeObserver === 'function') {
    new ResizeObserver(layout).observe(stage);
  }
  window.addEventListener('resize', layout);
  layout();

  // ---- Controls -------------------------------------------------------------------------

  // A control button of the page (its own, or a mode's), named for screen readers.
  const controls = document.getElementById('controls');
  hv.addButton = function (id, label, onClick) {
    const b = document.createElement('button');
    b.id = id;
    b.type = 'button';
    b.className = 'control';
    b.textContent = label;
    b.setAttribute('aria-label', label);
    b.addEventListener('click', onClick);
    controls.append(b);
    return b;
  };

  // Full screen: the whole page, so that the keys and text stay beside the picture.
  const root = document.documentElement;
  const fullscreen = root.requestFullscreen || root.webkitRequestFullscreen;
  if (typeof fullscreen === 'function') {
    hv.addButton('fullscreen', 'full screen', function () {
      const exit = document.exitFullscreen || document.webkitExitFullscreen;
      if ((document.fullscreenElement || document.webkitFullscreenElement) && exit) {
        exit.call(document);
      } else {
        const asked = fullscreen.call(root);
        if (asked && typeof asked.catch === 'function') {
          asked.catch(function () {});  // refused: the page stays as it is
        }
      }
    });
  }

  // ---- The program's keys ---------------------------------------------------------------

  // What each program's keys do, listed on the page.
  const keyTables = {
    handview: [
      ['mouse / tilt', 'orbit the eye around the hand'],
      ['t  T', 'move the hand right / left'],
      ['f  F', 'move the hand up / down'],
      ['x', 'set the hand\u2019s angles'],
      ['X', 'turn the hand further'],
      ['q', 'ask to quit; y quits'],
    ],
    stereo_view: [
      ['+  -', 'widen / narrow the eyes\u2019 separation (0: one eye)'],
      ['mouse / tilt', 'orbit the eye around the hand'],
      ['t  T  f  F', 'move the hand right / left, up / down'],
      ['x  X', 'set / turn the hand\u2019s angles'],
      ['q', 'ask to quit; y quits'],
    ],
    glovedump: [['any key', 'end the dump']],
    gloveview: [
      ['any key', 'start the display; once it has ended, leave'],
      ['glove keypad', 'end the display'],
    ],
    glovetrack: [
      ['any key', 'end the program'],
      ['glove keypad', 'freeze the square while held'],
    ],
  };
  // How the mouse drives the mouse glove (glove=mouse).
  const mouseGlove = {
    glovedump: 'Mouse glove: the pointer is x and y, the wheel (or a pinch) z, the left button ' +
        '(or a tap) curls the fingers, the right button rolls the wrist, the middle button ' +
        'or Ctrl + click is a keypad key.',
    gloveview: 'Mouse glove: the pointer moves the hand, the wheel (or a pinch) brings it ' +
        'nearer, the left button (or a tap) curls the fingers, the right button stands it ' +
        'up, the middle button or Ctrl + click ends the display.',
    glovetrack: 'Mouse glove: the pointer moves the square, the wheel (or a pinch) grows ' +
        'or shrinks it, the middle button or Ctrl + click freezes it.',
  };
  const keysBox = document.getElementById('keys');
  for (const [key, what] of keyTables[program] || []) {
    const dt = document.createElement('dt');
    dt.textContent = key;
    const dd = document.createElement('dd');
    dd.textContent = what;
    keysBox.append(dt, dd);
  }
  const glove = params.get('glove') || '';
  if (mouseGlove[program] && (glove === 'mouse' || glove.startsWith('mouse:'))) {
    const p = document.createElement('p');
    p.id = 'mouse-glove';
    p.className = 'note';
    p.textContent = mouseGlove[program];
    keysBox.after(p);
  }

  // ---- The program's text ---------------------------------------------------------------

  // The console: the bytes the program writes, decoded as UTF-8 and shown in batches, so
  // that its cost follows the text shown and not the number of writes. Each line of each
  // stream is one node; a carriage return sends what follows over the line from its
  // start, as on a terminal. The oldest lines go once the console holds more than
  // consoleChars characters, and the part of a line past lineChars is left out, a mark
  // at the line's end telling how much.
  const consoleChars = 200000;
  const lineChars = 20000;
  function consoleStream(className) {
    return { className: className, decoder: new TextDecoder('utf-8') };
  }
  let outStream = consoleStream('');
  let errStream = consoleStream('err');
  let pending = [];  // { stream, bytes } in the order written since the last batch
  let lineCut = 0;  // characters left out of the open line
  let lineNode = null;  // { stream, node, text, col } of the line still open
  let shown = 0;  // characters in the console

  function put(stream, code) {
    if (code === null || code === undefined) {
      return;
    }
    let last = pending[pending.length - 1];
    if (last === undefined || last.stream !== stream) {
      last = { stream: stream, bytes: [] };
      pending.push(last);
    }
    last.bytes.push(code & 255);  // the file system hands over signed bytes
  }

  function openLine(stream) {
    if (lineNode === null || lineNode.stream !== stream) {
      const t = document.createTextNode('');
      let node = t;
      if (stream.className !== '') {
        node = document.createElement('span');
        node.className = stream.className;
        node.append(t);
      }
      consoleBox.append(node);
      lineNode = { stream: stream, node: node, text: t, col: 0 };
    }
    return lineNode;
  }
  // Writes text at the open line's column, over what is there.
  function showText(stream, text) {
    const line = openLine(stream);
    const old = line.text.data;
    const tail = old.slice(line.col + text.length);
    line.text.data = old.slice(0, line.col) + text + tail;
    line.col += text.length;
    shown += line.text.data.length - old.length;
  }
  function endLine(stream) {
    if (lineCut > 0) {
      const line = openLine(stream);
      line.col = line.text.data.length;
      showText(stream, ' \u2026 (' + lineCut + ' more characters)');
    }
    lineCut = 0;
  }
  function showLines(stream, text) {
    let start = 0;
    while (start < text.length) {
      let stop = start;
      while (stop < text.length && text[stop] !== '\n' && text[stop] !== '\r') {
        ++stop;
      }
      const col = lineNode !== null && lineNode.stream === stream ? lineNode.col : 0;
      const room = Math.max(lineChars - col, 0);
      let keep = stop;
      if (keep - start > room) {
        keep = start + room;
        const c = text.charCodeAt(keep - 1);
        if (keep > start && c >= 0xd800 && c < 0xdc00) {
          --keep;  // not half a character
        }
        lineCut += stop - keep;
      }
      if (keep > start) {
        showText(stream, text.slice(start, keep));
      }
      if (stop === text.length) {
        return;
      }
      if (text[stop] === '\r') {
        openLine(stream).col = 0;
        lineCut = 0;
      } else {
        endLine(stream);
        const line = openLine(stream);
        line.col = line.text.data.length;
        showText(stream, '\n');
        lineNode = null;
      }
      start = stop + 1;
    }
  }

  // The program's standard output as a terminal shows it, in the picture's place while
  // there is no picture: the last lines, a carriage return going back to the start of
  // its line (glovedump's record updating in place).
  const termRows = 12;
  let termLines = [''];
  let termCol = 0;
  let termDirty = false;
  function termWrite(text) {
    for (const ch of text) {
      if (ch === '\n') {
        termLines.push('');
        termCol = 0;
        if (termLines.length > termRows) {
          termLines.shift();
        }
      } else if (ch === '\r') {
        termCol = 0;
      } else {
        const last = termLines.length - 1;
        const line = termLines[last].padEnd(termCol);
        termLines[last] = line.slice(0, termCol) + ch + line.slice(termCol + ch.length);
        termCol += ch.length;
      }
    }
    termDirty = true;
  }

  // At the program's end the streams' last incomplete characters are shown as such,
  // and a cut line gets its mark.
  function flushConsole(end) {
    if (pending.length === 0 && !end) {
      return;
    }
    for (const piece of pending) {
      const text = piece.stream.decoder.decode(new Uint8Array(piece.bytes), { stream: true });
      showLines(piece.stream, text);
      if (piece.stream === outStream) {
        termWrite(text);
      }
    }
    pending = [];
    if (end === true) {
      for (const stream of [outStream, errStream]) {
        showLines(stream, stream.decoder.decode());
      }
      if (lineNode !== null) {
        endLine(lineNode.stream);
      }
    }
    while (shown > consoleChars && consoleBox.firstChild !== null &&
           consoleBox.firstChild !== (lineNode && lineNode.node)) {
      shown -= consoleBox.firstChild.textContent.length;
      consoleBox.removeChild(consoleBox.firstChild);
    }
    consoleBox.scrollTop = consoleBox.scrollHeight;
    if (termDirty) {
      termDirty = false;
      screenText.textContent = termLines.join('\n');
      showScreen();
    }
  }
  setInterval(flushConsole, 100);

  // The picture or, without one, the program's text; the message over both.
  function showScreen() {
    const picture = hv.running && hv.width > 0;
    canvas.hidden = !picture;
    screenText.hidden = picture || !hv.running || termLines.join('') === '';
  }

  // A sign on the picture while the program waits for a key (after a moment, so that a
  // key already typed shows nothing).
  let keyWaitTimer = null;
  function waitingForKey(waiting) {
    clearTimeout(keyWaitTimer);
    keyWaitTimer = null;
    if (!waiting) {
      caption.hidden = true;
      return;
    }
    keyWaitTimer = setTimeout(function () {
      caption.textContent = coarse ? 'Press any key (a key button below)' : 'Press any key';
      caption.hidden = !hv.running;
    }, 400);
  }

  // ---- Drawing --------------------------------------------------------------------------

  let ctx = null;
  let image = null;
  function makePage() {
    return {
      hasOrientation: hv.hasOrientation,
      paused: false,
      waitingForKey: waitingForKey,
      setMode: function (width, height) {
        hv.width = width;
        hv.height = height;
        showScreen();
        if (width === 0) {
          showMessage(termLines.join('') === '' ? program + ' is in text mode' : '');
          return;
        }
        showMessage('');
      },
      draw: function (pixels, width, height) {
        if (image === null || image.width !== width || image.height !== height) {
          canvas.width = width;
          canvas.height = height;
          ctx = canvas.getContext('2d', { willReadFrequently: hv.keep !== null });
          image = ctx.createImageData(width, height);
          hv.width = width;
          hv.height = height;
          showScreen();
          showMessage('');
          layout();
        }
        image.data.set(pixels);
        ctx.putImageData(image, 0, 0);
        for (const f of hv.onDraw) {
          f(pixels, width, height);
        }
        const n = hv.frames++;
        if (hv.keep === 'all' || hv.keep === 'last') {
          const back = ctx.getImageData(0, 0, width, height);
          const frame = { n: n, width: width, height: height, data: back.data };
          if (hv.keep === 'last') {
            hv.captured = [frame];
          } else {
            hv.captured.push(frame);
          }
        }
      },
    };
  }
  let page = makePage();

  // ---- Screen wake lock and the hidden tab ----------------------------------------------

  // The screen stays on while the program runs; the browser lets go of the lock when the
  // tab is hidden, so it is asked for again when the tab is shown.
  let wakeLock = null;
  function keepAwake() {
    if (!hv.running || document.hidden || wakeLock !== null || !navigator.wakeLock) {
      return;
    }
    wakeLock = 'asking';
    navigator.wakeLock.request('screen').then(function (lock) {
      wakeLock = lock;
      if (!hv.running) {
        letSleep();
        return;
      }
      lock.addEventListener('release', function () {
        if (wakeLock === lock) {
          wakeLock = null;
        }
      });
    }, function () {
      wakeLock = null;
    });
  }
  function letSleep() {
    if (wakeLock !== null && wakeLock !== 'asking') {
      wakeLock.release().catch(function () {});
    }
    wakeLock = null;
  }

  // A hidden tab holds the program at its next wait; shown again, it carries on.
  function visibility() {
    hv.paused = document.hidden && hv.running;
    page.paused = hv.paused;
    if (hv.paused) {
      letSleep();  // as the browser would: asked for again when shown
      status.textContent = 'paused while the page is hidden';
    } else if (hv.running) {
      status.textContent = 'running';
      keepAwake();
    }
  }
  document.addEventListener('visibilitychange', visibility);

  // ---- Start and end --------------------------------------------------------------------

  const keyButtons = [];
  let again = null;
  function ended(text) {
    if (!hv.running && hv.ended !== null) {
      return;
    }
    hv.running = false;
    hv.paused = false;
    hv.ended = text;
    // The keyboard is the page's again (Tab moves between its controls), also after a
    // program stopped by an error, which keeps its handlers.
    if (window.JSEvents && typeof JSEvents.removeAllEventListeners === 'function') {
      JSEvents.removeAllEventListeners();
    }
    flushConsole(true);
    waitingForKey(false);
    letSleep();
    status.textContent = text;
    showScreen();
    screenText.hidden = true;
    showMessage(text + '.');
    for (const b of keyButtons) {
      b.disabled = true;
    }
    if (again === null) {
      again = hv.addButton('again', 'start again', function () {
        restart();
      });
    }
    again.hidden = false;
  }

  // Each start of the program has its own module object; calls of an earlier one (a
  // program stopped by an error keeps its handlers) are left unanswered.
  let run = 0;
  function makeModule(args) {
    const mine = ++run;
    const current = function () {
      return mine === run;
    };
    const thisPage = page;
    return {
      arguments: args,
      hvPage: thisPage,
      hvXr: hv.xr || null,  // the headset's presenter (web/xr.js), where there is one
      preRun: [
        function () {
          const streams = [outStream, errStream];
          Module.FS.init(null, function (code) {
            if (current()) {
              put(streams[0], code);
            }
          }, function (code) {
            if (current()) {
              put(streams[1], code);
            }
          });
        },
      ],
      onRuntimeInitialized: function () {
        if (!current()) {
          return;
        }
        hv.running = true;
        hv.ended = null;
        status.textContent = 'running';
        showMessage('');
        showScreen();
        visibility();
        keepAwake();
      },
      onExit: function (code) {
        if (current()) {
          ended(program + ' ended with status ' + code);
        }
      },
      onAbort: function (what) {
        if (current()) {
          ended(program + ' stopped: ' + what);
        }
      },
    };
  }

  let script = null;
  function load(args) {
    hv.args = args;
    ++hv.runs;
    window.Module = makeModule(args);
    script = document.createElement('script');
    script.src = program + '.js';
    script.onerror = function () {
      ended(program + ' could not be loaded');
    };
    document.body.append(script);
  }

  // The program from the start again, on the same page: a fresh module, text and picture.
  function restart() {
    if (hv.running) {
      return;
    }
    if (script !== null) {
      script.remove();
    }
    // The program's script declares this without a value, so that loading it again
    // would keep the earlier run's and never start.
    window.calledRun = undefined;
    if (again !== null) {
      again.hidden = true;
    }
    for (const b of keyButtons) {
      b.disabled = false;
    }
    consoleBox.textContent = '';
    shown = 0;
    lineNode = null;
    lineCut = 0;
    pending = [];
    outStream = consoleStream('');
    errStream = consoleStream('err');
    termLines = [''];
    termCol = 0;
    screenText.textContent = '';
    hv.ended = null;
    hv.width = 0;
    hv.height = 0;
    image = null;
    page = makePage();
    showScreen();
    showMessage('loading ' + program + ' ...');
    status.textContent = 'loading ' + program + ' ...';
    load(hv.args);  // as the first time, a mode's options among them
  }
  hv.restart = restart;

  // ---- Pointer and touches --------------------------------------------------------------

  // The pointer over the picture: the mouse driver and the mouse tracker, and the live
  // pointer that the mouse glove reads.
  function pointer(e, inside) {
    if (!hv.running) {
      return;
    }
    const r = canvas.getBoundingClientRect();
    const x = Math.floor(e.clientX - r.left);
    const y = Math.floor(e.clientY - r.top);
    const w = Math.floor(r.width);
    const h = Math.floor(r.height);
    // Buttons: DOM 1 left, 2 right, 4 middle; the driver's 1 left, 2 right, 4 middle.
    Module._hv_pointer(x, y, w, h, e.buttons & 7, inside ? 1 : 0);
    if (!inside) {
      return;  // the live pointer stays where it left the picture
    }
    if (e.pointerType === 'touch') {
      touched(e);
      return;
    }
    livePointerAt(e);
    Module._hv_pointer_buttons(e.buttons & 7);
    Module._hv_pointer_modifiers(e.shiftKey ? 1 : 0, e.ctrlKey ? 1 : 0);
  }

  // Touches for the live pointer: one finger moves it, two fingers pinch for the wheel
  // (spreading them brings the glove nearer: notches towards the user), and a tap presses
  // the left button, the next tap releases it, so that the fingers stay curled between.
  const pinchStep = 16;  // CSS pixels of spread a notch
  const tapMs = 300;
  const tapSlop = 10;
  const touches = new Map();
  let tap = null;
  let pinchBase = 0;
  let curled = false;
  function spread() {
    const [a, b] = Array.from(touches.values());
    return Math.hypot(a.x - b.x, a.y - b.y);
  }
  // The live pointer's position in sixteenths of a CSS pixel: a picture larger than the
  // canvas on a phone keeps every one of its pixels within reach of a finger.
  function livePointerAt(e) {
    const r = canvas.getBoundingClientRect();
    Module._hv_pointer_move(Math.floor((e.clientX - r.left) * 16),
                            Math.floor((e.clientY - r.top) * 16), Math.floor(r.width * 16),
                            Math.floor(r.height * 16));
  }
  function touched(e) {
    const x = e.clientX;
    const y = e.clientY;
    if (e.type === 'pointerdown') {
      touches.set(e.pointerId, { x: x, y: y });
      if (touches.size === 1) {
        tap = { id: e.pointerId, x: x, y: y, t: performance.now() };
        livePointerAt(e);
      } else {
        tap = null;
        if (touches.size === 2) {
          pinchBase = spread();
        }
      }
      return;
    }
    if (!touches.has(e.pointerId)) {
      return;
    }
    if (e.type === 'pointerup' || e.type === 'pointercancel') {
      touches.delete(e.pointerId);
      if (tap !== null && tap.id === e.pointerId && e.type === 'pointerup' &&
          performance.now() - tap.t <= tapMs) {
        curled = !curled;
        Module._hv_pointer_press(1, curled ? 1 : 0);
      }
      tap = null;
      return;
    }
    touches.set(e.pointerId, { x: x, y: y });
    if (tap !== null && Math.hypot(x - tap.x, y - tap.y) > tapSlop) {
      tap = null;
    }
    if (touches.size === 1) {
      livePointerAt(e);
    } else if (touches.size === 2) {
      const d = spread();
      let notches = 0;
      while (d - pinchBase >= pinchStep) {
        pinchBase += pinchStep;
        --notches;
      }
      while (pinchBase - d >= pinchStep) {
        pinchBase -= pinchStep;
        ++notches;
      }
      if (notches !== 0) {
        Module._hv_pointer_wheel(notches);
      }
    }
  }

  canvas.addEventListener('pointermove', function (e) { pointer(e, true); });
  canvas.addEventListener('pointerdown', function (e) {
    canvas.setPointerCapture(e.pointerId);
    pointer(e, true);
  });
  canvas.addEventListener('pointerup', function (e) { pointer(e, true); });
  canvas.addEventListener('pointercancel', function (e) { pointer(e, true); });
  canvas.addEventListener('pointerleave', function (e) { pointer(e, false); });
  canvas.addEventListener('contextmenu', function (e) { e.preventDefault(); });

  // The wheel: a notch a line step of a mouse wheel (100 pixels, 3 lines or a page);
  // a touchpad's small steps add up. Away from the user (scrolling up) is positive.
  let wheelRest = 0;
  canvas.addEventListener('wheel', function (e) {
    e.preventDefault();
    if (!hv.running) {
      return;
    }
    const perNotch = e.deltaMode === 0 ? 100 : e.deltaMode === 1 ? 3 : 1;
    wheelRest += e.deltaY / perNotch;
    const notches = Math.trunc(wheelRest);
    if (notches !== 0) {
      wheelRest -= notches;
      Module._hv_pointer_wheel(-notches);
    }
  }, { passive: false });

  // Touch screens: a row of buttons typing the program's keys, each named for screen
  // readers by what it types.
  const coarse = window.matchMedia && window.matchMedia('(pointer: coarse)').matches;
  if (coarse || params.get('buttons') === '1') {
    const box = document.getElementById('buttons');
    for (const item of document.body.dataset.buttons.split(' ')) {
      const [label, text] = item.includes('=') ? item.split('=') : [item, item];
      const b = document.createElement('button');
      b.type = 'button';
      const name = label.replace(/_/g, ' ');
      b.textContent = name;
      b.setAttribute('aria-label', name.length === 1 ? 'key ' + name : name);
      b.addEventListener('click', function () {
        if (hv.running) {
          Module._hv_type_char(text === '_' ? 32 : text.charCodeAt(0));
        }
      });
      box.append(b);
      keyButtons.push(b);
    }
  }

  // iOS gives the orientation sensor to a page only after asking, and asks only on a tap:
  // the viewers that the tilt turns get a button; once the sensor is given it is the
  // program's head tracker from then on (from the start when the program has not begun).
  // Desktop browsers that have the same call ask too, but a computer without a touch
  // screen has no sensor to give: no button there.
  const tiltPrograms = new Set(['handview', 'stereo_view']);
  if (tiltPrograms.has(program) && typeof DeviceOrientationEvent !== 'undefined' &&
      typeof DeviceOrientationEvent.requestPermission === 'function' &&
      navigator.maxTouchPoints > 0 && !params.has('tracker')) {
    const tilt = hv.addButton('tilt', 'use the tilt sensor', function () {
      DeviceOrientationEvent.requestPermission().then(function (answer) {
        if (answer !== 'granted') {
          return;
        }
        tilt.remove();
        hv.hasOrientation = true;
        page.hasOrientation = true;
        if (hv.running) {
          Module._hv_use_orientation();
        } else {
          start();
        }
      }, function () {});
    });
  }

  // The program starts at once, or as soon as the orientation sensor has spoken (a
  // phone or tablet reports at once; a laptop without one never does).
  let started = false;
  function start() {
    if (started) {
      return;
    }
    started = true;
    window.removeEventListener('deviceorientation', probe);
    load(hv.args);
  }
  function probe(e) {
    if (e.beta !== null && e.beta !== undefined) {
      hv.hasOrientation = true;
      page.hasOrientation = true;
      start();
    }
  }
  window.addEventListener('deviceorientation', probe);
  if (typeof WebAssembly !== 'object') {
    ended('this browser cannot run WebAssembly');
    return;
  }
  showMessage('loading ' + program + ' ...');
  setTimeout(start, 300);
})();
