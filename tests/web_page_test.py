"""The programs' pages in headless Chromium, against the headless host's screenshots of the
same states: windemo at start-up, after a drag of the picture window by its title bar and
in the PNG that F12 downloads; windemo keeping the keys, and asking before a link leaves it;
rectview at start-up, after two keys and ended by Esc; windemo again once the server is gone;
and the page's message in a browser without WebAssembly. Every comparison wants 0 differing
pixels. Builds the pages with emscripten first; skipped (exit 77) when emscripten, Chromium
or its driver is not installed. argv[1]: the build dir, which holds the native programs.
With PAGE_PICTURE set, windemo's page at start-up in a small window is kept there as a PNG,
the README's picture of the page."""
import base64
import functools
import http.server
import io
import os
import shutil
import subprocess
import sys
import tempfile
import threading
import time

SKIPPED = 77
SOURCE = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
CHROMIUM = '/usr/lib/chromium/chromium'
DRIVER = '/usr/bin/chromedriver'
# The steps of both sides: the picture window's title bar, where the mouse drags it, and
# where a finger drags it from there.
TITLE = (110, 110)
DROPPED = (190, 170)
TOUCHED = (140, 250)
SETTLE_SECONDS = 20
# A script the page plays in real time: a drag, Space for the other drag mode, a second
# drag; its screenshot is the headless host's, which the page leaves out.
REPLAY = ('wait 300\nmove 110 110\ndown\nwait 60\nmove 150 140\nwait 60\nmove 250 200\n'
          'wait 60\nup\nwait 100\nkey space\nwait 100\nmove 260 210\ndown\nwait 60\n'
          'move 200 300\nwait 60\nup\nwait 500\nscreenshot {shots}/replayed.png\n')
BAD_SCRIPT = 'move 10 10\njump 3\n'
# What a first visit of windemo may fetch: its page, script, code and service worker.
FIRST_VISIT_BYTES = 300 * 1024


def skip(why):
    print(f'SKIPPED: web page test: {why} (tools/setup.sh installs it)')
    sys.exit(SKIPPED)


def missing_tool():
    if not shutil.which('emcmake'):
        return 'no emscripten'
    if not (os.access(CHROMIUM, os.X_OK) and os.access(DRIVER, os.X_OK)):
        return 'no chromium and chromium-driver'
    try:
        import PIL  # noqa: F401
        import selenium  # noqa: F401
    except ImportError as error:
        return f'no {error.name} for {sys.executable}'
    return None


def quietly(command):
    """Runs command, showing what it said only when it fails."""
    done = subprocess.run(command, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    if done.returncode != 0:
        print(done.stdout)
        sys.exit(f'FAIL: {" ".join(command)} exited with {done.returncode}')


def build_pages(build):
    tree = os.path.join(build, 'emscripten')
    web = os.path.join(build, 'web')
    quietly(['emcmake', 'cmake', '-S', SOURCE, '-B', tree, '-G', 'Ninja',
             '-DCMAKE_BUILD_TYPE=Release', f'-DWEB_DIR={web}'])
    quietly(['cmake', '--build', tree, '-j', str(min(6, os.cpu_count() or 1))])
    return web


def headless_shots(build, program, steps, shots):
    """Runs program on the headless host in shots, where its screenshots go, beside the
    program's picture; steps name their screenshots by shot names."""
    directory = os.path.join(build, program)
    script = os.path.join(shots, program + '.script')
    with open(script, 'w') as file:
        file.write(steps.format(shots='.'))
    for picture in [name for name in os.listdir(directory) if name.endswith('.bmp')]:
        if not os.path.exists(os.path.join(shots, picture)):
            os.symlink(os.path.join(directory, picture), os.path.join(shots, picture))
    subprocess.run([os.path.join(directory, program), '--script', script], cwd=shots,
                   check=True)


def pixels(png):
    from PIL import Image
    image = Image.open(io.BytesIO(png)).convert('RGB')
    return image.size, image.tobytes()


def differing(shown, expected_path):
    with open(expected_path, 'rb') as file:
        expected = pixels(file.read())
    if shown[0] != expected[0]:
        return f'size {shown[0]} instead of {expected[0]}'
    count = sum(1 for i in range(0, len(shown[1]), 3)
                if shown[1][i:i + 3] != expected[1][i:i + 3])
    return count


def canvas_pixels(driver):
    url = driver.execute_script("return document.getElementById('screen').toDataURL()")
    return pixels(base64.b64decode(url.split(',', 1)[1]))


def expect_canvas(driver, expected_path, what, failures):
    """The canvas, once it has settled on what the program shows, against the screenshot."""
    deadline = time.monotonic() + SETTLE_SECONDS
    while True:
        result = differing(canvas_pixels(driver), expected_path)
        if result == 0 or time.monotonic() > deadline:
            break
        time.sleep(0.1)
    print(f'{what}: {result} differing pixels')
    if result != 0:
        failures.append(what)


def keep_page_picture(driver, site, shots, failures):
    """windemo's page at start-up in a window just large enough for it at one device pixel a pixel, as a picture."""
    path = os.environ.get('PAGE_PICTURE')
    if not path:
        return
    driver.set_window_size(720, 820)
    driver.get(site + 'windemo.html')
    expect_canvas(driver, f'{shots}/start.png', 'windemo in a small window', failures)
    driver.save_screenshot(path)
    print(f'pictures: wrote {path}')
    driver.set_window_size(1500, 1300)


def status_line(driver):
    return driver.execute_script("return document.getElementById('status').textContent")


def pointer_at(driver, x, y):
    """The viewport point at the middle of the canvas pixel x, y."""
    box = driver.execute_script(
        "var b = document.getElementById('screen').getBoundingClientRect();"
        "return [b.left, b.top, b.width / 640];")
    return round(box[0] + (x + 0.5) * box[2]), round(box[1] + (y + 0.5) * box[2])


def drag(driver, start, end, kind='mouse'):
    """A drag by the mouse, or by a finger when kind is 'touch'."""
    from selenium.webdriver.common.actions.action_builder import ActionBuilder
    from selenium.webdriver.common.actions.pointer_input import PointerInput
    actions = ActionBuilder(driver, mouse=PointerInput(kind, kind))
    actions.pointer_action.move_to_location(*pointer_at(driver, *start))
    actions.pointer_action.pointer_down()
    middle = ((start[0] + end[0]) // 2, (start[1] + end[1]) // 2)
    actions.pointer_action.move_to_location(*pointer_at(driver, *middle))
    actions.pointer_action.move_to_location(*pointer_at(driver, *end))
    actions.pointer_action.pointer_up()
    actions.perform()


def press(driver, *keys):
    from selenium.webdriver.common.by import By
    driver.find_element(By.ID, 'screen').send_keys(*keys)


def focus_kept(driver, site, failures):
    """A right press on the canvas and a click beside it, then Tab and Enter, which would
    reach the link under the canvas: the canvas keeps the keys and the page stays. A click
    on the link asks first, and staying keeps the program."""
    from selenium.common.exceptions import NoAlertPresentException
    from selenium.webdriver.common.action_chains import ActionChains
    from selenium.webdriver.common.by import By
    from selenium.webdriver.common.keys import Keys
    canvas = driver.find_element(By.ID, 'screen')
    beside = driver.find_element(By.CSS_SELECTOR, 'main p:not(#keys)')
    ActionChains(driver).context_click(canvas).click(beside).pause(0.2).send_keys(
        Keys.TAB, Keys.ENTER).pause(0.5).perform()
    focused = driver.execute_script('return document.activeElement.id')
    print(f'windemo after a right press, a click beside, Tab and Enter: the focus on '
          f'"{focused}", at {driver.current_url}')
    if focused != 'screen' or driver.current_url != site + 'windemo.html':
        failures.append('the canvas keeping the keys')
    driver.find_element(By.CSS_SELECTOR, 'main a').click()
    try:
        alert = driver.switch_to.alert
        asked = alert.text
        alert.dismiss()
    except NoAlertPresentException:
        asked = None
    print(f'windemo, the link clicked: asked "{asked}", then at {driver.current_url}')
    if not asked or driver.current_url != site + 'windemo.html':
        failures.append('the link asking first')


def replays(driver, build, web, site, work, failures):
    """A script named by ?script= plays to its end and leaves the headless host's screen;
    a bad one chosen with the button is refused with the headless host's message."""
    from selenium.webdriver.common.by import By
    served_script = os.path.join(web, 'replay.script')
    with open(served_script, 'w') as file:
        file.write(REPLAY.format(shots='.'))
    try:
        driver.get(site + 'windemo.html?script=replay.script')
        played = wait_for(lambda: 'played to its end' in status_line(driver), SETTLE_SECONDS)
    finally:
        os.remove(served_script)
    print(f'windemo playing replay.script: "{status_line(driver)}"')
    if not played:
        failures.append('the script played to its end')
    expect_canvas(driver, f'{work}/shots/replayed.png', 'windemo after the script', failures)

    bad = os.path.join(work, 'bad.script')
    with open(bad, 'w') as file:
        file.write(BAD_SCRIPT)
    headless = subprocess.run([os.path.join(build, 'windemo', 'windemo'), '--script',
                               'bad.script'], cwd=work, stderr=subprocess.PIPE, text=True)
    expected = headless.stderr.strip()
    driver.find_element(By.ID, 'script-file').send_keys(bad)
    said = wait_for(lambda: status_line(driver) == expected, SETTLE_SECONDS)
    print(f'windemo given bad.script: "{status_line(driver)}", the headless host: "{expected}"')
    if not said or not expected:
        failures.append('the message of a bad script')


def key_buttons(driver, site, shots, failures):
    """The buttons for Esc and Space: hidden beside a mouse; on a touch screen shown, and
    pressing their keys into rectview. The touch screen is then put away."""
    from selenium.webdriver.common.by import By

    def shown():
        return driver.find_element(By.ID, 'keys').is_displayed()
    print(f'the key buttons with a mouse: shown {shown()}')
    if shown():
        failures.append('the key buttons hidden beside a mouse')
    driver.execute_cdp_cmd('Emulation.setTouchEmulationEnabled',
                           {'enabled': True, 'maxTouchPoints': 1})
    try:
        driver.get(site + 'rectview.html')
        expect_canvas(driver, f'{shots}/rectview.png', 'rectview on a touch screen', failures)
        print(f'the key buttons on a touch screen: shown {shown()}')
        if not shown():
            failures.append('the key buttons shown on a touch screen')
            return
        driver.find_element(By.CSS_SELECTOR, 'button[data-key=space]').click()
        expect_canvas(driver, f'{shots}/rectview_space.png', 'rectview after its Space button',
                      failures)
        driver.find_element(By.CSS_SELECTOR, 'button[data-key=esc]').click()
        ended = wait_for(lambda: 'has ended' in status_line(driver), SETTLE_SECONDS)
        print(f'rectview after its Esc button: "{status_line(driver)}"')
        if not ended:
            failures.append('rectview ending on its Esc button')
    finally:
        driver.execute_cdp_cmd('Emulation.setTouchEmulationEnabled', {'enabled': False})


def wait_for(condition, seconds):
    deadline = time.monotonic() + seconds
    while not condition():
        if time.monotonic() > deadline:
            return False
        time.sleep(0.1)
    return True


def kept_offline(driver):
    """Whether windemo's files are kept for a visit without the server, once they are."""
    script = ("var done = arguments[0];"
              "Promise.all(['windemo.html', 'windemo.js', 'windemo.wasm'].map("
              "function(name) { return caches.match(name); })).then("
              "function(kept) { done(kept.every(Boolean)); }, function() { done(false); });")
    return wait_for(lambda: driver.execute_async_script(script), SETTLE_SECONDS)


def first_visit(served, failures):
    """The bytes the first visit fetched up to the start-up screen, within the page's
    budget."""
    total = sum(served.values())
    print(f'windemo: the first visit fetched {total} bytes: '
          + ', '.join(f'{name} {size}' for name, size in sorted(served.items())))
    if total > FIRST_VISIT_BYTES:
        failures.append(f'the first visit fetching {total} bytes')


def check_fits(driver, failures):
    """The canvas never overflows the window and keeps its shape, filling most of the room,
    on a wide short screen and a narrow one; then the window is as it was."""
    for width, height in [(1920, 1080), (420, 800)]:
        driver.set_window_size(width, height)
        time.sleep(0.5)
        box = driver.execute_script(
            "var c = document.getElementById('screen'), b = c.getBoundingClientRect();"
            "var below = c.parentNode.offsetHeight - c.offsetHeight;"
            "return [b.left, b.top, b.width, b.height, document.documentElement.clientWidth,"
            "        innerHeight - below];")
        left, top, shown_width, shown_height, room_width, room_height = box
        room = min(room_width / 640, room_height / 480)
        print(f'windemo at {width}x{height}: canvas {shown_width:g}x{shown_height:g}')
        if (left < 0 or top < 0 or shown_width > room_width + 0.5
                or shown_height > room_height + 0.5 or shown_width < 0.75 * room * 640
                or abs(shown_width * 3 - shown_height * 4) > 2):
            failures.append(f'the canvas at {width}x{height}: {box}')
    driver.set_window_size(1500, 1300)
    time.sleep(0.5)


class QuietHandler(http.server.SimpleHTTPRequestHandler):
    """Serves quietly, adding the bytes of each file it sends to served, by name."""
    def __init__(self, *args, served, **kwargs):
        self.served = served
        super().__init__(*args, **kwargs)

    def copyfile(self, source, outputfile):
        name = self.path.split('?', 1)[0].lstrip('/')
        self.served[name] = self.served.get(name, 0) + os.fstat(source.fileno()).st_size
        super().copyfile(source, outputfile)

    def log_message(self, *args):
        pass


def start_server(web, served):
    handler = functools.partial(QuietHandler, directory=web, served=served)
    server = http.server.ThreadingHTTPServer(('127.0.0.1', 0), handler)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server


def start_browser(profile, downloads):
    from selenium import webdriver
    from selenium.webdriver.chrome.service import Service
    options = webdriver.ChromeOptions()
    options.binary_location = CHROMIUM
    for flag in ['--headless', '--disable-gpu', '--disable-quic', '--no-first-run',
                 '--disable-background-networking', '--disable-component-update',
                 '--disable-sync', f'--user-data-dir={profile}', '--window-size=1500,1300']:
        options.add_argument(flag)
    if os.geteuid() == 0:
        options.add_argument('--no-sandbox')
    options.add_experimental_option('prefs', {'download.default_directory': downloads,
                                              'download.prompt_for_download': False})
    return webdriver.Chrome(service=Service(DRIVER), options=options)


def run(build, work, failures):
    web = build_pages(build)
    shots = os.path.join(work, 'shots')
    downloads = os.path.join(work, 'downloads')
    os.makedirs(shots)
    os.makedirs(downloads)
    headless_shots(build, 'windemo',
                   'screenshot {shots}/start.png\n'
                   f'move {TITLE[0]} {TITLE[1]}\ndown\nmove {DROPPED[0]} {DROPPED[1]}\nup\n'
                   'screenshot {shots}/dragged.png\n'
                   f'down\nmove {TOUCHED[0]} {TOUCHED[1]}\nup\n'
                   'screenshot {shots}/touched.png\n', shots)
    headless_shots(build, 'rectview',
                   'screenshot {shots}/rectview.png\nkey right\nkey space\n'
                   'screenshot {shots}/rectview_keys.png\n', shots)
    headless_shots(build, 'rectview', 'key space\nscreenshot {shots}/rectview_space.png\n', shots)
    headless_shots(build, 'windemo', REPLAY, shots)

    served = {}
    server = start_server(web, served)
    site = f'http://127.0.0.1:{server.server_address[1]}/'
    driver = start_browser(os.path.join(work, 'profile'), downloads)
    try:
        loaded = time.monotonic()
        driver.get(site + 'windemo.html')
        expect_canvas(driver, f'{shots}/start.png', 'windemo at start-up', failures)
        print(f'windemo: page to start-up screen in {time.monotonic() - loaded:.2f} s')
        first_visit(served, failures)
        scale = driver.execute_script(
            "var c = document.getElementById('screen');"
            "return c.getBoundingClientRect().width * devicePixelRatio / c.width;")
        print(f'windemo: canvas at {scale:g} device pixels a pixel')
        if scale != int(scale):
            failures.append('whole-number scale')
        check_fits(driver, failures)

        drag(driver, TITLE, DROPPED)
        expect_canvas(driver, f'{shots}/dragged.png', 'windemo after the drag', failures)

        from selenium.webdriver.common.keys import Keys
        press(driver, Keys.F12)
        saved = os.path.join(downloads, 'windemo-0001.png')
        if wait_for(lambda: os.path.exists(saved), SETTLE_SECONDS):
            with open(saved, 'rb') as file:
                result = differing(pixels(file.read()), f'{shots}/dragged.png')
        else:
            result = 'no download'
        print(f'windemo F12 download: {result} differing pixels')
        if result != 0:
            failures.append('F12 download')
        drag(driver, DROPPED, TOUCHED, 'touch')
        expect_canvas(driver, f'{shots}/touched.png', 'windemo after a finger\'s drag', failures)
        focus_kept(driver, site, failures)
        replays(driver, build, web, site, work, failures)

        driver.get(site + 'rectview.html')
        expect_canvas(driver, f'{shots}/rectview.png', 'rectview at start-up', failures)
        press(driver, Keys.ARROW_RIGHT, Keys.SPACE)
        expect_canvas(driver, f'{shots}/rectview_keys.png', 'rectview after its keys', failures)
        press(driver, Keys.ESCAPE)
        ended = wait_for(lambda: 'has ended' in status_line(driver), SETTLE_SECONDS)
        print(f'rectview after Esc: "{status_line(driver)}"')
        if not ended:
            failures.append('rectview ending on Esc')
        key_buttons(driver, site, shots, failures)
        keep_page_picture(driver, site, shots, failures)

        driver.get(site + 'windemo.html')
        kept = kept_offline(driver)
        print(f'windemo files kept for a visit without the server: {kept}')
        server.shutdown()
        server.server_close()
        if kept:
            driver.get(site + 'windemo.html')
            expect_canvas(driver, f'{shots}/start.png', 'windemo without the server', failures)
        else:
            failures.append('windemo without the server')

        driver.execute_cdp_cmd('Page.addScriptToEvaluateOnNewDocument',
                               {'source': 'delete globalThis.WebAssembly;'})
        driver.get(site + 'windemo.html')
        message = status_line(driver)
        print(f'without WebAssembly: "{message}"')
        if 'needs WebAssembly' not in message:
            failures.append('message without WebAssembly')
    finally:
        driver.quit()


def main():
    why = missing_tool()
    if why:
        skip(why)
    failures = []
    with tempfile.TemporaryDirectory() as work:
        run(os.path.abspath(sys.argv[1]), work, failures)
    if failures:
        print('FAIL: ' + ', '.join(failures))
        sys.exit(1)
    print('the pages show what the headless host shows')


if __name__ == '__main__':
    main()
