"""render_scene natively and in headless Chromium on the benchmark scenes, side by side.

Usage: render_scene_compare.py SITE_DIR NATIVE_RENDER_SCENE SCENE_DIR [FRAMES]

Prints one line per scene: microseconds per frame native, in the browser, and the ratio.
A benchmark: it reports and never fails on a figure.
"""

import os
import re
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..',
                                'tests', 'web'))
import page_driver  # noqa: E402

SCENES = ['cube1.plg', 'cubes.plg', 'sphere.plg', 'big.plg']


def us_per_frame(line):
    m = re.search(r'polys=(\d+) us_per_frame=([0-9.]+)', line)
    return (int(m.group(1)), float(m.group(2))) if m else (None, None)


def main():
    if len(sys.argv) < 4:
        sys.exit(__doc__)
    site, native, scenes = sys.argv[1:4]
    frames = sys.argv[4] if len(sys.argv) > 4 else '2000'
    server, base = page_driver.serve(site)
    browser = page_driver.Browser()
    print('%-11s %6s %12s %12s %7s' % ('scene', 'polys', 'native us', 'browser us', 'ratio'))
    try:
        for scene in SCENES:
            r = subprocess.run([native, '--frames', frames, os.path.join(scenes, scene)],
                               stdout=subprocess.PIPE, timeout=600)
            polys, native_us = us_per_frame(r.stdout.decode())
            browser.open('%sbench.html?frames=%s&scene=%s' % (base, frames, scene))
            browser.wait_for('bench.done', timeout=600)
            web_polys, web_us = us_per_frame(browser.evaluate('bench.text') or '')
            if native_us is None or web_us is None:
                print('%-11s failed' % scene)
                continue
            if web_polys != polys:
                print('%-11s draws %d polygons in the browser, %d natively' %
                      (scene, web_polys, polys))
            print('%-11s %6d %12.2f %12.2f %6.2fx' % (scene, polys, native_us, web_us,
                                                       web_us / native_us))
            sys.stdout.flush()
    finally:
        browser.close()
        server.shutdown()
        server.server_close()


if __name__ == '__main__':
    main()
