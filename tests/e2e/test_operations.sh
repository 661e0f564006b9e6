#!/bin/sh
# Duplicate, Rename and Delete on the real program in a real X server, driven
# through the desktop accessibility bus as a person with a screen reader would
# drive them; the results are checked on disk (operations_check.py).
set -eu
KESTRELBOX_ACCESSIBILITY_CHECKER="$2/tests/e2e/operations_check.py" exec sh "$2/tests/e2e/test_accessibility.sh" "$@"
