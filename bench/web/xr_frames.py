"""The headset's frame loop in the emulated session (the WebXR emulation runtime iwer,
injected as by the tests) in headless Chromium with WebGL on the software renderer.

Usage: xr_frames.py SITE_DIR IWER_SCRIPT [SECONDS]

For handview and stereo_view (the head turning slowly, so that every frame draws anew):
headset frames a second, the program's turns a second, and the time from reading the
viewer pose to the end of the frame's drawing (median and 95th percentile, ms). A
benchmark: it reports and never fails on a figure.
"""

import os
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..',
                                'tests', 'web'))
import page_driver  # noqa: E402

PAGES = [('handview', 'time-scale=20'), ('stereo_view', 'time-scale=20')]
# Turns the head a little each page frame: yaw swings 30 degrees either way.
TURN = '''(function () {
  let t = 0;
  (function step() {
    const a = Math.sin(t++ / 60) * Math.PI / 12;
    xrDevice.quaternion.set(0, Math.sin(a), 0, Math.cos(a));
    requestAnimationFrame(step);
  })();
})(), 0'''


def percentile(values, p):
    s = sorted(values)
    return s[min(len(s) - 1, int(p * len(s)))] if s else float('nan')


def main():
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    site, runtime = sys.argv[1:3]
    seconds = float(sys.argv[3]) if len(sys.argv) > 3 else 5.0
    server, base = page_driver.serve(site)
    browser = page_driver.Browser(
        extra_flags=['--use-angle=swiftshader', '--enable-unsafe-swiftshader'])
    browser.call('Page.enable')
    with open(runtime) as f:
        browser.call('Page.addScriptToEvaluateOnNewDocument', source=f.read() + '''
;(function () {
  window.xrDevice = new IWER.XRDevice(IWER.metaQuest3, { stereoEnabled: true });
  window.xrDevice.installRuntime({ forceInstall: true });
})();''')
    print('%-12s %9s %9s %14s %14s' % ('page', 'frames/s', 'turns/s', 'pose-submit ms',
                                       'p95 ms'))
    try:
        for page, query in PAGES:
            browser.open('%s%s.html?xr=enter&%s' % (base, page, query))
            if not browser.wait_for('hv.xr.active && hv.xr.presents > 0', 60):
                print('%-12s no session' % page)
                continue
            browser.evaluate(TURN)
            time.sleep(1.0)  # past the start
            f0, t0, s0 = browser.evaluate('[hv.xr.frames, hv.xr.turns, performance.now()]')
            time.sleep(seconds)
            f1, t1, s1 = browser.evaluate('[hv.xr.frames, hv.xr.turns, performance.now()]')
            spans = browser.evaluate('hv.xr.poseToSubmitMs')
            elapsed = (s1 - s0) / 1000.0
            print('%-12s %9.1f %9.1f %14.2f %14.2f' % (
                page, (f1 - f0) / elapsed, (t1 - t0) / elapsed, percentile(spans, 0.5),
                percentile(spans, 0.95)))
    finally:
        browser.close()
        page_driver.stop_serving(server)


if __name__ == '__main__':
    main()
