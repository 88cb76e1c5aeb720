#!/usr/bin/env python3
"""What Orca says while keys are pressed in a program: a real screen reader under a private X server.

  orca_speak.py [--lang C.UTF-8] [--keys "Down,End,type:abc,ctrl+Right"] [--text FILE_TEXT] [--pause S]
                -- PROGRAM [ARGS...]

Starts Xvfb (-noreset), openbox, a private D-Bus session bus with the AT-SPI bus, Orca (braille off, its speech sent
to speech-dispatcher's dummy module, so no sound device is needed), then PROGRAM with a file holding FILE_TEXT
("\\n" stands for a line break; default: two lines of Chinese and ASCII), presses the keys with xdotool (--pause
seconds apart; "type:xyz" types text; "ctrl+Right" holds Control a second around Right, "KP_Insert+KP_Enter KP_Enter"
Orca's modifier around a double press) and prints each utterance from Orca's debug log ("SPEECH OUTPUT"), one a
line after the key it followed: its number (from 1), the key and the utterance, separated by tabs. Key 0, "start",
is what Orca says before the first key (its own start message, then the window getting the focus); the last,
"end", what it says as it quits.
ORCA_SPEAK_KEEP=1 keeps the work folder (Orca's whole debug log, the X server's and the program's output) and names
it. Needs: xvfb openbox xdotool orca speech-dispatcher dbus-daemon at-spi2-core. Every process it starts is ended.
"""
import argparse
import datetime
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time

SPEECH = re.compile(r"^(\d\d):(\d\d):(\d\d\.\d+) - SPEECH OUTPUT: '(.*)' ?\{")


def display_number(pipe):
    """The display number Xvfb writes to its -displayfd, read through its newline: Xvfb writes the number and the
    newline in two writes, and ends ("Cannot write display number to fd") when the pipe was closed between them."""
    number = b""
    while not number.endswith(b"\n"):
        chunk = os.read(pipe, 32)
        if not chunk:
            sys.exit("the X server did not start (ORCA_SPEAK_KEEP=1 keeps its log)")
        number += chunk
    return number.decode().strip()


def start_x_server(work):
    reader, writer = os.pipe()
    xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(writer), "-screen", "0", "1280x1024x24", "-nolisten", "tcp",
                             "-noreset"], pass_fds=[writer], stderr=open(os.path.join(work, "xvfb.log"), "w"))
    os.close(writer)
    try:
        return xvfb, ":" + display_number(reader)
    finally:
        os.close(reader)


def start_bus(env):
    bus = subprocess.Popen(["dbus-daemon", "--session", "--nofork", "--print-address=1"], stdout=subprocess.PIPE,
                           stderr=subprocess.DEVNULL, env=env)
    env["DBUS_SESSION_BUS_ADDRESS"] = bus.stdout.readline().decode().strip()
    launcher = subprocess.Popen(["/usr/libexec/at-spi-bus-launcher", "--launch-immediately"], env=env,
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    time.sleep(1.5)
    env.update(QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", QT_ACCESSIBILITY="1")
    return [launcher, bus]


def seconds_of_day(moment):
    return moment.hour * 3600 + moment.minute * 60 + moment.second + moment.microsecond / 1e6


def utterances(log, sent):
    """Orca's utterances, each after the last key sent before it (its log's times are the time of day)."""
    said = []
    first = sent[0][0] if sent else 0.0
    with open(log, errors="replace") as lines:
        for line in lines:
            match = SPEECH.match(line)
            if not match:
                continue
            at = int(match.group(1)) * 3600 + int(match.group(2)) * 60 + float(match.group(3))
            if at < first - 43200:  # past midnight
                at += 86400
            step = len([moment for moment, _ in sent if moment <= at])
            said.append((step, sent[step - 1][1] if step else "start", match.group(4).strip()))
    return said


def press(xdotool, key):
    """A key with its modifiers held a moment, as a hand holds them: Orca takes the modifiers of the last key event
    it has seen when it hears the caret move, so a modifier let go at once turns a word step into a character's."""
    *modifiers, name = key.split("+")
    if not modifiers:
        xdotool("key", name)
        return
    held = "+".join(modifiers)
    xdotool("keydown", held, "key", *name.split(), "sleep", "1", "keyup", held)


def end_speech_dispatcher(work):
    """Orca started speech-dispatcher in this work folder, which its command line names."""
    for pid in subprocess.run(["pgrep", "-f", work], capture_output=True, text=True).stdout.split():
        try:
            if work in open(f"/proc/{pid}/cmdline").read():
                os.kill(int(pid), signal.SIGKILL)
        except OSError:
            pass


def speak(program, keys, text, lang, pause, settle=6.0):
    work = tempfile.mkdtemp(prefix="orca-speak-")
    home = os.path.join(work, "home")
    os.makedirs(os.path.join(home, ".config", "speech-dispatcher"))
    # speech-dispatcher's dummy module: Orca's speech calls return at once without a sound device
    with open(os.path.join(home, ".config", "speech-dispatcher", "speechd.conf"), "w") as conf:
        conf.write('AudioOutputMethod "pulse"\nDefaultModule dummy\nAddModule "dummy" "sd_dummy" ""\nTimeout 5\n')
    path = os.path.join(work, "speak.txt")
    with open(path, "w", encoding="utf-8") as document:
        document.write(text)
    xvfb, display = start_x_server(work)
    env = dict(os.environ, DISPLAY=display, HOME=home, LANG=lang, LC_ALL=lang, LANGUAGE="",
               XDG_CONFIG_HOME=os.path.join(home, ".config"), XDG_RUNTIME_DIR=work, GSETTINGS_BACKEND="memory")
    env.pop("QT_QPA_PLATFORM", None)
    procs = [xvfb]
    try:
        procs.append(subprocess.Popen(["openbox"], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL))
        time.sleep(1.0)
        procs += start_bus(env)
        log = os.path.join(work, "orca.log")
        orca = subprocess.Popen(["orca", "--debug-file", log, "-d", "braille"], env=env, stdout=subprocess.DEVNULL,
                                stderr=subprocess.DEVNULL)
        procs.append(orca)
        time.sleep(settle)
        sent = []
        with open(os.path.join(work, "program.log"), "w") as program_log:
            app = subprocess.Popen([*program, path], env=env, stdout=program_log, stderr=subprocess.STDOUT, cwd=work)
        procs.append(app)
        time.sleep(settle)

        def xdotool(*arguments):
            return subprocess.run(["xdotool", *arguments], env=env, capture_output=True, text=True).stdout.strip()

        windows = xdotool("search", "--onlyvisible", "--pid", str(app.pid), "--name", ".").split()
        if windows:
            xdotool("windowactivate", "--sync", windows[0])
        time.sleep(2.0)
        for key in keys:
            sent.append((seconds_of_day(datetime.datetime.now()), key))
            if key.startswith("type:"):
                xdotool("type", "--delay", "150", key[5:])
            else:
                press(xdotool, key)
            time.sleep(pause)
        alive = app.poll() is None
        time.sleep(settle)
        sent.append((seconds_of_day(datetime.datetime.now()), "end"))  # Orca works through its event queue behind the keys
        # Orca writes its log through a buffer, whole only once it has quit. It hears the signal only when its
        # event loop next runs Python, which a key it hears makes it do.
        orca.send_signal(signal.SIGINT)
        time.sleep(0.5)
        xdotool("key", "shift")
        try:
            orca.wait(30)
        except subprocess.TimeoutExpired:
            orca.kill()
            print("Orca did not quit: the end of its log may be missing", file=sys.stderr)
        said = utterances(log, sent)
        if not alive:
            said.append((len(sent), "end", f"(the program ended with status {app.returncode})"))
        return said, alive
    finally:
        for process in reversed(procs):
            try:
                process.terminate()
                process.wait(5)
            except subprocess.TimeoutExpired:
                process.kill()
        end_speech_dispatcher(work)
        if os.environ.get("ORCA_SPEAK_KEEP"):
            print(f"Kept: {work}", file=sys.stderr)
        else:
            shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    parser = argparse.ArgumentParser()
    parser.add_argument("--lang", default="C.UTF-8")
    parser.add_argument("--keys", default="Down,End,type:abc,BackSpace,shift+Home,ctrl+Home,Right,ctrl+Right")
    parser.add_argument("--text", default="第一行 first line\n你好世界 second\n")
    parser.add_argument("--pause", type=float, default=2.5, help="seconds between keys")
    parser.add_argument("program", nargs=argparse.REMAINDER)
    arguments = parser.parse_args()
    program = arguments.program[1:] if arguments.program[:1] == ["--"] else arguments.program
    said, alive = speak(program, arguments.keys.split(","), arguments.text.replace("\\n", "\n"), arguments.lang,
                        arguments.pause)
    for step, key, utterance in said:
        print("%d\t%s\t%s" % (step, key, utterance))
    if not alive:
        print("the program ended before the last key", file=sys.stderr)
        sys.exit(1)
