#!/bin/sh
# Translators can start: the build made the translation template
# kestrelbox.ts, which holds the program's menus, buttons and messages, each
# in the context the program translates it in; and no text shown to the user
# bypasses tr() in src/ (tools/find-untranslated.py, whose own findings are
# checked first on a folder of known cases).
set -u
build=$1
source=$2
template="$build/kestrelbox.ts"
fail=0

if [ ! -s "$template" ]; then
    echo "FAIL: the build made no translation template at $template"
    exit 1
fi

# contexts CONTEXT TEXT...: each text is a source text of CONTEXT.
python3 - "$template" <<'PYTHON' || fail=1
import sys
import xml.etree.ElementTree as tree

root = tree.parse(sys.argv[1]).getroot()
assert root.tag == "TS", root.tag
texts = {}
for context in root.iter("context"):
    name = context.findtext("name")
    for message in context.iter("message"):
        texts.setdefault(name, set()).add(message.findtext("source"))
wanted = [
    ("MenuBar1", "&File"), ("MenuBar1", "Edit"), ("MenuBar1", "View"), ("MenuBar1", "Help"),
    ("MenuBar1", "About Kestrelbox"),
    ("Toolbar1", "Duplicate"), ("Toolbar1", "Reveal design in Finder"),
    ("DesignOperations", "Are you sure you want to trash the selected item?"),
    ("prefsWindow", "CSS Editor"), ("prefsWindow", "Select a css editing application"),
    ("EditorApps", "CSS Editor not found."),
    ("FinderScripts", "the helper script %1 is missing"),
    ("CommandLine", "Show this help and exit."),
    ("DesignLists", "Installed designs (Browse)"),
]
missing = [f"{context}: {text}" for context, text in wanted if text not in texts.get(context, set())]
for one in missing:
    print(f"FAIL: the template lacks {one}")
# A template, not a translation: nothing is translated yet.
translated = [m for m in root.iter("translation") if (m.text or "").strip()]
if translated:
    print(f"FAIL: {len(translated)} message(s) carry a translation")
count = sum(len(t) for t in texts.values())
if count < 200:
    print(f"FAIL: only {count} messages in the template")
sys.exit(1 if missing or translated or count < 200 else 0)
PYTHON

# The finder of untranslated text, on known cases: each line of bad.cpp is
# found, no line of good.cpp is.
cases="$TMPDIR/cases"
mkdir -p "$cases/bad" "$cases/good"
cat >"$cases/bad/bad.cpp" <<'CPP'
void a() { label->setText(QStringLiteral("Ready")); }
void b() { setWindowTitle("Choose a design"); }
void c() { button = new QPushButton(QLatin1String("Open"), this); }
void d() { dialogs().message(QStringLiteral("The design could not be copied.")); }
void e() { const QString note = QStringLiteral("Nothing is selected"); }
void f() { menu->addAction(QString("Reveal in Finder")); }
CPP
cat >"$cases/good/good.cpp" <<'CPP'
#include "mainwindow/Window1.h"
void a() { label->setText(tr("Ready")); }
void b() { setWindowTitle(QCoreApplication::translate("Window1", "Choose a design")); }
void c() { setObjectName(QStringLiteral("StaticText1")); }
void d() { const QString path = QStringLiteral("Contents/Resources/Info.plist"); }
void e() { qWarning() << "Could not read the settings file, using defaults"; }
void f() { static const char *names[] = { QT_TRANSLATE_NOOP("prefsWindow", "Image Editor") }; }
void g() { const QString key = QStringLiteral("gTextEditorPath"); }
void h() { const QString pattern = QStringLiteral("^(\\d+) x (\\d+)$"); }
// A comment may say "Anything at all, in words."
void i() { fprintf(stderr, "Usage: kestrelbox [PATH...]\n"); }
void j() { label->setText(QStringLiteral("%1 × %2").arg(w).arg(h)); }
void k() { const QString mime = QStringLiteral("text/css"); }
void l() { setText(name); // untranslated: the design's own name
}
CPP
finder="$source/tools/find-untranslated.py"
found=$(python3 "$finder" "$cases/bad" 2>/dev/null | wc -l)
if [ "$found" -ne 6 ]; then
    echo "FAIL: find-untranslated found $found of the 6 untranslated texts:"
    python3 "$finder" "$cases/bad"
    fail=1
fi
if ! python3 "$finder" "$cases/good" >"$TMPDIR/good.out" 2>&1; then
    echo "FAIL: find-untranslated flags translated or unshown text:"
    cat "$TMPDIR/good.out"
    fail=1
fi
# And the program's own sources.
if ! python3 "$finder" "$source/src" >"$TMPDIR/src.out" 2>&1; then
    echo "FAIL: text shown without tr() in src/:"
    cat "$TMPDIR/src.out"
    fail=1
fi

[ "$fail" -eq 0 ] && echo "PASS: the translation template holds the program's texts; none bypasses tr()"
exit "$fail"
