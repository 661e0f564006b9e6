# The helper-script tests run the real scripts. The reveal script talks to a
# stand-in file manager (a small Qt D-Bus program) on a private session bus,
# and the reveal and open-with cases launch a stand-in application that
# records its arguments.
find_package(Qt6 REQUIRED COMPONENTS DBus)

add_executable(standin_filemanager ${CMAKE_CURRENT_LIST_DIR}/standins/standin_filemanager.cpp)
target_link_libraries(standin_filemanager PRIVATE Qt6::Core Qt6::DBus)
set_target_properties(standin_filemanager PROPERTIES
  RUNTIME_OUTPUT_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}/standins)

target_link_libraries(tst_revealscript PRIVATE Qt6::DBus)
add_dependencies(tst_revealscript standin_filemanager)
target_compile_definitions(tst_revealscript PRIVATE
  STANDIN_FILEMANAGER="$<TARGET_FILE:standin_filemanager>")
foreach(script_test tst_revealscript tst_openwithscript)
  target_compile_definitions(${script_test} PRIVATE
    STANDIN_RECORD_ARGUMENTS="${CMAKE_CURRENT_LIST_DIR}/standins/record-arguments")
endforeach()
