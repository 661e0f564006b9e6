# The page view where its engine's module is not installed, on an 800 by 600
# screen (a netbook's), smaller than the window with the page beside it.
set_tests_properties(tst_pageabsent PROPERTIES ENVIRONMENT_MODIFICATION
  "KESTRELBOX_PAGE_ENGINE=set:/nonexistent/libkestrelbox_pageengine.so;QT_QPA_PLATFORM=set:offscreen:configfile=${CMAKE_CURRENT_SOURCE_DIR}/common/offscreen-800x600.json")
set_tests_properties(tst_pageengine tst_pagewindow PROPERTIES TIMEOUT 300)
# A build without the page view has no engine to test.
if(NOT TARGET kestrelbox_pageengine)
  set_tests_properties(tst_pageengine tst_pagewindow PROPERTIES DISABLED TRUE)
endif()
