#!/usr/bin/python3
"""A screen reader's view of Scrivane over AT-SPI, as Orca uses it.

  atspi_client.py listen LOG   logs the text events of every application,
                               one line each, until ended; "ready" first;
                               keeps LOG.mirror the text of the multi-line
                               text control as those events tell it
  atspi_client.py ask OFFSET   prints the word, sentence, line and character
                               at OFFSET of Scrivane's edit control, each with
                               its offsets and the time the answer took
  atspi_client.py runs OFFSET START END
                               prints the attribute run at OFFSET and the
                               extents of the range START to END, each with
                               the time the answer took
  atspi_client.py insert OFFSET TEXT
                               inserts TEXT at OFFSET through the editable
                               text interface, as dictation tools do
  atspi_client.py text FILE    writes the edit control's whole text to FILE
                               and prints its character count
  atspi_client.py read START END
                               prints the text from START to END, escaped
  atspi_client.py copy START END
                               copies the text from START to END through the
                               editable text interface
  atspi_client.py status       prints the labels of Scrivane's status bar,
                               one a line: role, name and width on the screen
"""
import sys
import time

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi, GLib  # noqa: E402

TEXT_EVENTS = ("object:text-changed:insert", "object:text-changed:delete", "object:text-selection-changed")
# A label's new text, as Qt's labels announce it: the source's new name.
NAME_EVENT = "object:property-change:accessible-name"


def listen(log_path):
    log = open(log_path, "w", encoding="utf-8")
    mirror = [""]

    def keep_mirror(event, text):
        # Offsets and lengths count characters, as a screen reader's copy of
        # the text does; the length the event carries is Qt's own count.
        if not event.source.get_state_set().contains(Atspi.StateType.MULTI_LINE):
            return
        at = event.detail1
        if event.type.endswith(":insert"):
            mirror[0] = mirror[0][:at] + text + mirror[0][at:]
        elif event.type.endswith(":delete"):
            if mirror[0][at:at + len(text)] != text:
                log.write("MISMATCH deleting %r at %d from %r\n" % (text, at, mirror[0][at:at + len(text)]))
            mirror[0] = mirror[0][:at] + mirror[0][at + len(text):]
        else:
            return
        with open(log_path + ".mirror", "w", encoding="utf-8", newline="") as out:
            out.write(mirror[0])

    def on_event(event):
        text = event.any_data if isinstance(event.any_data, str) else ""
        if event.type == NAME_EVENT:
            text = event.source.get_name()
        keep_mirror(event, text)
        log.write("%s %d %d %s\n" % (event.type, event.detail1, event.detail2, text[:40].replace("\n", "\\n")
                                     .replace("\r", "\\r")))
        log.flush()

    listener = Atspi.EventListener.new(on_event)
    for event_type in TEXT_EVENTS + (NAME_EVENT,):
        listener.register(event_type)
    log.write("ready\n")
    log.flush()
    Atspi.event_main()


def scrivane_object(role):
    desktop = Atspi.get_desktop(0)
    for index in range(desktop.get_child_count()):
        application = desktop.get_child_at_index(index)
        if application and application.get_name().lower() == "scrivane":
            found = find_role(application, role, 0)
            if found:
                return found
    return None


def find_role(node, role, depth):
    if node.get_role() == role:
        return node
    if depth > 8:
        return None
    for index in range(node.get_child_count()):
        child = node.get_child_at_index(index)
        found = child and find_role(child, role, depth + 1)
        if found:
            return found
    return None


def scrivane_part(role, description):
    Atspi.set_timeout(10000, 15000)
    found = scrivane_object(role)
    if found is None:
        sys.exit("no %s of scrivane on the accessibility bus" % description)
    return found


def scrivane_edit_control():
    return scrivane_part(Atspi.Role.TEXT, "edit control")


def status():
    bar = scrivane_part(Atspi.Role.STATUS_BAR, "status bar")
    for index in range(bar.get_child_count()):
        label = bar.get_child_at_index(index)
        box = label.get_extents(Atspi.CoordType.SCREEN)
        print("%s '%s' %d" % (label.get_role_name(), label.get_name(), box.width))


def insert(offset, text):
    if not Atspi.EditableText.insert_text(scrivane_edit_control(), offset, text, len(text)):
        sys.exit("the insertion was refused")


def ask(offset):
    control = scrivane_edit_control()
    for name in ("WORD_START", "SENTENCE_START", "LINE_START", "CHAR"):
        start = time.monotonic()
        try:
            answer = Atspi.Text.get_text_at_offset(control, offset, getattr(Atspi.TextBoundaryType, name))
        except GLib.Error as error:
            print("%s failed after %.1f s: %s" % (name, time.monotonic() - start, error.message))
            continue
        print("%s %d %d %s %.0f ms" % (name, answer.start_offset, answer.end_offset,
                                      answer.content.replace("\r", "\\r").replace("\n", "\\n"),
                                      (time.monotonic() - start) * 1000))


def whole_text(path):
    control = scrivane_edit_control()
    with open(path, "w", encoding="utf-8", newline="") as out:
        out.write(Atspi.Text.get_text(control, 0, -1))
    print(Atspi.Text.get_character_count(control))


def read(start, end):
    print(Atspi.Text.get_text(scrivane_edit_control(), start, end).replace("\r", "\\r").replace("\n", "\\n"))


def copy(start, end):
    if not Atspi.EditableText.copy_text(scrivane_edit_control(), start, end):
        sys.exit("the copy was refused")


def runs(offset, start, end):
    control = scrivane_edit_control()
    began = time.monotonic()
    _, run_start, run_end = Atspi.Text.get_attribute_run(control, offset, False)
    print("RUN %d %d %.0f ms" % (run_start, run_end, (time.monotonic() - began) * 1000))
    began = time.monotonic()
    box = Atspi.Text.get_range_extents(control, start, end, Atspi.CoordType.SCREEN)
    print("EXTENTS %d %d %.0f ms" % (box.width, box.height, (time.monotonic() - began) * 1000))


if __name__ == "__main__":
    Atspi.init()
    if sys.argv[1] == "listen":
        listen(sys.argv[2])
    elif sys.argv[1] == "runs":
        runs(int(sys.argv[2]), int(sys.argv[3]), int(sys.argv[4]))
    elif sys.argv[1] == "insert":
        insert(int(sys.argv[2]), sys.argv[3])
    elif sys.argv[1] == "text":
        whole_text(sys.argv[2])
    elif sys.argv[1] == "read":
        read(int(sys.argv[2]), int(sys.argv[3]))
    elif sys.argv[1] == "copy":
        copy(int(sys.argv[2]), int(sys.argv[3]))
    elif sys.argv[1] == "status":
        status()
    else:
        ask(int(sys.argv[2]))
