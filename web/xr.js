// The program in a VR headset (WebXR). Where the browser offers an immersive-vr session
// the page gets an "Enter VR" button (?xr=enter enters at once). In a session each of the
// headset's frames is the program's turn: the viewer pose is handed to the program first
// (its head tracker), the program runs until it waits again, and then each eye shows the
// program's last page, an 8-bit index texture looked up in a 256 x 1 palette texture,
// nearest-neighbour, filling that eye's whole viewport: the page is the eye's view, as on
// a headset of the program's own time. A stereo program's two eye pages go one to each eye.
'use strict';

(function () {
  const hv = window.hv;
  const params = new URLSearchParams(location.search);

  const xr = {
    supported: false,
    checked: false,  // the browser has said whether it offers a session
    active: false,
    frames: 0,  // headset frames drawn in this session
    turns: 0,  // of them, frames in which the program had its turn
    presents: 0,  // pages handed over by the program
    poseToSubmitMs: [],  // per frame: from reading the pose to the end of drawing (last 600)
    error: null,
    hand: null,  // the right hand's last reading: [x, y, z, curl, roll, pinch] or null
    views: null,  // the eye views last handed over: per eye position, orientation, projection
  };
  hv.xr = xr;
  // The module of a program already loading takes it now; later ones at their start.
  if (window.Module) {
    window.Module.hvXr = xr;
  }

  let session = null;
  let space = null;
  let gl = null;
  let glCanvas = null;
  let program = null;
  let where = {};  // the shader's uniform locations
  let pages = [];  // per eye: { texture, palette, width, height }
  let mono = true;  // one page for both eyes
  let waiting = null;  // { wakeUp, until } while the program waits for a frame
  let grabs = [];  // promises of the next frame's eye pictures (tests)

  const vertexSource =
    'attribute vec2 corner;\n' +
    'void main() { gl_Position = vec4(corner, 0.0, 1.0); }\n';
  // Each viewport pixel shows the page pixel under its centre: for pixel i of n across,
  // page pixel floor((2i + 1) w / 2n) of w, computed on whole numbers (the half added
  // keeps an exact quotient off the rounding of the division). The palette entry of the
  // index is read at its texel's centre.
  const fragmentSource =
    '#ifdef GL_FRAGMENT_PRECISION_HIGH\nprecision highp float;\n#else\nprecision mediump float;\n#endif\n' +
    'uniform sampler2D page;\n' +
    'uniform sampler2D palette;\n' +
    'uniform vec4 viewport;\n' +
    'uniform vec2 size;\n' +
    'void main() {\n' +
    '  vec2 i = floor(gl_FragCoord.xy - viewport.xy);\n' +
    '  i.y = viewport.w - 1.0 - i.y;\n' +
    '  vec2 texel = floor(((2.0 * i + 1.0) * size + 0.5) / (2.0 * viewport.zw));\n' +
    '  texel = min(texel, size - 1.0);\n' +
    '  float index = texture2D(page, (texel + 0.5) / size).r;\n' +
    '  gl_FragColor = texture2D(palette, vec2((floor(index * 255.0 + 0.5) + 0.5) / 256.0, 0.5));\n' +
    '}\n';

  function compile(kind, source) {
    const s = gl.createShader(kind);
    gl.shaderSource(s, source);
    gl.compileShader(s);
    if (!gl.getShaderParameter(s, gl.COMPILE_STATUS)) {
      throw new Error('shader: ' + gl.getShaderInfoLog(s));
    }
    return s;
  }

  function texture() {
    const t = gl.createTexture();
    gl.bindTexture(gl.TEXTURE_2D, t);
    for (const [name, value] of [[gl.TEXTURE_MIN_FILTER, gl.NEAREST],
                                 [gl.TEXTURE_MAG_FILTER, gl.NEAREST],
                                 [gl.TEXTURE_WRAP_S, gl.CLAMP_TO_EDGE],
                                 [gl.TEXTURE_WRAP_T, gl.CLAMP_TO_EDGE]]) {
      gl.texParameteri(gl.TEXTURE_2D, name, value);
    }
    return t;
  }

  function setUpGl() {
    glCanvas = document.createElement('canvas');
    glCanvas.id = 'xr-screen';
    glCanvas.hidden = true;
    hv.stage.append(glCanvas);
    gl = glCanvas.getContext('webgl', { xrCompatible: true, antialias: false, alpha: false,
                                        depth: false });
    if (gl === null) {
      throw new Error('no WebGL');
    }
    program = gl.createProgram();
    gl.attachShader(program, compile(gl.VERTEX_SHADER, vertexSource));
    gl.attachShader(program, compile(gl.FRAGMENT_SHADER, fragmentSource));
    gl.linkProgram(program);
    if (!gl.getProgramParameter(program, gl.LINK_STATUS)) {
      throw new Error('shader program: ' + gl.getProgramInfoLog(program));
    }
    gl.useProgram(program);
    for (const name of ['page', 'palette', 'viewport', 'size']) {
      where[name] = gl.getUniformLocation(program, name);
    }
    gl.uniform1i(where.page, 0);
    gl.uniform1i(where.palette, 1);
    const corners = gl.createBuffer();
    gl.bindBuffer(gl.ARRAY_BUFFER, corners);
    gl.bufferData(gl.ARRAY_BUFFER, new Float32Array([-1, -1, 1, -1, -1, 1, 1, 1]),
                  gl.STATIC_DRAW);
    const at = gl.getAttribLocation(program, 'corner');
    gl.enableVertexAttribArray(at);
    gl.vertexAttribPointer(at, 2, gl.FLOAT, false, 0, 0);
    gl.pixelStorei(gl.UNPACK_ALIGNMENT, 1);
    pages = [0, 1].map(function () {
      return { texture: texture(), palette: texture(), width: 0, height: 0 };
    });
  }

  // Called by the program (xr_session.cpp): one eye's page (0 left, 1 right, 2 both) as
  // width x height indexes, with the palette as 256 RGBA entries.
  xr.page = function (eye, pixels, width, height, palette) {
    if (gl === null) {
      return;
    }
    mono = eye === 2;
    const p = pages[eye === 2 ? 0 : eye];
    gl.bindTexture(gl.TEXTURE_2D, p.texture);
    gl.texImage2D(gl.TEXTURE_2D, 0, gl.LUMINANCE, width, height, 0, gl.LUMINANCE,
                  gl.UNSIGNED_BYTE, pixels);
    gl.bindTexture(gl.TEXTURE_2D, p.palette);
    gl.texImage2D(gl.TEXTURE_2D, 0, gl.RGBA, 256, 1, 0, gl.RGBA, gl.UNSIGNED_BYTE, palette);
    p.width = width;
    p.height = height;
    xr.presents++;
  };

  // Called by the program's yield in a session: wakes it at the first headset frame at
  // least `ms` from now (or at once when the session is gone).
  xr.wait = function (wakeUp, ms) {
    if (!xr.active) {
      setTimeout(wakeUp, ms);
      return;
    }
    waiting = { wakeUp: wakeUp, until: performance.now() + ms };
  };

  function wake() {
    const w = waiting;
    waiting = null;
    w.wakeUp();
  }

  // Tests: the next frame's eye pictures, each { x, y, width, height, data } in the
  // framebuffer's pixel rows (bottom row first).
  xr.grab = function () {
    return new Promise(function (resolve) { grabs.push(resolve); });
  };

  function draw(pose, layer) {
    gl.bindFramebuffer(gl.FRAMEBUFFER, layer.framebuffer);
    gl.clearColor(0, 0, 0, 1);
    gl.clear(gl.COLOR_BUFFER_BIT);
    gl.useProgram(program);
    const eyes = [];
    pose.views.forEach(function (view, i) {
      const vp = layer.getViewport(view);
      if (!vp || vp.width === 0 || vp.height === 0) {
        return;
      }
      const p = pages[mono ? 0 : Math.min(i, 1)];
      eyes.push({ x: vp.x, y: vp.y, width: vp.width, height: vp.height });
      if (p.width === 0) {
        return;
      }
      gl.viewport(vp.x, vp.y, vp.width, vp.height);
      gl.uniform4f(where.viewport, vp.x, vp.y, vp.width, vp.height);
      gl.uniform2f(where.size, p.width, p.height);
      gl.activeTexture(gl.TEXTURE0);
      gl.bindTexture(gl.TEXTURE_2D, p.texture);
      gl.activeTexture(gl.TEXTURE1);
      gl.bindTexture(gl.TEXTURE_2D, p.palette);
      gl.drawArrays(gl.TRIANGLE_STRIP, 0, 4);
    });
    if (grabs.length > 0 && xr.turns > 0) {
      for (const e of eyes) {
        e.data = new Uint8Array(e.width * e.height * 4);
        gl.readPixels(e.x, e.y, e.width, e.height, gl.RGBA, gl.UNSIGNED_BYTE, e.data);
      }
      const done = grabs;
      grabs = [];
      for (const resolve of done) {
        resolve(eyes);
      }
    }
  }

  // The right hand's reading: hand tracking's joints, or else the right controller's grip,
  // trigger and A button.
  const fingerNames = ['index-finger', 'middle-finger', 'ring-finger', 'pinky-finger'];
  const fingerJoints = ['metacarpal', 'phalanx-proximal', 'phalanx-intermediate',
                        'phalanx-distal', 'tip'];
  const fistDegrees = 210;  // the bends of a finger's three joints in a fist
  const pinchMetres = 0.02;  // thumb tip to index tip
  function diff(a, b) {
    return [a.x - b.x, a.y - b.y, a.z - b.z];
  }
  function angle(a, b) {
    const d = (a[0] * b[0] + a[1] * b[1] + a[2] * b[2]) / (Math.hypot(...a) * Math.hypot(...b));
    return Math.acos(Math.max(-1, Math.min(1, d))) * 180 / Math.PI;
  }
  // Counter-clockwise as the wearer sees it: the turn of the pose's x axis about -Z.
  function roll(q) {
    const ax = 1 - 2 * (q.y * q.y + q.z * q.z);
    const ay = 2 * (q.x * q.y + q.w * q.z);
    return Math.atan2(ay, ax) * 180 / Math.PI;
  }
  function readHand(frame) {
    for (const source of session.inputSources) {
      if (source.handedness !== 'right') {
        continue;
      }
      if (source.hand) {
        const at = function (name) {
          const joint = source.hand.get(name);
          const p = joint ? frame.getJointPose(joint, space) : null;
          return p ? p.transform : null;
        };
        const wrist = at('wrist');
        const thumb = at('thumb-tip');
        const index = at('index-finger-tip');
        if (!wrist || !thumb || !index) {
          return null;
        }
        let curl = 0;
        for (const finger of fingerNames) {
          const joints = fingerJoints.map(function (j) { return at(finger + '-' + j); });
          if (joints.includes(null)) {
            return null;
          }
          let bend = 0;
          for (let i = 1; i < 4; ++i) {
            bend += angle(diff(joints[i].position, joints[i - 1].position),
                          diff(joints[i + 1].position, joints[i].position));
          }
          curl += Math.min(bend / fistDegrees, 1) / fingerNames.length;
        }
        const apart = Math.hypot(...diff(thumb.position, index.position));
        const p = wrist.position;
        return [p.x, p.y, p.z, curl, roll(wrist.orientation), apart < pinchMetres];
      }
      const grip = source.gripSpace ? frame.getPose(source.gripSpace, space) : null;
      if (grip) {
        const buttons = source.gamepad ? source.gamepad.buttons : [];
        const p = grip.transform.position;
        return [p.x, p.y, p.z, buttons[0] ? buttons[0].value : 0,
                roll(grip.transform.orientation), buttons[4] ? buttons[4].pressed : false];
      }
    }
    return null;
  }

  // The eye views relative to the viewer's pose at the session's first frame:
  // inverse(rest) x view, for the programs that draw each eye (xr_world).
  let rest = null;
  function conj(q) {
    return { x: -q.x, y: -q.y, z: -q.z, w: q.w };
  }
  function qmul(a, b) {
    return {
      x: a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y,
      y: a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x,
      z: a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w,
      w: a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z,
    };
  }
  function rotate(q, v) {
    const r = qmul(qmul(q, { x: v.x, y: v.y, z: v.z, w: 0 }), conj(q));
    return { x: r.x, y: r.y, z: r.z };
  }
  function passViews(pose) {
    const t = pose.transform;
    if (rest === null) {
      rest = { position: t.position, orientation: t.orientation };
    }
    const back = conj(rest.orientation);
    const views = pose.views.length >= 2 ? [pose.views[0], pose.views[1]]
                                         : [pose.views[0], pose.views[0]];
    const values = [];
    for (const view of views) {
      const p = view.transform.position;
      const at = rotate(back, { x: p.x - rest.position.x, y: p.y - rest.position.y,
                                z: p.z - rest.position.z });
      const q = qmul(back, view.transform.orientation);
      values.push(at.x, at.y, at.z, q.x, q.y, q.z, q.w, ...view.projectionMatrix);
    }
    const at = Module._hv_xr_views_buffer() >> 3;
    Module.HEAPF64.set(values, at);
    Module._hv_xr_views_set();
    xr.views = values;
  }

  function onFrame(time, frame) {
    session.requestAnimationFrame(onFrame);
    const pose = frame.getViewerPose(space);
    const layer = session.renderState.baseLayer;
    if (!pose || !layer) {
      return;
    }
    const started = performance.now();
    const q = pose.transform.orientation;
    Module._hv_xr_head(q.x, q.y, q.z, q.w);
    passViews(pose);
    const hand = readHand(frame);
    xr.hand = hand;
    if (hand === null) {
      Module._hv_xr_hand(0, 0, 0, 0, 0, 0, 0);
    } else {
      Module._hv_xr_hand(1, hand[0], hand[1], hand[2], hand[3], hand[4], hand[5] ? 1 : 0);
    }
    if (waiting !== null && started >= waiting.until - 2) {
      xr.turns++;
      wake();  // the program runs until it waits again
    }
    draw(pose, layer);
    xr.frames++;
    xr.poseToSubmitMs.push(performance.now() - started);
    if (xr.poseToSubmitMs.length > 600) {
      xr.poseToSubmitMs.shift();
    }
  }

  function ended() {
    xr.active = false;
    session = null;
    if (glCanvas !== null) {
      glCanvas.hidden = true;
    }
    if (hv.running) {
      Module._hv_xr_end();
    }
    if (waiting !== null) {
      const w = waiting;
      waiting = null;
      setTimeout(w.wakeUp, 0);
    }
  }

  async function enter() {
    if (session !== null || !hv.running) {
      return;
    }
    try {
      const s = await navigator.xr.requestSession('immersive-vr',
                                                  { optionalFeatures: ['hand-tracking'] });
      session = s;
      if (gl === null) {
        setUpGl();
      }
      if (typeof gl.makeXRCompatible === 'function') {
        await gl.makeXRCompatible();
      }
      glCanvas.hidden = false;
      s.updateRenderState({ baseLayer: new XRWebGLLayer(s, gl, { antialias: false }) });
      space = await s.requestReferenceSpace('local');
      s.addEventListener('end', ended);
      xr.frames = 0;
      xr.turns = 0;
      rest = null;
      xr.active = true;
      Module._hv_xr_begin();
      s.requestAnimationFrame(onFrame);
    } catch (e) {
      xr.error = String(e);
      if (session !== null) {
        session.end().catch(function () {});
      }
      session = null;
    }
  }
  xr.enter = enter;
  xr.exit = function () {
    return session !== null ? session.end() : Promise.resolve();
  };

  // The button, and ?xr=enter, once the program runs.
  function whenRunning(f) {
    if (hv.running) {
      f();
      return;
    }
    const timer = setInterval(function () {
      if (hv.running) {
        clearInterval(timer);
        f();
      }
    }, 50);
  }
  if (navigator.xr && typeof navigator.xr.isSessionSupported === 'function') {
    navigator.xr.isSessionSupported('immersive-vr').then(function (yes) {
      xr.checked = true;
      if (!yes) {
        return;
      }
      xr.supported = true;
      hv.addButton('enter-vr', 'Enter VR', enter);
      if (params.get('xr') === 'enter') {
        whenRunning(enter);
      }
    }).catch(function () { xr.checked = true; });
  } else {
    xr.checked = true;
  }
})();
