// Phone viewer mode (?viewer=1, or the page's "viewer" button) for a phone in a cardboard
// viewer: full screen in landscape, kept awake, the picture once for each eye, whole
// (4:3) and centred under that eye's lens, a divider line between; the phone's
// orientation turns the view (the browser front), and a tap takes the rest orientation
// again. handview's picture goes to both eyes; stereo_view asks for side-by-side glasses
// and each eye gets its own whole page from the glasses (the browser front hands them
// over), not half of the composed picture.
'use strict';

(function () {
  const hv = window.hv;
  if (!hv || (hv.program !== 'handview' && hv.program !== 'stereo_view')) {
    return;
  }
  const params = new URLSearchParams(location.search);
  const stereo = hv.program === 'stereo_view';

  // The distance between the eyes in millimetres: ?ipd=MM, within what adult eyes are.
  const ipdDefault = 63;
  const ipdMin = 50;
  const ipdMax = 80;
  function readIpd() {
    const v = parseFloat(params.get('ipd'));
    if (!Number.isFinite(v)) {
      return ipdDefault;
    }
    return Math.min(Math.max(v, ipdMin), ipdMax);
  }

  // CSS pixels per millimetre. CSS takes 96 px to the inch, but phones lay out at about
  // 160 px to the inch (Android's density-independent pixel; iPhones 153 to 163): on a
  // high-density screen (a device pixel ratio of 2 or more, which is what phones have)
  // the page assumes 160 to the inch, 96 / 25.4 px a millimetre times 5 / 3. With a
  // lower ratio (a desktop screen, or a browser that does not tell) it keeps 96.
  function cssPxPerMm() {
    const ratio = window.devicePixelRatio || 1;
    return (96 / 25.4) * (ratio >= 2 ? 5 / 3 : 1);
  }

  const dividerPx = 2;

  // The two eyes' boxes on a w x h screen in CSS px: each lens half the interpupillary
  // distance from the centre (kept in the middle half of its side, so that a screen too
  // small for the distance still shows a picture), each picture 4:3, as large as fits its half
  // without crossing the divider, centred on its lens.
  function eyeBoxes(w, h, ipdMm, pxPerMm) {
    const centre = w / 2;
    const offset = Math.min(Math.max((ipdMm / 2) * pxPerMm, w / 8), (3 * w) / 8);
    const room = Math.min(centre - offset, offset - dividerPx / 2);  // lens to either side
    const width = Math.min(2 * room, (h * 4) / 3);
    const height = (width * 3) / 4;
    const top = (h - height) / 2;
    return [centre - offset, centre + offset].map(function (lens) {
      return { lens: lens, x: lens - width / 2, y: top, w: width, h: height };
    });
  }

  // Elements, made on first use.
  let box = null;
  const eyes = [];
  let divider = null;
  function build() {
    box = document.createElement('div');
    box.id = 'viewer';
    box.setAttribute('role', 'img');
    box.setAttribute('aria-label', hv.program + ' for a phone viewer: tap to recentre the view');
    for (const side of ['left', 'right']) {
      const c = document.createElement('canvas');
      c.id = 'viewer-' + side;
      c.width = 320;
      c.height = 200;
      box.append(c);
      eyes.push(c);
    }
    divider = document.createElement('div');
    divider.id = 'viewer-divider';
    box.append(divider);
    box.addEventListener('pointerdown', pressed);
    box.addEventListener('pointerup', released);
    box.addEventListener('contextmenu', function (e) { e.preventDefault(); });
    document.body.append(box);
  }

  function layout() {
    if (box === null || box.hidden) {
      return;
    }
    const w = box.clientWidth;
    const h = box.clientHeight;
    const boxes = eyeBoxes(w, h, state.ipd, state.pxPerMm);
    state.lenses = boxes.map(function (b) { return b.lens; });
    boxes.forEach(function (b, i) {
      const s = eyes[i].style;
      s.left = b.x + 'px';
      s.top = b.y + 'px';
      s.width = b.w + 'px';
      s.height = b.h + 'px';
    });
    divider.style.left = (w - dividerPx) / 2 + 'px';
    divider.style.width = dividerPx + 'px';
  }

  // Each eye's own page as the glasses last composed it: a copy of its indexes and its
  // palette (256 RGBA words), or null when the picture is not composed.
  const eyePages = [null, null];
  function eyePage(eye, pixels, width, height, palette) {
    if (pixels === null) {
      eyePages[eye] = null;
      return;
    }
    let p = eyePages[eye];
    if (p === null || p.width !== width || p.height !== height) {
      const bytes = new Uint8Array(1024);
      p = { pixels: new Uint8Array(width * height), bytes: bytes,
            palette: new Uint32Array(bytes.buffer), width: width, height: height,
            image: new ImageData(width, height) };
      eyePages[eye] = p;
    }
    p.pixels.set(pixels);
    p.bytes.set(palette);
  }

  function drawPage(c, p) {
    if (c.width !== p.width || c.height !== p.height) {
      c.width = p.width;
      c.height = p.height;
    }
    const out = new Uint32Array(p.image.data.buffer);
    for (let i = 0; i < out.length; ++i) {
      out[i] = p.palette[p.pixels[i]];
    }
    c.getContext('2d').putImageData(p.image, 0, 0);
  }

  // Each eye's picture: its own page when the glasses composed the picture, else the
  // page's canvas whole to both eyes.
  function drawEyes() {
    if (eyePages[0] !== null && eyePages[1] !== null) {
      eyes.forEach(function (c, i) { drawPage(c, eyePages[i]); });
      return;
    }
    const source = hv.canvas;
    const w = source.width;
    const h = source.height;
    eyes.forEach(function (c) {
      if (c.width !== w || c.height !== h) {
        c.width = w;
        c.height = h;
      }
      c.getContext('2d').drawImage(source, 0, 0);
    });
  }

  // What the mode shows, also read by tests.
  const state = {
    active: false,
    ipd: readIpd(),
    pxPerMm: cssPxPerMm(),
    lenses: [],
    recentred: 0,
    eyePage: stereo ? eyePage : null,  // called by the browser front before each picture
  };
  hv.viewer = state;

  // The screen kept awake while the mode is on (a second lock beside the page's own, if
  // it holds one, is harmless: the screen sleeps when both are released).
  let wake = null;
  function keepAwake() {
    if (wake === null && navigator.wakeLock && document.visibilityState === 'visible') {
      navigator.wakeLock.request('screen').then(function (lock) {
        wake = lock;
        lock.addEventListener('release', function () { wake = null; });
      }, function () {});
    }
  }
  document.addEventListener('visibilitychange', function () {
    if (state.active && document.visibilityState === 'visible') {
      keepAwake();
    }
  });

  // Full screen and landscape need a tap (or a click) to be allowed; either may be
  // refused, and the mode goes on without.
  function fullScreen() {
    keepAwake();
    const lock = function () {
      try {
        if (screen.orientation && screen.orientation.lock) {
          screen.orientation.lock('landscape').catch(function () {});
        }
      } catch (e) {
        // not allowed here
      }
    };
    const root = document.documentElement;
    if (document.fullscreenElement || !root.requestFullscreen) {
      lock();
      return;
    }
    root.requestFullscreen({ navigationUI: 'hide' }).then(lock, lock);
  }

  let byButton = false;
  function enter(withTap) {
    if (box === null) {
      build();
    }
    state.active = true;
    box.hidden = false;
    document.body.classList.add('viewing');
    layout();
    if (hv.frames > 0) {
      drawEyes();
    }
    if (withTap) {
      fullScreen();
    }
  }
  function leave() {
    state.active = false;
    byButton = false;
    box.hidden = true;
    document.body.classList.remove('viewing');
    if (wake !== null) {
      wake.release();
    }
  }
  // Leaving full screen (the phone's back gesture) leaves a mode the button started.
  document.addEventListener('fullscreenchange', function () {
    if (!document.fullscreenElement && state.active && byButton) {
      leave();
    }
  });

  // A tap: full screen if it is not yet, and the view recentred.
  const tapMs = 500;
  const tapSlop = 12;
  let down = null;
  function pressed(e) {
    down = { id: e.pointerId, x: e.clientX, y: e.clientY, t: performance.now() };
  }
  function released(e) {
    const tap = down !== null && down.id === e.pointerId &&
        performance.now() - down.t <= tapMs &&
        Math.hypot(e.clientX - down.x, e.clientY - down.y) <= tapSlop;
    down = null;
    if (!tap) {
      return;
    }
    if (!document.fullscreenElement) {
      fullScreen();
    }
    if (hv.running && window.Module && Module._hv_recentre) {
      Module._hv_recentre();
      ++state.recentred;
    }
  }

  // At the program's end the page's message (how it ended) is shown again.
  new MutationObserver(function () {
    if (hv.ended !== null && state.active) {
      leave();
    }
  }).observe(document.getElementById('status'), { childList: true, characterData: true,
                                                   subtree: true });

  hv.onDraw.push(function () {
    if (state.active) {
      drawEyes();
    }
  });
  window.addEventListener('resize', layout);
  if (screen.orientation) {
    screen.orientation.addEventListener('change', layout);
  }

  // The program's options for the mode: the phone's sensor as the head tracker unless
  // another was asked for, and for stereo_view its eyes side by side.
  function setOption(name, value, always) {
    const i = hv.args.indexOf(name);
    if (i < 0) {
      hv.args.push(name, value);
    } else if (always) {
      hv.args[i + 1] = value;
    }
  }
  const fromQuery = params.get('viewer') === '1';
  if (fromQuery) {
    setOption('--tracker', 'orientation', false);
    if (stereo) {
      setOption('--glasses', 'side-by-side', true);
    }
    enter(false);
  }

  if (typeof hv.addButton === 'function') {
    hv.addButton('viewer-button', 'viewer', function () {
      const i = hv.args.indexOf('--glasses');
      if (stereo && (i < 0 || hv.args[i + 1] !== 'side-by-side')) {
        // The glasses are chosen at the start: stereo_view starts again in the mode.
        params.set('viewer', '1');
        location.search = params.toString();
        return;
      }
      byButton = !fromQuery;
      enter(true);
    });
  }
})();
