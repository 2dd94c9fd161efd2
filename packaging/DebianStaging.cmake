# Run by CPack on the staged tree of the Debian package, after stripping:
# removes the .comment and .note sections from every ELF file, as Debian's
# own packaging does, and adds the package's lintian overrides, which only
# the package needs, not every install.
if(NOT CPACK_TEMPORARY_DIRECTORY OR NOT IS_DIRECTORY "${CPACK_TEMPORARY_DIRECTORY}")
    message(FATAL_ERROR "DebianStaging.cmake: no staging directory (CPACK_TEMPORARY_DIRECTORY)")
endif()

file(GLOB_RECURSE staged LIST_DIRECTORIES false "${CPACK_TEMPORARY_DIRECTORY}/*")
set(programs 0)
foreach(file IN LISTS staged)
    if(IS_SYMLINK "${file}")
        continue()
    endif()
    file(READ "${file}" magic LIMIT 4 HEX)
    if(NOT magic STREQUAL "7f454c46")
        continue()
    endif()
    execute_process(
        COMMAND ${CPACK_QMEL_OBJCOPY} --remove-section=.comment --remove-section=.note "${file}"
        RESULT_VARIABLE result ERROR_VARIABLE errors)
    if(NOT result EQUAL 0)
        message(FATAL_ERROR "objcopy on ${file} failed: ${errors}")
    endif()
    math(EXPR programs "${programs} + 1")
endforeach()
if(programs EQUAL 0)
    message(FATAL_ERROR "DebianStaging.cmake: no ELF file under ${CPACK_TEMPORARY_DIRECTORY}")
endif()

# Not file(INSTALL): CPack's DESTDIR would be put before the path once more.
set(overrides "${CPACK_TEMPORARY_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX}/share/lintian/overrides")
file(MAKE_DIRECTORY "${overrides}")
file(COPY_FILE "${CPACK_QMEL_LINTIAN_OVERRIDES}" "${overrides}/qmel" ONLY_IF_DIFFERENT)
file(CHMOD "${overrides}/qmel" FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
