"""What a screen reader finds in the running program, through the desktop
accessibility bus (AT-SPI): the main window, the two design lists with their
rows, the toolbar buttons with their enabled states and the preview; then it
selects rows the way an assistive tool does and checks that the toolbar
follows, and quits from the File menu.

Usage: accessibility_check.py <process id of the program>
Exit status 0 when everything holds; otherwise each fault is printed, with the
part of the object tree that was found.
"""

import sys
import time

import pyatspi
from gi.repository import Atspi

APPEAR_SECONDS = 20
REACT_SECONDS = 10
POLL_SECONDS = 0.1

MAIN_TITLE = "Kestrelbox"
INSTALLED_LIST = "Installed designs (Browse)"
USER_LIST = "User designs (Browse/Edit)"
INSTALLED_DESIGNS = ["Harbour Lights.svxDesign", "Meadow.svxDesign", "Plain Paper.svxDesign",
                     "Terracotta.svxDesign"]
USER_DESIGNS = ["Corner Shop.svxDesign", "Slate Notebook.svxDesign"]
ITEM_COMMANDS = ["Duplicate", "Reveal", "Rename", "Delete", "Edit Text", "Edit Image", "Replace"]
ALWAYS_ON = ["Colors", "Designs", "Sandvox"]
LIST_ROLES = (pyatspi.ROLE_TREE, pyatspi.ROLE_TREE_TABLE, pyatspi.ROLE_TABLE, pyatspi.ROLE_LIST)
ROW_ROLES = (pyatspi.ROLE_TABLE_CELL, pyatspi.ROLE_TREE_ITEM, pyatspi.ROLE_LIST_ITEM,
             pyatspi.ROLE_TABLE_ROW)

faults = []


def fault(message):
    faults.append(message)
    print("FAIL: " + message, flush=True)


def walk(node, depth=0, limit=14):
    """Every object below node, depth first, with its depth."""
    yield node, depth
    if depth >= limit:
        return
    try:
        children = list(node)
    except Exception:
        return
    for child in children:
        if child is not None:
            yield from walk(child, depth + 1, limit)


def states_of(node):
    try:
        return node.getState()
    except Exception:
        return None


def has_state(node, state):
    states = states_of(node)
    return states is not None and states.contains(state)


def enabled(node):
    # A screen reader announces a control as dimmed when either is missing.
    return has_state(node, pyatspi.STATE_ENABLED) and has_state(node, pyatspi.STATE_SENSITIVE)


def describe(node):
    states = states_of(node)
    shown = []
    if states is not None:
        for state in (pyatspi.STATE_ENABLED, pyatspi.STATE_SENSITIVE, pyatspi.STATE_SHOWING,
                      pyatspi.STATE_FOCUSED, pyatspi.STATE_SELECTED):
            if states.contains(state):
                shown.append(pyatspi.stateToString(state))
    return "%s %r [%s]" % (node.getRoleName(), node.name, " ".join(shown))


def tree_excerpt(root, limit=200):
    lines = []
    for node, depth in walk(root):
        try:
            lines.append("  " * depth + describe(node))
        except Exception as error:
            lines.append("  " * depth + "<gone: %s>" % error)
        if len(lines) >= limit:
            lines.append("  ...")
            break
    return "\n".join(lines)


def wait_for(condition, seconds):
    """Polls condition until it gives something true or the time is up; gives
    its last answer."""
    deadline = time.monotonic() + seconds
    while True:
        try:
            result = condition()
        except Exception:
            result = None
        if result or time.monotonic() >= deadline:
            return result
        time.sleep(POLL_SECONDS)


def find_application(pid):
    desktop = pyatspi.Registry.getDesktop(0)
    for app in desktop:
        if app is None:
            continue
        try:
            if app.get_process_id() == pid and "kestrelbox" in (app.name or "").lower():
                return app
        except Exception:
            continue
    return None


def find(root, name, roles):
    for node, _ in walk(root):
        if node.name == name and node.getRole() in roles:
            return node
    return None


def main_frame(app):
    for child in app:
        if child is not None and child.getRole() == pyatspi.ROLE_FRAME and child.name == MAIN_TITLE:
            return child
    return None


def rows_of(listing):
    return [child for child in listing if child is not None and child.getRole() in ROW_ROLES]


def row_names(listing):
    return [row.name for row in rows_of(listing)]


def button(frame, name):
    return find(frame, name, (pyatspi.ROLE_PUSH_BUTTON, pyatspi.ROLE_TOGGLE_BUTTON))


def loaded(app):
    """The main window once both lists hold their designs."""
    frame = main_frame(app)
    if frame is None:
        return None
    installed = find(frame, INSTALLED_LIST, LIST_ROLES)
    user = find(frame, USER_LIST, LIST_ROLES)
    if installed is None or user is None:
        return None
    if not set(INSTALLED_DESIGNS) <= set(row_names(installed)):
        return None
    if not set(USER_DESIGNS) <= set(row_names(user)):
        return None
    return frame


def check_buttons(frame, expected, when):
    """expected maps a button's name to whether it should be enabled."""
    for name, want in expected.items():
        node = button(frame, name)
        if node is None:
            fault("%s: no push button named %r" % (when, name))
            continue
        if not has_state(node, pyatspi.STATE_SHOWING):
            fault("%s: button %r is not showing" % (when, name))
        if enabled(node) != want:
            fault("%s: button %r is %s, expected %s (%s)" % (
                when, name, "enabled" if enabled(node) else "not enabled",
                "enabled" if want else "not enabled", describe(node)))


def buttons_match(frame, expected):
    for name, want in expected.items():
        node = button(frame, name)
        if node is None or enabled(node) != want:
            return False
    return True


def select_row(listing, name):
    """Selects the row named name as an assistive tool does: through the
    row's own action, or failing that the list's table interface."""
    for index, row in enumerate(rows_of(listing)):
        if row.name != name:
            continue
        try:
            action = row.queryAction()
            for number in range(action.nActions):
                if action.getName(number).lower() in ("toggle", "select", "activate", "click"):
                    if action.doAction(number):
                        return "the row's %r action" % action.getName(number)
        except NotImplementedError:
            pass
        table = listing.queryTable()
        if table.addRowSelection(index):
            return "the list's table interface"
        return None
    return None


def row_selected(listing, name):
    for row in rows_of(listing):
        if row.name == name:
            return has_state(row, pyatspi.STATE_SELECTED)
    return False


def quit_from_menu(frame):
    quit_item = find(frame, "Quit", (pyatspi.ROLE_MENU_ITEM,))
    if quit_item is None:
        fault("no File menu item named 'Quit'")
        return
    if not enabled(quit_item):
        fault("the Quit menu item is not enabled (%s)" % describe(quit_item))
        return
    action = quit_item.queryAction()
    names = [action.getName(number) for number in range(action.nActions)]
    if not names:
        fault("the Quit menu item offers no action")
        return
    number = next((n for n, text in enumerate(names) if text.lower() in ("press", "click", "activate")), 0)
    try:
        action.doAction(number)
    except Exception as error:
        # The program may leave the bus before its answer arrives; the caller
        # checks that it ended, and how.
        print("note: quitting gave %s" % error, flush=True)


def run(pid):
    app = wait_for(lambda: find_application(pid), APPEAR_SECONDS)
    if app is None:
        desktop = pyatspi.Registry.getDesktop(0)
        names = [(a.name, a.get_process_id()) for a in desktop if a is not None]
        fault("no application named like 'kestrelbox' with process id %d on the accessibility bus "
              "within %d s; applications there: %r" % (pid, APPEAR_SECONDS, names))
        return
    # Ask the program every time: a cached state would hide the program's
    # reaction to a selection.
    app.set_cache_mask(Atspi.Cache.NONE)

    frame = wait_for(lambda: loaded(app), APPEAR_SECONDS)
    if frame is None:
        frame = main_frame(app)
        if frame is None:
            fault("no frame named %r; the application holds:\n%s" % (MAIN_TITLE, tree_excerpt(app)))
            return
        installed = find(frame, INSTALLED_LIST, LIST_ROLES)
        user = find(frame, USER_LIST, LIST_ROLES)
        for label, listing, designs in ((INSTALLED_LIST, installed, INSTALLED_DESIGNS),
                                        (USER_LIST, user, USER_DESIGNS)):
            if listing is None:
                fault("no list (tree or table) named %r" % label)
            else:
                missing = sorted(set(designs) - set(row_names(listing)))
                if missing:
                    fault("list %r lacks rows %r; it has %r" % (label, missing, row_names(listing)))
        print(tree_excerpt(frame), flush=True)
        return
    print("found the main window %r of %r" % (frame.name, app.name), flush=True)

    installed = find(frame, INSTALLED_LIST, LIST_ROLES)
    user = find(frame, USER_LIST, LIST_ROLES)
    if set(USER_DESIGNS) & set(row_names(installed)):
        fault("user designs listed among the installed ones: %r" % row_names(installed))
    if set(INSTALLED_DESIGNS) & set(row_names(user)):
        fault("installed designs listed among the user's: %r" % row_names(user))
    for listing in (installed, user):
        if not has_state(listing, pyatspi.STATE_SHOWING):
            fault("list %r is not showing" % listing.name)
        if not has_state(listing, pyatspi.STATE_FOCUSABLE):
            fault("list %r cannot take the keyboard focus" % listing.name)
        for row in rows_of(listing):
            if has_state(row, pyatspi.STATE_SELECTED):
                fault("row %r of %r is selected at start" % (row.name, listing.name))

    preview = next((node for node, _ in walk(frame) if node.name == "Preview"), None)
    if preview is None:
        fault("no object named 'Preview'")
    elif not has_state(preview, pyatspi.STATE_SHOWING):
        fault("the preview is not showing (%s)" % describe(preview))

    start = {name: False for name in ITEM_COMMANDS}
    start.update({name: True for name in ALWAYS_ON})
    check_buttons(frame, start, "at start")
    if faults:
        print(tree_excerpt(frame), flush=True)
        return

    # An installed design is read-only: selecting it offers Duplicate only.
    how = select_row(installed, INSTALLED_DESIGNS[0])
    if how is None:
        fault("could not select %r in %r through AT-SPI" % (INSTALLED_DESIGNS[0], INSTALLED_LIST))
        return
    print("selected %r through %s" % (INSTALLED_DESIGNS[0], how), flush=True)
    after_installed = dict(start, Duplicate=True)
    if not wait_for(lambda: buttons_match(frame, after_installed), REACT_SECONDS):
        if not row_selected(installed, INSTALLED_DESIGNS[0]):
            fault("row %r does not report being selected" % INSTALLED_DESIGNS[0])
        check_buttons(frame, after_installed, "after selecting an installed design")
    elif not row_selected(installed, INSTALLED_DESIGNS[0]):
        fault("row %r does not report being selected" % INSTALLED_DESIGNS[0])

    # A user design can be revealed, renamed and deleted.
    how = select_row(user, USER_DESIGNS[0])
    if how is None:
        fault("could not select %r in %r through AT-SPI" % (USER_DESIGNS[0], USER_LIST))
        return
    print("selected %r through %s" % (USER_DESIGNS[0], how), flush=True)
    after_user = dict(start, Duplicate=True, Reveal=True, Rename=True, Delete=True)
    if not wait_for(lambda: buttons_match(frame, after_user), REACT_SECONDS):
        check_buttons(frame, after_user, "after selecting a user design")
    if not row_selected(user, USER_DESIGNS[0]):
        fault("row %r does not report being selected" % USER_DESIGNS[0])

    quit_from_menu(frame)


def main():
    pid = int(sys.argv[1])
    try:
        run(pid)
    except Exception as error:
        fault("the accessibility bus failed: %r" % error)
    if faults:
        print("%d fault(s) found through AT-SPI" % len(faults), flush=True)
        return 1
    print("accessibility: window, lists, rows, toolbar buttons and preview named; "
          "selections made through AT-SPI update the toolbar", flush=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
