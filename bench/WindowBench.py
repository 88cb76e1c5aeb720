#!/usr/bin/env python3
"""Measures what the user sees: drives the real Scrivane window, and FeatherPad
for comparison, under a private X server with xdotool, on generated documents.

An operation ends when the window is idle again: neither the program nor the X
server uses any more CPU, and the program's main thread is neither runnable nor
waiting anywhere but in its event loop (on the disk, on a lock), for a settle
window. The wall time runs from the moment the key is sent until the last CPU
use before that quiet window; the CPU time is the program's own; the peak
memory is the program's VmHWM so far. The window time runs until the
program's main thread last used the CPU or waited outside its event loop:
from then on the window answers at once, while the program's other threads
(the recovery record's writer) may still work. Once the main thread has been
idle in its event loop for a settle window, its later wakes (the caret's
blink, every half second) and the X server's drawing for them are no
operation's: only the other threads' CPU use still counts.

Usage: WindowBench.py [--repeat N] [--scale F] [--limit SECONDS] [--only composition|huge|lines|words|encodings]
                      [--record on|off|both] [--wrap on|off|both] [--no-peer] SCRIVANE
The scale (default $SCRIVANE_BENCH_SCALE or 1) shrinks the documents, for a
quick run while developing. --only composition measures only typing through
the input method (ibus with its pinyin engine), with and without a
composition shown. --only lines measures only the 64 MB document of
lines, --only words only the word steps in a 16 MB line of Chinese that
the dictionary divides into words. --only huge measures a 1 GB and a 200 MB document
instead, beside the floors measured in the same run (iconv decoding the
file to UTF-16, and filling fresh memory of its text's size), and shows
FeatherPad's answer to them. --only encodings measures files converted by
iconv from prose: 64 MB and 1 GB of GB18030 opened in zh_CN.UTF-8, 256 MB of
CP1252 in en_US.UTF-8, 64 MB of UTF-16 LE without a signature, and 1 GB of
UTF-8, each beside iconv decoding it (and uconv for GB18030) in the same
run; the 1 GB documents are also saved, beside iconv writing the same text
into a file and syncing it; the ratios follow the table. Scrivane keeps a recovery record of a modified
document; --record both runs every scenario with it and without it
(SCRIVANE_NO_RECOVERY), side by side as "record on" and "record off" rows.
"""
import glob
import argparse
import math
import os
import re
import select
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import time

SAMPLE_SECONDS = 0.01
SETTLE_SECONDS = 0.3
# CPU used within one sample below which a process counts as quiet: the
# blinking caret costs the program and the X server under a millisecond twice
# a second on a quiet machine, and up to a few on a busy one, as much as a
# keystroke.
NOISE_NS = 1_000_000
# Where the kernel shows a thread sleeping in poll(), as Qt's and GLib's event
# loops do between events.
EVENT_LOOP_WAITS = ("poll_schedule_timeout", "do_sys_poll", "do_poll", "ep_poll", "do_select")
KEYS_PER_LATENCY = 3
SLOW_KEY_MS = 5000
SPARE_SECONDS_FOR_UI = 20
FAILURES_FOLDER = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "bench-out")

WORDS = ["编辑器", "quick", "文本", "brown", "测试", "fox 42"]
# Chinese without spaces or punctuation: a line of it is one run of letters
# that only the dictionary divides into words.
POEM = "春眠不觉晓处处闻啼鸟夜来风雨声花落知多少"
MIDDLE_MARK = "MIDDLE"


class BenchError(Exception):
    pass


class TimedOut(BenchError):
    pass


def log(message):
    print(message, file=sys.stderr, flush=True)


def sample_line(i):
    """One line of mixed Chinese and ASCII text, about 64 bytes in UTF-8, the
    same as the offscreen benchmark's: "行" once per line."""
    return "第%07d行 %s jumps over %s lazy dogs %s and %s." % (
        i, WORDS[i % 6], WORDS[(i + 1) % 6], WORDS[(i + 2) % 6], WORDS[(i + 3) % 6])


def write_document(path, target_bytes, separator):
    """Written in batches of lines, so that a gigabyte does not stay in
    memory; returns the number of lines and the size of the text in UTF-16."""
    lines = 0
    size = 0
    units = 0
    with open(path, "wb") as file:
        while size < target_bytes:
            batch = []
            while size < target_bytes and len(batch) < 10000:
                text = sample_line(lines) + separator
                line = text.encode()
                batch.append(line)
                size += len(line)
                units += len(text)  # every character of the sample lines is one UTF-16 unit
                lines += 1
            file.write(b"".join(batch))
    return lines, 2 * units


def write_chinese_line(path, target_bytes):
    """One line of the poem over and over, with a mark in its middle for
    the Find dialog; returns 1 line and the size of its text in UTF-16."""
    piece = POEM.encode()
    half = target_bytes // len(piece) // 2
    batch = piece * 10000
    with open(path, "wb") as file:
        for written in range(2):
            for _ in range(half // 10000):
                file.write(batch)
            file.write(piece * (half % 10000))
            if written == 0:
                file.write(MIDDLE_MARK.encode())
    return 1, 2 * (2 * half * len(POEM) + len(MIDDLE_MARK))


# Ordinary prose, one sentence a line, for the documents in legacy encodings:
# what a novel or a letter in that language holds.
CHINESE_PROSE = [
    "这个周末天气很好，我和几个朋友一起去了城外的山上。",
    "早上七点出发，坐了一个多小时的公共汽车才到山脚下。",
    "山路不算太陡，但是人很多，大家走得都很慢。",
    "中午我们在半山腰的小饭馆吃了面条，老板说这里的水是从山泉里打来的，所以味道特别好。",
    "下午继续往上爬，到了山顶已经三点多了。",
    "从山顶往下看，整个城市都在脚下，远处的河流像一条银色的带子。",
    "回家的路上大家都很累，但是心情非常愉快，约好下个月再来一次。",
    "她把那封旧信读了一遍又一遍，窗外的雨一直没有停。",
]
WESTERN_PROSE = [
    "L'été dernier, nous avons passé deux semaines en Provence chez des amis.",
    "Chaque matin, nous allions au marché acheter des légumes frais, du fromage et des fruits.",
    "L'après-midi, il faisait très chaud, alors nous restions à l'ombre des platanes à lire.",
    "Am vergangenen Wochenende sind wir mit den Fahrrädern an den Bodensee gefahren.",
    "In Überlingen haben wir Kaffee getrunken und ein großes Stück Kuchen gegessen.",
    "El sábado por la mañana fuimos al mercado y compramos pan, queso y aceitunas.",
    "Después paseamos por el casco antiguo y tomamos un café en una plaza pequeña.",
    "Le soir, nous dînions sur la terrasse en regardant le soleil se coucher derrière les collines.",
]


class Document:
    def __init__(self, folder, name, megabytes, scale, single_line, chinese=False):
        self.path = os.path.join(folder, name)
        size = int((megabytes << 20) * scale)
        if chinese:
            self.label = "%g MB Chinese line" % round(megabytes * scale, 2)
            self.lines, self.utf16_bytes = write_chinese_line(self.path, size)
        else:
            self.label = "%g MB %s" % (round(megabytes * scale, 2), "one line" if single_line else "UTF-8")
            self.lines, self.utf16_bytes = write_document(self.path, size, "" if single_line else "\r\n")
        # Written back to the disk before anything is timed: the kernel's
        # writeback of a new gigabyte would otherwise share the cores with
        # the first operations measured.
        os.sync()


class EncodedDocument:
    """Lines of text (CR LF) written as UTF-8 and converted by iconv into the
    encoding, to about the size asked for in that encoding."""

    def __init__(self, folder, name, megabytes, scale, encoding, lines_of, locale):
        self.path = os.path.join(folder, name)
        self.encoding = encoding
        self.locale = locale
        self.label = "%g MB %s" % (round(megabytes * scale, 2), "UTF-16LE, no BOM" if encoding == "UTF-16LE"
                                   else encoding)
        target = int((megabytes << 20) * scale)
        python_codec = {"GB18030": "gb18030", "CP1252": "cp1252", "UTF-16LE": "utf-16-le"}.get(encoding, "utf-8")
        self.lines = size = units = 0
        with open(self.path, "wb") as output:
            converter = subprocess.Popen(["iconv", "-f", "UTF-8", "-t", encoding], stdin=subprocess.PIPE,
                                         stdout=output)
            while size < target:
                batch = "".join(lines_of(self.lines + i) + "\r\n" for i in range(10000))
                size += len(batch.encode(python_codec))
                units += len(batch.encode("utf-16-le")) // 2
                self.lines += 10000
                converter.stdin.write(batch.encode())
            converter.stdin.close()
            if converter.wait() != 0:
                raise BenchError("iconv could not write " + name)
        self.utf16_bytes = 2 * units
        os.sync()


def prose_line(sentences):
    return lambda i: "%d %s" % (i, sentences[i % len(sentences)])


def wait_until(seconds, description, predicate):
    deadline = time.monotonic() + seconds
    while not predicate():
        if time.monotonic() > deadline:
            raise TimedOut("timed out waiting for " + description)
        time.sleep(0.05)


class Watched:
    """A process as /proc shows it. CPU time is summed over its threads from
    their nanosecond run times, remembering threads that have ended."""

    def __init__(self, process):
        self.process = process
        self.pid = process.pid
        self.thread_ns = {}

    def alive(self):
        return self.process.poll() is None

    def cpu_ns(self):
        try:
            for tid in os.listdir("/proc/%d/task" % self.pid):
                try:
                    with open("/proc/%d/task/%s/schedstat" % (self.pid, tid)) as file:
                        self.thread_ns[tid] = int(file.read().split()[0])
                except (OSError, ValueError, IndexError):
                    pass
        except OSError:
            pass
        return sum(self.thread_ns.values())

    def main_thread_ns(self):
        """The main thread's run time as of the last cpu_ns()."""
        return self.thread_ns.get(str(self.pid), 0)

    def main_thread_state(self):
        """The main thread's state letter; "W" for a sleep outside its event
        loop (a lock, a pipe), which keeps the window waiting as the disk
        does."""
        try:
            with open("/proc/%d/stat" % self.pid) as file:
                state = file.read().rsplit(")", 1)[1].split()[0]
            if state == "S":
                with open("/proc/%d/wchan" % self.pid) as file:
                    wait = file.read().strip()
                if wait not in ("", "0") and not wait.startswith(EVENT_LOOP_WAITS):
                    return "W"
            return state
        except (OSError, IndexError):
            return "X"

    def peak_mb(self):
        try:
            with open("/proc/%d/status" % self.pid) as file:
                for line in file:
                    if line.startswith("VmHWM:"):
                        return int(line.split()[1]) / 1024
        except OSError:
            pass
        return float("nan")

    def stop(self):
        if not self.alive():
            return
        self.process.terminate()
        try:
            self.process.wait(timeout=3)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait(timeout=10)


def read_line(descriptor, seconds):
    """Reads up to a line end, or what came before the deadline; closing the
    pipe before the writer has finished would make its write fail."""
    deadline = time.monotonic() + seconds
    text = b""
    while not text.endswith(b"\n"):
        ready, _, _ = select.select([descriptor], [], [], max(0, deadline - time.monotonic()))
        chunk = os.read(descriptor, 64) if ready else b""
        if not chunk:
            break
        text += chunk
    return text.decode(errors="replace").strip()


class Session:
    """A private X server and the environment for the programs under it."""

    def __init__(self, folder):
        self.folder = folder
        self.environment = dict(os.environ)
        for name in ("XDG_CURRENT_DESKTOP", "DESKTOP_SESSION", "LC_ALL", "LC_MESSAGES",
                     "DBUS_SESSION_BUS_ADDRESS", "SESSION_MANAGER"):
            self.environment.pop(name, None)
        runtime = os.path.join(folder, "runtime")
        os.mkdir(runtime, 0o700)
        self.environment.update(QT_QPA_PLATFORM="xcb", QT_QPA_PLATFORMTHEME="", LANG="C.UTF-8",
                                LANGUAGE="zh_CN", XDG_RUNTIME_DIR=runtime)
        self.processes = []
        # Services that outlive a scenario, ended with the session.
        self.processes_kept = []
        self.program_log = None
        self.input_method_bus = None
        self.server = self.start_server()
        try:
            self.typist = self.start_typist()
        except OSError:
            self.server.stop()
            raise

    def start_server(self):
        """Xvfb on a free display of its choice, or on $SCRIVANE_BENCH_DISPLAY
        where displays are shared out among users; it tells its number when
        it is ready. It never resets: a reset when the last client leaves
        refuses the next program started in that moment."""
        read_end, write_end = os.pipe()
        display = os.environ.get("SCRIVANE_BENCH_DISPLAY")
        with open(os.path.join(self.folder, "xvfb.log"), "wb") as log_file:
            server = subprocess.Popen(["Xvfb", *([":" + display] if display else []), "-displayfd", str(write_end),
                                       "-screen", "0", "1280x1024x24", "-nolisten", "tcp", "-noreset"],
                                      pass_fds=(write_end,), stdout=log_file, stderr=log_file,
                                      stdin=subprocess.DEVNULL)
        os.close(write_end)
        number = read_line(read_end, SPARE_SECONDS_FOR_UI)
        os.close(read_end)
        watched = Watched(server)
        if not number.isdigit():
            watched.stop()
            raise BenchError("the X server did not start")
        self.environment["DISPLAY"] = ":" + number
        return watched

    def start_input_method(self):
        """ibus with its pinyin engine, once per session, with folders of
        its own; programs find it through IBUS_ADDRESS_FILE."""
        if self.input_method_bus:
            return self.input_method_bus
        if not shutil.which("ibus-daemon"):
            raise BenchError("ibus is not installed")
        environment = dict(self.environment, XDG_CONFIG_HOME=os.path.join(self.folder, "ibus-config"))
        with open(os.path.join(self.folder, "ibus.log"), "wb") as log_file:
            daemon = subprocess.Popen(["ibus-daemon", "--replace", "--panel", "disable"], env=environment,
                                      stdout=log_file, stderr=log_file, stdin=subprocess.DEVNULL,
                                      start_new_session=True)
        self.processes_kept.append(Watched(daemon))

        def engine_set():
            subprocess.run(["ibus", "engine", "libpinyin"], env=environment, capture_output=True, timeout=15)
            engine = subprocess.run(["ibus", "engine"], env=environment, capture_output=True, text=True, timeout=15)
            return engine.stdout.strip() == "libpinyin"
        wait_until(SPARE_SECONDS_FOR_UI, "the pinyin input method", engine_set)
        self.input_method_bus = glob.glob(os.path.join(environment["XDG_CONFIG_HOME"], "ibus", "bus", "*"))[0]
        return self.input_method_bus

    def start(self, command, home, input_method=False, extra_environment=None):
        # A fresh home also gives a fresh state folder for recovery records.
        environment = dict(self.environment, HOME=home, XDG_CONFIG_HOME=os.path.join(home, "config"),
                           **(extra_environment or {}))
        if input_method:
            environment.update(QT_IM_MODULE="ibus", IBUS_ADDRESS_FILE=self.start_input_method())
        self.program_log = os.path.join(home, "program.log")
        with open(self.program_log, "wb") as log_file:
            process = subprocess.Popen(command, env=environment, stdout=log_file, stderr=log_file,
                                       stdin=subprocess.DEVNULL)
        watched = Watched(process)
        self.processes.append(watched)
        return watched

    def xdotool(self, *arguments):
        result = subprocess.run(["xdotool", *arguments], env=self.environment, capture_output=True,
                                text=True, timeout=15)
        return result.stdout.strip()

    def start_typist(self):
        """One xdotool reading commands line by line, so that a key reaches
        the program within a few milliseconds of the timer's start (starting
        xdotool itself takes tens of milliseconds on a busy machine)."""
        return subprocess.Popen(["stdbuf", "-oL", "xdotool", "-"], env=self.environment, text=True,
                                stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)

    def send(self, command):
        self.typist.stdin.write(command + "\n")
        self.typist.stdin.flush()

    def sync(self):
        """Waits until the typist has carried out every command sent."""
        self.send("getmouselocation")
        ready, _, _ = select.select([self.typist.stdout], [], [], SPARE_SECONDS_FOR_UI)
        if not ready or not self.typist.stdout.readline():
            raise TimedOut("xdotool did not carry out its commands")

    def keys(self, *names, delay=60):
        self.send("key --delay %d %s" % (delay, " ".join(names)))

    def type_text(self, text):
        self.send("type --delay 100 " + text)

    def visible_window(self, caption):
        ids = self.xdotool("search", "--onlyvisible", "--name", "^%s$" % re.escape(caption)).split()
        return ids[0] if ids else None

    def focus(self, caption):
        self.sync()
        wait_until(SPARE_SECONDS_FOR_UI, 'the window "%s"' % caption, lambda: self.visible_window(caption))
        window = self.visible_window(caption)
        self.xdotool("windowfocus", "--sync", window)
        return window

    def wait_gone(self, caption):
        self.sync()
        wait_until(SPARE_SECONDS_FOR_UI, 'the window "%s" to close' % caption,
                   lambda: not self.visible_window(caption))

    def stop_programs(self):
        for watched in self.processes:
            try:
                watched.stop()
            except Exception as error:  # cleanup goes on for the others
                log("could not stop process %d: %s" % (watched.pid, error))
        self.processes = []

    def stop_all(self):
        if self.typist:
            self.typist.kill()
            self.typist.wait(timeout=10)
            self.typist = None
        self.stop_programs()
        for watched in self.processes_kept:
            try:
                os.killpg(watched.pid, signal.SIGTERM)
                watched.process.wait(timeout=10)
            except (OSError, subprocess.TimeoutExpired) as error:
                log("could not stop process %d: %s" % (watched.pid, error))
        self.processes_kept = []
        if self.server:
            self.server.stop()
            self.server = None


class Measure:
    def __init__(self, wall_ms, cpu_ms, peak_mb, window_ms=float("nan")):
        self.wall_ms, self.cpu_ms, self.peak_mb, self.window_ms = wall_ms, cpu_ms, peak_mb, window_ms


class Program:
    """A running editor whose operations are timed until it is idle again."""

    def __init__(self, session, watched, limit):
        self.session = session
        self.watched = watched
        self.limit = limit

    def wait_idle(self, start, ready=lambda: True):
        """The time of the last CPU use before a quiet settle window, once the
        ready condition (checked every tenth of a second) holds."""
        watched = [self.watched, self.session.server]
        before = [w.cpu_ns() for w in watched]
        main_before = self.watched.main_thread_ns()
        last_busy = start
        self.last_window_busy = start
        deadline = start + self.limit
        state = "S"
        is_ready = False
        next_check = start
        while True:
            time.sleep(SAMPLE_SECONDS)
            now = time.monotonic()
            if not self.watched.alive():
                raise BenchError("the program ended")
            if not self.session.server.alive():
                raise BenchError("the X server ended")
            now_ns = [w.cpu_ns() for w in watched]
            main_now = self.watched.main_thread_ns()
            window_settled = now - self.last_window_busy >= SETTLE_SECONDS
            previous_state, state = state, self.watched.main_thread_state()
            # Waiting on the disk (a sync) or a lock, or kept waiting for a
            # core on a busy machine, is not idle; one runnable sample may be
            # the caret.
            waiting = state in ("D", "W") or state == previous_state == "R"
            program_ns, server_ns = (after - earlier for earlier, after in zip(before, now_ns))
            main_ns = main_now - main_before
            window_busy = not window_settled and (waiting or main_ns > NOISE_NS)
            others_busy = program_ns - main_ns > NOISE_NS
            busy = window_busy or others_busy or (not window_settled and server_ns > NOISE_NS)
            before = now_ns
            if window_busy:
                self.last_window_busy = now
            main_before = main_now
            if not is_ready and now >= next_check:
                is_ready = ready()
                next_check = now + 0.1
            if busy:
                last_busy = now
            elif is_ready and now - last_busy >= SETTLE_SECONDS:
                return last_busy
            if now > deadline:
                raise TimedOut("still busy after %d s" % self.limit)

    def settle(self):
        self.wait_idle(time.monotonic())

    def timed(self, action):
        """Runs the action (which sends the key) and measures until idle."""
        self.session.sync()
        self.settle()
        cpu_before = self.watched.cpu_ns()
        start = time.monotonic()
        action()
        end = self.wait_idle(start)
        return Measure((end - start) * 1000, (self.watched.cpu_ns() - cpu_before) / 1e6, self.watched.peak_mb(),
                       (self.last_window_busy - start) * 1000)

    def prepare(self, *names):
        """Keys that open a menu or a dock, sent one at a time, each given
        time to take effect."""
        for name in names:
            self.session.keys(name)
            self.session.sync()
            self.settle()

    def timed_keys(self, *names):
        return self.timed(lambda: self.session.keys(*names, delay=0))

    def worst_of_keys(self, key):
        """The slowest of a few presses; a press slower than a few seconds is
        not repeated, since it could hold the run for many minutes."""
        measures = []
        while len(measures) < KEYS_PER_LATENCY and not any(m.wall_ms > SLOW_KEY_MS for m in measures):
            measures.append(self.timed_keys(key))
        return max(measures, key=lambda measure: measure.wall_ms)


def start_and_wait(session, command, home, caption, limit, input_method=False, extra_environment=None):
    """Starts a program on a document; measures until its window shows the
    document and is idle."""
    start = time.monotonic()
    watched = session.start(command, home, input_method, extra_environment)
    program = Program(session, watched, limit)
    end = program.wait_idle(start, lambda: session.visible_window(caption))
    measure = Measure((end - start) * 1000, watched.cpu_ns() / 1e6, watched.peak_mb(),
                      (program.last_window_busy - start) * 1000)
    session.focus(caption)
    return program, measure


class Results:
    """Rows in the order first recorded; each row keeps the measures of every
    repetition, for Scrivane and for the peer."""

    def __init__(self):
        self.rows = {}

    def add(self, operation, document, wrap, measure, peer=False):
        row = self.rows.setdefault((operation, document, wrap), {"own": [], "peer": []})
        row["peer" if peer else "own"].append(measure)
        log("  %s%s: %.0f ms, window %.0f ms, CPU %.0f ms, peak %.0f MB" % (
            "peer: " if peer else "", operation, measure.wall_ms, measure.window_ms, measure.cpu_ms, measure.peak_mb))


def median_of(measures, field):
    return statistics.median(getattr(measure, field) for measure in measures)


def median_cell(measures, field):
    """The median, or "-" where nothing was measured."""
    measured = [measure for measure in measures if not math.isnan(getattr(measure, field))]
    return "%.0f" % median_of(measured, field) if measured else "-"


def print_table(results, peer_name):
    header = "| %-56s | %-24s | %-4s | %9s | %9s | %9s | %7s | %13s | %13s | %5s |"
    print(header % ("operation", "document", "wrap", "wall ms", "window ms", "CPU ms", "peak MB", peer_name + " ms",
                    peer_name + " MB", "ratio"))
    print("|" + "|".join("-" * width for width in (58, 26, 6, 11, 11, 11, 9, 15, 15, 7)) + "|")
    for (operation, document, wrap), row in results.rows.items():
        own, peer = row["own"], row["peer"]
        cells = [median_cell(own, field) for field in ("wall_ms", "window_ms", "cpu_ms", "peak_mb")]
        peer_cells = ["%.0f" % median_of(peer, field) if peer else "-" for field in ("wall_ms", "peak_mb")]
        ratio = "-"
        if own and peer and median_of(peer, "wall_ms") > 0:
            ratio = "%.2f" % (median_of(own, "wall_ms") / median_of(peer, "wall_ms"))
        print(header % (operation, document, wrap, *cells, *peer_cells, ratio))
    sys.stdout.flush()


class Bench:
    def __init__(self, session, scrivane, folder, limit, results):
        self.session = session
        self.scrivane = scrivane
        self.folder = folder
        self.limit = limit
        self.results = results
        self.geometry = None
        self.run = 0
        self.failures = []
        self.peer_answers = []

    def fresh_folder(self, name):
        self.run += 1
        path = os.path.join(self.folder, "%s-%d" % (name, self.run))
        os.mkdir(path)
        return path

    def start_scrivane(self, document, wrap, record=None, input_method=False, environment=None):
        """Scrivane copied into a folder of its own, so that its settings file
        beside it is fresh: the first-run settings (word wrap on), or word wrap
        off in a prepared one with the first run's window placement."""
        home = self.fresh_folder("scrivane")
        executable = os.path.join(home, "scrivane")
        shutil.copy(self.scrivane, executable)
        if not wrap:
            settings = "[Other]\r\nWordWrapChecked=0\r\n"
            if self.geometry:
                settings = "[MainForm]\r\nLeft=%d\r\nTop=%d\r\nwidth=%d\r\nHeight=%d\r\n\r\n" % self.geometry + settings
            with open(os.path.join(home, "Scrivane.ini"), "wb") as file:
                file.write(settings.encode())
        copy = os.path.join(home, os.path.basename(document.path))
        shutil.copy(document.path, copy)
        caption = os.path.basename(copy) + " - Scrivane"
        program, measure = start_and_wait(self.session, [executable, copy], home, caption, self.limit,
                                          input_method,
                                          dict(environment or {}, **({"SCRIVANE_NO_RECOVERY": "1"}
                                                                     if record is False else {})))
        if wrap and self.geometry is None:
            self.geometry = self.window_geometry(caption)
        return program, measure, copy, caption

    def window_geometry(self, caption):
        values = dict(line.split("=") for line in self.session.xdotool(
            "getwindowgeometry", "--shell", self.session.visible_window(caption)).split())
        return tuple(int(values[key]) for key in ("X", "Y", "WIDTH", "HEIGHT"))

    def recorder(self, document, wrap, peer=False, record=None):
        label = "on" if wrap else "off"
        name = document.label if record is None else "%s, record %s" % (document.label, "on" if record else "off")
        return lambda operation, measure: self.results.add(operation, name, label, measure, peer)

    def replace_every_line(self, program, record, document):
        """Replace All of "行", which every line holds once, by "line"."""
        session = self.session
        session.keys("ctrl+h")
        session.focus("替换")
        session.type_text("行")
        session.keys("Tab")
        session.type_text("line")
        record("replace all (%d replacements)" % document.lines, program.timed_keys("alt+a"))

    def scrivane_on_lines(self, document, wrap, recording):
        """Open, navigate, type, toggle word wrap, Go To, Replace All, save,
        join into one line and type there."""
        record = self.recorder(document, wrap, record=recording)
        program, measure, path, caption = self.start_scrivane(document, wrap, recording)
        session = self.session
        record("open (file given at start)", measure)
        record("go to the end (Ctrl+End)", program.timed_keys("ctrl+End"))
        record("keystroke at the end (worst of %d)" % KEYS_PER_LATENCY, program.worst_of_keys("x"))
        record("scroll step at the end (Page Up, worst of %d)" % KEYS_PER_LATENCY, program.worst_of_keys("Prior"))
        if not wrap:  # Go To is disabled while word wrap is on
            session.keys("ctrl+g")
            session.focus("转到指定行")
            session.keys("ctrl+a")
            session.type_text(str(document.lines // 2))
            record("go to the middle line (Go To)", program.timed_keys("Return"))
            session.wait_gone("转到指定行")
            session.focus(caption)
        for toggle in ("off", "on") if wrap else ("on", "off"):
            program.prepare("alt+o")
            record("word wrap %s (Format menu)" % toggle, program.timed_keys("w"))
        record("go to the start (Ctrl+Home)", program.timed_keys("ctrl+Home"))
        record("scroll step at the start (Page Down, worst of %d)" % KEYS_PER_LATENCY, program.worst_of_keys("Next"))
        self.replace_every_line(program, record, document)
        # Without a window manager nothing gives a window back its focus when
        # the progress window of a long command closes: keys, and Alt with a
        # menu's letter above all, would go astray.
        session.focus("替换")
        session.keys("Escape")
        session.wait_gone("替换")
        session.focus(caption)
        record("save (Ctrl+S)", program.timed_keys("ctrl+s"))
        expect_file(path, lambda head: "line" in head and "行" not in head, "the replacements saved")
        session.focus(caption)
        program.prepare("alt+t", "c", "i")
        record("join into one line (Tools menu)", program.timed_keys("Return"))
        session.focus(caption)
        record("save the joined line (Ctrl+S)", program.timed_keys("ctrl+s"))
        expect_file(path, lambda head: "\r\n" not in head, "the joined line saved")
        session.focus(caption)
        record("go to the end of the joined line (Ctrl+End)", program.timed_keys("ctrl+End"))
        record("keystroke at the end of the joined line (worst of %d)" % KEYS_PER_LATENCY,
               program.worst_of_keys("x"))

    def find_the_middle(self, program, record, caption, text):
        """Finds the text with the Find dialog and leaves the caret after it."""
        session = self.session
        session.keys("ctrl+f")
        session.focus("查找")
        session.type_text(text)
        record("find the middle of the line (Find dialog)", program.timed_keys("Return"))
        session.focus("查找")
        session.keys("Escape")
        session.wait_gone("查找")
        session.focus(caption)
        session.keys("Right")

    def scrivane_on_one_line(self, document, wrap, recording):
        """Open, find the middle and type there, then at the end."""
        record = self.recorder(document, wrap, record=recording)
        program, measure, path, caption = self.start_scrivane(document, wrap, recording)
        record("open (file given at start)", measure)
        self.find_the_middle(program, record, caption, "%07d" % (document.lines // 2))
        record("keystroke in the middle (worst of %d)" % KEYS_PER_LATENCY, program.worst_of_keys("x"))
        record("word step in the middle (Ctrl+Right, worst of %d)" % KEYS_PER_LATENCY,
               program.worst_of_keys("ctrl+Right"))
        record("go to the end (Ctrl+End)", program.timed_keys("ctrl+End"))
        record("keystroke at the end (worst of %d)" % KEYS_PER_LATENCY, program.worst_of_keys("x"))

    def scrivane_on_chinese_line(self, document, wrap, recording):
        """Word steps where the dictionary divides a long run of Chinese:
        in the middle of the line and back from its end."""
        record = self.recorder(document, wrap, record=recording)
        program, measure, _, caption = self.start_scrivane(document, wrap, recording)
        record("open (file given at start)", measure)
        self.find_the_middle(program, record, caption, MIDDLE_MARK)
        record("word step in the middle (Ctrl+Right, worst of %d)" % KEYS_PER_LATENCY,
               program.worst_of_keys("ctrl+Right"))
        record("go to the end (Ctrl+End)", program.timed_keys("ctrl+End"))
        record("word step back at the end (Ctrl+Left, worst of %d)" % KEYS_PER_LATENCY,
               program.worst_of_keys("ctrl+Left"))

    def scrivane_composing(self, document, wrap, recording):
        """Typing at the end through the pinyin input method: Space, which
        the input method lets through, and the keys of a composition, each
        of which changes the text shown inline."""
        record = self.recorder(document, wrap, record=recording)
        program, _, _, _ = self.start_scrivane(document, wrap, recording, input_method=True)
        program.timed_keys("ctrl+End")
        record("keystroke through the input method at the end (Space, worst of %d)" % KEYS_PER_LATENCY,
               program.worst_of_keys("space"))
        program.prepare("n")
        measures = [program.timed_keys(key) for key in ("i", "h", "a", "o")]
        record("keystroke during a composition at the end (pinyin, worst of 4)",
               max(measures, key=lambda measure: measure.wall_ms))
        program.prepare("Escape")

    def floors(self, document):
        """What no editor can beat on the document, measured in the same
        run: iconv decoding it to UTF-16, and filling fresh memory of the
        size of its UTF-16 text (on a virtual machine the first touch of
        memory can cost more than the decoding)."""
        record = self.recorder(document, True)
        commands = [("floor: iconv -f UTF-8 -t UTF-16LE", ["iconv", "-f", "UTF-8", "-t", "UTF-16LE", document.path]),
                    ("floor: fill fresh memory of the UTF-16 size (dd)",
                     ["dd", "if=/dev/zero", "of=/dev/null", "bs=%d" % document.utf16_bytes, "count=1"])]
        for operation, command in commands:
            record(operation, timed_command([command]))

    def scrivane_on_huge(self, document, wrap, recording):
        """A document of a gigabyte or a few hundred megabytes: open, type at
        the end, page down at the start, save, Replace All."""
        record = self.recorder(document, wrap, record=recording)
        program, measure, _, _ = self.start_scrivane(document, wrap, recording)
        record("open (file given at start)", measure)
        record("go to the end (Ctrl+End)", program.timed_keys("ctrl+End"))
        record("keystroke at the end (worst of %d)" % KEYS_PER_LATENCY, program.worst_of_keys("x"))
        record("go to the start (Ctrl+Home)", program.timed_keys("ctrl+Home"))
        record("scroll step at the start (Page Down, worst of %d)" % KEYS_PER_LATENCY, program.worst_of_keys("Next"))
        record("save (Ctrl+S)", program.timed_keys("ctrl+s"))
        self.replace_every_line(program, record, document)

    def encoding_floors(self, document, save):
        """iconv (and uconv, ICU's converter, for GB18030) decoding the file
        to UTF-16; with save, iconv encoding the text back from UTF-16 into
        a file of the encoding, and that file synced."""
        record = self.recorder(document, True)
        decoders = [("iconv", ["iconv", "-f", document.encoding, "-t", "UTF-16LE", document.path])]
        if document.encoding == "GB18030":
            decoders.append(("uconv", ["uconv", "-f", "gb18030", "-t", "utf-16le", document.path]))
        for name, command in decoders:
            record("floor: %s decoding to UTF-16" % name, timed_command([command]))
        if not save:
            return
        text = os.path.join(self.folder, "text.utf16")
        written = os.path.join(self.folder, "written")
        subprocess.run(["iconv", "-f", document.encoding, "-t", "UTF-16LE", "-o", text, document.path], check=True)
        os.sync()
        try:
            record("floor: iconv encoding to a file + sync",
                   timed_command([["iconv", "-f", "UTF-16LE", "-t", document.encoding, "-o", written, text],
                                  ["sync", written]]))
        finally:
            for path in (text, written):
                if os.path.exists(path):
                    os.remove(path)

    def scrivane_encoded(self, document, save):
        """Open in the document's locale; with save, a keystroke at the end
        and Ctrl+S, which writes the document's encoding again."""
        record = self.recorder(document, True)
        environment = {"LANG": document.locale, "LANGUAGE": document.locale.split(".")[0]}
        program, measure, _, _ = self.start_scrivane(document, True, environment=environment)
        record("open (file given at start)", measure)
        if not save:
            return
        program.timed_keys("ctrl+End")
        record("keystroke at the end (worst of %d)" % KEYS_PER_LATENCY, program.worst_of_keys("x"))
        record("save (Ctrl+S)", program.timed_keys("ctrl+s"))

    def featherpad_answer(self, document):
        """FeatherPad on a large document: its figures when it shows the
        document, else the windows it shows instead."""
        home = self.fresh_folder("featherpad")
        copy = os.path.join(home, os.path.basename(document.path))
        shutil.copy(document.path, copy)
        start = time.monotonic()
        watched = self.session.start(["featherpad", copy], home)
        program = Program(self.session, watched, self.limit)
        end = program.wait_idle(start, lambda: self.session.visible_window(copy) or
                                self.session.xdotool("search", "--onlyvisible", "--pid", str(watched.pid)))
        if self.session.visible_window(copy):
            self.recorder(document, True, peer=True)("open (file given at start)",
                                                     Measure((end - start) * 1000, watched.cpu_ns() / 1e6,
                                                             watched.peak_mb()))
            return
        windows = self.session.xdotool("search", "--onlyvisible", "--pid", str(watched.pid)).split()
        names = [self.session.xdotool("getwindowname", window) for window in windows]
        self.peer_answers.append("FeatherPad on %s: the document not shown after %.1f s; its windows: %s" % (
            document.label, end - start, "; ".join('"%s"' % name for name in names) or "none"))
        screenshot = os.path.join(FAILURES_FOLDER, "featherpad-%s.png" % document.label.replace(" ", "-"))
        os.makedirs(FAILURES_FOLDER, exist_ok=True)
        subprocess.run(["import", "-window", "root", screenshot], env=self.session.environment,
                       capture_output=True, timeout=30)

    def featherpad(self, document, replace):
        """FeatherPad with its default settings (word wrap on): open, and
        Replace All through its replace dock (Ctrl+R, then F10)."""
        record = self.recorder(document, True, peer=True)
        home = self.fresh_folder("featherpad")
        copy = os.path.join(home, os.path.basename(document.path))
        shutil.copy(document.path, copy)
        program, measure = start_and_wait(self.session, ["featherpad", copy], home, copy, self.limit)
        record("open (file given at start)", measure)
        if replace:
            program.prepare("ctrl+r")
            self.session.type_text("行")
            program.prepare("Tab")
            self.session.type_text("line")
            record("replace all (%d replacements)" % document.lines, program.timed_keys("F10"))
            wait_until(SPARE_SECONDS_FOR_UI, "FeatherPad to show the document modified",
                       lambda: self.session.visible_window("*" + copy))

    def attempt(self, description, scenario, *arguments):
        """A scenario that fails or times out leaves its remaining rows empty
        and a screenshot; the others still run."""
        log(description)
        try:
            scenario(*arguments)
        except (BenchError, subprocess.TimeoutExpired, OSError) as error:
            log("%s: %s" % (description, error))
            if self.session.program_log:
                with open(self.session.program_log, errors="replace") as program_log:
                    log("".join("program: " + line for line in program_log.readlines()[-20:]))
            os.makedirs(FAILURES_FOLDER, exist_ok=True)
            screenshot = os.path.join(FAILURES_FOLDER, "failure-%d.png" % self.run)
            subprocess.run(["import", "-window", "root", screenshot], env=self.session.environment,
                           capture_output=True, timeout=30)
            log("screenshot: " + screenshot)
            self.failures.append("%s: %s" % (description, error))
        finally:
            self.session.stop_programs()


def timed_command(commands):
    """Runs the commands one after the other; their wall and CPU time."""
    before = os.times()
    start = time.monotonic()
    for command in commands:
        subprocess.run(command, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=True)
    wall_ms = (time.monotonic() - start) * 1000
    after = os.times()
    cpu_ms = ((after.children_user - before.children_user) + (after.children_system - before.children_system)) * 1000
    return Measure(wall_ms, cpu_ms, float("nan"))


def expect_file(path, predicate, description):
    def written():
        # Line breaks as they are on disk, not translated.
        with open(path, encoding="utf-8", errors="replace", newline="") as file:
            return predicate(file.read(4096))
    wait_until(SPARE_SECONDS_FOR_UI, description, written)


def bench_huge(bench, folder, arguments, peer, results):
    """The 1 GB document (open, keystroke, Page Down, save, Replace All) and
    the 200 MB one (the same), each after the floors measured on it, with
    the first-run settings; FeatherPad's answer to both."""
    for megabytes in (1024, 200):
        document = Document(folder, "doc-%dmb.txt" % megabytes, megabytes, arguments.scale, False)
        for repetition in range(arguments.repeat):
            bench.attempt("floors, %s, run %d" % (document.label, repetition + 1), bench.floors, document)
            bench.attempt("Scrivane, %s, run %d" % (document.label, repetition + 1), bench.scrivane_on_huge,
                          document, True, None)
        if peer:
            bench.attempt("FeatherPad, %s" % document.label, bench.featherpad_answer, document)
        os.remove(document.path)
    print_table(results, "FeatherPad" if peer else "peer")
    for answer in bench.peer_answers:
        print(answer)
    for failure in bench.failures:
        print("Not measured to the end (the operation after the last row shown): " + failure)
    return 1 if bench.failures else 0


def print_ratios(results, document, floors, save):
    """Scrivane's medians against the floors' on one document."""
    def median(operation, field="wall_ms"):
        row = results.rows.get((operation, document.label, "on"))
        return median_of(row["own"], field) if row and row["own"] else float("nan")
    opened = median("open (file given at start)")
    for floor in floors:
        print("%s: open %.0f ms / %s %.0f ms = %.2fx" % (
            document.label, opened, floor, median("floor: %s decoding to UTF-16" % floor),
            opened / median("floor: %s decoding to UTF-16" % floor)))
    peak = median("open (file given at start)", "peak_mb")
    print("%s: peak after open %.0f MB / UTF-16 text %.0f MB = %.2fx" % (
        document.label, peak, document.utf16_bytes / 2**20, peak * 2**20 / document.utf16_bytes))
    if save:
        saved = median("save (Ctrl+S)")
        floor = median("floor: iconv encoding to a file + sync")
        before = median("keystroke at the end (worst of %d)" % KEYS_PER_LATENCY, "peak_mb")
        after = median("save (Ctrl+S)", "peak_mb")
        print("%s: save %.0f ms / iconv to a file + sync %.0f ms = %.2fx; peak %.0f MB before the save, "
              "%.0f MB after it = %.2fx" % (document.label, saved, floor, saved / floor, before, after, after / before))


def bench_encodings(bench, folder, arguments, results):
    """Files in legacy encodings and UTF-16 without a signature, opened in
    the locale of their users, and 1 GB saved, each after its floors."""
    chinese, western = prose_line(CHINESE_PROSE), prose_line(WESTERN_PROSE)
    documents = [(64, "GB18030", chinese, "zh_CN.UTF-8", False), (256, "CP1252", western, "en_US.UTF-8", False),
                 (64, "UTF-16LE", sample_line, "zh_CN.UTF-8", False), (1024, "GB18030", chinese, "zh_CN.UTF-8", True),
                 (1024, "UTF-8", sample_line, "zh_CN.UTF-8", True)]
    summaries = []
    for megabytes, encoding, lines_of, locale, save in documents:
        log("writing the %d MB %s document" % (megabytes, encoding))
        document = EncodedDocument(folder, "doc-%dmb-%s.txt" % (megabytes, encoding.lower()), megabytes,
                                   arguments.scale, encoding, lines_of, locale)
        for repetition in range(arguments.repeat):
            bench.attempt("floors, %s, run %d" % (document.label, repetition + 1), bench.encoding_floors,
                          document, save)
            bench.attempt("Scrivane, %s, run %d" % (document.label, repetition + 1), bench.scrivane_encoded,
                          document, save)
        os.remove(document.path)
        summaries.append((document, ["iconv", "uconv"] if encoding == "GB18030" else ["iconv"], save))
    print_table(results, "peer")
    for document, floors, save in summaries:
        print_ratios(results, document, floors, save)
    for failure in bench.failures:
        print("Not measured to the end (the operation after the last row shown): " + failure)
    return 1 if bench.failures else 0


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("scrivane", help="the built scrivane executable")
    parser.add_argument("--repeat", type=int, default=1, help="runs of every scenario (the median is shown)")
    parser.add_argument("--scale", type=float, default=float(os.environ.get("SCRIVANE_BENCH_SCALE", "1")),
                        help="document size factor: 1 for 64 MB / 16 MB")
    parser.add_argument("--limit", type=float, default=300, help="seconds an operation may take")
    parser.add_argument("--only", choices=("composition", "huge", "lines", "words", "encodings"),
                        help="run only the rows of typing during a composition, of the 1 GB and 200 MB documents, "
                             "of the 64 MB document of lines, of word steps in the 16 MB Chinese line, "
                             "or of the documents in other encodings")
    parser.add_argument("--record", choices=("on", "off", "both"), default="on",
                        help="with the recovery record, without it, or both side by side")
    parser.add_argument("--wrap", choices=("on", "off", "both"), default="both", help="word wrap in the scenarios")
    parser.add_argument("--no-peer", action="store_true", help="leave FeatherPad out")
    arguments = parser.parse_args()
    choices = {"on": (True,), "off": (False,), "both": (True, False)}

    folder = tempfile.mkdtemp(prefix="scrivane-window-bench-")
    session = None
    signal.signal(signal.SIGTERM, lambda *_: sys.exit("interrupted"))
    signal.signal(signal.SIGHUP, lambda *_: sys.exit("interrupted"))
    try:
        log("writing the documents")
        session = Session(folder)
        results = Results()
        bench = Bench(session, os.path.abspath(arguments.scrivane), folder, arguments.limit, results)
        peer = None if arguments.no_peer else shutil.which("featherpad")
        if arguments.only == "huge":
            return bench_huge(bench, folder, arguments, peer, results)
        if arguments.only == "encodings":
            return bench_encodings(bench, folder, arguments, results)
        lines = Document(folder, "doc-64mb.txt", 64, arguments.scale, False)
        one_line = Document(folder, "single-line-16mb.txt", 16, arguments.scale, True)
        chinese = Document(folder, "chinese-line-16mb.txt", 16, arguments.scale, True, chinese=True)
        scenarios = {None: [(lines, bench.scrivane_on_lines), (one_line, bench.scrivane_on_one_line),
                            (chinese, bench.scrivane_on_chinese_line), (lines, bench.scrivane_composing)],
                     "lines": [(lines, bench.scrivane_on_lines)],
                     "words": [(chinese, bench.scrivane_on_chinese_line)],
                     "composition": [(lines, bench.scrivane_composing)]}[arguments.only]
        if arguments.only:
            peer = None
        # The rows say whether the record was kept unless it was, as always.
        recordings = {"on": (None,), "off": (False,), "both": (True, False)}[arguments.record]
        for repetition in range(arguments.repeat):
            for wrap in choices[arguments.wrap]:
                for document, scenario in scenarios:
                    for recording in recordings:
                        bench.attempt("Scrivane, %s, word wrap %s, record %s, run %d" % (
                            document.label, "on" if wrap else "off", "off" if recording is False else "on",
                            repetition + 1), scenario, document, wrap, recording)
            if peer:
                bench.attempt("FeatherPad, %s, run %d" % (lines.label, repetition + 1), bench.featherpad, lines, True)
                bench.attempt("FeatherPad, %s, run %d" % (one_line.label, repetition + 1), bench.featherpad,
                              one_line, False)
        print_table(results, "FeatherPad" if peer else "peer")
        if not peer and not arguments.only:
            print("FeatherPad is not installed: no peer figures.")
        for failure in bench.failures:
            print("Not measured to the end (the operation after the last row shown): " + failure)
        return 1 if bench.failures else 0
    finally:
        if session:
            session.stop_all()
        shutil.rmtree(folder, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
