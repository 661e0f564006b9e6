# Run by cpack before it makes the package (CPACK_PROJECT_CONFIG_FILE): the
# libraries the program links become its Depends, and those only the Page
# view's engine module links (Qt WebEngine) its Recommends, so that the
# program installs and starts without them. dpkg-shlibdeps reads the built
# files; it wants a debian/control file where it runs, which an empty one
# satisfies.
function(kestrelbox_shlib_depends output)
  set(work ${CPACK_TOPLEVEL_DIRECTORY}/kestrelbox-shlibdeps)
  file(MAKE_DIRECTORY ${work}/debian)
  file(TOUCH ${work}/debian/control)
  execute_process(COMMAND env LC_ALL=C dpkg-shlibdeps -O ${ARGN}
    WORKING_DIRECTORY ${work}
    OUTPUT_VARIABLE found ERROR_VARIABLE problems RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "dpkg-shlibdeps failed: ${problems}")
  endif()
  string(REGEX REPLACE "^.*shlibs:Depends=([^\n]*).*$" "\\1" found "${found}")
  string(REPLACE ", " ";" found "${found}")
  set(${output} ${found} PARENT_SCOPE)
endfunction()

if(CPACK_GENERATOR STREQUAL "DEB" AND CPACK_KESTRELBOX_PROGRAM)
  kestrelbox_shlib_depends(program_depends ${CPACK_KESTRELBOX_PROGRAM})
  set(depends ${program_depends})
  if(CPACK_DEBIAN_PACKAGE_DEPENDS)
    list(APPEND depends ${CPACK_DEBIAN_PACKAGE_DEPENDS})
  endif()
  list(JOIN depends ", " CPACK_DEBIAN_PACKAGE_DEPENDS)
  if(CPACK_KESTRELBOX_PAGE_ENGINE AND EXISTS ${CPACK_KESTRELBOX_PAGE_ENGINE})
    kestrelbox_shlib_depends(engine_depends ${CPACK_KESTRELBOX_PAGE_ENGINE})
    # What the program depends on anyway (by package name, whatever the
    # version) is no recommendation.
    set(program_packages)
    foreach(dependency IN LISTS program_depends)
      string(REGEX REPLACE "[ (].*$" "" package "${dependency}")
      list(APPEND program_packages ${package})
    endforeach()
    set(recommends)
    foreach(dependency IN LISTS engine_depends)
      string(REGEX REPLACE "[ (].*$" "" package "${dependency}")
      list(FIND program_packages "${package}" known)
      if(known EQUAL -1)
        list(APPEND recommends "${dependency}")
      endif()
    endforeach()
    if(CPACK_DEBIAN_PACKAGE_RECOMMENDS)
      list(APPEND recommends ${CPACK_DEBIAN_PACKAGE_RECOMMENDS})
    endif()
    list(JOIN recommends ", " CPACK_DEBIAN_PACKAGE_RECOMMENDS)
  endif()
endif()
