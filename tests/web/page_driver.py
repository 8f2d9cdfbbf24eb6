"""Drives the web build's pages in headless Chromium over the DevTools protocol.

A static file server on 127.0.0.1 serves the site folder; Chromium (the system's, never a
downloaded one) runs headless with a fresh profile and the flags that keep it off the
network; one page target is driven through its WebSocket.
"""

import base64
import functools
import http.server
import itertools
import json
import os
import shutil
import socketserver
import subprocess
import tempfile
import threading
import time
import urllib.request

import websocket  # Debian's python3-websocket


class _Handler(http.server.SimpleHTTPRequestHandler):
    extensions_map = dict(http.server.SimpleHTTPRequestHandler.extensions_map,
                          **{'.wasm': 'application/wasm', '.js': 'text/javascript'})

    def log_message(self, *args):
        pass


class _Server(socketserver.ThreadingMixIn, http.server.HTTPServer):
    daemon_threads = True


def serve(folder):
    """Starts a static server of `folder` on 127.0.0.1; returns (server, base URL)."""
    handler = functools.partial(_Handler, directory=folder)
    server = _Server(('127.0.0.1', 0), handler)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server, 'http://127.0.0.1:%d/' % server.server_address[1]


def stop_serving(server):
    """Stops a server from serve() and closes its socket."""
    server.shutdown()
    server.server_close()


def chromium_path():
    for name in ('chromium', 'chromium-browser', 'google-chrome'):
        path = shutil.which(name)
        if path:
            return path
    return None


class Browser:
    """One headless Chromium with one page."""

    def __init__(self, timeout=60, extra_flags=()):
        path = chromium_path()
        if path is None:
            raise RuntimeError('no chromium on PATH')
        self.profile = tempfile.mkdtemp(prefix='hv-chromium-')
        flags = ['--headless=new', '--disable-gpu', '--disable-quic', '--no-first-run',
                 '--disable-background-networking', '--disable-component-update',
                 '--disable-sync', '--user-data-dir=' + self.profile,
                 '--remote-debugging-port=0', '--window-size=1024,768',
                 # A page in a background tab still runs at full speed.
                 '--disable-background-timer-throttling',
                 '--disable-renderer-backgrounding']
        flags += list(extra_flags)
        if os.geteuid() == 0:
            flags.append('--no-sandbox')  # Chromium refuses root without it
        self.process = subprocess.Popen([path] + flags + ['about:blank'],
                                        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        port_file = os.path.join(self.profile, 'DevToolsActivePort')
        deadline = time.time() + timeout
        while not os.path.exists(port_file) or os.path.getsize(port_file) == 0:
            if time.time() > deadline or self.process.poll() is not None:
                self.close()
                raise RuntimeError('chromium did not start')
            time.sleep(0.05)
        port = int(open(port_file).read().split()[0])
        with urllib.request.urlopen('http://127.0.0.1:%d/json/list' % port) as r:
            targets = json.load(r)
        page = next(t for t in targets if t['type'] == 'page')
        self.ws = websocket.create_connection(page['webSocketDebuggerUrl'], timeout=timeout)
        self.ids = itertools.count(1)

    def call(self, method, **params):
        """One protocol command; returns its result (raises on a protocol error)."""
        n = next(self.ids)
        self.ws.send(json.dumps({'id': n, 'method': method, 'params': params}))
        while True:
            reply = json.loads(self.ws.recv())
            if reply.get('id') == n:
                if 'error' in reply:
                    raise RuntimeError('%s: %s' % (method, reply['error']))
                return reply.get('result', {})

    def evaluate(self, expression):
        """The value of a JavaScript expression in the page (promises awaited)."""
        result = self.call('Runtime.evaluate', expression=expression, returnByValue=True,
                           awaitPromise=True)
        if 'exceptionDetails' in result:
            raise RuntimeError('%s: %s' % (expression, result['exceptionDetails']))
        return result['result'].get('value')

    def open(self, url, ready='window.hv !== undefined', timeout=60):
        """Loads url and waits until it has replaced the page before it, has loaded, and
        `ready` (a JavaScript expression: the program pages define window.hv) is true.
        Raises when that does not happen within `timeout` seconds."""
        # A mark on the page being left tells it apart from the new one: the navigation
        # may still be on its way when the command returns.
        self.evaluate('window.page_driver_left = true')
        self.call('Page.navigate', url=url)
        if not self.wait_for('window.page_driver_left === undefined && '
                             'document.readyState === "complete" && (%s)' % ready, timeout):
            raise RuntimeError('%s: not ready (%s) after %g s' % (url, ready, timeout))

    def wait_for(self, expression, timeout=60):
        """Waits until the expression is true in the page; returns False on time-out."""
        deadline = time.time() + timeout
        while time.time() < deadline:
            try:
                if self.evaluate(expression):
                    return True
            except RuntimeError:
                pass  # the page is being replaced
            time.sleep(0.05)
        return False

    def settle(self, quiet=0.4, timeout=30):
        """Waits until the page has drawn no new frame for `quiet` seconds."""
        deadline = time.time() + timeout
        last, since = self.evaluate('hv.frames'), time.time()
        while time.time() < deadline:
            time.sleep(0.05)
            now = self.evaluate('hv.frames')
            if now != last:
                last, since = now, time.time()
            elif time.time() - since >= quiet:
                return last
        return last

    def key(self, char):
        """Types one printable character (press and release) as the keyboard would."""
        code = 'Key' + char.upper() if char.isalpha() else None
        shifted = char.isupper()
        modifiers = 8 if shifted else 0
        vk = ord(char.upper())
        if shifted:
            self.call('Input.dispatchKeyEvent', type='rawKeyDown', key='Shift',
                      code='ShiftLeft', windowsVirtualKeyCode=16, modifiers=8)
        self.call('Input.dispatchKeyEvent', type='keyDown', key=char, code=code, text=char,
                  windowsVirtualKeyCode=vk, modifiers=modifiers)
        self.call('Input.dispatchKeyEvent', type='keyUp', key=char, code=code,
                  windowsVirtualKeyCode=vk, modifiers=modifiers)
        if shifted:
            self.call('Input.dispatchKeyEvent', type='keyUp', key='Shift', code='ShiftLeft',
                      windowsVirtualKeyCode=16)

    def move_mouse(self, fx, fy):
        """Moves the mouse to the point at fractions fx, fy of the canvas's width, height."""
        r = self.evaluate('(r => [r.left, r.top, r.width, r.height])'
                          '(document.getElementById("screen").getBoundingClientRect())')
        self.call('Input.dispatchMouseEvent', type='mouseMoved', x=r[0] + fx * r[2],
                  y=r[1] + fy * r[3])

    def canvas_point(self, fx, fy):
        """The page point at fractions fx, fy of the canvas's width, height."""
        r = self.evaluate('(r => [r.left, r.top, r.width, r.height])'
                          '(document.getElementById("screen").getBoundingClientRect())')
        return r[0] + fx * r[2], r[1] + fy * r[3]

    def wheel(self, fx, fy, delta_y):
        """Turns the mouse wheel over the canvas (positive delta_y: towards the user)."""
        x, y = self.canvas_point(fx, fy)
        self.call('Input.dispatchMouseEvent', type='mouseWheel', x=x, y=y, deltaX=0,
                  deltaY=delta_y)

    def touch(self, kind, points):
        """A touch event: kind touchStart, touchMove or touchEnd; points {id: (fx, fy)} over
        the canvas, every finger still on the screen (none for the last touchEnd)."""
        touch_points = []
        for n, (fx, fy) in sorted(points.items()):
            x, y = self.canvas_point(fx, fy)
            touch_points.append({'x': x, 'y': y, 'id': n})
        self.call('Input.dispatchTouchEvent', type=kind, touchPoints=touch_points)

    def frames(self, since=0):
        """The frames the page read back from its canvas: [(n, width, height, rgba bytes)]."""
        items = self.evaluate(
            'hv.captured.filter(f => f.n >= %d).map(f => [f.n, f.width, f.height, '
            'btoa(Array.from(f.data, c => String.fromCharCode(c)).join(""))])' % since)
        return [(n, w, h, base64.b64decode(b)) for n, w, h, b in items]

    def close(self):
        if getattr(self, 'ws', None) is not None:
            self.ws.close()
            self.ws = None
        if self.process.poll() is None:
            self.process.terminate()
            try:
                self.process.wait(10)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()
        shutil.rmtree(self.profile, ignore_errors=True)
