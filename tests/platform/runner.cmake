# The file-manager scripts test runs inside a private session bus that knows no
# service files, so a real file manager installed on the machine is never
# started; the reveal script meets the test's stand-in there instead.
set(KESTRELBOX_RUNNER_tst_finderscripts
  dbus-run-session --config-file=${CMAKE_CURRENT_LIST_DIR}/standins/session-bus.conf --)
