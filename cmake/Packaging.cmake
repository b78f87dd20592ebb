# Installation and the Debian package.
#
#   cmake --install <build dir> [--prefix <dir>]
#   cd <build dir> && cpack            (vk7248fp_<version>_<arch>.deb)
#
# The stand-in libraries carry the names of the libraries they stand in for, so
# they go into a folder of the panel's own instead of the system's library
# folder, where they would shadow a real installation; the program and the
# libraries find each other there through a relative RPATH, so the installed
# tree can be moved and needs no LD_LIBRARY_PATH.
include(GNUInstallDirs)
include(ManualPages)

# On a multiarch system the folder is the architecture's (lib/<triplet>/
# vk7248fp, as Debian has private libraries of an architecture), whatever the
# prefix: a private folder right under lib/ would also have the package run
# ldconfig, which such a folder does not need.
if(CMAKE_LIBRARY_ARCHITECTURE AND NOT CMAKE_INSTALL_LIBDIR MATCHES "/")
    set(SFP_PRIVATE_LIBDIR ${CMAKE_INSTALL_LIBDIR}/${CMAKE_LIBRARY_ARCHITECTURE}/vk7248fp)
else()
    set(SFP_PRIVATE_LIBDIR ${CMAKE_INSTALL_LIBDIR}/vk7248fp)
endif()
set(SFP_STANDIN_LIBRARIES visa vk5927_64 vk7248_64 simbench)
file(RELATIVE_PATH _sfp_bin_to_lib /${CMAKE_INSTALL_BINDIR} /${SFP_PRIVATE_LIBDIR})

set_target_properties(vk7248fp_exe vk7248cli_exe PROPERTIES INSTALL_RPATH "$ORIGIN/${_sfp_bin_to_lib}")
set_target_properties(${SFP_STANDIN_LIBRARIES} PROPERTIES INSTALL_RPATH "$ORIGIN")

install(TARGETS vk7248fp_exe vk7248cli_exe RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(TARGETS ${SFP_STANDIN_LIBRARIES} LIBRARY DESTINATION ${SFP_PRIVATE_LIBDIR})

set(_sfp_desktop ${CMAKE_SOURCE_DIR}/resources/desktop)
install(FILES ${_sfp_desktop}/vk7248fp.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
foreach(_size 16 32 48 64)
    install(FILES ${_sfp_desktop}/vk7248fp-${_size}.png
            DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${_size}x${_size}/apps
            RENAME vk7248fp.png)
endforeach()
install(FILES ${CMAKE_SOURCE_DIR}/resources/completion/vk7248-cli
        DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions)

# The documentation folder as Debian policy has it: the copyright file, and
# the changelog compressed (a native package: changelog.gz).
set(SFP_PACKAGE_MAINTAINER "Kestrion 7248 SFP team <sfp-team@quorvel.com>" CACHE STRING
    "Maintainer field of the Debian package and its changelog")
set(_sfp_doc ${CMAKE_INSTALL_DATADIR}/doc/vk7248fp)
string(TIMESTAMP SFP_CHANGELOG_DATE "%a, %d %b %Y %H:%M:%S +0000" UTC)
configure_file(${CMAKE_SOURCE_DIR}/resources/debian/changelog.in
               ${CMAKE_BINARY_DIR}/debian/changelog @ONLY)
execute_process(COMMAND gzip -9 -n -f ${CMAKE_BINARY_DIR}/debian/changelog
                RESULT_VARIABLE _sfp_gzip)
if(NOT _sfp_gzip EQUAL 0)
    message(FATAL_ERROR "gzip of the changelog failed: ${_sfp_gzip}")
endif()
install(FILES ${CMAKE_SOURCE_DIR}/README.md ${CMAKE_SOURCE_DIR}/resources/debian/copyright
              ${CMAKE_BINARY_DIR}/debian/changelog.gz
        DESTINATION ${_sfp_doc})

# The Debian package.  dpkg-shlibdeps works out the libraries the program
# links (Qt, Qwt, libzip, the C++ runtime) with their versions; what the program only
# loads at run time or asks for by name is added by hand: the Plastique style
# plugin (the panel's look; without it the panel falls back to Fusion) and the
# Liberation fonts (metric-compatible with the fonts the panel is laid out
# for).
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME vk7248fp)
set(CPACK_PACKAGE_VENDOR "Quorvel")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Soft front panel of the Kestrion 7248 digital I/O function card")
# Lines of at most 80 characters, as the package's description shows them.
string(JOIN "\n" CPACK_PACKAGE_DESCRIPTION
    "A desktop panel for the Kestrion 7248, a 48-channel digital I/O function"
    "card: connect to a card, read and write its six 8-bit groups, acquire"
    "patterns and plot them like a logic analyser, and generate patterns; and"
    "vk7248-cli, the card from the command line, for scripts and production"
    "tests. Comes with a simulated bench behind the card's driver API and a demo"
    "mode, so no card is needed to try it.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${SFP_PACKAGE_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_SECTION electronics)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt5-style-plugin-plastique, fonts-liberation")
include(CPack)
