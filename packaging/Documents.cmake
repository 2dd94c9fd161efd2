# The documents the package carries: the changelog in Debian's format, the
# manual page qmel(1) and the machine-readable copyright file. Included by
# packaging/CMakeLists.txt, which has set QMEL_MAINTAINER.
#
# The changelog's source names no version: its newest entry gets the
# project's VERSION here, and that entry's date is the release date that
# the AppStream metadata and the manual page carry.

set(QMEL_CHANGELOG ${CMAKE_CURRENT_BINARY_DIR}/changelog)
set(QMEL_MANUAL_PAGE ${CMAKE_CURRENT_BINARY_DIR}/qmel.1.gz)

find_program(QMEL_GZIP gzip)
find_program(QMEL_SCDOC scdoc)
find_program(QMEL_DATE date)
foreach(tool QMEL_GZIP QMEL_SCDOC QMEL_DATE)
    if(NOT ${tool})
        message(FATAL_ERROR "${tool}: not found; scripts/install-deps.sh installs what the build needs "
                            "(gzip, scdoc, coreutils)")
    endif()
endforeach()

# --- the release date, from the newest changelog entry ------------------------
file(STRINGS changelog.in trailers REGEX "^ -- ")
list(GET trailers 0 newest)
if(NOT newest MATCHES "^ -- ([^ ]+)  ([^ ].*)$")
    message(FATAL_ERROR "changelog.in: the newest entry's trailer is not \" -- @QMEL_MAINTAINER@  DATE\": ${newest}")
endif()
if(NOT CMAKE_MATCH_1 STREQUAL "@QMEL_MAINTAINER@")
    message(FATAL_ERROR "changelog.in: the newest entry must be signed @QMEL_MAINTAINER@")
endif()
set(release_time "${CMAKE_MATCH_2}")
execute_process(
    COMMAND ${CMAKE_COMMAND} -E env LC_ALL=C ${QMEL_DATE} -u -d "${release_time}" "+%a, %d %b %Y %H:%M:%S +0000;%F;%s"
    OUTPUT_VARIABLE release OUTPUT_STRIP_TRAILING_WHITESPACE
    RESULT_VARIABLE result)
list(LENGTH release fields)
if(NOT result EQUAL 0 OR NOT fields EQUAL 3)
    message(FATAL_ERROR "changelog.in: the newest entry's date \"${release_time}\" is not a date")
endif()
list(GET release 0 normalised)
# dpkg and lintian insist on this exact form, weekday included.
if(NOT normalised STREQUAL release_time)
    message(FATAL_ERROR "changelog.in: write the newest entry's date as \"${normalised}\", "
                        "not \"${release_time}\" (day of week, two-digit day, UTC)")
endif()
list(GET release 1 QMEL_RELEASE_DATE)
list(GET release 2 QMEL_RELEASE_EPOCH)

# --- changelog ----------------------------------------------------------------
configure_file(changelog.in ${QMEL_CHANGELOG} @ONLY)

# --- manual page --------------------------------------------------------------
configure_file(qmel.1.scd ${CMAKE_CURRENT_BINARY_DIR}/qmel.1.scd @ONLY)

set(filter ${CMAKE_CURRENT_SOURCE_DIR}/Filter.cmake)
add_custom_command(
    OUTPUT qmel.1
    COMMAND ${CMAKE_COMMAND} -E env SOURCE_DATE_EPOCH=${QMEL_RELEASE_EPOCH}
            ${CMAKE_COMMAND} -DPROGRAM=${QMEL_SCDOC} -DINPUT=qmel.1.scd -DOUTPUT=qmel.1 -P ${filter}
    DEPENDS ${CMAKE_CURRENT_BINARY_DIR}/qmel.1.scd ${filter}
    COMMENT "Writing the manual page qmel.1"
    VERBATIM)
# -n: no name or time stamp in the archive, so the package is reproducible.
foreach(document qmel.1 changelog)
    add_custom_command(
        OUTPUT ${document}.gz
        COMMAND ${CMAKE_COMMAND} -DPROGRAM=${QMEL_GZIP} -DARGUMENTS=-9n -DINPUT=${document}
                -DOUTPUT=${document}.gz -P ${filter}
        DEPENDS ${CMAKE_CURRENT_BINARY_DIR}/${document} ${filter}
        COMMENT "Compressing ${document}"
        VERBATIM)
endforeach()
add_custom_target(qmel_documents ALL DEPENDS
    ${CMAKE_CURRENT_BINARY_DIR}/qmel.1.gz ${CMAKE_CURRENT_BINARY_DIR}/changelog.gz)

# --- copyright ----------------------------------------------------------------
# The licence text is LICENSE's, from its first paragraph of terms on, as a
# continuation: each line indented by one blank, empty lines as " .".
file(READ ${PROJECT_SOURCE_DIR}/LICENSE licence)
string(FIND "${licence}" "Permission is hereby granted" terms)
if(terms EQUAL -1)
    message(FATAL_ERROR "LICENSE: no MIT licence terms (\"Permission is hereby granted ...\")")
endif()
string(SUBSTRING "${licence}" ${terms} -1 licence)
string(STRIP "${licence}" licence)
string(REPLACE "\n\n" "\n.\n" licence "${licence}")
string(REPLACE "\n" "\n " QMEL_LICENSE_TEXT " ${licence}")
configure_file(copyright.in copyright @ONLY)

install(FILES ${CMAKE_CURRENT_BINARY_DIR}/copyright ${CMAKE_CURRENT_BINARY_DIR}/changelog.gz
        DESTINATION share/doc/qmel)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/qmel.1.gz DESTINATION share/man/man1)
