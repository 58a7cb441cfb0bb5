#!/usr/bin/python3
"""The app as a screen reader reads it.

Runs the real program with accessibility on, reads its tree and its events through AT-SPI (the
way Orca does), drives it by keyboard and through accessible actions, and checks a table of
cases in order (each case starts where the one before it left the app), first in memory and
then on a store of its own (the team's screens). Run it inside an X
server and a private D-Bus session:

    xvfb-run -a dbus-run-session -- /usr/bin/python3 atspi_suite.py path/to/fogarel

Prints "N passed, N failed"; exits 1 when a case fails.
"""

import ctypes
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import traceback
import warnings

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi, GLib  # noqa: E402

# Debian 12's libatspi names get_action_name() deprecated, with no replacement in its bindings.
warnings.filterwarnings("ignore", category=DeprecationWarning)

TIMEOUT = 30.0  # seconds for anything the app does (the test build runs with sanitizers)
USER = "velmiro"
PASSWORD = "48213"
WRONG_PASSWORD = "11111"
WINDOW_TITLE_END = "Inventario"

KEY_TAB, KEY_RETURN, KEY_ESCAPE, KEY_DOWN = 0xFF09, 0xFF0D, 0xFF1B, 0xFF54
KEY_SHIFT, KEY_CONTROL = 0xFFE1, 0xFFE3


class Failure(Exception):
    pass


def check(condition, message):
    if not condition:
        raise Failure(message)


def pump(seconds=0.0):
    """Lets events arrive for a while."""
    context = GLib.MainContext.default()
    end = time.monotonic() + seconds
    while True:
        while context.iteration(False):
            pass
        if time.monotonic() >= end:
            return
        time.sleep(0.02)


def settled(probe, good, timeout=TIMEOUT):
    """Polls probe() until good(value) holds or the time is up, and returns the last value: what a
    page opening with an animation reads once it has settled, for a check to judge."""
    end = time.monotonic() + timeout
    while True:
        pump()
        try:
            value = probe()
        except GLib.Error:
            value = None
        if good(value) or time.monotonic() >= end:
            return value
        time.sleep(0.05)


def wait_for(what, probe, timeout=TIMEOUT):
    """Polls probe() until it returns something true, and returns that."""
    end = time.monotonic() + timeout
    while True:
        pump()
        try:
            found = probe()
        except GLib.Error:
            found = None  # the object went away while it was read
        if found:
            return found
        if time.monotonic() >= end:
            raise Failure("timed out after %.0f s waiting for %s" % (timeout, what))
        time.sleep(0.05)


# --- The accessibility tree -------------------------------------------------------------------

def states(node):
    return {Atspi.StateType(s).value_nick for s in node.get_state_set().get_states()}


def role(node):
    return node.get_role_name()


def name(node):
    return node.get_name() or ""


def describe(node):
    try:
        return "%s %r (%s)" % (role(node), name(node), ",".join(sorted(states(node))))
    except GLib.Error:
        return "<gone>"


def children(node):
    for i in range(node.get_child_count()):
        child = node.get_child_at_index(i)
        if child is not None:
            yield child


def walk(node):
    yield node
    for child in children(node):
        yield from walk(child)


def tree(node, depth=0):
    """The tree under the node as indented lines, for failure reports."""
    lines = []
    try:
        lines.append("  " * depth + describe(node))
        for child in children(node):
            lines.extend(tree(child, depth + 1))
    except GLib.Error:
        pass
    return lines


def find_all(root, role_name=None, pattern=None, showing=True):
    found = []
    for node in walk(root):
        if role_name and role(node) != role_name:
            continue
        if pattern and not re.search(pattern, name(node)):
            continue
        if showing and "showing" not in states(node):
            continue
        found.append(node)
    return found


def find(root, role_name=None, pattern=None, showing=True):
    nodes = find_all(root, role_name, pattern, showing)
    return nodes[0] if nodes else None


def text_of(node):
    count = Atspi.Text.get_character_count(node)
    return Atspi.Text.get_text(node, 0, count)


def press(node):
    """Activates a control through its accessible action, as a screen reader's command does."""
    check("Action" in node.get_interfaces(), "%s has no action" % describe(node))
    for i in range(node.get_n_actions()):
        if node.get_action_name(i) == "Press":
            node.do_action(i)
            return
    raise Failure("%s has no Press action" % describe(node))


# --- Events ---------------------------------------------------------------------------------

class Events:
    """What the app announces: focus moves, objects shown, names changed."""

    def __init__(self):
        self.seen = []
        self.listener = Atspi.EventListener.new(self._record)
        for kind in ("object:state-changed:focused", "object:state-changed:showing",
                     "object:property-change:accessible-name"):
            self.listener.register(kind)

    def _record(self, event):
        try:
            source = event.source
            self.seen.append((event.type, event.detail1, role(source), name(source), source))
        except GLib.Error:
            pass

    def mark(self):
        pump()
        return len(self.seen)

    def since(self, mark):
        pump()
        return self.seen[mark:]

    def next_focus(self, mark, what):
        def probe():
            focused = [e for e in self.since(mark) if e[0] == "object:state-changed:focused" and e[1] == 1]
            return focused[-1] if focused else None
        return wait_for(what, probe)


# --- The keyboard -----------------------------------------------------------------------------

class Keyboard:
    """Key presses sent to the focused X window (XTest, through the AT-SPI registry)."""

    def __init__(self):
        self.x11 = ctypes.CDLL("libX11.so.6")
        self.x11.XOpenDisplay.restype = ctypes.c_void_p
        self.x11.XFetchName.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.POINTER(ctypes.c_char_p)]
        self.x11.XQueryTree.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.POINTER(ctypes.c_ulong),
                                        ctypes.POINTER(ctypes.c_ulong),
                                        ctypes.POINTER(ctypes.POINTER(ctypes.c_ulong)),
                                        ctypes.POINTER(ctypes.c_uint)]
        self.x11.XSetInputFocus.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_ulong]
        self.x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
        self.x11.XDefaultRootWindow.restype = ctypes.c_ulong
        self.x11.XKeysymToKeycode.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
        self.x11.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
        self.x11.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
        self.x11.XInternAtom.restype = ctypes.c_ulong
        self.x11.XGetWindowProperty.argtypes = [
            ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong, ctypes.c_long, ctypes.c_long,
            ctypes.c_int, ctypes.c_ulong, ctypes.POINTER(ctypes.c_ulong),
            ctypes.POINTER(ctypes.c_int), ctypes.POINTER(ctypes.c_ulong),
            ctypes.POINTER(ctypes.c_ulong), ctypes.POINTER(ctypes.c_void_p)]
        self.x11.XFree.argtypes = [ctypes.c_void_p]
        # A window that cannot take the focus (not mapped) answers with an error, not an exit.
        self._ignore = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p, ctypes.c_void_p)(lambda d, e: 0)
        self.x11.XSetErrorHandler(self._ignore)
        self.display = self.x11.XOpenDisplay(None)
        check(self.display, "cannot open the X display %r" % os.environ.get("DISPLAY"))

    def focus_window(self, title_end, containing=None):
        """Gives the X keyboard focus to the app's window (there is no window manager to do it):
        the top-level windows whose title holds it (the title's encoding varies)."""
        root = self.x11.XDefaultRootWindow(self.display)
        parent, top = ctypes.c_ulong(), ctypes.c_ulong()
        windows, count = ctypes.POINTER(ctypes.c_ulong)(), ctypes.c_uint()
        self.x11.XQueryTree(self.display, root, ctypes.byref(top), ctypes.byref(parent),
                            ctypes.byref(windows), ctypes.byref(count))
        wanted = title_end.encode()
        for i in range(count.value):
            title_bytes = ctypes.c_char_p()
            self.x11.XFetchName(self.display, windows[i], ctypes.byref(title_bytes))
            title = title_bytes.value or self._utf8_name(windows[i])
            if title and wanted in title and (containing is None or containing.encode() in title):
                self.x11.XSetInputFocus(self.display, windows[i], 2, 0)  # RevertToParent, now
        self.x11.XSync(self.display, 0)

    def _utf8_name(self, window):
        """The window's _NET_WM_NAME: a title WM_NAME cannot carry ("… — equipo.db")."""
        atom = self.x11.XInternAtom(self.display, b"_NET_WM_NAME", 0)
        utf8 = self.x11.XInternAtom(self.display, b"UTF8_STRING", 0)
        kind, fmt = ctypes.c_ulong(), ctypes.c_int()
        items, left, data = ctypes.c_ulong(), ctypes.c_ulong(), ctypes.c_void_p()
        if self.x11.XGetWindowProperty(self.display, window, atom, 0, 1024, 0, utf8, ctypes.byref(kind),
                                       ctypes.byref(fmt), ctypes.byref(items), ctypes.byref(left),
                                       ctypes.byref(data)) != 0 or not data.value:
            return None
        return ctypes.string_at(data.value, items.value)

    def window_titles(self):
        """The titles of the top-level windows as the desktop shows them (_NET_WM_NAME, UTF-8)."""
        root = self.x11.XDefaultRootWindow(self.display)
        parent, top = ctypes.c_ulong(), ctypes.c_ulong()
        windows, count = ctypes.POINTER(ctypes.c_ulong)(), ctypes.c_uint()
        self.x11.XQueryTree(self.display, root, ctypes.byref(top), ctypes.byref(parent),
                            ctypes.byref(windows), ctypes.byref(count))
        name = self.x11.XInternAtom(self.display, b"_NET_WM_NAME", 0)
        utf8 = self.x11.XInternAtom(self.display, b"UTF8_STRING", 0)
        titles = []
        for i in range(count.value):
            kind, size_format = ctypes.c_ulong(), ctypes.c_int()
            items, left, data = ctypes.c_ulong(), ctypes.c_ulong(), ctypes.c_void_p()
            if self.x11.XGetWindowProperty(self.display, windows[i], name, 0, 1024, 0, utf8,
                                           ctypes.byref(kind), ctypes.byref(size_format),
                                           ctypes.byref(items), ctypes.byref(left),
                                           ctypes.byref(data)) == 0 and data.value:
                titles.append(ctypes.string_at(data.value, items.value).decode("utf-8", "replace"))
                self.x11.XFree(data)
        return titles

    def tap(self, keysym):
        Atspi.generate_keyboard_event(keysym, None, Atspi.KeySynthType.SYM)
        pump(0.05)

    def chord(self, modifier, keysym):
        code = self.x11.XKeysymToKeycode(self.display, modifier)
        Atspi.generate_keyboard_event(code, None, Atspi.KeySynthType.PRESS)
        self.tap(keysym)
        Atspi.generate_keyboard_event(code, None, Atspi.KeySynthType.RELEASE)
        pump(0.05)

    def type(self, text):
        for character in text:
            self.tap(ord(character))


# --- The app ----------------------------------------------------------------------------------

class App:
    def __init__(self, program, with_store=False, arguments=()):
        self.home = tempfile.mkdtemp(prefix="fogarel-a11y-")
        runtime = os.path.join(self.home, "runtime")
        os.mkdir(runtime, 0o700)
        env = dict(os.environ)
        env.update({
            # A home of its own: no credential or store setting of the machine's user is read.
            "HOME": self.home,
            "XDG_CONFIG_HOME": os.path.join(self.home, "config"),
            "XDG_DATA_HOME": os.path.join(self.home, "data"),
            "XDG_RUNTIME_DIR": runtime,
            "QT_LINUX_ACCESSIBILITY_ALWAYS_ON": "1",
            "QT_ACCESSIBILITY": "1",
            "QT_QUICK_CONTROLS_STYLE": "Material",
            "ASAN_OPTIONS": "detect_leaks=0",
        })
        env.pop("QT_QPA_PLATFORM", None)
        self.log = open(os.path.join(self.home, "app.log"), "w+")
        # With a store the accounts are its own and the team screen is there.
        arguments = list(arguments) + (["--datos", os.path.join(self.home, "equipo.db")] if with_store else [])
        self.program = program
        self.process = subprocess.Popen([program] + arguments, env=env, stdout=self.log,
                                        stderr=subprocess.STDOUT, start_new_session=True)

    def accessible(self):
        """The app's node on the accessibility bus."""
        def probe():
            check(self.process.poll() is None, "the app exited with %s" % self.process.returncode)
            desktop = Atspi.get_desktop(0)
            for node in children(desktop):
                if node.get_process_id() == self.process.pid:
                    return node
            return None
        return wait_for("the app on the accessibility bus", probe)

    def output(self):
        self.log.flush()
        self.log.seek(0)
        return self.log.read()

    def stop(self):
        if self.process.poll() is None:
            os.killpg(self.process.pid, signal.SIGTERM)
            try:
                self.process.wait(10)
            except subprocess.TimeoutExpired:
                os.killpg(self.process.pid, signal.SIGKILL)
                self.process.wait()
        self.log.close()
        shutil.rmtree(self.home, ignore_errors=True)


class Session:
    """What the cases share: the app, its window's node, the keyboard and the events."""

    def __init__(self, app, events, keyboard):
        self.app, self.events, self.keyboard = app, events, keyboard
        self.window = None

    def focused(self):
        nodes = [n for n in walk(self.window) if "focused" in states(n)]
        return nodes[-1] if nodes else None

    def tab(self, shift=False):
        """Presses Tab (Shift+Tab) and returns where the focus landed, as announced."""
        mark = self.events.mark()
        if shift:
            self.keyboard.chord(KEY_SHIFT, KEY_TAB)
        else:
            self.keyboard.tap(KEY_TAB)
        event = self.events.next_focus(mark, "a focus event after %sTab" % ("Shift+" if shift else ""))
        return event[4]

    def open_tab(self, label):
        tab = wait_for("the tab %r" % label, lambda: find(self.window, "page tab", "^%s$" % label))
        press(tab)
        wait_for("the tab %r selected" % label, lambda: "selected" in states(tab))


def assert_named_and_showing(node, where):
    check(name(node).strip(), "%s: the focus landed on a control with no name: %s" % (where, describe(node)))
    check("showing" in states(node), "%s: the focus landed on a control not showing: %s"
          % (where, describe(node)))


# --- The cases --------------------------------------------------------------------------------

def typing_starts_in_a_named_field(s):
    field = wait_for("the focused user field", lambda: s.focused())
    check(role(field) == "text" and name(field) == "Usuario",
          "the sign-in page's focus is on %s, not the text field 'Usuario'" % describe(field))


def tab_lands_on_named_showing_controls(s):
    s.keyboard.type(USER)
    landed = [s.tab() for _ in range(3)]
    for node in landed:
        assert_named_and_showing(node, "Tab on the sign-in page")
    names = [name(n) for n in landed]
    check(names == ["Contraseña", "Mostrar contraseña", "Ingresar"],
          "Tab from 'Usuario' went through %s" % names)
    back = [s.tab(shift=True) for _ in range(2)]
    for node in back:
        assert_named_and_showing(node, "Shift+Tab on the sign-in page")
    # On to the password field again, for the next case.
    for _ in range(4):
        if name(s.focused()) == "Contraseña":
            break
        assert_named_and_showing(s.tab(), "Tab on the sign-in page")
    check(name(s.focused()) == "Contraseña", "Tab never came back to the password field")


def password_is_named_and_reveals_nothing(s):
    s.keyboard.type(WRONG_PASSWORD)
    field = wait_for("the password field", lambda: find(s.window, "password text"))
    check(name(field) == "Contraseña", "the password field is named %r" % name(field))
    check("focused" in states(field), "the password field does not have the focus: %s" % describe(field))
    shown = wait_for("the typed password's bullets", lambda: text_of(field) or None)
    check(shown == "•" * len(WRONG_PASSWORD), "the password field's text reads %r" % shown)
    for node in walk(s.window):
        for said in (name(node), node.get_description() or ""):
            check(WRONG_PASSWORD not in said, "%s tells the typed password" % describe(node))


def wrong_password_is_an_announced_alert(s):
    mark = s.events.mark()
    s.keyboard.tap(KEY_RETURN)
    message = "Usuario o contraseña incorrectos"

    def announced():
        return [e for e in s.events.since(mark) if e[2] == "alert" and e[3] == message
                and e[0] in ("object:state-changed:showing", "object:property-change:accessible-name")]
    wait_for("the alert %r to be announced" % message, announced)
    alert = find(s.window, "alert", "^%s$" % re.escape(message))
    check(alert is not None, "no showing alert reads %r" % message)


def signing_in_selects_the_first_tab(s):
    s.keyboard.chord(KEY_CONTROL, ord("a"))
    s.keyboard.type(PASSWORD)
    s.keyboard.tap(KEY_RETURN)
    tabs = wait_for("the page tab list", lambda: find(s.window, "page tab list"))
    pages = find_all(tabs, "page tab")
    check(len(pages) >= 4, "the tab list holds %s" % [describe(p) for p in pages])
    chosen = [p for p in pages if "selected" in states(p)]
    check([name(p) for p in chosen] == ["Inicio"], "selected tabs: %s" % [describe(p) for p in chosen])
    check("checked" in states(chosen[0]), "the shown tab is not checked: %s" % describe(chosen[0]))
    unchosen = [p for p in pages if p not in chosen and "checked" in states(p)]
    check(not unchosen, "tabs checked but not shown: %s" % [describe(p) for p in unchosen])
    previous = find(s.window, "push button", "^Pestaña anterior$")
    check(previous is not None and "enabled" not in states(previous),
          "the greyed 'Pestaña anterior' arrow is not disabled: %s"
          % (describe(previous) if previous else None))


def dashboard_figures_are_readable(s):
    figures = [r"^\d+ Productos$", r"^\d+ Por pedir$"]
    for figure in figures:
        wait_for("a figure %s on the dashboard" % figure, lambda: find(s.window, "label", figure))
    card = wait_for("an area card", lambda: find(s.window, "push button", r"^Cocina, \d+ productos"))
    check(re.search(r"\d+ pedir|\d+ revisar", name(card)), "the area card reads %r" % name(card))


def area_rows_read_in_full_and_follow_the_keyboard(s):
    s.open_tab("Cocina")
    products = wait_for("the product list", lambda: find(s.window, "list", "^Productos de Cocina$"))
    rows = wait_for("the product rows", lambda: find_all(products, "list item"))
    for row in rows:
        check(re.search(r"\w, .+, (Pedir|Revisar|OK)$", name(row)),
              "a product row reads %r (product, stock and status expected)" % name(row))
    hidden = [describe(n) for n in walk(products) if "showing" not in states(n) and role(n) != "label"
              and "visible" not in states(n)]
    check(not hidden, "rows nobody sees are exposed: %s" % hidden[:3])
    chips = find_all(s.window, "radio button")
    chosen = [name(c) for c in chips if "checked" in states(c)]
    check(chosen == ["Todos"], "the filter chips checked: %s (the default 'Todos' expected)"
          % [describe(c) for c in chips])
    # The keyboard: Tab until the list has the focus, then Down moves to a row that is announced.
    for _ in range(15):
        if role(s.tab()) in ("list", "list item"):
            break
    else:
        raise Failure("Tab never reached the product list")
    mark = s.events.mark()
    s.keyboard.tap(KEY_DOWN)
    row = s.events.next_focus(mark, "the next row announced after Down")[4]
    check(role(row) == "list item" and "selected" in states(row),
          "Down announced %s, not the selected row" % describe(row))


def tab_through_a_new_order_lands_on_named_showing_controls(s):
    s.open_tab("Pedidos")
    press(wait_for("the 'Nuevo pedido' button", lambda: find(s.window, "push button", "^Nuevo pedido$")))
    mesa = wait_for("the table field", lambda: find(s.window, "text", "^Mesa$"))
    wait_for("the table field focused", lambda: "focused" in states(mesa))
    s.keyboard.type("5")
    landed = [s.tab() for _ in range(8)] + [s.tab(shift=True) for _ in range(3)]
    for node in landed:
        assert_named_and_showing(node, "Tab on the new order")
    names = [name(n) for n in landed]
    check(any(n.startswith("Agregar ") for n in names), "Tab never reached a dish: %s" % names)
    s.keyboard.tap(KEY_ESCAPE)
    wait_for("the orders list again", lambda: find(s.window, "push button", "^Nuevo pedido$"))


def cancel_dialog_is_named_and_modal(s):
    s.open_tab("Pedidos")
    press(wait_for("the 'Nuevo pedido' button", lambda: find(s.window, "push button", "^Nuevo pedido$")))
    mesa = wait_for("the table field", lambda: find(s.window, "text", "^Mesa$"))
    check("Ej. 4" in (mesa.get_description() or ""), "the table field's hint is not its description: %s"
          % describe(mesa))
    wait_for("the table field focused", lambda: "focused" in states(mesa))
    s.keyboard.type("7")
    press(wait_for("a dish's '+' button", lambda: find(s.window, "push button", "^Agregar ")))
    confirm = wait_for("the confirm button", lambda: find(s.window, "push button", "^Confirmar"))
    press(confirm)
    cancel = wait_for("the order's cancel button", lambda: find(s.window, "push button", "^Cancelar Mesa 7"))
    press(cancel)
    dialog = wait_for("the cancel dialog", lambda: find(s.window, "dialog"))
    check(name(dialog) == "Cancelar pedido", "the dialog is named %r" % name(dialog))
    check("mesa 7" in (dialog.get_description() or "").lower(),
          "the dialog's description is %r" % dialog.get_description())
    check("modal" in states(dialog), "the dialog is not modal: %s" % describe(dialog))
    behind = [describe(n) for n in find_all(s.window, "push button") if not _inside(n, dialog)]
    check(not behind, "controls under the dialog are still reachable: %s" % behind[:3])
    s.keyboard.tap(KEY_ESCAPE)
    wait_for("the dialog to close", lambda: find(s.window, "dialog") is None)


SECRET = "clave-secreta-9"


def assert_nothing_tells(s, secret):
    for node in walk(s.window):
        for said in (name(node), node.get_description() or ""):
            check(secret not in said, "%s tells the typed password" % describe(node))


def signing_in_with_a_store(s):
    field = wait_for("the focused user field", lambda: s.focused())
    check(name(field) == "Usuario", "the sign-in page's focus is on %s" % describe(field))
    s.keyboard.type(USER)
    s.tab()
    s.keyboard.type(PASSWORD)
    s.keyboard.tap(KEY_RETURN)
    wait_for("the page tab list", lambda: find(s.window, "page tab list"))


def team_password_fields_are_named_and_reveal_nothing(s):
    s.open_tab("Equipo")
    add = wait_for("'Agregar persona'", lambda: find(s.window, "push button", "^Agregar persona$"))
    press(add)
    wait_for("two password fields", lambda: len(find_all(s.window, "password text")) == 2 or None)
    fields = find_all(s.window, "password text")
    check([name(f) for f in fields] == ["Contraseña", "Repite la contraseña"],
          "the password fields are named %s" % [name(f) for f in fields])
    focused = wait_for("the focused name field", lambda: s.focused())
    check(name(focused) == "Nombre de usuario", "the account page's focus is on %s" % describe(focused))
    s.keyboard.type("rosa")
    s.keyboard.tap(KEY_RETURN)
    wait_for("the password field focused", lambda: "focused" in states(fields[0]) or None)
    s.keyboard.type(SECRET)
    s.keyboard.tap(KEY_RETURN)
    wait_for("the second password field focused", lambda: "focused" in states(fields[1]) or None)
    s.keyboard.type(SECRET)
    for field in fields:
        shown = wait_for("the typed password's bullets", lambda: text_of(field) or None)
        check(shown == "•" * len(SECRET), "a password field's text reads %r" % shown)
    assert_nothing_tells(s, SECRET)
    s.keyboard.tap(KEY_RETURN)
    wait_for("the new account's page", lambda: find(s.window, "push button", "^Restablecer contraseña$"))
    assert_nothing_tells(s, SECRET)
    s.keyboard.tap(KEY_ESCAPE)
    wait_for("the team list again", lambda: find(s.window, "push button", "^rosa, Usuario"))


def own_password_fields_are_named(s):
    s.open_tab("Inicio")
    button = wait_for("'Cambiar mi contraseña'", lambda: find(s.window, "push button", "^Cambiar mi contraseña$"))
    press(button)
    # The three read in one pass: a page still sliding in can be read between two queries.
    def three_names():
        found = [name(f) for f in find_all(s.window, "password text")]
        return found if len(found) == 3 else None
    names = wait_for("three password fields", three_names)
    check(names == ["Contraseña actual", "Contraseña nueva", "Repite la contraseña nueva"],
          "the password fields are named %s" % names)
    s.keyboard.type(SECRET)
    assert_nothing_tells(s, SECRET)
    s.keyboard.tap(KEY_ESCAPE)
    wait_for("the dashboard again", lambda: find(s.window, "push button", "^Cerrar sesión$"))


def title_names_the_data_once(s):
    """With a store the title names it after the program, and the desktop shows that title as it
    is (the program's name is not added to it a second time)."""
    folder = tempfile.mkdtemp(prefix="fogarel-a11y-datos-")
    other = App(s.app.program, arguments=["--datos", os.path.join(folder, "cocina.db")])
    try:
        titles = wait_for("the second window's title",
                          lambda: [t for t in s.keyboard.window_titles() if "cocina.db" in t] or None)
        check(titles == ["Fogarel · Inventario — cocina.db"], "the desktop shows the title %r" % titles)
    finally:
        other.stop()
        shutil.rmtree(folder, ignore_errors=True)


def _inside(node, ancestor):
    while node is not None:
        if node == ancestor:
            return True
        node = node.get_parent()
    return False


CASES = [
    ("typing starts in a named field", typing_starts_in_a_named_field),
    ("each Tab of the sign-in lands on a named, showing control", tab_lands_on_named_showing_controls),
    ("the password field is named and reveals nothing", password_is_named_and_reveals_nothing),
    ("a wrong password is an alert, announced", wrong_password_is_an_announced_alert),
    ("after signing in the shown tab is selected", signing_in_selects_the_first_tab),
    ("the dashboard's figures and an area card's status are readable", dashboard_figures_are_readable),
    ("area rows read in full and follow the keyboard", area_rows_read_in_full_and_follow_the_keyboard),
    ("each Tab of a new order lands on a named, showing control",
     tab_through_a_new_order_lands_on_named_showing_controls),
    ("the cancel dialog is named, described and modal", cancel_dialog_is_named_and_modal),
    ("the title names the data once", title_names_the_data_once),
]


STORE_CASES = [
    ("with a store, signing in by keyboard", signing_in_with_a_store),
    ("the team's password fields are named and reveal nothing",
     team_password_fields_are_named_and_reveal_nothing),
    ("'Cambiar mi contraseña' names its three hidden fields", own_password_fields_are_named),
]


def run_cases(program, with_store, cases, events, keyboard):
    """Runs the cases in order on one app; (passed, failed)."""
    app = App(program, with_store)
    passed = failed = 0
    try:
        session = Session(app, events, keyboard)
        node = app.accessible()
        session.window = wait_for("the app's window", lambda: find(node, "frame"))
        wait_for("the sign-in page", lambda: find(session.window, "password text"))
        # With a store the title names it ("Fogarel · Inventario — equipo.db").
        keyboard.focus_window(WINDOW_TITLE_END, "equipo.db" if with_store else None)
        wait_for("the window to be active", lambda: "active" in states(session.window))
        for title, case in cases:
            try:
                case(session)
                passed += 1
                print("PASS   %s" % title)
            except Failure as error:
                failed += 1
                print("FAIL   %s: %s" % (title, error))
                print("--- the window as read ---\n%s" % "\n".join(tree(session.window)))
                break  # the cases after it start where it should have left the app
            except GLib.Error:
                failed += 1
                print("FAIL   %s:\n%s" % (title, traceback.format_exc()))
                break
    except Failure as error:
        failed += 1
        print("FAIL   starting the app: %s" % error)
    finally:
        app_output = app.output()
        app.stop()
    if failed:
        print("--- the app's output ---\n%s" % app_output)
    return passed, failed


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: atspi_suite.py PROGRAM")
    check(os.environ.get("DISPLAY"), "no X display: run inside xvfb-run")
    check(os.environ.get("DBUS_SESSION_BUS_ADDRESS"), "no D-Bus session: run inside dbus-run-session")
    Atspi.init()
    events = Events()  # listening before the app starts, so that it sends its events
    keyboard = Keyboard()
    passed, failed = run_cases(sys.argv[1], False, CASES, events, keyboard)
    if not failed:
        more_passed, failed = run_cases(sys.argv[1], True, STORE_CASES, events, keyboard)
        passed += more_passed
    print("%d passed, %d failed" % (passed, failed))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
