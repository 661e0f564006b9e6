# The file-manager scripts test runs the real scripts. The reveal script talks
# to a stand-in file manager (a small Qt D-Bus program) on a private session
# bus, and the open-with cases launch a stand-in application that records its
# arguments.
find_package(Qt6 REQUIRED COMPONENTS DBus)

add_executable(standin_filemanager ${CMAKE_CURRENT_LIST_DIR}/standins/standin_filemanager.cpp)
target_link_libraries(standin_filemanager PRIVATE Qt6::Core Qt6::DBus)
set_target_properties(standin_filemanager PROPERTIES
  RUNTIME_OUTPUT_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}/standins)

target_link_libraries(tst_finderscripts PRIVATE Qt6::DBus)
add_dependencies(tst_finderscripts standin_filemanager)
target_compile_definitions(tst_finderscripts PRIVATE
  STANDIN_FILEMANAGER="$<TARGET_FILE:standin_filemanager>"
  STANDIN_RECORD_ARGUMENTS="${CMAKE_CURRENT_LIST_DIR}/standins/record-arguments")

# CTest cannot change a test's command once it is added, so the generic test
# is disabled and this one runs the same program, still in a throwaway home,
# inside a private session bus that knows no service files (a real file
# manager installed on the machine is never started).
set_tests_properties(tst_finderscripts PROPERTIES DISABLED TRUE)
add_test(NAME tst_finderscripts_session_bus
  COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/isolated.sh
    dbus-run-session --config-file=${CMAKE_CURRENT_LIST_DIR}/standins/session-bus.conf --
    $<TARGET_FILE:tst_finderscripts>)
set_tests_properties(tst_finderscripts_session_bus PROPERTIES
  ENVIRONMENT "QT_QPA_PLATFORM=offscreen" TIMEOUT 300)
