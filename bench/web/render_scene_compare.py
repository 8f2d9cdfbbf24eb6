"""render_scene natively and in headless Chromium on the benchmark scenes, side by side.

Usage: render_scene_compare.py [--cpus LIST] [--runs R] SITE_DIR NATIVE_RENDER_SCENE
                               SCENE_DIR [FRAMES]

Every *.plg file of SCENE_DIR is a scene (the web build packs the same folder). Prints one
line per scene: the polygons drawn, microseconds per frame natively and in the browser,
and the ratio; each figure the best of R runs (default 3) of FRAMES frames (default
10000), or of as many more as make a native run last half a second: a run of a scene
that small in the browser would otherwise be mostly the time before its code is
compiled to the full. With --cpus (a list as taskset takes it, e.g. 12 or 12,13) both builds run on
those processors only: all the native runs first, then one browser for all the pages
(give it two processors: on one, its own processes take turns with the page's). A
benchmark: it reports and never fails on a figure.
"""

import argparse
import glob
import os
import re
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..',
                                'tests', 'web'))
import page_driver  # noqa: E402


def us_per_frame(text):
    m = re.search(r'polys=(\d+) us_per_frame=([0-9.]+)', text)
    return (int(m.group(1)), float(m.group(2))) if m else (None, None)


def cpu_list(text):
    cpus = set()
    for part in text.split(','):
        first, _, last = part.partition('-')
        cpus.update(range(int(first), int(last or first) + 1))
    return cpus


def best(runs):
    """The run with the fewest microseconds per frame; (None, None) if any failed."""
    if any(us is None for _, us in runs):
        return None, None
    return min(runs, key=lambda r: r[1])


def native_runs(native, path, frames, runs):
    out = []
    for _ in range(runs):
        r = subprocess.run([native, '--frames', frames, path], stdout=subprocess.PIPE,
                           timeout=600)
        out.append(us_per_frame(r.stdout.decode()))
    return best(out)


def scene_frames(native, path, frames):
    """FRAMES, or the frames that a native run of the scene takes half a second to draw
    (from one trial run), whichever is more."""
    _, us = native_runs(native, path, frames, 1)
    if us is None or us <= 0:
        return frames
    return str(max(int(frames), int(500000 / us)))


def browser_runs(browser, base, scene, frames, runs):
    out = []
    for _ in range(runs):
        # The page sets bench.done when its program has ended.
        browser.open('%sbench.html?frames=%s&scene=%s' % (base, frames, scene),
                     ready='window.bench !== undefined')
        if not browser.wait_for('bench.done', timeout=600):
            return None, None
        out.append(us_per_frame(browser.evaluate('bench.text') or ''))
    return best(out)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument('--cpus', help='processors to run on, as taskset -c takes them')
    parser.add_argument('--runs', type=int, default=3)
    parser.add_argument('site')
    parser.add_argument('native')
    parser.add_argument('scene_dir')
    parser.add_argument('frames', nargs='?', default='10000')
    args = parser.parse_args()
    if args.cpus:
        os.sched_setaffinity(0, cpu_list(args.cpus))  # inherited by both builds
    scenes = sorted(os.path.basename(p) for p in glob.glob(os.path.join(args.scene_dir,
                                                                        '*.plg')))
    frames = {s: scene_frames(args.native, os.path.join(args.scene_dir, s), args.frames)
              for s in scenes}
    native = {s: native_runs(args.native, os.path.join(args.scene_dir, s), frames[s],
                             args.runs) for s in scenes}
    server, base = page_driver.serve(args.site)
    browser = page_driver.Browser()
    print('%-14s %6s %12s %12s %7s' % ('scene', 'polys', 'native us', 'browser us', 'ratio'))
    try:
        for scene in scenes:
            polys, native_us = native[scene]
            web_polys, web_us = browser_runs(browser, base, scene, frames[scene], args.runs)
            if native_us is None or web_us is None:
                print('%-14s failed' % scene)
                continue
            if web_polys != polys:
                print('%-14s draws %d polygons in the browser, %d natively' %
                      (scene, web_polys, polys))
            print('%-14s %6d %12.2f %12.2f %6.2fx' % (scene, polys, native_us, web_us,
                                                       web_us / native_us))
            sys.stdout.flush()
    finally:
        browser.close()
        page_driver.stop_serving(server)


if __name__ == '__main__':
    main()
