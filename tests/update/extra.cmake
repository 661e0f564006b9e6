# The version notice's end-to-end test runs the real program in an X server.
set_tests_properties(test_versionnotice PROPERTIES TIMEOUT 300)
