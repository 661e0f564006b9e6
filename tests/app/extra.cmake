add_executable(kestrelbox-selection ${CMAKE_CURRENT_LIST_DIR}/selection.cpp)
target_link_libraries(kestrelbox-selection PRIVATE Qt6::Gui)
set_tests_properties(test_orderlyexit PROPERTIES TIMEOUT 240 RESOURCE_LOCK x_server)
