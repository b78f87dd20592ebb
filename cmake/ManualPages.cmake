# The manual pages vk7248fp(1) and vk7248-cli(1), made with help2man from the
# programs' own --help and --version, so they say what the programs say; the
# include files in resources/man/ add what a --help does not (exit status,
# examples, environment, files), and vk7248-cli's page has a subsection for
# each command, from that command's own --help.  Built with everything
# (target manual_pages) and installed into man1, compressed.
include(GNUInstallDirs)

option(SFP_MANUAL_PAGES "Make the manual pages with help2man (runs the built programs' --help)"
       ON)
if(NOT SFP_MANUAL_PAGES)
    return()
endif()
find_program(SFP_HELP2MAN help2man)
if(NOT SFP_HELP2MAN)
    message(FATAL_ERROR "help2man is missing: scripts/setup.sh installs it (or configure with "
                        "-DSFP_MANUAL_PAGES=OFF for a build without manual pages)")
endif()

set(_sfp_man_pages)
# sfp_manual_page(<program target> <include file> [commands...])
function(sfp_manual_page target include)
    get_target_property(_name ${target} OUTPUT_NAME)
    set(_page ${CMAKE_BINARY_DIR}/man/${_name}.1.gz)
    string(REPLACE ";" "," _commands "${ARGN}")
    add_custom_command(OUTPUT ${_page}
        COMMAND ${CMAKE_COMMAND} -DHELP2MAN=${SFP_HELP2MAN} -DPROGRAM=$<TARGET_FILE:${target}>
                -DINCLUDE=${include} -DCOMMANDS=${_commands} -DOUTPUT=${_page}
                -P ${CMAKE_SOURCE_DIR}/cmake/MakeManualPage.cmake
        DEPENDS ${target} ${include} ${CMAKE_SOURCE_DIR}/cmake/MakeManualPage.cmake
        COMMENT "Manual page ${_name}(1)"
        VERBATIM)
    set(_sfp_man_pages ${_sfp_man_pages} ${_page} PARENT_SCOPE)
endfunction()

sfp_manual_page(vk7248fp_exe ${CMAKE_SOURCE_DIR}/resources/man/vk7248fp.h2m)
sfp_manual_page(vk7248cli_exe ${CMAKE_SOURCE_DIR}/resources/man/vk7248-cli.h2m
                list info dir read write log wait acquire generate record measure)
add_custom_target(manual_pages ALL DEPENDS ${_sfp_man_pages})
install(FILES ${_sfp_man_pages} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
