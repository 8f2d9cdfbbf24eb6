"""The pages in an emulated VR headset (the WebXR emulation runtime iwer, injected by
the test only) in headless Chromium, against the native programs run headless.

Usage: xr_test.py SITE_DIR NATIVE_BUILD_DIR DATA_DIR IWER_SCRIPT [unittest arguments]

Each eye's picture is read back from the session's layer inside the headset's frame and
compared with the native frame of the same program and tracker readings: every pixel of
the eye's viewport shows the page pixel under its centre.
"""

import base64
import math
import os
import select
import socket
import struct
import subprocess
import sys
import tempfile
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import page_driver  # noqa: E402
import web_test  # noqa: E402
from zlib import error as zlib_error  # noqa: E402

IWER = None
# WebGL in headless Chromium through the software renderer.
GL_FLAGS = ['--use-angle=swiftshader', '--enable-unsafe-swiftshader']


def head_quaternion(yaw, pitch):
    """The headset's orientation for yaw (turned left positive) then pitch (up
    positive), in degrees, as WebXR's x, y, z, w."""
    y, p = math.radians(yaw) / 2, math.radians(pitch) / 2
    # q = q_yaw(about +Y) * q_pitch(about +X)
    return (math.cos(y) * math.sin(p), math.sin(y) * math.cos(p), -math.sin(y) * math.sin(p),
            math.cos(y) * math.cos(p))


def reading(degrees):
    """The tracker card's reading of an angle: two degrees a count from 128."""
    return 128 + max(-128, min(127, math.floor(degrees / 2)))


def native_turned_view(pan, tilt):
    """handview run natively headless with the head tracker at rest (128, 128) while it
    measures its rest position and at pan, tilt after it: the path of its picture of the
    turned view. The readings come as OpenTrack poses over UDP, sent once it has said
    that it has measured the rest position."""
    probe = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    probe.bind(('127.0.0.1', 0))
    port = probe.getsockname()[1]
    probe.close()
    out = tempfile.mkdtemp(prefix='hv-native-')
    program = os.path.join(web_test.NATIVE, 'apps', 'handview', 'handview')
    p = subprocess.Popen([program, '--display', 'headless', '--snapshots', out, '--tracker',
                          'opentrack:%d' % port, '--time-scale', '20'], cwd=web_test.DATA,
                         stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
    try:
        said, deadline = b'', time.time() + 60
        while not said.endswith(b'Thank You!') and time.time() < deadline:
            if select.select([p.stdout], [], [], 1)[0]:
                said += os.read(p.stdout.fileno(), 1)
        # Odd degrees: the readings' counts, two degrees each, with no rounding at stake.
        pose = struct.pack('<6d', 0, 0, 0, 2 * (pan - 128) + 1, 2 * (tilt - 128) + 1, 0)
        sender = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
        sender.sendto(pose, ('127.0.0.1', port))
        sender.close()
        # The cleared page twice, the rest view, then the turned view (none at rest).
        path = os.path.join(out, 'frame-0000%d.png' % (2 if (pan, tilt) == (128, 128) else 3))
        while time.time() < deadline:
            try:
                web_test.read_png(path)
                return path
            except (OSError, AssertionError, struct.error, zlib_error):
                time.sleep(0.02)
        raise AssertionError('no turned view from the native handview')
    finally:
        p.kill()
        p.wait()


def eye_as_page(eye, page_width, page_height, page_rgba):
    """What the eye's viewport must hold for a page: each viewport pixel the page pixel
    under its centre, rows bottom first as read back."""
    w, h = eye['width'], eye['height']
    cols = [(2 * x + 1) * page_width // (2 * w) for x in range(w)]
    rows = {}
    out = []
    for r in range(h):
        ty = (2 * (h - 1 - r) + 1) * page_height // (2 * h)
        if ty not in rows:
            line = page_rgba[4 * page_width * ty:4 * page_width * (ty + 1)]
            rows[ty] = b''.join(line[4 * c:4 * c + 4] for c in cols)
        out.append(rows[ty])
    return b''.join(out)


def centre_x(width, height, rgba):
    """The mean column of the picture's pixels that are not black."""
    xs = [i // 4 % width for i in range(0, len(rgba), 4) if rgba[i:i + 3] != b'\0\0\0']
    return sum(xs) / len(xs)


class XrTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.server, cls.base = page_driver.serve(web_test.SITE)
        cls.browser = page_driver.Browser(extra_flags=GL_FLAGS)
        cls.browser.call('Page.enable')
        with open(IWER) as f:
            runtime = f.read()
        cls.browser.call('Page.addScriptToEvaluateOnNewDocument', source=runtime + '''
;(function () {
  const device = new IWER.XRDevice(IWER.metaQuest3, { stereoEnabled: true });
  device.installRuntime({ forceInstall: true });
  window.xrDevice = device;
})();''')

    @classmethod
    def tearDownClass(cls):
        cls.browser.close()
        cls.server.shutdown()
        cls.server.server_close()

    def enter(self, program, query):
        b = self.browser
        b.open('%s%s.html?xr=enter&%s' % (self.base, program, query))
        self.assertTrue(b.wait_for('hv.xr.active && hv.xr.turns > 0', 30),
                        b.evaluate('hv.xr.error'))
        return b

    def settle(self, quiet=0.4, timeout=30):
        """Waits until the program has handed over no page for `quiet` seconds of
        headset frames."""
        b = self.browser
        deadline = time.time() + timeout
        last, since = b.evaluate('[hv.xr.presents, hv.xr.frames]'), time.time()
        while time.time() < deadline:
            time.sleep(0.05)
            now = b.evaluate('[hv.xr.presents, hv.xr.frames]')
            if now[0] != last[0]:
                last, since = now, time.time()
            elif time.time() - since >= quiet and now[1] > last[1] + 5:
                return
        self.fail('the program kept presenting')

    def eyes(self):
        """The eyes' pictures of the next headset frame."""
        items = self.browser.evaluate(
            'hv.xr.grab().then(es => es.map(e => [e.width, e.height, '
            'btoa(Array.from(e.data, c => String.fromCharCode(c)).join(""))]))')
        return [{'width': w, 'height': h, 'data': base64.b64decode(d)} for w, h, d in items]

    def assert_eye_shows(self, eye, png, what):
        pw, ph, page = web_test.read_png(png)
        expected = eye_as_page(eye, pw, ph, page)
        if eye['data'] != expected:
            diff = sum(1 for i in range(0, len(expected), 4)
                       if eye['data'][i:i + 4] != expected[i:i + 4])
            self.fail('%s: %d of %d pixels differ from %s' %
                      (what, diff, eye['width'] * eye['height'], png))

    def test_each_eye_shows_handview_as_native_with_the_head_turned_into_the_readings(self):
        b = self.enter('handview', 'time-scale=20')
        self.settle()
        # yaw (left positive), pitch (up positive): odd degrees keep off the count edges.
        for yaw, pitch in ((0, 0), (-21, 0), (33, 0), (0, 15), (-27, -11), (45, 13)):
            with self.subTest(yaw=yaw, pitch=pitch):
                b.evaluate('xrDevice.quaternion.set(%r, %r, %r, %r), 0' %
                           head_quaternion(yaw, pitch))
                self.settle()
                native = native_turned_view(reading(-yaw), reading(pitch))
                eyes = self.eyes()
                self.assertEqual(len(eyes), 2)
                for n, eye in enumerate(eyes):
                    self.assert_eye_shows(eye, native, 'eye %d' % n)

    def test_a_stereo_program_shows_each_eye_its_own_page(self):
        self.enter('stereo_view', 'time-scale=20')
        self.settle()
        status, _, native = web_test.run_native(
            'stereo_view', ['--tracker', 'fixed:128,128', '--time-scale', '20', '--keys',
                            '{wait 100}qy'], web_test.DATA)
        self.assertEqual(status, 0)
        # The cleared page twice, then the eyes' pages in turn, left first.
        left, right = (web_test.read_png(f) for f in native[2:4])
        # The left eye sits left of the right one: the hand appears further right.
        self.assertGreater(centre_x(*left), centre_x(*right) + 1)
        eyes = self.eyes()
        self.assertEqual(len(eyes), 2)
        self.assert_eye_shows(eyes[0], native[2], 'left eye')
        self.assert_eye_shows(eyes[1], native[3], 'right eye')


def main():
    global IWER
    if len(sys.argv) < 5:
        sys.exit(__doc__)
    web_test.SITE, web_test.NATIVE, web_test.DATA, IWER = (os.path.abspath(a)
                                                          for a in sys.argv[1:5])
    unittest.main(argv=[sys.argv[0]] + sys.argv[5:], verbosity=2)


if __name__ == '__main__':
    main()
