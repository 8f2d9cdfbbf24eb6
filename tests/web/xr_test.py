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
        p.stdout.close()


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


def lit_box(eye):
    """The box (left, top, right, bottom; rows from the top) of the eye's pixels that are
    not black."""
    w, h, data = eye['width'], eye['height'], eye['data']
    xs, ys = [], []
    for r in range(h):
        row = data[4 * w * r:4 * w * (r + 1)]
        lit = [x for x in range(w) if row[4 * x:4 * x + 3] != b'\0\0\0']
        if lit:
            xs += [lit[0], lit[-1]]
            ys.append(h - 1 - r)
    return min(xs), min(ys), max(xs), max(ys)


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
  if (location.hash === '#no-xr') {
    Object.defineProperty(navigator, 'xr', { value: undefined });
    return;
  }
  const device = new IWER.XRDevice(IWER.metaQuest3, { stereoEnabled: true });
  if (location.hash === '#hands') {
    device.primaryInputMode = 'hand';
  }
  device.installRuntime({ forceInstall: true });
  window.xrDevice = device;
})();''')

    @classmethod
    def tearDownClass(cls):
        cls.browser.close()
        page_driver.stop_serving(cls.server)

    def enter(self, program, query, hands=False):
        b = self.browser
        b.open('%s%s.html?xr=enter&%s%s' % (self.base, program, query, '#hands' if hands else ''))
        self.assertTrue(b.wait_for('hv.xr.active && hv.xr.turns > 0', 30),
                        b.evaluate('hv.xr.error'))
        label, w, h = b.evaluate('(e => [e.getAttribute("aria-label"), e.offsetWidth, '
                                 'e.offsetHeight])(document.getElementById("enter-vr"))')
        self.assertEqual(label, 'Enter VR')
        self.assertGreaterEqual(min(w, h), 44)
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

    def assert_eyes_come_to_show(self, png, timeout=10):
        """Waits until both eyes of a headset frame show png's page: on a busy machine the
        program may hand over the turned view later than the quiet spell settle waits for.
        Fails with the last difference."""
        deadline = time.time() + timeout
        while True:
            eyes = self.eyes()
            self.assertEqual(len(eyes), 2)
            try:
                for n, eye in enumerate(eyes):
                    self.assert_eye_shows(eye, png, 'eye %d' % n)
                return
            except AssertionError:
                if time.time() >= deadline:
                    raise
            time.sleep(0.1)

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
                self.assert_eyes_come_to_show(native)
        # Out of the session the canvas shows the program again, with its own tracker.
        shown = b.evaluate('hv.frames')
        b.evaluate('hv.xr.exit().then(() => 0)')
        self.assertTrue(b.wait_for('!hv.xr.active && hv.frames > %d' % shown))

    def test_without_webxr_there_is_no_button_and_the_canvas_shows_the_program(self):
        b = self.browser
        b.open('%shandview.html?time-scale=20#no-xr' % self.base)
        self.assertTrue(b.wait_for('hv.xr.checked && hv.frames >= 3'))
        self.assertIsNone(b.evaluate('document.getElementById("enter-vr")'))
        self.assertFalse(b.evaluate('hv.xr.active'))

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

    def frames_pass(self, n=10):
        """Waits until the program has had n more turns in headset frames."""
        b = self.browser
        seen = b.evaluate('hv.xr.turns')
        self.assertTrue(b.wait_for('hv.xr.turns >= %d' % (seen + n)), 'no headset frames')

    def test_a_hand_moved_right_up_and_nearer_moves_glovetrack_square_right_up_and_larger(self):
        b = self.enter('glovetrack', 'glove=xr', hands=True)
        self.frames_pass()
        eye = self.eyes()[0]
        left, top, right, bottom = lit_box(eye)
        # Where the hand was first seen is the centre.
        self.assertLessEqual(abs((left + right) / 2 - eye['width'] / 2), eye['width'] / 100)
        self.assertLessEqual(abs((top + bottom) / 2 - eye['height'] / 2), eye['height'] / 100)
        b.evaluate('(p => p.set(p.x + 0.1, p.y + 0.05, p.z + 0.05))'
                   '(xrDevice.hands.right.position), 0')
        self.frames_pass()
        left2, top2, right2, bottom2 = lit_box(self.eyes()[0])
        self.assertGreater(left2 + right2, left + right + 20)  # right
        self.assertLess(top2 + bottom2, top + bottom - 20)  # up
        self.assertGreater(bottom2 - top2, bottom - top + 10)  # larger
        self.assertGreater(right2 - left2, right - left + 10)

    def test_a_controller_trigger_curls_gloveview_fingers_and_its_button_ends_it(self):
        # gloveview bends the fingers at once and shows them at its next move: open, then
        # curled, then one count to the right, with the glove's key at the end.
        script = os.path.join(tempfile.mkdtemp(prefix='hv-glove-'), 'glove.txt')
        with open(script, 'w') as f:
            f.write('0 0 0 0 0 0 0xFF\n3 0 0 0 0 0 0xFF\n3.01 0 0 0 0 255 0xFF\n'
                    '4 0 0 0 0 255 0xFF\n4.01 1 0 0 0 255 0xFF\n5 1 0 0 0 255 0xFF\n'
                    '5.01 1 0 0 0 255 0x82\n')
        status, _, native = web_test.run_native(
            'gloveview', ['--glove', 'sim:' + script, '--time-scale', '10', '--keys',
                          ' {wait 8000} '], web_test.DATA)
        self.assertEqual(status, 0)
        self.assertEqual(len(native), 3)  # the start, the open hand, the curled one moved

        b = self.enter('gloveview', 'glove=xr')
        b.key('a')
        self.settle()
        self.assert_eye_shows(self.eyes()[0], native[1], 'open hand')
        b.evaluate('xrDevice.controllers.right.updateButtonValue("trigger", 1), 0')
        self.frames_pass()
        b.evaluate('(p => p.set(p.x + 0.0021, p.y, p.z))(xrDevice.controllers.right.position), 0')
        self.settle()
        self.assert_eye_shows(self.eyes()[0], native[2], 'curled hand')
        b.key('a')  # kept until the glove's key stops the hand
        self.frames_pass()
        self.assertIsNone(b.evaluate('hv.ended'))
        b.evaluate('xrDevice.controllers.right.updateButtonValue("a-button", 1), 0')
        self.assertTrue(b.wait_for('hv.ended !== null'))
        self.assertEqual(b.evaluate('hv.ended'), 'gloveview ended with status 0')

    def test_tracked_fingers_curl_and_a_pinch_ends_gloveview(self):
        # The fingers' curl as the glove's fingers (which the controller test shows on
        # gloveview's hand): a relaxed hand open, pointing with three of four curled.
        b = self.enter('gloveview', 'glove=xr', hands=True)
        b.key('a')
        self.settle()
        curl, pinch = b.evaluate('hv.xr.hand.slice(3, 6).filter((v, i) => i !== 1)')
        self.assertLess(curl, 0.3)
        self.assertFalse(pinch)
        b.evaluate('xrDevice.hands.right.poseId = "point", 0')
        self.assertTrue(b.wait_for('hv.xr.hand[3] > 0.6'), b.evaluate('hv.xr.hand'))
        self.assertFalse(b.evaluate('hv.xr.hand[5]'))
        b.key('a')
        self.frames_pass()
        self.assertIsNone(b.evaluate('hv.ended'))
        b.evaluate('xrDevice.hands.right.poseId = "default", '
                   'xrDevice.hands.right.updatePinchValue(1), 0')
        self.assertTrue(b.wait_for('hv.ended !== null'), b.evaluate('hv.xr.hand'))
        self.assertEqual(b.evaluate('hv.ended'), 'gloveview ended with status 0')

    def test_xr_world_draws_each_eye_from_its_pose_as_natively(self):
        b = self.enter('xr_world', 'time-scale=20')
        self.settle()
        rest = self.eyes()
        # The left eye sits left of the right one: the hand appears further right in it.
        self.assertGreater(sum(lit_box(rest[0])[0::2]), sum(lit_box(rest[1])[0::2]) + 4)
        # The head moved sideways to the right: the hand moves left in both eyes.
        b.evaluate('(p => p.set(p.x + 0.05, p.y, p.z))(xrDevice.position), 0')
        self.settle()
        moved = self.eyes()
        for n in range(2):
            before = lit_box(rest[n])
            after = lit_box(moved[n])
            self.assertLess(after[0] + after[2], before[0] + before[2] - 4, 'eye %d' % n)
        # A head pose with every part: the eyes' pictures are the native renders of the
        # same eye views.
        b.evaluate('(p => p.set(p.x - 0.08, p.y + 0.03, p.z - 0.1))(xrDevice.position), '
                   'xrDevice.quaternion.set(%r, %r, %r, %r), 0' % head_quaternion(-9, 5))
        self.settle()
        views = b.evaluate('hv.xr.views')
        eyes = self.eyes()
        self.assertEqual(b.evaluate('hv.xr.views'), views)
        poses = os.path.join(tempfile.mkdtemp(prefix='hv-poses-'), 'poses.txt')
        with open(poses, 'w') as f:
            f.write(' '.join(repr(v) for v in views) + '\n')
        status, _, native = web_test.run_native(
            'xr_world', ['--tracker', 'fixed:128,128', '--time-scale', '20', '--eye-poses',
                         poses], web_test.DATA)
        self.assertEqual(status, 0)
        # The cleared page twice, then the left eye's page and the right's.
        self.assertEqual(len(native), 4)
        self.assert_eye_shows(eyes[0], native[2], 'left eye')
        self.assert_eye_shows(eyes[1], native[3], 'right eye')
        self.assertNotEqual(eyes[0]['data'], moved[0]['data'])


def main():
    global IWER
    if len(sys.argv) < 5:
        sys.exit(__doc__)
    web_test.SITE, web_test.NATIVE, web_test.DATA, IWER = (os.path.abspath(a)
                                                          for a in sys.argv[1:5])
    unittest.main(argv=[sys.argv[0]] + sys.argv[5:], verbosity=2)


if __name__ == '__main__':
    main()
