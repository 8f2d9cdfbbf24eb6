"""The programs' pages in headless Chromium against the native programs run headless.

Usage: web_test.py SITE_DIR NATIVE_BUILD_DIR DATA_DIR [unittest arguments]

Each case runs a program natively with --display headless --snapshots and the same
options in its page (from the query string), reads the frames back from the page's canvas
and compares them pixel for pixel with the native frames' colours.
"""

import os
import struct
import subprocess
import sys
import tempfile
import time
import unittest
import zlib

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import page_driver  # noqa: E402

SITE = NATIVE = DATA = None
STARTUP_TEXT = ('Stand with your hand in an upright forward looking position\n'
                'While I find the position of your head. (approx. 6 seconds)\n'
                'Thank You!')


def read_png(path):
    """(width, height, RGBA bytes) of a PNG as the host writes them: 8-bit indexed, or
    8-bit RGB for a picture composed by the glasses."""
    with open(path, 'rb') as f:
        data = f.read()
    assert data[:8] == b'\x89PNG\r\n\x1a\n', path
    pos, idat, palette = 8, b'', b''
    while pos < len(data):
        length, kind = struct.unpack('>I4s', data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b'IHDR':
            width, height, depth, colour = struct.unpack('>IIBB', body[:10])
            assert depth == 8 and colour in (2, 3), path
        elif kind == b'PLTE':
            palette = body
        elif kind == b'IDAT':
            idat += body
        pos += 12 + length
    raw = zlib.decompress(idat)
    bpp = 3 if colour == 2 else 1
    stride = width * bpp
    rows, prev = [], bytearray(stride)
    for y in range(height):
        f = raw[y * (stride + 1)]
        row = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for x in range(stride):
            a = row[x - bpp] if x >= bpp else 0
            b = prev[x]
            c = prev[x - bpp] if x >= bpp else 0
            if f == 1:
                row[x] = (row[x] + a) & 255
            elif f == 2:
                row[x] = (row[x] + b) & 255
            elif f == 3:
                row[x] = (row[x] + (a + b) // 2) & 255
            elif f == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                row[x] = (row[x] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append(row)
        prev = row
    rgba = bytearray()
    if colour == 2:
        for row in rows:
            for x in range(0, stride, 3):
                rgba += row[x:x + 3] + b'\xff'
        return width, height, bytes(rgba)
    palette += bytes(768 - len(palette))
    for row in rows:
        for i in row:
            rgba += palette[3 * i:3 * i + 3] + b'\xff'
    return width, height, bytes(rgba)


def run_native(program, args, cwd):
    """Runs a native program headless; returns (status, stdout, frame files in order)."""
    out = tempfile.mkdtemp(prefix='hv-native-')
    path = os.path.join(NATIVE, 'apps', program, program)
    if not os.path.exists(path):
        path = os.path.join(NATIVE, 'examples', program)
    cmd = [path, '--display', 'headless',
           '--snapshots', out] + args
    r = subprocess.run(cmd, cwd=cwd, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                       timeout=120)
    frames = sorted(os.path.join(out, f) for f in os.listdir(out))
    return r.returncode, r.stdout.decode(), frames


def query(options):
    """Command-line options as the page's query string."""
    from urllib.parse import urlencode
    pairs, i = [], 0
    while i < len(options):
        name = options[i][2:]
        if i + 1 < len(options) and not options[i + 1].startswith('--'):
            pairs.append((name, options[i + 1]))
            i += 2
        else:
            pairs.append((name, ''))
            i += 1
    return urlencode(pairs)


class PageTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.server, cls.base = page_driver.serve(SITE)
        cls.browser = page_driver.Browser()

    @classmethod
    def tearDownClass(cls):
        cls.browser.close()
        page_driver.stop_serving(cls.server)

    def open_program(self, program, options, capture='all'):
        b = self.browser
        b.open('%s%s.html?%s&capture=%s' % (self.base, program, query(options), capture))
        return b

    def assert_last_picture_as_native(self, program, options):
        """Runs the program natively and in its page; both end with status 0 on one picture."""
        status, _, native = run_native(program, options, DATA)
        self.assertEqual(status, 0)
        b = self.open_program(program, options, capture='last')
        self.assertTrue(b.wait_for('hv.ended !== null'))
        self.assertEqual(b.evaluate('hv.ended'), '%s ended with status 0' % program)
        self.assert_same_pictures(native[-1:], b.frames())

    def assert_same_pictures(self, native_files, page_frames):
        self.assertEqual(len(page_frames), len(native_files))
        for path, (n, w, h, rgba) in zip(native_files, page_frames):
            nw, nh, native = read_png(path)
            self.assertEqual((w, h), (nw, nh), 'frame %d' % n)
            same = rgba == native
            if not same:
                diff = sum(1 for i in range(0, len(rgba), 4) if rgba[i:i + 4] != native[i:i + 4])
                self.fail('frame %d: %d of %d pixels differ from %s' % (n, diff, w * h, path))


class HandviewPage(PageTest):
    def test_sweep_and_key_script_give_the_native_frames_the_end_and_the_console(self):
        # One frame per key: rest view after t, after x and X, the quit question.
        options = ['--tracker', 'sweep', '--time-scale', '20', '--keys', 'txXqy']
        status, text, native = run_native('handview', options, DATA)
        self.assertEqual(status, 0)
        self.assertEqual(text, STARTUP_TEXT)
        self.assertEqual(len(native), 6)
        b = self.open_program('handview', options)
        self.assertTrue(b.wait_for('hv.ended !== null'))
        self.assertEqual(b.evaluate('hv.ended'), 'handview ended with status 0')
        self.assertIn('handview ended with status 0',
                      b.evaluate('document.getElementById("message").textContent'))
        self.assertTrue(b.wait_for('document.getElementById("console").textContent.length >= %d'
                                   % len(STARTUP_TEXT)))
        self.assertEqual(b.evaluate('document.getElementById("console").textContent'),
                         STARTUP_TEXT)
        self.assert_same_pictures(native, b.frames())

    def test_keys_typed_on_the_keyboard_drive_it_as_the_script_does(self):
        options = ['--tracker', 'fixed:128,128', '--time-scale', '20']
        status, _, native = run_native(
            'handview', options + ['--keys', '{wait 50}t{wait 50}x{wait 50}q{wait 50}y'], DATA)
        self.assertEqual(status, 0)
        self.assertEqual(len(native), 6)  # cleared page twice, rest, t, x, quit question
        b = self.open_program('handview', options)
        for count, key in ((3, 't'), (4, 'x'), (5, 'q'), (6, 'y')):
            self.assertTrue(b.wait_for('hv.frames >= %d' % count), 'no frame %d' % count)
            b.key(key)
        self.assertTrue(b.wait_for('hv.ended !== null'))
        self.assertEqual(b.evaluate('hv.ended'), 'handview ended with status 0')
        self.assert_same_pictures(native, b.frames())

    def test_the_mouse_over_the_picture_is_the_default_tracker_of_a_laptop(self):
        b = self.open_program('handview', ['--time-scale', '20'])
        self.assertTrue(b.wait_for('hv.frames >= 3'))

        def move(fx, fy):
            seen = b.evaluate('hv.frames')
            b.move_mouse(fx, fy)
            self.assertTrue(b.wait_for('hv.frames > %d' % seen), 'no new picture')
            b.settle()  # pan and tilt are taken in turn: the last picture has both
            return b.frames()[-1][3]

        right = move(0.8, 0.5)  # pan 204
        centre = move(0.5, 0.5)
        self.assertNotEqual(right, centre)
        self.assertEqual(move(0.8, 0.5), right)  # the same point: the same picture
        up = move(0.5, 0.2)  # tilt 205
        self.assertNotIn(up, (right, centre))

    def test_a_device_with_an_orientation_sensor_takes_it_as_the_tracker(self):
        b = self.browser
        b.call('DeviceOrientation.setDeviceOrientationOverride', alpha=0, beta=90, gamma=0)
        try:
            b = self.open_program('handview', ['--time-scale', '20'])
            self.assertTrue(b.wait_for('hv.frames >= 3'))
            self.assertTrue(b.evaluate('hv.hasOrientation'))
            b.settle()
            seen = b.evaluate('hv.frames')
            b.call('DeviceOrientation.setDeviceOrientationOverride', alpha=330, beta=90,
                   gamma=0)
            self.assertTrue(b.wait_for('hv.frames > %d' % seen), 'the view did not turn')
        finally:
            b.call('DeviceOrientation.clearDeviceOrientationOverride')

    def test_device_orientation_turns_the_view_from_its_rest(self):
        # The viewer's first picture is drawn from its initial camera, before any reading.
        b = self.open_program('handview', ['--tracker', 'orientation', '--time-scale', '20'])
        self.assertTrue(b.wait_for('hv.frames >= 3'))
        rest = b.frames()[-1]

        def tilt(alpha, beta):
            seen = b.evaluate('hv.frames')
            b.evaluate('window.dispatchEvent(new DeviceOrientationEvent("deviceorientation", '
                       '{alpha: %s, beta: %s, gamma: 0})), true' % (alpha, beta))
            return seen

        tilt(0, 90)  # the first event: its orientation becomes the rest
        seen = tilt(340, 90)  # turned right 20 degrees: pan 138
        self.assertTrue(b.wait_for('hv.frames > %d' % seen), 'the view did not move')
        right = b.frames()[-1]
        self.assertNotEqual(right[3], rest[3])
        seen = tilt(0, 90)  # back to the rest orientation
        self.assertTrue(b.wait_for('hv.frames > %d' % seen))
        back = b.frames()[-1]
        seen = tilt(0, 70)  # tipped forward 20 degrees: tilt 118
        self.assertTrue(b.wait_for('hv.frames > %d' % seen))
        down = b.frames()[-1]
        self.assertNotEqual(down[3], back[3])
        self.assertNotEqual(down[3], right[3])
        # The readings are absolute: the same orientation gives the same picture again.
        seen = tilt(0, 90)
        self.assertTrue(b.wait_for('hv.frames > %d' % seen))
        self.assertEqual(b.frames()[-1][3], back[3])


class GlovePages(PageTest):
    def test_glovetrack_with_the_simulated_glove_ends_on_the_native_picture(self):
        options = ['--glove', 'sim', '--time-scale', '4', '--keys', '{wait 14000}q']
        self.assert_last_picture_as_native('glovetrack', options)

    def test_glovedump_prints_its_records_and_ends_on_a_touch_button(self):
        b = self.open_program('glovedump', ['--glove', 'sim', '--time-scale', '4', '--buttons',
                                            '1'])
        # Each record goes over the last on the third line, as on a terminal.
        self.assertTrue(b.wait_for(
            '/^\\n\\n[^\\n]*[0-9A-F]{2} $/.test('
            'document.getElementById("console").textContent)'))
        self.assertEqual(b.evaluate('document.querySelectorAll("#buttons button").length'), 1)
        b.evaluate('document.querySelector("#buttons button").click(), true')
        self.assertTrue(b.wait_for('hv.ended !== null'))
        self.assertEqual(b.evaluate('hv.ended'), 'glovedump ended with status 0')


class GlassesPages(PageTest):
    def test_stereo_view_in_red_cyan_gives_the_native_composed_frames(self):
        options = ['--glasses', 'anaglyph', '--tracker', 'fixed:128,128', '--time-scale', '20',
                   '--keys', '{wait 6000}x{wait 500}qy']
        status, _, native = run_native('stereo_view', options, DATA)
        self.assertEqual(status, 0)
        with_colour = [open(f, 'rb').read()[25] for f in native]  # IHDR colour type
        composed = [f for f, c in zip(native, with_colour) if c == 2]
        self.assertTrue(composed, 'no composed frame natively')
        b = self.open_program('stereo_view', options)
        self.assertTrue(b.wait_for('hv.ended !== null'))
        self.assertEqual(b.evaluate('hv.ended'), 'stereo_view ended with status 0')
        self.assert_same_pictures(native, b.frames())

    def test_a_program_that_never_switches_eyes_is_shown_as_drawn_and_told_so(self):
        options = ['--tracker', 'sweep', '--time-scale', '20', '--keys', 'txXqy']
        status, _, native = run_native('handview', options, DATA)
        self.assertEqual(status, 0)
        b = self.open_program('handview', ['--glasses', 'anaglyph'] + options)
        self.assertTrue(b.wait_for('hv.ended !== null'))
        self.assert_same_pictures(native, b.frames())
        note = ('--glasses anaglyph: handview never switched the stereo glasses between eye '
                'pages; its pages were shown as drawn\n')
        self.assertTrue(b.wait_for('document.getElementById("console").textContent.length >= %d'
                                   % len(STARTUP_TEXT + note)))
        self.assertEqual(b.evaluate('document.getElementById("console").textContent'),
                         STARTUP_TEXT + note)


class MouseGlovePages(PageTest):
    # glovetrack's picture is 640 x 480: the fractions of the canvas at pixel centres.
    @staticmethod
    def at(x, y):
        return (x + 0.5) / 640, (y + 0.5) / 480

    def native_last(self, program, keys):
        status, _, native = run_native(program, ['--glove', 'mouse', '--keys', keys], DATA)
        self.assertEqual(status, 0)
        self.assertTrue(native)
        return read_png(native[-1])[2]

    def test_glovetrack_plays_the_script_pointer_steps_as_natively(self):
        options = ['--glove', 'mouse', '--keys', '{wait 1500}{mouse 480 120}{wheel -2}'
                   '{wait 1000}{button middle down}{wait 300}{mouse 60 400}{wait 1000}q']
        self.assert_last_picture_as_native('glovetrack', options)

    def test_the_pointer_the_wheel_and_touches_move_and_size_the_square(self):
        start = '{wait 1500}{mouse 480 120}{wait 1000}'
        wheel = start + '{wheel -2}{wait 1000}'
        unpinched = wheel + '{wheel 2}{wait 1000}'
        finger = unpinched + '{mouse 160 360}{wait 1000}'
        expected = [self.native_last('glovetrack', k + 'q')
                    for k in (start, wheel, unpinched, finger)]
        self.assertEqual(len(set(expected)), 3)  # unpinched is the start picture again
        b = self.open_program('glovetrack', ['--glove', 'mouse'], capture='last')
        self.assertTrue(b.wait_for('hv.frames >= 1'))
        b.settle()

        def shown():
            b.settle()
            return b.frames()[-1][3]

        b.move_mouse(*self.at(480, 120))
        self.assertTrue(shown() == expected[0], 'the mouse moved the square')
        b.wheel(*self.at(480, 120), 200)  # two notches of a mouse wheel towards the user
        self.assertTrue(shown() == expected[1], 'the wheel sized the square')
        # Two fingers 160 picture pixels (a quarter of the canvas) apart pinched together
        # by a tenth of the canvas's width: at least two notches away from the user.
        width = b.evaluate('document.getElementById("screen").getBoundingClientRect().width')
        one = self.at(480, 120)
        b.touch('touchStart', {1: one})
        b.touch('touchStart', {1: one, 2: (one[0] - 0.25, one[1])})
        steps = 2 * 16 / width  # two notches of spread, in canvas widths
        b.touch('touchMove', {1: one, 2: (one[0] - 0.25 + steps + 0.001, one[1])})
        b.touch('touchEnd', {1: one})
        b.touch('touchEnd', {})
        self.assertTrue(shown() == expected[2], 'the pinch sized the square back')
        b.touch('touchStart', {1: self.at(480, 120)})
        b.touch('touchMove', {1: self.at(160, 360)})
        b.touch('touchEnd', {})
        self.assertTrue(shown() == expected[3], 'one finger moved the square')

    def test_a_tap_curls_gloveviews_fingers_and_the_next_tap_opens_them(self):
        # gloveview draws when the hand moves: each tap is followed by a drag.
        status, _, native = run_native('gloveview', [
            '--glove', 'mouse', '--keys', 'x{wait 1000}{mouse 360 240}{wait 500}'
            '{button left down}{wait 300}{mouse 400 240}{wait 1000}{button left up}{wait 300}'
            '{mouse 360 240}{wait 1000}{Shift+button left down}{wait 500}x'], DATA)
        self.assertEqual(status, 0)
        pictures = [read_png(f)[2] for f in native]
        b = self.open_program('gloveview', ['--glove', 'mouse'], capture='last')
        self.assertTrue(b.wait_for('hv.running'))
        time.sleep(0.5)
        b.key('x')  # leaves the start text for the hand
        self.assertTrue(b.wait_for('hv.frames >= 1'))
        b.settle()

        def tap_and_drag(start, end):
            b.touch('touchStart', {1: self.at(*start)})
            b.touch('touchEnd', {})
            b.settle()
            b.touch('touchStart', {1: self.at(*start)})
            b.touch('touchMove', {1: self.at(*end)})
            b.touch('touchEnd', {})
            b.settle()
            return b.frames()[-1][3]

        curled = tap_and_drag((360, 240), (400, 240))
        opened = tap_and_drag((400, 240), (360, 240))
        self.assertTrue(curled != opened, 'the second tap changed the hand')
        self.assertTrue(curled in pictures, 'curled as with the button held')
        self.assertTrue(opened in pictures, 'opened as with the button up')
        self.assertTrue(pictures.index(curled) < pictures.index(opened))


class DataFolder(PageTest):
    def test_data_moves_into_a_folder_of_the_pages_file_system_or_says_why_not(self):
        options = ['--tracker', 'sweep', '--time-scale', '20', '--keys', 'txXqy']
        status, _, native = run_native('handview', options, DATA)
        self.assertEqual(status, 0)
        b = self.open_program('handview', ['--data', '/'] + options)
        self.assertTrue(b.wait_for('hv.ended !== null'))
        self.assert_same_pictures(native, b.frames())
        b = self.open_program('handview', ['--data', '/nowhere'] + options)
        self.assertTrue(b.wait_for('hv.ended !== null'))
        self.assertTrue(b.wait_for(
            'document.getElementById("console").textContent.includes("Thank You!")'))
        text = b.evaluate('document.getElementById("console").textContent')
        self.assertTrue(text.startswith('ignoring --data /nowhere: '), text)
        self.assert_same_pictures(native, b.frames())


class QueryAndConsole(PageTest):
    def open_query(self, program, text):
        b = self.browser
        b.open('%s%s.html?%s&capture=all' % (self.base, program, text))
        return b

    def console_after_start(self, b):
        self.assertTrue(b.wait_for(
            'document.getElementById("console").textContent.includes("Thank You!")'))
        return b.evaluate('document.getElementById("console").textContent')

    def test_an_empty_value_is_an_empty_argument_never_the_next_option(self):
        # The keys after an empty --data still end the program as natively.
        options = ['--tracker', 'sweep', '--time-scale', '20', '--keys', 'txXqy']
        status, _, native = run_native('handview', options, DATA)
        self.assertEqual(status, 0)
        b = self.open_query('handview', 'data=&keys=txXqy&tracker=sweep&time-scale=20')
        self.assertEqual(b.evaluate('hv.args'), ['--data', ''] + options[4:] + options[:4])
        self.assertTrue(b.wait_for('hv.ended !== null'))
        self.assertEqual(b.evaluate('hv.ended'), 'handview ended with status 0')
        self.assertEqual(self.console_after_start(b),
                         'ignoring --data: empty value DIR\n' + STARTUP_TEXT)
        self.assert_same_pictures(native, b.frames())

        # An empty --keys types nothing and leaves the tracker after it to the tracker.
        options = ['--tracker', 'fixed:200,200', '--time-scale', '20']
        status, _, native = run_native('handview', options + ['--keys', '{wait 50}q{wait 50}y'],
                                       DATA)
        self.assertEqual(status, 0)
        self.assertEqual(len(native), 4)  # cleared page twice, rest, quit question
        b = self.open_query('handview', 'keys=&tracker=fixed:200,200&time-scale=20')
        self.assertEqual(b.evaluate('hv.args'), ['--keys', ''] + options)
        for count, key in ((3, 'q'), (4, 'y')):
            self.assertTrue(b.wait_for('hv.frames >= %d' % count), 'no frame %d' % count)
            b.key(key)
        self.assertTrue(b.wait_for('hv.ended !== null'))
        self.assertEqual(b.evaluate('hv.ended'), 'handview ended with status 0')
        self.assertEqual(self.console_after_start(b),
                         'ignoring --keys: empty value SCRIPT\n' + STARTUP_TEXT)
        self.assert_same_pictures(native, b.frames())

    def test_error_lines_show_as_utf8_whole_or_cut_with_a_mark_and_soon(self):
        from urllib.parse import quote
        keys = 'keys=txXqy&tracker=sweep&time-scale=20'
        why = ': expected off, anaglyph, side-by-side or cross'
        for value, whole in (('\u00e9t\u00e9', True), ('a' * 12000, True),
                             ('b' * 30000, False)):
            with self.subTest(value=value[:10], length=len(value)):
                b = self.open_query('handview', 'glasses=%s&%s' % (quote(value), keys))
                self.assertTrue(b.wait_for('hv.ended !== null', timeout=30), 'still running')
                self.assertEqual(b.evaluate('hv.ended'), 'handview ended with status 0')
                text = self.console_after_start(b)
                line, rest = text.split('\n', 1)
                self.assertEqual(rest, STARTUP_TEXT)
                full = 'ignoring --glasses ' + value + why
                if whole:
                    self.assertEqual(line, full)
                    continue
                head, mark, cut = line.rpartition(' \u2026 (')
                self.assertTrue(mark and cut.endswith(' more characters)'), line[-60:])
                self.assertTrue(full.startswith(head) and head.startswith('ignoring --glasses b'))
                self.assertEqual(len(head) + int(cut[:-len(' more characters)')]), len(full))


class BenchPage(PageTest):
    """The benchmark page (bench.html): render_scene on the scenes packed into it."""

    SCENES = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', 'bench',
                          'scenes')

    def test_each_scene_ends_with_the_polygons_drawn_natively(self):
        native = os.path.join(NATIVE, 'bench', 'render', 'render_scene')
        if not os.path.exists(native):
            self.skipTest('no native render_scene (a build with -DBUILD_BENCHMARKS=ON)')
        scenes = sorted(f for f in os.listdir(self.SCENES) if f.endswith('.plg'))
        self.assertTrue(scenes)
        b = self.browser
        for scene in scenes:
            with self.subTest(scene=scene):
                r = subprocess.run([native, '--frames', '1', os.path.join(self.SCENES, scene)],
                                   stdout=subprocess.PIPE, timeout=60)
                self.assertEqual(r.returncode, 0)
                b.open('%sbench.html?frames=1&scene=%s' % (self.base, scene),
                       ready='window.bench !== undefined')
                self.assertTrue(b.wait_for('bench.done', timeout=60), 'never ended')
                self.assertEqual(b.evaluate('bench.status'), 0, b.evaluate('bench.text'))
                polys = r.stdout.decode().split(' us_per_frame=')[0]
                self.assertEqual(b.evaluate('bench.text').split(' us_per_frame=')[0], polys)

    def test_a_page_that_never_gets_ready_is_an_error_not_a_wait(self):
        # The bench page defines no window.hv, what the program pages are awaited by.
        with self.assertRaises(RuntimeError):
            self.browser.open('%sbench.html?frames=1&scene=cube1.plg' % self.base, timeout=1)


def main():
    global SITE, NATIVE, DATA
    if len(sys.argv) < 4:
        sys.exit(__doc__)
    SITE, NATIVE, DATA = (os.path.abspath(a) for a in sys.argv[1:4])
    unittest.main(argv=[sys.argv[0]] + sys.argv[4:], verbosity=2)


if __name__ == '__main__':
    main()
