add_executable(kestrelbox-screenshot ${CMAKE_CURRENT_LIST_DIR}/screenshot.cpp)
target_link_libraries(kestrelbox-screenshot PRIVATE Qt6::Gui)
# The end-to-end test drives the real program and needs both executables built.
set_tests_properties(test_endtoend PROPERTIES TIMEOUT 240)
# The accessibility test drives the real program through the AT-SPI bus.
set_tests_properties(test_accessibility PROPERTIES TIMEOUT 240)
# The README's screenshot (tools/readme-screenshot.sh), taken by the program itself.
add_executable(kestrelbox-readme-screenshot ${CMAKE_CURRENT_LIST_DIR}/readme_screenshot.cpp)
target_link_libraries(kestrelbox-readme-screenshot PRIVATE kestrelbox_testsupport)
# The README's picture of the Page view (tools/readme-pageview.sh).
if(TARGET kestrelbox_pageengine)
  add_executable(kestrelbox-readme-pageview ${CMAKE_CURRENT_LIST_DIR}/readme_pageview.cpp)
  target_link_libraries(kestrelbox-readme-pageview PRIVATE kestrelbox_testsupport)
endif()
