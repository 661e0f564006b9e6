# The helper-script tests run inside a private session bus that knows no
# service files, so a real file manager installed on the machine is never
# started; the reveal script meets the test's stand-in there instead.
foreach(script_test tst_scriptrunner tst_trashscript tst_duplicatescript tst_revealscript tst_openwithscript)
  set(KESTRELBOX_RUNNER_${script_test}
    dbus-run-session --config-file=${CMAKE_CURRENT_LIST_DIR}/standins/session-bus.conf --)
endforeach()
