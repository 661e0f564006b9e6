# The Debian package, made by CPack from the install rules (make deb):
# kestrelbox_<version>_<arch>.deb, installing under /usr.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME kestrelbox)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_PACKAGE_CONTACT "Kestrelbox developers <developers@kestrelbox.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "browse and customise Sandvox site designs")
set(CPACK_PACKAGE_DESCRIPTION
  "Kestrelbox is a companion for people who build web sites with the Sandvox
site builder. It lists the designs that ship with Sandvox, the user's own
designs and the designs in any folder, shows each design as a tree of its
pictures, style sheets, pages and scripts, previews pictures and thumbnails,
and shows text files in a text view where the user's own designs can be
edited.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)

# lintian (run by .ci/run) finds no error and no warning. Two of its notes,
# shown with --info, are kept:
# - bash-term-in-posix-shell on revealInFinder2: the line it quotes is awk,
#   inside the single quotes of the awk program, not shell;
# - binary-has-unneeded-section .comment: CPack strips the program with a plain
#   strip, which leaves the compiler's version string; it costs a few bytes.
set(CPACK_DEBIAN_PACKAGE_SECTION web)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${KESTRELBOX_SITE_URL})

# Installed programs without their debugging information; folders and control
# files with the permissions Debian asks for, whatever the umask of the build.
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
  OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

# Beside the libraries the program links:
# - libglib2.0-bin: gio (open, launch, trash) and gdbus, run by the helper
#   scripts openFileWith, revealInFinder2 and trashItem;
# - qt6-image-formats-plugins: Qt's TIFF reader, for the program's own TIFF
#   pictures and those inside designs.
# The scripts also run cp, mv, mktemp, od and tr (coreutils) and awk (mawk)
# under /bin/sh (dash). Those are on every Debian system (essential, or
# required in the case of awk) and Debian asks packages not to list them.
# Qt's X11 platform plugin comes with libqt6gui6, and on a Wayland desktop the
# program runs through XWayland: Qt's Wayland plugin (qt6-wayland) is not
# asked for.
#
# Recommended: adwaita-icon-theme for the icons of the kinds of file (plain
# stand-ins are drawn without it), a Hunspell dictionary for spell checking in
# the text view, and xdg-utils, whose xdg-open is what Qt opens the user guide
# and the download page with.
# The libraries come from dpkg-shlibdeps, run by ShlibDepends.cmake: those of
# the program are Depends, those only the Page view's engine module needs
# (Qt WebEngine) are Recommends: without them the program starts and says the
# page view is not installed.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS OFF)
set(CPACK_KESTRELBOX_PROGRAM ${CMAKE_BINARY_DIR}/${CMAKE_INSTALL_BINDIR}/kestrelbox)
if(TARGET kestrelbox_pageengine)
  set(CPACK_KESTRELBOX_PAGE_ENGINE ${CMAKE_BINARY_DIR}/${CMAKE_INSTALL_LIBDIR}/kestrelbox/libkestrelbox_pageengine.so)
endif()
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_CURRENT_SOURCE_DIR}/ShlibDepends.cmake)
set(KESTRELBOX_DEB_DEPENDS
  libglib2.0-bin
  qt6-image-formats-plugins)
set(KESTRELBOX_DEB_RECOMMENDS
  adwaita-icon-theme
  "hunspell-en-us | hunspell-dictionary"
  xdg-utils)
list(JOIN KESTRELBOX_DEB_DEPENDS ", " CPACK_DEBIAN_PACKAGE_DEPENDS)
list(JOIN KESTRELBOX_DEB_RECOMMENDS ", " CPACK_DEBIAN_PACKAGE_RECOMMENDS)

include(CPack)
