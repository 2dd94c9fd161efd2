#!/usr/bin/env python3
"""The window as a screen reader meets it, through AT-SPI.

atspi_journey.py dump QMEL START-DIRECTORY
    prints the accessible tree of the running program, one object a line.
atspi_journey.py check QMEL START-DIRECTORY
    checks names, roles, descriptions and actions, then presses Start
    through AT-SPI (no dboy.exe there) and checks that the failure reason is
    announced as a text change of status panel 1 and can be read there; then
    starts QMel on a stored ROM directory that is gone and checks that the
    failure box is an alert reading the failure, and OK can be pressed.

Needs a D-Bus session with the accessibility bus, and a display. QMel is
started here, after the event listener is registered, so that the program
learns of the listener when it connects. Every wait is for a state of the
tree or for an event; the bound only turns a hang into a failure.
"""

import os
import subprocess
import sys
import time

import pyatspi
from gi.repository import Gio, GLib

WAIT_SECONDS = 60
MAIN_TITLE = "QMel V1,2 by Tavik"


def fail(message):
    print("FAIL: " + message, file=sys.stderr)
    sys.exit(1)


class Session:
    def __init__(self, qmel, start):
        self.events = []
        self.listener = lambda event: self.events.append(
            (event.type, event.source, event.any_data))
        pyatspi.Registry.registerEventListener(
            self.listener, "object:text-changed", "object:property-change:accessible-name")
        self.qmel, self.start = qmel, start
        self.log = open(os.path.join(start, "..", "qmel-a11y.log"), "w")
        self.process = None
        self.run()

    def run(self):
        """Starts QMel, after the last run has ended."""
        self.end_program()
        self.process = subprocess.Popen([self.qmel], cwd=self.start, stdout=self.log, stderr=subprocess.STDOUT)

    def end_program(self):
        if self.process is not None and self.process.poll() is None:
            self.process.terminate()
            self.process.wait()

    def pump(self):
        context = GLib.MainContext.default()
        while context.pending():
            context.iteration(False)

    def wait_for(self, what, probe):
        """Runs PROBE until it gives a true value; returns that value. When
        it does not come, says what the registry lists."""
        deadline = time.monotonic() + WAIT_SECONDS
        while True:
            if self.process.poll() is not None:
                fail("qmel ended (exit code %s) while waiting for %s" % (self.process.returncode, what))
            self.pump()
            try:
                found = probe()
            except GLib.GError:
                found = None  # an object went away while it was read: ask again
            if found:
                return found
            if time.monotonic() > deadline:
                fail("waited %d s for %s; this run is process %d, the registry lists:\n%s"
                     % (WAIT_SECONDS, what, self.process.pid, self.registered()))
            time.sleep(0.05)

    def application(self):
        """This run's program: the registry may list an ended run's for a
        while after it ended, under the same name."""
        desktop = pyatspi.Registry.getDesktop(0)
        # The registry asked anew, not what was cached of its list.
        desktop.clear_cache()
        for app in desktop:
            try:
                if app is not None and app.name == "qmel" and app.get_process_id() == self.process.pid:
                    return app
            except GLib.GError:
                continue  # an ended run's, going away while it was read
        return None

    def registered(self):
        lines = []
        desktop = pyatspi.Registry.getDesktop(0)
        desktop.clear_cache()
        for app in desktop:
            try:
                app.clear_cache()
                lines.append("%r (process %d): %s" % (app.name, app.get_process_id(), ", ".join(
                    "%r%s" % (child.name, " showing" if child.getState().contains(pyatspi.STATE_SHOWING) else "")
                    for child in app if child is not None)))
            except GLib.GError as error:
                lines.append("an application that could not be read: %s" % error)
        lines = lines or ["no application"]
        return "\n".join(lines + ["processes on the accessibility bus: " + self.bus_processes()])

    @staticmethod
    def bus_processes():
        """The processes connected to the accessibility bus: whether the
        program reached the bus at all."""
        try:
            session = Gio.bus_get_sync(Gio.BusType.SESSION, None)
            address = session.call_sync("org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus", "GetAddress", None,
                                        GLib.VariantType("(s)"), Gio.DBusCallFlags.NONE, 5000, None).unpack()[0]
            bus = Gio.DBusConnection.new_for_address_sync(
                address, Gio.DBusConnectionFlags.AUTHENTICATION_CLIENT | Gio.DBusConnectionFlags.MESSAGE_BUS_CONNECTION,
                None, None)

            def ask(method, argument, reply):
                return bus.call_sync("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", method,
                                     argument, GLib.VariantType(reply), Gio.DBusCallFlags.NONE, 5000, None).unpack()[0]

            pids = []
            for name in ask("ListNames", None, "(as)"):
                if name.startswith(":"):
                    try:
                        pids.append(str(ask("GetConnectionUnixProcessID", GLib.Variant("(s)", (name,)), "(u)")))
                    except GLib.GError:
                        pass
            return " ".join(sorted(set(pids))) or "none"
        except GLib.GError as error:
            return "not known (%s)" % error.message

    def shown_window(self, name):
        app = self.application()
        if app is None:
            return None
        # Asked anew each time: a window that came while the program was
        # being registered can be missing from what was cached of it.
        app.clear_cache()
        for child in app:
            if child is not None and child.name == name and child.getState().contains(pyatspi.STATE_SHOWING):
                return child
        return None

    def main_window(self):
        return self.shown_window(MAIN_TITLE)

    def end(self):
        self.end_program()
        pyatspi.Registry.deregisterEventListener(
            self.listener, "object:text-changed", "object:property-change:accessible-name")


def text_of(node):
    try:
        text = node.queryText()
    except NotImplementedError:
        return None
    return text.getText(0, -1)


def actions_of(node):
    try:
        action = node.queryAction()
    except NotImplementedError:
        return []
    return [action.getName(i) for i in range(action.nActions)]


def describe(node):
    """One line: role, name, description, text, actions and a few states."""
    states = node.getState()
    marks = [name for name, state in (("focusable", pyatspi.STATE_FOCUSABLE),
                                       ("selected", pyatspi.STATE_SELECTED),
                                       ("showing", pyatspi.STATE_SHOWING))
             if states.contains(state)]
    line = "%s %r" % (node.getRoleName(), node.name)
    if node.description:
        line += " description=%r" % node.description
    text = text_of(node)
    if text:
        line += " text=%r" % (text if len(text) < 60 else text[:57] + "...")
    actions = actions_of(node)
    if actions:
        line += " actions=%s" % ",".join(actions)
    if marks:
        line += " [%s]" % ",".join(marks)
    return line


def walk(node, depth=0, limit=8):
    """Yields (depth, node), leaving out list rows past LIMIT per list."""
    yield depth, node
    for index, child in enumerate(node):
        if child is None:
            continue
        if index >= limit and child.getRoleName() in ("list item", "table cell"):
            yield depth + 1, None
            break
        yield from walk(child, depth + 1, limit)


def dump(window):
    for depth, node in walk(window):
        print("  " * depth + ("..." if node is None else describe(node)))


def find(window, role, name):
    for _, node in walk(window, limit=1000):
        if node is not None and node.getRoleName() == role and node.name == name:
            return node
    return None


def expect_node(window, role, name):
    node = find(window, role, name)
    if node is None:
        fail("no %s named %r in the tree:\n%s" % (role, name, tree_text(window)))
    return node


def tree_text(window):
    return "\n".join("  " * depth + ("..." if node is None else describe(node)) for depth, node in walk(window))


BOUNDARIES = (
    ("character", pyatspi.TEXT_BOUNDARY_CHAR),
    ("word start", pyatspi.TEXT_BOUNDARY_WORD_START),
    ("word end", pyatspi.TEXT_BOUNDARY_WORD_END),
    ("sentence start", pyatspi.TEXT_BOUNDARY_SENTENCE_START),
    ("sentence end", pyatspi.TEXT_BOUNDARY_SENTENCE_END),
    ("line start", pyatspi.TEXT_BOUNDARY_LINE_START),
    ("line end", pyatspi.TEXT_BOUNDARY_LINE_END),
)


def check_text_pieces(node, expected):
    """Asks the text at, before and after every offset, by every boundary,
    as a screen reader does while it reads by characters, words and lines:
    each answer comes, is the text between the offsets it gives, and holds
    (or lies before, or after) the offset asked. Qt's own answers loop for
    ever on some texts, such as the mask's words."""
    text = node.queryText()
    whole = text.getText(0, -1)
    if expected is not None and whole != expected:
        fail("%s reads %r, not %r" % (describe(node), whole, expected))
    size = text.characterCount
    for offset in range(size + 1):
        for name, boundary in BOUNDARIES:
            asked = "%s of %r at %d by %s" % ("%s", whole, offset, name)
            try:
                answers = {
                    "at": text.getTextAtOffset(offset, boundary),
                    "before": text.getTextBeforeOffset(offset, boundary),
                    "after": text.getTextAfterOffset(offset, boundary),
                }
            except GLib.GError as error:
                fail("no answer to the text %s: %s" % (asked % "around", error))
            for side, (piece, first, end) in answers.items():
                if side != "at" and (piece, first, end) == ("", -1, -1):
                    continue  # nothing before the first piece, or after the last
                if not 0 <= first <= end <= size or piece != whole[first:end]:
                    fail("the text %s is %r (%d to %d)" % (asked % side, piece, first, end))
            _, at_first, at_end = answers["at"]
            _, before_first, before_end = answers["before"]
            _, after_first, after_end = answers["after"]
            if not (at_first <= offset <= at_end and (offset < at_end or at_end == size)):
                fail("the text %s is %d to %d" % (asked % "at", at_first, at_end))
            if before_end > at_first or (after_first != -1 and after_first < at_end):
                fail("the pieces %s overlap: %s" % (asked % "around", answers))
    if expected == "*.zip;*.gb;*.gbc":
        for offset, word in ((0, "*."), (10, ";*."), (13, "gbc"), (16, "gbc")):
            piece = text.getTextAtOffset(offset, pyatspi.TEXT_BOUNDARY_WORD_START)[0]
            if piece != word:
                fail("the word at %d of the mask is %r, not %r" % (offset, piece, word))


def check(session, window, start):
    # The window is a frame; every control has a name a listener can use.
    if window.getRoleName() != "frame":
        fail("the main window's role is %r, not frame" % window.getRoleName())

    # Buttons: names, hints as descriptions, and a Press action.
    for name, hint in (("Start", "Start Dboy"), ("MailToMe", "Send email to author"), ("Quit", "Exit QMel")):
        button = expect_node(window, "push button", name)
        if button.description != hint:
            fail("button %s describes itself as %r, not %r" % (name, button.description, hint))
        if "Press" not in actions_of(button):
            fail("button %s has no Press action: %s" % (name, actions_of(button)))

    # The edits, memos and lists carry the names of what they hold.
    table = (
        ("text", "File name"),
        ("text", "DBoyPath"),
        ("text", "GameboyRoms"),
        ("combo box", "Drive"),
        ("list", "Directories"),
        ("list", "Files"),
    )
    for role, name in table:
        expect_node(window, role, name)
    memo1 = expect_node(window, "text", "DBoyPath")
    if text_of(memo1) != start:
        fail("DBoyPath reads %r, not the emulator directory %r" % (text_of(memo1), start))

    check_text_pieces(expect_node(window, "text", "File name"), "*.zip;*.gb;*.gbc")
    check_text_pieces(memo1, start)
    check_text_pieces(expect_node(window, "text", "About"), None)

    # The directory list's rows: names, and the current directory selected.
    directories = expect_node(window, "list", "Directories")
    current = os.path.basename(start)
    rows = [row for row in directories if row is not None]
    selected = [row.name for row in rows if row.getState().contains(pyatspi.STATE_SELECTED)]
    if current not in [row.name for row in rows] or selected != [current]:
        fail("the directory rows are %r with %r selected, not %r" % ([row.name for row in rows], selected, current))

    # The About picture: an image that says what it shows.
    picture = expect_node(window, "image", "QMel logo")
    if not picture.description:
        fail("the About picture has no description")

    # The status bar shows both panels' texts.
    status_bar = None
    for _, node in walk(window):
        if node is not None and node.getRoleName() == "status bar":
            status_bar = node
    if status_bar is None:
        fail("no status bar in the tree:\n" + tree_text(window))
    # Its panels, and the notice that announces panel 1's text, which takes
    # no place on the screen.
    children = [child for child in status_bar if child is not None]
    panels = [child for child in children if child.getRoleName() != "notification"]
    notices = [child for child in children if child.getRoleName() == "notification"]
    if len(notices) != 1 or notices[0].getState().contains(pyatspi.STATE_SHOWING):
        fail("the status bar's children are not two panels and a notice not shown:\n" + tree_text(status_bar))
    texts = [child.name for child in panels]
    if texts != ["Status", "...Ready..."]:
        fail("the status panels read %r, not ['Status', '...Ready...']" % texts)
    if [text_of(child) for child in panels] != texts:
        fail("the status panels' text interfaces read %r" % [text_of(child) for child in panels])

    # A start without dboy.exe: the reason is announced and can be read.
    reason = "dboy.exe not found in " + start
    start_button = expect_node(window, "push button", "Start")
    session.events.clear()
    action = start_button.queryAction()
    action.doAction(actions_of(start_button).index("Press"))

    def announced():
        for kind, source, data in session.events:
            if kind.startswith("object:text-changed:insert") and data == reason:
                return source
        return None

    source = session.wait_for("the failure reason to be announced", announced)
    if source.getRoleName() == "status bar" or source.name != reason:
        fail("the announcement came from %s, not from status panel 1" % describe(source))
    session.wait_for("status panel 1 to read the reason", lambda: panels[1].name == reason and text_of(panels[1]) == reason)
    if notices[0].name != reason:
        fail("the status notice reads %r, not the reason" % notices[0].name)
    if panels[0].name != "Status":
        fail("status panel 0 reads %r" % panels[0].name)


def check_failure_box(session, start):
    """A stored ROM directory that is gone: the failure box is an alert that
    reads its message, and its OK button is pressed through AT-SPI."""
    with open(os.path.join(start, "QMel_DBoyRoms.ini"), "w") as roms:
        roms.write(os.path.join(start, "gone"))
    session.run()
    box = session.wait_for("the failure box in the accessible tree", lambda: session.shown_window("QMel v1.2"))
    if box.getRoleName() != "alert":
        fail("the failure box's role is %r, not alert" % box.getRoleName())
    labels = [node for _, node in walk(box) if node is not None and node.getRoleName() == "label"]
    message = "File not found: %s." % os.path.join(start, "gone")
    if not any(label.name == message for label in labels):
        fail("the failure box does not read %r:\n%s" % (message, tree_text(box)))
    ok = expect_node(box, "push button", "OK")
    ok.queryAction().doAction(actions_of(ok).index("Press"))
    session.wait_for("the main window after OK", session.main_window)


def main():
    mode, qmel, start = sys.argv[1], sys.argv[2], os.path.realpath(sys.argv[3])
    session = Session(qmel, start)
    try:
        window = session.wait_for("the main window in the accessible tree", session.main_window)
        # The browser has filled its lists once the directory list shows
        # the start-up directory selected.
        if mode == "dump":
            session.wait_for("the window's controls", lambda: sum(1 for _ in walk(window)) > 20)
            dump(window)
        else:
            check(session, window, start)
            check_failure_box(session, start)
            print("PASS: accessibility")
    finally:
        session.end()


if __name__ == "__main__":
    main()
