add_executable(kestrelbox-selection ${CMAKE_CURRENT_LIST_DIR}/selection.cpp)
target_link_libraries(kestrelbox-selection PRIVATE Qt6::Gui)
set_tests_properties(test_orderlyexit PROPERTIES TIMEOUT 240)

# The application tests open the main window on an 800 by 600 screen, smaller
# than the window's design, as a netbook or a small virtual machine has.
set_tests_properties(tst_app PROPERTIES ENVIRONMENT_MODIFICATION
  "QT_QPA_PLATFORM=set:offscreen:configfile=${CMAKE_CURRENT_SOURCE_DIR}/common/offscreen-800x600.json")
