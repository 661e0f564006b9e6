# Placement is tested on an 800 by 600 screen, smaller than the main window's
# design.
set_tests_properties(tst_placement PROPERTIES ENVIRONMENT_MODIFICATION
  "QT_QPA_PLATFORM=set:offscreen:configfile=${CMAKE_CURRENT_SOURCE_DIR}/common/offscreen-800x600.json")
