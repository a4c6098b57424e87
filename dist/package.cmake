# The Debian package, made from the build directory by
#
#   cpack -G DEB          (in the build directory, after ninja)
#
# It holds what `cmake --install` puts in place: the program directory
# below /usr/${SCRIVLET_PROGRAM_DIR}, the DOS program's below
# /usr/${SCRIVLET_DOS_PROGRAM_DIR}, the links /usr/bin/scrivlet,
# /usr/bin/scrivlet-testboard and /usr/bin/scrivlet-dos, and the manual
# pages.  The files a sysop edits are conffiles, so that an upgrade keeps
# the board's own versions (dpkg asks when both sides changed).  The
# programs need only the C and C++ run-time libraries, which dpkg-shlibdeps
# finds; the word lists the dictionaries are made from (wamerican, and scowl
# for how common each word is) are needed only to build.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME scrivlet)
set(CPACK_PACKAGE_VERSION 2.5)
set(CPACK_PACKAGE_CONTACT "Scrivlet developers <scrivlet@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "full-screen message editor for bulletin-board systems")
set(CPACK_PACKAGE_DESCRIPTION "A board starts Scrivlet as an external editor whenever a caller writes or
answers a message: the caller types on a full screen over telnet, a serial
line or the local console, the sysop watches on the local screen, and the
message is written back for the board to post.  With a spell checker,
taglines, a quoter, help, sysop chat and local macros, the DOS build as a
program of this system (scrivlet-dos), and a test board for trying it over
telnet.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)

# The sysop's files, as installed: each is a conffile, the DOS program's
# (dos/) as well.
set(conffiles)
foreach(source ${editable})
  get_filename_component(name ${source} NAME)
  if(source IN_LIST config_files)
    set(name CONFIG/${name})
  endif()
  string(APPEND conffiles "${CPACK_PACKAGING_INSTALL_PREFIX}/${SCRIVLET_PROGRAM_DIR}/${name}\n")
endforeach()
get_property(dos_conffiles GLOBAL PROPERTY SCRIVLET_DOS_CONFFILES)
foreach(name ${dos_conffiles})
  string(APPEND conffiles "${CPACK_PACKAGING_INSTALL_PREFIX}/${name}\n")
endforeach()
file(WRITE ${CMAKE_BINARY_DIR}/package/conffiles "${conffiles}")
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${CMAKE_BINARY_DIR}/package/conffiles)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

include(CPack)
