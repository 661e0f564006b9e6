#!/usr/bin/env python3
"""Finds text shown to the user that does not pass through Qt's translation.

Usage: tools/find-untranslated.py [SOURCE-FOLDER]   (default: src/ of the checkout)

Prints each finding as FILE:LINE: TEXT and exits with status 1 when there is
one. Two kinds of string literal are reported, outside tr(), translate(),
QT_TR_NOOP() and QT_TRANSLATE_NOOP():

- any literal handed to a call that shows text (setText, setWindowTitle,
  setToolTip, addAction, a QLabel or a button made with its text, ...);
- any literal that reads as words to a person: two words or more, with a
  capital letter or a sentence's punctuation, that is not a log line (qDebug,
  qWarning, ... , stderr) nor a literal that can only be a key, a file name,
  a path, an address, a format or a pattern.

A line that shows text on purpose untranslated (a product name, a command's
usage in a terminal, which follows the option names) says why in a comment
holding "untranslated:". Comments, raw strings of tests and the rules of
other languages' text (colouring, spelling) are not read as text shown.
"""
import os
import re
import sys

# Calls whose argument is shown to the user as it is.
SHOWN = re.compile(
    r"\b(setText|setWindowTitle|setToolTip|setStatusTip|setWhatsThis|setPlaceholderText|setTitle|"
    r"setAccessibleName|setAccessibleDescription|setLabelText|setInformativeText|setDetailedText|"
    r"showMessage|addAction|addMenu|addItem|setHeaderLabels?|setButtonText|setPrefix|setSuffix|"
    r"setSpecialValueText|"
    r"QLabel|QPushButton|QCheckBox|QRadioButton|QGroupBox|QAction|QMenu|QToolButton)\s*\(")
# A literal: "…"; and what may stand between a call's parenthesis and the
# literal it is handed: one of Qt's string makers.
LITERAL = re.compile(r'(?:u8|u|U|L)?"((?:[^"\\]|\\.)*)"')
MAKER = re.compile(r"\s*(?:(?:QStringLiteral|QLatin1String|QLatin1StringView|QString|QByteArrayLiteral)\s*\(\s*)?")
TRANSLATED = re.compile(r"\b(tr|translate|QT_TR_NOOP|QT_TRANSLATE_NOOP|QT_TR_N_NOOP|qtTrId)\s*\(")
LOGGING = re.compile(r"\b(qDebug|qInfo|qWarning|qCritical|qFatal|qCDebug|qCInfo|qCWarning|qCCritical|"
                     r"fprintf|fputs|std::cerr|std::clog|Q_ASSERT_X|Q_ASSERT)\b|\bstderr\b")
WORD = re.compile(r"[A-Za-z]{2,}")


def strip_comments(text):
    """Blanks out comments, keeping line numbers and string literals."""
    out = []
    i = 0
    n = len(text)
    while i < n:
        c = text[i]
        if c == '"':
            j = i + 1
            while j < n and text[j] != '"':
                j += 2 if text[j] == "\\" else 1
            out.append(text[i:j + 1])
            i = j + 1
        elif c == "'":
            j = i + 1
            while j < n and text[j] != "'":
                j += 2 if text[j] == "\\" else 1
            out.append(text[i:j + 1])
            i = j + 1
        elif text.startswith("//", i):
            j = text.find("\n", i)
            j = n if j < 0 else j
            comment = text[i:j]
            # The reason a line is left untranslated stays readable.
            out.append(" untranslated-reason " if "untranslated:" in comment else " " * len(comment))
            i = j
        elif text.startswith("/*", i):
            j = text.find("*/", i + 2)
            j = n if j < 0 else j + 2
            out.append(re.sub(r"[^\n]", " ", text[i:j]))
            i = j
        else:
            out.append(c)
            i += 1
    return "".join(out)


def statements(text):
    """Splits code into statements (up to ; { or }), each with its first line number."""
    line = 1
    start_line = 1
    current = []
    depth_quote = False
    i = 0
    while i < len(text):
        c = text[i]
        if c == '"':
            j = i + 1
            while j < len(text) and text[j] != '"':
                j += 2 if text[j] == "\\" else 1
            current.append(text[i:j + 1])
            line += text[i:j + 1].count("\n")
            i = j + 1
            continue
        if c == "\n":
            line += 1
        current.append(c)
        if c in ";{}" and not depth_quote:
            yield start_line, "".join(current)
            current = []
            start_line = line
        i += 1
    if current:
        yield start_line, "".join(current)


def looks_like_prose(value):
    """Whether a literal reads as words to a person rather than as a key,
    a file name, a path, a pattern or a format."""
    if len(WORD.findall(value)) < 2 or " " not in value:
        return False
    if re.search(r"[\\^$|\[\]{}<>=*]|%\d|::|--|/\w|\w/|\.\w{2,4}\b|@|#|&&|\|\|", value):
        return False
    return bool(re.search(r"[A-Z][a-z]", value) or re.search(r"[.?!:…]\s*$", value))


def translated_spans(statement):
    """The parts of a statement inside tr(...) and the like."""
    spans = []
    for match in TRANSLATED.finditer(statement):
        depth = 0
        for j in range(match.end() - 1, len(statement)):
            if statement[j] == "(":
                depth += 1
            elif statement[j] == ")":
                depth -= 1
                if depth == 0:
                    spans.append((match.start(), j))
                    break
    return spans


def findings(path):
    with open(path, encoding="utf-8") as source:
        code = strip_comments(source.read())
    for line, statement in statements(code):
        if "untranslated-reason" in statement or LOGGING.search(statement):
            continue
        spans = translated_spans(statement)
        shown_calls = [m.end() for m in SHOWN.finditer(statement)]
        for literal in LITERAL.finditer(statement):
            value = literal.group(1)
            at = literal.start(1)
            if not value.strip() or any(a <= at <= b for a, b in spans):
                continue
            if statement[max(0, literal.start() - 8):literal.start()].rstrip().endswith("#include"):
                continue
            # Handed straight to a call that shows it, perhaps through a string maker.
            shown = any(end <= literal.start() and MAKER.fullmatch(statement, end, literal.start())
                        for end in shown_calls)
            if shown and WORD.search(value) or looks_like_prose(value):
                yield line + statement[:at].count("\n") - (1 if statement.startswith("\n") else 0), value


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "src")
    found = 0
    for folder, _, files in sorted(os.walk(root)):
        for name in sorted(files):
            if not name.endswith((".cpp", ".h")):
                continue
            path = os.path.join(folder, name)
            for line, value in findings(path):
                print(f"{os.path.relpath(path, root)}:{line}: \"{value}\"")
                found += 1
    if found:
        print(f"find-untranslated: {found} literal(s) shown without tr()", file=sys.stderr)
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main())
