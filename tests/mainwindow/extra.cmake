# The layout tests open the window at its designed size, which needs a screen
# larger than the offscreen platform's own 800 by 600 (a window opening on a
# smaller screen is fitted to it): a 1280 by 800 one, as on a small laptop.
set_tests_properties(tst_window1layout tst_window1commands tst_window1appearance tst_window1darkpalette PROPERTIES
  ENVIRONMENT_MODIFICATION
  "QT_QPA_PLATFORM=set:offscreen:configfile=${CMAKE_CURRENT_SOURCE_DIR}/common/offscreen-1280x800.json")
# The window on a screen of two device pixels to a pixel: the screen is twice
# as large in device pixels, so that it holds the window at its designed size.
set_tests_properties(tst_window1hidpi PROPERTIES
  ENVIRONMENT_MODIFICATION
  "QT_QPA_PLATFORM=set:offscreen:configfile=${CMAKE_CURRENT_SOURCE_DIR}/common/offscreen-2560x1600.json;QT_SCALE_FACTOR=set:2")
