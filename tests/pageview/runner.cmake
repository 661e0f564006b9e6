# The page tests run Qt WebEngine under an X server of their own. The tests
# run as root on the build machines, where Chromium refuses to start with its
# sandbox on; the sandbox is turned off here, in the tests' environment only
# (the program never turns it off). Without a GPU, Chromium draws in software.
foreach(page_test tst_pageengine tst_pagewindow)
  set(KESTRELBOX_RUNNER_${page_test}
    env QT_QPA_PLATFORM=xcb QTWEBENGINE_DISABLE_SANDBOX=1 "QTWEBENGINE_CHROMIUM_FLAGS=--disable-gpu"
    sh ${CMAKE_CURRENT_LIST_DIR}/../common/with-xvfb.sh -screen 0 1920x1080x24 --)
endforeach()
