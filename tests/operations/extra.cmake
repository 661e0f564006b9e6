# Only one test at a time starts an X server (see tests/e2e/extra.cmake).
set_tests_properties(test_interruptedcopy PROPERTIES TIMEOUT 300 RESOURCE_LOCK x_server)
