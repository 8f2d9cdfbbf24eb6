// The page of one program: turns the query string into the program's options, sets up the
// module object (canvas, console, end of the program), lays the picture out at 4:3, sends
// the pointer and the touch buttons to the program, then loads the program's script.
'use strict';

(function () {
  const program = document.body.dataset.program;
  const params = new URLSearchParams(location.search);
  const canvas = document.getElementById('screen');
  const stage = document.getElementById('stage');
  const message = document.getElementById('message');
  const consoleBox = document.getElementById('console');
  const status = document.getElementById('status');

  // Page settings that are not program options: capture=all|last keeps the frames read
  // back from the canvas (tests), buttons=1 shows the touch buttons on any screen.
  const pageOnly = new Set(['capture', 'buttons']);
  // The program's options that take no value (?help is --help). Every other item is an
  // option and its value, an empty value as an empty argument, so that it never takes
  // the next option for its value.
  const flags = new Set(['help', 'version', 'fullscreen']);
  const args = [];
  for (const [name, value] of params) {
    if (pageOnly.has(name)) {
      continue;
    }
    args.push('--' + name);
    if (!flags.has(name) || value !== '') {
      args.push(value);
    }
  }

  // What the page knows of the program, also read by tests.
  const hv = {
    program: program,
    args: args,
    frames: 0,
    keep: params.get('capture'),
    captured: [],
    width: 0,
    height: 0,
    ended: null,
    running: false,
    hasOrientation: false,
    // Hooks for the page's modes (the viewer, the headset): functions called with
    // (rgba, width, height) after each picture is drawn; the elements; the layout, which
    // a mode may take over with layoutMode(stageWidth, stageHeight) -> {x, y, w, h} in
    // CSS px (null: the page's own); and the page's control buttons.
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

  // The largest 4:3 area that fits the stage, centred; the canvas keeps the picture's own
  // size and the browser scales it by nearest pixels.
  function layout() {
    const w = stage.clientWidth;
    const h = stage.clientHeight;
    const mode = typeof hv.layoutMode === 'function' ? hv.layoutMode(w, h) : null;
    if (mode) {
      canvas.style.width = mode.w + 'px';
      canvas.style.height = mode.h + 'px';
      canvas.style.left = mode.x + 'px';
      canvas.style.top = mode.y + 'px';
      return;
    }
    let cw = w;
    let ch = Math.floor((w * 3) / 4);
    if (ch > h) {
      ch = h;
      cw = Math.floor((h * 4) / 3);
    }
    canvas.style.width = cw + 'px';
    canvas.style.height = ch + 'px';
    canvas.style.left = Math.floor((w - cw) / 2) + 'px';
    canvas.style.top = Math.floor((h - ch) / 2) + 'px';
  }
  hv.layout = layout;
  window.addEventListener('resize', layout);
  layout();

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

  // The console: the bytes the program writes, decoded as UTF-8 and shown in batches, so
  // that its cost follows the text shown and not the number of writes. Each line of each
  // stream is one node; the oldest lines go once the console holds more than
  // consoleChars characters, and the part of a line past lineChars is left out, a mark
  // at the line's end telling how much.
  const consoleChars = 200000;
  const lineChars = 20000;
  function consoleStream(className) {
    return { className: className, decoder: new TextDecoder('utf-8') };
  }
  const outStream = consoleStream('');
  const errStream = consoleStream('err');
  let pending = [];  // { stream, bytes } in the order written since the last batch
  let lineLength = 0;  // characters shown of the last line
  let lineCut = 0;  // characters left out of it
  let lineNode = null;  // { stream, node, text } of the line still open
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
  // A terminal would overwrite a line ended by a carriage return alone; the console
  // starts a new line instead, so that a record printed over and over stays readable.
  function outChar(code) {
    put(outStream, code === 13 ? 10 : code);
  }
  function errChar(code) {
    put(errStream, code);
  }

  function showText(stream, text) {
    if (lineNode === null || lineNode.stream !== stream) {
      const t = document.createTextNode('');
      let node = t;
      if (stream.className !== '') {
        node = document.createElement('span');
        node.className = stream.className;
        node.append(t);
      }
      consoleBox.append(node);
      lineNode = { stream: stream, node: node, text: t };
    }
    lineNode.text.appendData(text);
    shown += text.length;
  }
  function endLine(stream) {
    if (lineCut > 0) {
      showText(stream, ' \u2026 (' + lineCut + ' more characters)');
    }
    lineLength = 0;
    lineCut = 0;
  }
  function showLines(stream, text) {
    let start = 0;
    while (start < text.length) {
      const nl = text.indexOf('\n', start);
      let stop = nl < 0 ? text.length : nl;
      const room = lineCut > 0 ? 0 : Math.max(lineChars - lineLength, 0);
      if (stop - start > room) {
        let keep = start + room;
        const c = text.charCodeAt(keep - 1);
        if (keep > start && c >= 0xd800 && c < 0xdc00) {
          --keep;  // not half a character
        }
        lineCut += stop - keep;
        stop = keep;
      }
      if (stop > start) {
        showText(stream, text.slice(start, stop));
        lineLength += stop - start;
      }
      if (nl < 0) {
        return;
      }
      endLine(stream);
      showText(stream, '\n');
      lineNode = null;
      start = nl + 1;
    }
  }

  // At the program's end the streams' last incomplete characters are shown as such,
  // and a cut line gets its mark.
  function flushConsole(end) {
    if (pending.length === 0 && !end) {
      return;
    }
    for (const piece of pending) {
      showLines(piece.stream, piece.stream.decoder.decode(new Uint8Array(piece.bytes),
                                                          { stream: true }));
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
  }
  setInterval(flushConsole, 100);

  let ctx = null;
  let image = null;
  const page = {
    hasOrientation: false,
    setMode: function (width, height) {
      hv.width = width;
      hv.height = height;
      if (width === 0) {
        canvas.hidden = true;
        showMessage(program + ' is in text mode: its text is in the console');
        return;
      }
      canvas.hidden = false;
      showMessage('');
    },
    draw: function (pixels, width, height) {
      if (image === null || image.width !== width || image.height !== height) {
        canvas.width = width;
        canvas.height = height;
        ctx = canvas.getContext('2d', { willReadFrequently: hv.keep !== null });
        image = ctx.createImageData(width, height);
        canvas.hidden = false;
        showMessage('');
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

  function ended(text) {
    hv.running = false;
    hv.ended = text;
    flushConsole(true);
    status.textContent = text;
    canvas.hidden = true;
    showMessage(text + '. Reload the page to start it again.');
  }

  window.Module = {
    arguments: args,
    hvPage: page,
    preRun: [
      function () {
        Module.FS.init(null, outChar, errChar);
      },
    ],
    onRuntimeInitialized: function () {
      hv.running = true;
      status.textContent = program + ' is running';
      showMessage(program + ' is running: its text is in the console');
    },
    onExit: function (code) {
      ended(program + ' ended with status ' + code);
    },
    onAbort: function (what) {
      ended(program + ' stopped: ' + what);
    },
  };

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

  // Touch screens: a row of buttons typing the program's keys.
  const coarse = window.matchMedia && window.matchMedia('(pointer: coarse)').matches;
  if (coarse || params.get('buttons') === '1') {
    const box = document.getElementById('buttons');
    for (const item of document.body.dataset.buttons.split(' ')) {
      const [label, text] = item.includes('=') ? item.split('=') : [item, item];
      const b = document.createElement('button');
      b.textContent = label.replace(/_/g, ' ');
      b.addEventListener('click', function () {
        if (hv.running) {
          Module._hv_type_char(text === '_' ? 32 : text.charCodeAt(0));
        }
      });
      box.append(b);
    }
  }

  // iOS asks before it gives the orientation sensor to a page, and only on a tap.
  const tilt = document.getElementById('tilt');
  if (coarse && typeof DeviceOrientationEvent !== 'undefined' &&
      typeof DeviceOrientationEvent.requestPermission === 'function' &&
      !params.has('tracker')) {
    tilt.hidden = false;
    tilt.addEventListener('click', function () {
      DeviceOrientationEvent.requestPermission().then(function (answer) {
        if (answer === 'granted') {
          params.set('tracker', 'orientation');
          location.search = params.toString();
        }
      });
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
    const script = document.createElement('script');
    script.src = program + '.js';
    script.onerror = function () {
      ended(program + ' could not be loaded');
    };
    document.body.append(script);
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
