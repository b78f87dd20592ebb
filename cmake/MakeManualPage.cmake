# Makes one manual page with help2man from a program's own --help and
# --version, as a CMake script (cmake -P) run by the build:
#
#   -DHELP2MAN=<help2man>  -DPROGRAM=<the built program>
#   -DINCLUDE=<.h2m file>  the sections help2man cannot know (exit status,
#                          examples, environment, files)
#   -DCOMMANDS=<a,b,...>   optional: commands whose own "<program> <command>
#                          --help" becomes a subsection of COMMANDS
#   -DOUTPUT=<page.1.gz>   the page, compressed as Debian wants it
#
# The build's own programs answer --help without a display and without a
# card, so this runs anywhere the build does.
foreach(_v HELP2MAN PROGRAM INCLUDE OUTPUT)
    if(NOT ${_v})
        message(FATAL_ERROR "MakeManualPage.cmake: ${_v} is not set")
    endif()
endforeach()

get_filename_component(_name ${PROGRAM} NAME)
set(_work ${OUTPUT}.work)
file(MAKE_DIRECTORY ${_work})
set(_includes --include=${INCLUDE})

if(COMMANDS)
    string(REPLACE "," ";" COMMANDS "${COMMANDS}")
    execute_process(COMMAND ${PROGRAM} --version OUTPUT_VARIABLE _version
                    OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE _rc)
    if(NOT _rc EQUAL 0)
        message(FATAL_ERROR "${PROGRAM} --version failed: ${_rc}")
    endif()
    set(_commands "[COMMANDS]\n")
    foreach(_command ${COMMANDS})
        # help2man turns the command's help into roff; its description and
        # option list become the command's subsection.
        execute_process(
            COMMAND ${HELP2MAN} --no-info --name=${_command} "--version-string=${_version}"
                    "--help-option=${_command} --help" ${PROGRAM}
            OUTPUT_VARIABLE _page RESULT_VARIABLE _rc)
        if(NOT _rc EQUAL 0)
            message(FATAL_ERROR "help2man of \"${_name} ${_command} --help\" failed: ${_rc}")
        endif()
        string(FIND "${_page}" ".SH SYNOPSIS\n" _at)
        string(FIND "${_page}" ".SH DESCRIPTION\n" _body)
        if(_at LESS 0 OR _body LESS 0)
            message(FATAL_ERROR "help2man of \"${_name} ${_command} --help\": no synopsis")
        endif()
        math(EXPR _at "${_at} + 13")
        math(EXPR _length "${_body} - ${_at}")
        string(SUBSTRING "${_page}" ${_at} ${_length} _synopsis)
        math(EXPR _body "${_body} + 16")
        string(SUBSTRING "${_page}" ${_body} -1 _page)
        string(REPLACE ".SH OPTIONS\n" ".PP\nOptions:\n" _page "${_page}")
        string(REGEX REPLACE "\\.SS \"([^\"\n]*)\"\n" ".PP\n\\1\n" _page "${_page}")
        string(APPEND _commands ".SS ${_command}\n${_synopsis}.br\n${_page}")
    endforeach()
    file(WRITE ${_work}/commands.h2m "${_commands}")
    list(APPEND _includes --include=${_work}/commands.h2m)
endif()

execute_process(COMMAND ${HELP2MAN} --no-info --section=1 ${_includes}
                        --output=${_work}/${_name}.1 ${PROGRAM}
                RESULT_VARIABLE _rc)
if(NOT _rc EQUAL 0)
    message(FATAL_ERROR "help2man of ${PROGRAM} failed: ${_rc}")
endif()
execute_process(COMMAND gzip -9 -n -c ${_work}/${_name}.1 OUTPUT_FILE ${OUTPUT}
                RESULT_VARIABLE _rc)
if(NOT _rc EQUAL 0)
    message(FATAL_ERROR "gzip of ${_name}.1 failed: ${_rc}")
endif()
