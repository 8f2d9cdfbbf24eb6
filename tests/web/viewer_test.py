"""The phone viewer mode of the handview and stereo_view pages in headless Chromium, as on
an 844 x 390 phone held in landscape with a touch screen.

Usage: viewer_test.py SITE_DIR NATIVE_BUILD_DIR DATA_DIR [unittest arguments]

The eyes' pictures are measured from their element boxes and read back from their
canvases, stereo_view's compared with the native program's eye pages; orientation events
are those of a phone worn in a viewer (poses built as rotation matrices, turned into the
browser's alpha, beta and gamma), and the tracker readings are those the program took.
"""

import base64
import math
import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import page_driver  # noqa: E402
import web_test  # noqa: E402

SITE = None
WIDTH, HEIGHT, RATIO = 844, 390, 3
# The page's assumption for a phone's screen: 160 CSS px to the inch.
PX_PER_MM = 160 / 25.4


def landscape(browser, angle):
    """The phone's screen: 844 x 390 CSS px, turned by `angle` (90 or 270)."""
    kind = 'landscapePrimary' if angle == 90 else 'landscapeSecondary'
    browser.call('Emulation.setDeviceMetricsOverride', width=WIDTH, height=HEIGHT,
                 deviceScaleFactor=RATIO, mobile=True,
                 screenOrientation={'type': kind, 'angle': angle})


# Poses as rotation matrices: earth x east, y north, z up; the head x right, y forward.
def matmul(a, b):
    return [[sum(a[i][k] * b[k][j] for k in range(3)) for j in range(3)] for i in range(3)]


def rot(axis, deg):
    c, s = math.cos(math.radians(deg)), math.sin(math.radians(deg))
    return {'z': [[c, -s, 0], [s, c, 0], [0, 0, 1]],
            'x': [[1, 0, 0], [0, c, -s], [0, s, c]],
            'y': [[c, 0, s], [0, 1, 0], [-s, 0, c]]}[axis]


def worn(yaw, pitch, roll, screen_angle):
    """alpha, beta, gamma of a phone in a viewer on a head turned left by yaw, tipped up by
    pitch, rolled by roll, with the screen turned by screen_angle (its picture upright)."""
    c, s = math.cos(math.radians(screen_angle)), math.sin(math.radians(screen_angle))
    held = [[c, -s, 0], [0, 0, -1], [s, c, 0]]  # the device in the head's frame
    r = matmul(matmul(matmul(rot('z', yaw), rot('x', pitch)), rot('y', roll)), held)
    # r = Rz(alpha) Rx(beta) Ry(gamma), with cos(gamma) >= 0.
    cb = math.hypot(r[0][1], r[1][1])
    cb *= math.copysign(1, r[2][2] if abs(r[2][2]) > 1e-12 else r[2][0])
    alpha = math.degrees(math.atan2(-r[0][1] / cb, r[1][1] / cb)) % 360
    beta = math.degrees(math.atan2(r[2][1], cb))
    gamma = math.degrees(math.atan2(-r[2][0] / cb, r[2][2] / cb))
    return alpha, beta, gamma


class ViewerPage(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.server, cls.base = page_driver.serve(SITE)
        cls.browser = page_driver.Browser()
        cls.browser.call('Emulation.setTouchEmulationEnabled', enabled=True, maxTouchPoints=5)
        landscape(cls.browser, 90)

    @classmethod
    def tearDownClass(cls):
        cls.browser.close()
        page_driver.stop_serving(cls.server)

    def setUp(self):
        landscape(self.browser, 90)

    def open(self, program, query):
        b = self.browser
        b.open('%s%s.html?%s' % (self.base, program, query))
        self.assertEqual(b.evaluate('[innerWidth, innerHeight]'), [WIDTH, HEIGHT])
        return b

    def tap(self, x, y):
        b = self.browser
        b.call('Input.dispatchTouchEvent', type='touchStart',
               touchPoints=[{'x': x, 'y': y, 'id': 1}])
        b.call('Input.dispatchTouchEvent', type='touchEnd', touchPoints=[])

    def boxes(self):
        """The left and right eye's and the divider's boxes: [left, top, width, height]."""
        return self.browser.evaluate(
            '["viewer-left", "viewer-right", "viewer-divider"].map(id => (r => '
            '[r.left, r.top, r.width, r.height])(document.getElementById(id)'
            '.getBoundingClientRect()))')

    def eye_pictures(self):
        """Each eye canvas's (width, height, RGBA bytes)."""
        items = self.browser.evaluate(
            '["viewer-left", "viewer-right"].map(id => document.getElementById(id)).map(c => '
            '[c.width, c.height, btoa(Array.from(c.getContext("2d").getImageData(0, 0, '
            'c.width, c.height).data, v => String.fromCharCode(v)).join(""))])')
        return [(w, h, base64.b64decode(d)) for w, h, d in items]

    def assert_under_the_lenses(self, ipd):
        left, right, divider = self.boxes()
        offset = ipd / 2 * PX_PER_MM
        room = min(WIDTH / 2 - offset, offset - divider[2] / 2)
        width = min(2 * room, HEIGHT * 4 / 3)
        for (x, y, w, h), lens in ((left, WIDTH / 2 - offset), (right, WIDTH / 2 + offset)):
            self.assertAlmostEqual(x + w / 2, lens, delta=0.5, msg='ipd %s' % ipd)
            self.assertAlmostEqual(y + h / 2, HEIGHT / 2, delta=0.5)
            self.assertAlmostEqual(w / h, 4 / 3, delta=0.01, msg='squeezed')
            self.assertAlmostEqual(w, width, delta=1, msg='not as large as fits')
        self.assertAlmostEqual(divider[0] + divider[2] / 2, WIDTH / 2, delta=0.5)
        self.assertEqual(divider[3], HEIGHT)
        self.assertLessEqual(left[0] + left[2], divider[0] + 0.01)
        self.assertGreaterEqual(right[0], divider[0] + divider[2] - 0.01)
        self.assertGreaterEqual(left[0], -0.01)
        self.assertLessEqual(right[0] + right[2], WIDTH + 0.01)

    def test_each_eye_sees_the_whole_picture_centred_under_its_lens(self):
        # handview: its one picture to both eyes, for the default, a narrow and an
        # impossible distance between the eyes (taken as the widest).
        for query, ipd in (('', 63), ('&ipd=56', 56), ('&ipd=200', 80)):
            with self.subTest(ipd=ipd):
                b = self.open('handview', 'viewer=1&tracker=fixed:128,128&time-scale=20'
                              '&capture=last' + query)
                self.assertTrue(b.wait_for('hv.frames >= 3'))
                b.settle()
                self.assertEqual(b.evaluate('hv.viewer.ipd'), ipd)
                self.assert_under_the_lenses(ipd)
                _, w, h, frame = b.frames()[-1]
                self.assertEqual(self.eye_pictures(), [(w, h, frame)] * 2)

        # stereo_view: side-by-side glasses asked for, and each eye shown its own whole
        # page, as the native program draws it, at 4:3 (not half of the composed picture).
        b = self.open('stereo_view', 'viewer=1&glasses=anaglyph&tracker=fixed:128,128'
                      '&time-scale=20&capture=last')
        self.assertEqual(b.evaluate('hv.args.slice(hv.args.indexOf("--glasses"), '
                                    'hv.args.indexOf("--glasses") + 2)'),
                         ['--glasses', 'side-by-side'])
        self.assertTrue(b.wait_for('Module.hvComposed === true && hv.frames > 0'))
        b.settle()
        self.assert_under_the_lenses(63)
        status, _, native = web_test.run_native(
            'stereo_view', ['--tracker', 'fixed:128,128', '--time-scale', '20', '--keys',
                            '{wait 100}qy'], web_test.DATA)
        self.assertEqual(status, 0)
        # The cleared page twice, then the eyes' pages in turn, left first.
        pages = [web_test.read_png(f) for f in native[2:4]]
        self.assertEqual([p[:2] for p in pages], [(320, 200)] * 2)
        self.assertNotEqual(pages[0], pages[1], 'the two eyes see the same')
        for name, (w, h, shown), (pw, ph, page) in zip(('left', 'right'), self.eye_pictures(),
                                                       pages):
            self.assertEqual((w, h), (pw, ph), '%s eye: not its whole page' % name)
            diff = sum(1 for i in range(0, len(page), 4) if shown[i:i + 4] != page[i:i + 4])
            self.assertEqual(diff, 0, '%s eye: %d pixels differ from its page' % (name, diff))

    def test_the_viewer_button_enters_the_mode(self):
        b = self.open('handview', 'tracker=fixed:128,128&time-scale=20')
        self.assertTrue(b.wait_for('hv.frames >= 3'))
        self.assertFalse(b.evaluate('hv.viewer.active'))
        button = b.evaluate('(e => [e.getAttribute("aria-label"), (r => [r.left, r.top, '
                            'r.width, r.height])(e.getBoundingClientRect())])'
                            '(document.getElementById("viewer-button"))')
        self.assertEqual(button[0], 'viewer')
        x, y, w, h = button[1]
        self.assertTrue(w >= 44 and h >= 44, button)
        b.evaluate('document.getElementById("viewer-button").scrollIntoView(), true')
        x, y = b.evaluate('(r => [r.left + r.width / 2, r.top + r.height / 2])'
                          '(document.getElementById("viewer-button").getBoundingClientRect())')
        self.tap(x, y)
        self.assertTrue(b.wait_for('hv.viewer.active'))
        self.assert_under_the_lenses(63)
        # The program's end gives the screen back to the page's message.
        b.key('q')
        b.key('y')
        self.assertTrue(b.wait_for('hv.ended !== null'))
        self.assertTrue(b.wait_for('!hv.viewer.active && '
                                   'document.getElementById("viewer").hidden'))
        # stereo_view starts again with the glasses it needs.
        b = self.open('stereo_view', 'tracker=fixed:128,128&time-scale=20')
        self.assertTrue(b.wait_for('hv.frames >= 1'))
        b.evaluate('document.getElementById("viewer-button").click(), true')
        self.assertTrue(b.wait_for('location.search.includes("viewer=1") && hv.viewer.active'))
        self.assertIn('side-by-side', b.evaluate('hv.args'))

    def test_a_phone_worn_in_landscape_either_way_round_turns_the_view_and_a_tap_recentres(self):
        b = self.open('handview', 'viewer=1&time-scale=20&capture=last')
        self.assertIn('orientation', b.evaluate('hv.args'))
        self.assertTrue(b.wait_for('hv.frames >= 3'))

        def wear(yaw, pitch, roll):
            b.evaluate('window.dispatchEvent(new DeviceOrientationEvent("deviceorientation", '
                       '{alpha: %r, beta: %r, gamma: %r})), true'
                       % worn(yaw, pitch, roll, angle))

        def expect(pan, tilt, what):
            self.assertTrue(
                b.wait_for('Module._hv_tracker_reading(0) === %d && '
                           'Module._hv_tracker_reading(1) === %d' % (pan, tilt), timeout=10),
                '%s, screen at %d: pan, tilt %s' % (what, angle, b.evaluate(
                    '[Module._hv_tracker_reading(0), Module._hv_tracker_reading(1)]')))

        def tap_to_recentre():
            seen = b.evaluate('hv.viewer.recentred')
            self.tap(WIDTH / 4, HEIGHT / 2)
            self.assertEqual(b.evaluate('hv.viewer.recentred'), seen + 1)

        # Odd degrees from the rest, so that the readings sit mid-count (two degrees a
        # count) whatever the rounding of the angles.
        for angle, rest in ((90, 40), (270, 200)):
            landscape(b, angle)
            self.assertEqual(b.evaluate('screen.orientation.angle'), angle)
            wear(rest + 61, 1, 0)
            tap_to_recentre()
            expect(128, 128, 'recentred')
            wear(rest, 1, 0)
            expect(158, 128, 'turned right of the rest')
            b.settle()
            turned = b.frames()[-1][3]
            tap_to_recentre()  # the rest taken again where the head is
            expect(128, 128, 'recentred again')
            b.settle()
            self.assertNotEqual(b.frames()[-1][3], turned, 'the view did not turn back')
            for yaw, pitch, roll, pan, tilt, what in (
                    (rest + 21, 1, 0, 117, 128, 'turned left: pans left'),
                    (rest - 31, 1, 0, 143, 128, 'turned right: pans right'),
                    (rest - 1, 22, 0, 128, 138, 'looking up: tilts up'),
                    (rest - 1, -30, 0, 128, 112, 'looking down: tilts down'),
                    (rest - 1, 2, 35, 128, 128, 'rolled to the right: no turn'),
                    (rest - 1, 2, -40, 128, 128, 'rolled to the left: no turn'),
                    (rest + 21, 22, 30, 117, 138, 'rolled, turned left, looking up')):
                wear(yaw, pitch, roll)
                expect(pan, tilt, what)

def main():
    global SITE
    if len(sys.argv) < 4:
        sys.exit(__doc__)
    SITE, web_test.NATIVE, web_test.DATA = (os.path.abspath(a) for a in sys.argv[1:4])
    unittest.main(argv=[sys.argv[0]] + sys.argv[4:], verbosity=2)


if __name__ == '__main__':
    main()
