"""The program pages as a person meets them, in headless Chromium at desktop and phone sizes.

Usage: pages_test.py SITE_DIR NATIVE_BUILD_DIR DATA_DIR [unittest arguments]
(the native programs and their data are not needed here: the pages are judged alone)

The picture's place and scale, the glove pages' idle main thread, the page's controls
(full screen, wake lock, pause while hidden, start again, the tilt sensor), the programs'
text where the user looks, and the touch targets. The browser APIs that a headless
browser lacks or that a test must see called are replaced in the page by recorders.
"""

import os
import re
import sys
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import page_driver  # noqa: E402

SITE = None

# Recorders of the calls that the page makes, and a hidden state that the test sets.
RECORDERS = r'''
window.hvTest = { fullscreen: 0, wakeLocks: [], released: 0, hidden: false, longTasks: [] };
Element.prototype.requestFullscreen = function () {
  hvTest.fullscreen++;
  return Promise.resolve();
};
Object.defineProperty(navigator, 'wakeLock', { configurable: true, value: {
  request: function (kind) {
    hvTest.wakeLocks.push(kind);
    const lock = new EventTarget();
    lock.release = function () { hvTest.released++; return Promise.resolve(); };
    return Promise.resolve(lock);
  } } });
Object.defineProperty(document, 'hidden', { configurable: true,
  get: function () { return hvTest.hidden; } });
Object.defineProperty(document, 'visibilityState', { configurable: true,
  get: function () { return hvTest.hidden ? 'hidden' : 'visible'; } });
// The page's turns: the times at which a 20 ms interval came later than it should.
hvTest.lastTick = performance.now();
setInterval(function () {
  const now = performance.now();
  if (now - hvTest.lastTick > 60) {
    hvTest.longTasks.push([hvTest.lastTick, now - hvTest.lastTick]);
  }
  hvTest.lastTick = now;
}, 20);
'''

# The picture and its stage, measured once the page has rendered a frame (its resize
# observers called) and begun the next.
MEASURE = r'''new Promise(function (done) { requestAnimationFrame(function () {
  requestAnimationFrame(function () {
  const s = hv.stage.getBoundingClientRect(), c = hv.canvas.getBoundingClientRect();
  done({ stage: [s.left, s.top, s.width, s.height], canvas: [c.left, c.top, c.width, c.height],
         size: [hv.canvas.width, hv.canvas.height], dpr: devicePixelRatio,
         hidden: hv.canvas.hidden });
}); }); })'''

DESKTOP = (1366, 768, 1, False)
PORTRAIT = (390, 844, 3, True)
LANDSCAPE = (844, 390, 3, True)


class Pages(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.server, cls.base = page_driver.serve(SITE)
        cls.browser = page_driver.Browser()
        cls.browser.call('Page.enable')
        cls.browser.call('Performance.enable')
        cls.browser.call('Page.addScriptToEvaluateOnNewDocument', source=RECORDERS)

    @classmethod
    def tearDownClass(cls):
        cls.browser.close()
        page_driver.stop_serving(cls.server)

    def setUp(self):
        self.screen(*DESKTOP)

    def screen(self, width, height, dpr, touch):
        """A window of width x height CSS px at dpr device pixels each, a phone's touch
        screen or a desktop's mouse."""
        b = self.browser
        b.call('Emulation.setDeviceMetricsOverride', width=width, height=height,
               deviceScaleFactor=dpr, mobile=touch)
        b.call('Emulation.setTouchEmulationEnabled', enabled=touch, maxTouchPoints=5)

    def open(self, query):
        b = self.browser
        b.open(self.base + query)
        return b

    def busy_share(self, seconds):
        """The share of the main thread's time spent in tasks over the next seconds."""
        b = self.browser

        def task_time():
            metrics = b.call('Performance.getMetrics')['metrics']
            return next(m['value'] for m in metrics if m['name'] == 'TaskDuration')

        before, start = task_time(), time.time()
        time.sleep(seconds)
        return (task_time() - before) / (time.time() - start)

    def assert_laid_out(self, m, whole):
        sx0, sy0, sw, sh = m['stage']
        cx0, cy0, cw, ch = m['canvas']
        pw, ph = m['size']
        dpr = m['dpr']
        self.assertFalse(m['hidden'])
        # Centred in the stage, and inside it.
        self.assertAlmostEqual(cx0 + cw / 2, sx0 + sw / 2, delta=1, msg=m)
        self.assertAlmostEqual(cy0 + ch / 2, sy0 + sh / 2, delta=1, msg=m)
        self.assertTrue(cx0 >= sx0 - 0.01 and cx0 + cw <= sx0 + sw + 0.01, m)
        self.assertTrue(cy0 >= sy0 - 0.01 and cy0 + ch <= sy0 + sh + 0.01, m)
        if not whole:
            # Too small for one device pixel a pixel: the largest 4:3 area.
            self.assertAlmostEqual(cw * 3, ch * 4, delta=4, msg=m)
            self.assertTrue(abs(cw - sw) <= 1 or abs(ch - sh) <= 1, m)
            return
        # Each picture pixel a whole number of device pixels, the edges on device pixels,
        # the shape within a fifth of 4:3, and no room for twice the size.
        for css, pixels in ((cw, pw), (ch, ph)):
            scale = css * dpr / pixels
            self.assertAlmostEqual(scale, round(scale), delta=1e-3, msg=m)
            self.assertGreaterEqual(round(scale), 1, m)
        for edge in (cx0, cy0):  # the browser places boxes in 64ths of a CSS pixel
            self.assertAlmostEqual(edge * dpr, round(edge * dpr), delta=dpr / 64, msg=m)
        self.assertLessEqual(abs(cw * 3 / (ch * 4) - 1), 0.201, m)
        self.assertTrue(2 * cw > sw or 2 * ch > sh, m)

    def test_the_picture_is_centred_and_whole_pixels_from_the_first_frame(self):
        cases = [
            # screen, page, whole-pixel scaling possible
            (DESKTOP, 'glovetrack.html', True),
            (PORTRAIT, 'glovetrack.html', True),
            (LANDSCAPE, 'glovetrack.html', True),
            (DESKTOP, 'handview.html?tracker=fixed:128,128&time-scale=20', True),
            (PORTRAIT, 'handview.html?tracker=fixed:128,128&time-scale=20', True),
            (LANDSCAPE, 'handview.html?tracker=fixed:128,128&time-scale=20', True),
            ((320, 560, 1, True), 'glovetrack.html', False),
        ]
        for screen, query, whole in cases:
            with self.subTest(screen=screen, page=query):
                self.screen(*screen)
                b = self.open(query)
                self.assertTrue(b.wait_for('hv.frames >= 1'))
                self.assert_laid_out(b.evaluate(MEASURE), whole)
                # Once the page's own lines and buttons have come and gone.
                time.sleep(0.5)
                self.assert_laid_out(b.evaluate(MEASURE), whole)
                # The stage shrinks with the page above it, the window as it was.
                b.evaluate('document.querySelector("header").style.paddingBottom = "37px", 1')
                self.assert_laid_out(b.evaluate(MEASURE), whole)

    def test_the_glove_pages_start_at_once_and_leave_the_main_thread_idle(self):
        for query in ('glovetrack.html', 'glovedump.html'):
            with self.subTest(page=query):
                b = self.open(query)
                self.assertTrue(b.wait_for('hv.running'))
                time.sleep(1.5)  # the glove's calibration, a second of the PC's time
                longest = b.evaluate('Math.max(0, ...hvTest.longTasks.map('
                                     'function (t) { return t[1]; }))')
                self.assertLess(longest, 250, 'the page did not get its turns')
                share = self.busy_share(2)
                self.assertLess(share, 0.4, 'the main thread was busy %.0f %%' % (share * 100))
                self.assertTrue(b.evaluate('hv.running'))

    def test_full_screen_wake_lock_and_start_again(self):
        b = self.open('handview.html?tracker=fixed:128,128&time-scale=20&buttons=1'
                      '&keys={wait 300}qy')
        self.assertTrue(b.wait_for('hvTest.wakeLocks.length === 1'))
        self.assertEqual(b.evaluate('hvTest.wakeLocks[0]'), 'screen')
        b.evaluate('document.getElementById("fullscreen").click(), true')
        self.assertTrue(b.wait_for('hvTest.fullscreen === 1'))
        self.assertTrue(b.wait_for('hv.ended !== null'))
        self.assertEqual(b.evaluate('hv.ended'), 'handview ended with status 0')
        self.assertTrue(b.wait_for('hvTest.released === 1'), 'the wake lock was kept')
        # The key buttons are dead; start again is offered, and runs the program anew.
        self.assertTrue(b.evaluate('Array.from(document.querySelectorAll("#buttons button"))'
                                   '.every(function (e) { return e.disabled; })'))
        again = 'document.getElementById("again")'
        self.assertTrue(b.evaluate('%s !== null && !%s.hidden' % (again, again)))
        frames = b.evaluate('hv.frames')
        b.evaluate('window.sameDocument = true, %s.click(), true' % again)
        self.assertTrue(b.wait_for('hv.running'))
        self.assertTrue(b.evaluate('window.sameDocument === true'), 'the page was reloaded')
        self.assertTrue(b.evaluate('%s.hidden' % again))
        self.assertFalse(b.evaluate('document.querySelector("#buttons button").disabled'))
        self.assertTrue(b.wait_for('hv.ended !== null'))
        self.assertEqual(b.evaluate('hv.ended'), 'handview ended with status 0')
        self.assertEqual(b.evaluate('hv.runs'), 2)
        self.assertGreater(b.evaluate('hv.frames'), frames)
        self.assertEqual(b.evaluate('hvTest.wakeLocks.length'), 2)
        self.assertEqual(b.evaluate('document.getElementById("console").textContent'),
                         'Stand with your hand in an upright forward looking position\n'
                         'While I find the position of your head. (approx. 6 seconds)\n'
                         'Thank You!')

    def test_a_hidden_page_holds_the_program_and_carries_on_when_shown(self):
        b = self.open('glovetrack.html')  # the simulated glove's demo: a picture a packet
        self.assertTrue(b.wait_for('hv.frames >= 10'))

        def set_hidden(hidden):
            b.evaluate('hvTest.hidden = %s, document.dispatchEvent(new Event('
                       '"visibilitychange")), true' % ('true' if hidden else 'false'))

        set_hidden(True)
        self.assertTrue(b.evaluate('hv.paused'))
        time.sleep(0.3)  # the program reaches its next wait
        held = b.evaluate('hv.frames')
        time.sleep(1)
        self.assertEqual(b.evaluate('hv.frames'), held, 'drawn while hidden')
        self.assertTrue(b.evaluate('hv.running'))
        locks = b.evaluate('hvTest.wakeLocks.length')
        set_hidden(False)
        self.assertFalse(b.evaluate('hv.paused'))
        self.assertTrue(b.wait_for('hv.frames > %d' % (held + 5)), 'did not carry on')
        self.assertEqual(b.evaluate('hvTest.wakeLocks.length'), locks + 1)

    def test_the_text_programs_show_their_line_where_the_user_looks(self):
        record = re.compile(r'^ *[+-]\d+ +[+-]\d+ +[+-]\d+ +[+-]\d+ [0-9A-F]{2} [0-9A-F]{2} $')
        for screen in (DESKTOP, PORTRAIT):
            with self.subTest(screen=screen):
                self.screen(*screen)
                b = self.open('glovedump.html')
                text = 'document.getElementById("text")'
                self.assertTrue(b.wait_for('!%s.hidden && %s.textContent.length > 20'
                                           % (text, text)))
                # Over the stage, not over the keys and help beside or below it.
                inside = b.evaluate(
                    '(function () { const s = hv.stage.getBoundingClientRect(), t = %s'
                    '.getBoundingClientRect(); return t.top >= s.top && t.bottom <= s.bottom'
                    ' && t.left >= s.left && t.right <= s.right; })()' % text)
                self.assertTrue(inside)
                self.assertTrue(b.evaluate('hv.canvas.hidden'))
                # One record, written over and over on one line as on a terminal, in the
                # stage and in the console alike.
                first = b.evaluate('%s.textContent' % text)
                self.assertEqual(first[:2], '\n\n')
                self.assertRegex(first[2:], record)
                self.assertTrue(b.wait_for('%s.textContent !== %r' % (text, first)),
                                'the line did not update')
                self.assertRegex(b.evaluate('%s.textContent' % text)[2:], record)
                console = b.evaluate('document.getElementById("console").textContent')
                self.assertEqual(console[:2], '\n\n')
                self.assertRegex(console[2:], record)

    def test_gloveview_says_it_waits_for_a_key_and_tab_is_free_after_the_end(self):
        b = self.open('gloveview.html?glove=mouse')
        text = 'document.getElementById("text")'
        self.assertTrue(b.wait_for('!%s.hidden && %s.textContent.includes("Press any key")'
                                   % (text, text)))
        self.assertTrue(b.evaluate('document.getElementById("mouse-glove") !== null'))
        b.key('x')
        self.assertTrue(b.wait_for('hv.frames >= 1'))
        caption = 'document.getElementById("caption")'
        self.assertTrue(b.evaluate('%s.hidden' % caption))
        # The middle button is a keypad key on the mouse glove: the display ends, and the
        # program waits for a key over its last picture.
        x, y = b.canvas_point(0.5, 0.5)
        b.call('Input.dispatchMouseEvent', type='mouseMoved', x=x, y=y)
        b.call('Input.dispatchMouseEvent', type='mousePressed', x=x, y=y, button='middle',
               buttons=4, clickCount=1)
        self.assertTrue(b.wait_for('!%s.hidden' % caption, timeout=10), 'no sign of the wait')
        self.assertIn('Press any key', b.evaluate('%s.textContent' % caption))
        b.call('Input.dispatchMouseEvent', type='mouseReleased', x=x, y=y, button='middle',
               buttons=0, clickCount=1)
        b.key('x')
        self.assertTrue(b.wait_for('hv.ended !== null'))
        self.assertEqual(b.evaluate('hv.ended'), 'gloveview ended with status 0')
        self.assertTrue(b.evaluate('%s.hidden' % caption))
        b.evaluate('window.addEventListener("keydown", function (e) {'
                   ' window.tabTaken = e.defaultPrevented; }), true')
        b.call('Input.dispatchKeyEvent', type='rawKeyDown', key='Tab', code='Tab',
               windowsVirtualKeyCode=9)
        b.call('Input.dispatchKeyEvent', type='keyUp', key='Tab', code='Tab',
               windowsVirtualKeyCode=9)
        self.assertTrue(b.wait_for('window.tabTaken !== undefined'))
        self.assertFalse(b.evaluate('window.tabTaken'), 'Tab was swallowed after the end')

    def test_the_tilt_sensor_button_only_on_the_viewers_where_the_browser_asks(self):
        b = self.browser
        ask = b.call('Page.addScriptToEvaluateOnNewDocument', source=(
            'window.DeviceOrientationEvent.requestPermission = function () {'
            ' hvTest.asked = (hvTest.asked || 0) + 1; return Promise.resolve("granted"); };'))
        try:
            # A computer without a touch screen has no sensor to give.
            self.screen(*DESKTOP)
            self.open('handview.html?time-scale=20')
            self.assertTrue(b.wait_for('hv.running'))
            self.assertIsNone(b.evaluate('document.getElementById("tilt")'),
                              'a tilt button on a computer without a touch screen')
            self.screen(*PORTRAIT)
            for query, offered in (('glovetrack.html', False), ('gloveview.html', False),
                                   ('handview.html?tracker=mouse', False),
                                   ('handview.html?time-scale=20', True)):
                with self.subTest(page=query):
                    self.open(query)
                    self.assertTrue(b.wait_for('hv.running'))
                    self.assertEqual(b.evaluate('document.getElementById("tilt") !== null'),
                                     offered)
            self.assertTrue(b.wait_for('hv.frames >= 3'))
            b.settle()
            b.evaluate('window.sameDocument = true, '
                       'document.getElementById("tilt").click(), true')
            self.assertTrue(b.wait_for('hvTest.asked === 1 && '
                                       'document.getElementById("tilt") === null'))
            self.assertTrue(b.evaluate('window.sameDocument === true'), 'the page was reloaded')
            self.assertTrue(b.evaluate('hv.running'))

            # The sensor turns the view from now on: its first reading is the rest.
            def tilt(alpha):
                seen = b.evaluate('hv.frames')
                b.evaluate('window.dispatchEvent(new DeviceOrientationEvent('
                           '"deviceorientation", {alpha: %d, beta: 90, gamma: 0})), true'
                           % alpha)
                return seen

            tilt(0)
            time.sleep(0.2)  # read as the rest (the viewer reads every 20 ms), not seen
            seen = tilt(330)
            self.assertTrue(b.wait_for('hv.frames > %d' % seen), 'the tilt did not turn it')
        finally:
            b.call('Page.removeScriptToEvaluateOnNewDocument', identifier=ask['identifier'])

    def test_touch_targets_names_keys_and_icon(self):
        self.screen(*PORTRAIT)
        pages = (('handview.html?time-scale=20', 'orbit the eye'),
                 ('stereo_view.html?time-scale=20', 'separation'),
                 ('glovedump.html', 'end the dump'),
                 ('gloveview.html', 'start the display'),
                 ('glovetrack.html?glove=mouse', 'end the program'))
        for query, key_text in pages:
            with self.subTest(page=query):
                b = self.open(query)
                self.assertTrue(b.wait_for('hv.running'))
                small = b.evaluate(
                    'Array.from(document.querySelectorAll("button, a")).filter(function (e) {'
                    ' const r = e.getBoundingClientRect(); return !e.hidden && (r.width < 44'
                    ' || r.height < 44 || (e.tagName === "BUTTON" &&'
                    ' !e.getAttribute("aria-label"))); }).map(function (e) {'
                    ' return e.outerHTML; })')
                self.assertEqual(small, [])
                self.assertGreaterEqual(b.evaluate(
                    'document.querySelectorAll("#buttons button").length'), 1)
                self.assertIn(key_text, b.evaluate('document.getElementById("keys")'
                                                   '.textContent'))
                self.assertEqual(b.evaluate('document.getElementById("mouse-glove") !== null'),
                                 'glove=mouse' in query)
        b.call('Page.navigate', url=self.base + 'index.html')  # a page without a program
        self.assertTrue(b.wait_for('document.readyState === "complete" && '
                                   'document.body.classList.contains("index")'))
        self.assertEqual(b.evaluate(
            'Array.from(document.querySelectorAll("a")).filter(function (e) {'
            ' return e.getBoundingClientRect().height < 44; }).length'), 0)
        self.assertEqual(b.evaluate(
            'fetch(document.querySelector("link[rel=icon]").href).then(function (r) {'
            ' return r.status + " " + r.headers.get("content-type"); })'),
            '200 image/svg+xml')


def main():
    global SITE
    if len(sys.argv) < 4:
        sys.exit(__doc__)
    SITE = os.path.abspath(sys.argv[1])
    unittest.main(argv=[sys.argv[0]] + sys.argv[4:], verbosity=2)


if __name__ == '__main__':
    main()
