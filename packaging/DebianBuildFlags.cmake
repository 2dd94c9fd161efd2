# Debian's own hardening flags (dpkg-buildflags with every hardening feature):
# fortified functions, stack protector, format checks, PIE, full RELRO and
# immediate binding. Included before any target is defined, so they reach
# the program, its libraries and the tests built beside it.
#
# The sanitizer and fuzz builds bring their own instrumentation and keep
# their own flags; a Debug build stays unoptimised, where fortification
# cannot work.

option(QMEL_HARDEN "Build with Debian's hardening flags from dpkg-buildflags" ON)

if(NOT QMEL_HARDEN OR QMEL_SANITIZE OR QMEL_FUZZ OR CMAKE_BUILD_TYPE STREQUAL "Debug"
   OR CMAKE_CROSSCOMPILING OR NOT CMAKE_SYSTEM_NAME STREQUAL "Linux")
    message(STATUS "Hardening flags from dpkg-buildflags: not used in this build")
    return()
endif()

find_program(QMEL_DPKG_BUILDFLAGS dpkg-buildflags)
if(NOT QMEL_DPKG_BUILDFLAGS)
    message(FATAL_ERROR "dpkg-buildflags (Debian package dpkg-dev) is needed for the hardened build; "
                        "scripts/install-deps.sh installs it, or configure with -DQMEL_HARDEN=OFF")
endif()

# Reads one kind of flags as a list.
function(qmel_debian_flags kind out)
    execute_process(
        COMMAND ${CMAKE_COMMAND} -E env DEB_BUILD_MAINT_OPTIONS=hardening=+all
                ${QMEL_DPKG_BUILDFLAGS} --get ${kind}
        # It maps this directory to "." in the debug information.
        WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
        OUTPUT_VARIABLE flags
        ERROR_VARIABLE errors
        RESULT_VARIABLE result
        OUTPUT_STRIP_TRAILING_WHITESPACE)
    if(NOT result EQUAL 0)
        message(FATAL_ERROR "dpkg-buildflags --get ${kind} failed (${result}): ${errors}")
    endif()
    separate_arguments(flags UNIX_COMMAND "${flags}")
    # Optimisation and debug information are the build type's business.
    list(FILTER flags EXCLUDE REGEX "^-(O.*|g.*)$")
    set(${out} ${flags} PARENT_SCOPE)
endfunction()

qmel_debian_flags(CPPFLAGS preprocessor_flags)
qmel_debian_flags(CXXFLAGS compiler_flags)
qmel_debian_flags(LDFLAGS linker_flags)
add_compile_options(${preprocessor_flags} ${compiler_flags})
add_link_options(${linker_flags})

# Debian's compiler makes PIE by default; say so explicitly, so that CMake
# never links with -no-pie.
include(CheckPIESupported)
check_pie_supported(LANGUAGES CXX)
set(CMAKE_POSITION_INDEPENDENT_CODE ON)

list(JOIN preprocessor_flags " " shown_preprocessor)
list(JOIN compiler_flags " " shown_compiler)
list(JOIN linker_flags " " shown_linker)
message(STATUS "Hardening flags from dpkg-buildflags: ${shown_preprocessor} ${shown_compiler}; "
               "linking: ${shown_linker} -pie")
