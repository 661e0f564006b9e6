"""Duplicate, Rename and Delete on the running program, driven as an assistive
tool drives it through the desktop accessibility bus (AT-SPI): rows are
selected and buttons pressed through the bus, the rename dialog's field is
typed into through it, and the results are checked on disk.

Usage: operations_check.py <process id> <user designs folder> <trash folder>
Exit status 0 when everything holds; otherwise each fault is printed.
"""

import os
import sys

import pyatspi
from gi.repository import Atspi

import accessibility_check as a11y

DESIGN = "Corner Shop.svxDesign"
COPY = "Corner Shop copy.svxDesign"
RENAMED = "Kiosk.svxDesign"
TEXT_ROLES = (pyatspi.ROLE_TEXT, pyatspi.ROLE_ENTRY, pyatspi.ROLE_PASSWORD_TEXT)


def press(node):
    action = node.queryAction()
    names = [action.getName(number).lower() for number in range(action.nActions)]
    for wanted in ("press", "click", "activate"):
        if wanted in names:
            return action.doAction(names.index(wanted))
    return action.doAction(0) if names else False


def user_rows(frame):
    return a11y.row_names(a11y.find(frame, a11y.USER_LIST, a11y.LIST_ROLES))


def select_user_row(frame, name):
    """Clicks the row with the mouse (through XTest), as a person does: the
    list takes the keyboard focus and the row is selected."""
    user = a11y.find(frame, a11y.USER_LIST, a11y.LIST_ROLES)
    row = next((row for row in a11y.rows_of(user) if row.name == name), None)
    if row is None:
        a11y.fault("no row %r in %r" % (name, a11y.row_names(user)))
        return False
    box = row.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    Atspi.generate_mouse_event(box.x + min(box.width // 2, 40), box.y + box.height // 2, "b1c")
    if not a11y.wait_for(lambda: a11y.row_selected(user, name), a11y.REACT_SECONDS):
        a11y.fault("clicking row %r did not select it" % name)
        return False
    return True


def press_when_enabled(frame, name):
    node = a11y.wait_for(lambda: a11y.button(frame, name) if a11y.enabled(a11y.button(frame, name)) else None,
                         a11y.REACT_SECONDS)
    if node is None:
        a11y.fault("button %r never became usable" % name)
        return False
    press(node)
    return True


def window_with_button(app, caption):
    """A top-level window of the program (a dialog) holding a button caption."""
    for child in app:
        if child is None:
            continue
        if a11y.find(child, caption, (pyatspi.ROLE_PUSH_BUTTON,)) is not None:
            return child
    return None


def run(pid, designs, trash):
    app = a11y.wait_for(lambda: a11y.find_application(pid), a11y.APPEAR_SECONDS)
    if app is None:
        a11y.fault("the program did not appear on the accessibility bus")
        return
    app.set_cache_mask(Atspi.Cache.NONE)
    frame = a11y.wait_for(lambda: a11y.loaded(app), a11y.APPEAR_SECONDS)
    if frame is None:
        a11y.fault("the main window and its lists did not appear")
        return

    # Duplicate a user design: the copy is made beside it and listed.
    if not select_user_row(frame, DESIGN) or not press_when_enabled(frame, "Duplicate"):
        return
    copy = os.path.join(designs, COPY)
    if not a11y.wait_for(lambda: COPY in user_rows(frame) and os.path.isdir(copy), a11y.REACT_SECONDS):
        a11y.fault("no %r after Duplicate; rows %r" % (COPY, user_rows(frame)))
        return
    with open(os.path.join(copy, "Info.plist"), encoding="utf-8") as plist:
        if "Corner Shop copy.svxDesign" not in plist.read():
            a11y.fault("the copy's Info.plist does not name the copy")

    # Rename the copy through the rename dialog.
    if not select_user_row(frame, COPY) or not press_when_enabled(frame, "Rename"):
        return
    dialog = a11y.wait_for(lambda: window_with_button(app, "OK"), a11y.REACT_SECONDS)
    if dialog is None:
        a11y.fault("no rename dialog with an OK button appeared")
        return
    field = next((node for node, _ in a11y.walk(dialog) if node.getRole() in TEXT_ROLES), None)
    if field is None:
        a11y.fault("the rename dialog has no text field:\n%s" % a11y.tree_excerpt(dialog))
        return
    proposed = field.queryText().getText(0, -1)
    if proposed != "Corner Shop copy":
        a11y.fault("the rename dialog proposed %r" % proposed)
    field.queryEditableText().setTextContents(RENAMED[:-len(".svxDesign")])
    press(a11y.find(dialog, "OK", (pyatspi.ROLE_PUSH_BUTTON,)))
    renamed = os.path.join(designs, RENAMED)
    if not a11y.wait_for(lambda: RENAMED in user_rows(frame) and os.path.isdir(renamed), a11y.REACT_SECONDS):
        a11y.fault("no %r after Rename; rows %r" % (RENAMED, user_rows(frame)))
        return
    if os.path.exists(copy):
        a11y.fault("%r is still there after the rename" % COPY)
    with open(os.path.join(renamed, "Info.plist"), encoding="utf-8") as plist:
        if "Kiosk" not in plist.read():
            a11y.fault("the renamed design's Info.plist does not name it")

    # Delete it: confirmed in the alert, it goes to the trash.
    if not select_user_row(frame, RENAMED) or not press_when_enabled(frame, "Delete"):
        return
    alert = a11y.wait_for(lambda: window_with_button(app, "Trash"), a11y.REACT_SECONDS)
    if alert is None:
        a11y.fault("no confirmation with a Trash button appeared")
        return
    press(a11y.find(alert, "Trash", (pyatspi.ROLE_PUSH_BUTTON,)))
    if not a11y.wait_for(lambda: RENAMED not in user_rows(frame) and not os.path.exists(renamed),
                         a11y.REACT_SECONDS):
        a11y.fault("%r is still there after Delete; rows %r" % (RENAMED, user_rows(frame)))
        return
    if not os.path.isdir(os.path.join(trash, "files", RENAMED)):
        a11y.fault("%r is not in the trash %r" % (RENAMED, trash))
    if DESIGN not in user_rows(frame) or not os.path.isdir(os.path.join(designs, DESIGN)):
        a11y.fault("the original design %r did not stay" % DESIGN)

    a11y.quit_from_menu(frame)


def main():
    pid = int(sys.argv[1])
    try:
        run(pid, sys.argv[2], sys.argv[3])
    except Exception as error:
        a11y.fault("the accessibility bus failed: %r" % error)
    if a11y.faults:
        print("%d fault(s) found through AT-SPI" % len(a11y.faults), flush=True)
        return 1
    print("operations: Duplicate, Rename and Delete worked through AT-SPI", flush=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
