# Journeys of a user through qmel.exe under Wine, on a private X server with
# openbox, and the installer's round trip. They share a Wine prefix of their
# own (made by win32_gui_prefix, removed by win32_gui_prefix_cleanup) and run
# one at a time: each journey's Wine draws on its own display. Exit code 77
# is a skip (an X tool missing).
set(qmel_gui_wine_state ${PROJECT_BINARY_DIR}/wine-gui)
set(qmel_journey_command bash ${CMAKE_CURRENT_SOURCE_DIR}/journeys.sh)
set(qmel_journey_arguments
    $<TARGET_FILE:qmel> $<TARGET_FILE:recorder> ${CMAKE_CURRENT_BINARY_DIR}/screenshots
    ${PROJECT_SOURCE_DIR}/scripts/wine-run.sh ${qmel_gui_wine_state} $<TARGET_FILE:window_probe>)

add_test(NAME win32_gui_prefix COMMAND ${qmel_journey_command} prepare ${qmel_journey_arguments})
add_test(NAME win32_gui_prefix_cleanup
    COMMAND ${PROJECT_SOURCE_DIR}/scripts/wine-run.sh ${qmel_gui_wine_state} --cleanup)
set_tests_properties(win32_gui_prefix PROPERTIES
    FIXTURES_SETUP wine_gui RESOURCE_LOCK wine_gui LABELS "windows;e2e" SKIP_RETURN_CODE 77 TIMEOUT 300)
set_tests_properties(win32_gui_prefix_cleanup PROPERTIES FIXTURES_CLEANUP wine_gui RESOURCE_LOCK wine_gui)

set(qmel_window_journeys first_run launch browse_and_close close_with_alt_f4 save_fails load_fails
    maximize_in_virtual_desktop)
foreach(journey IN LISTS qmel_window_journeys)
    add_test(NAME win32_e2e_${journey} COMMAND ${qmel_journey_command} ${journey} ${qmel_journey_arguments})
    set_tests_properties(win32_e2e_${journey} PROPERTIES
        FIXTURES_REQUIRED wine_gui RESOURCE_LOCK wine_gui LABELS "windows;e2e" SKIP_RETURN_CODE 77 TIMEOUT 180)
endforeach()

if(QMEL_SETUP)
    add_test(NAME win32_installer
        COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/installer-test.sh ${QMEL_SETUP} $<TARGET_FILE:qmel>
            ${PROJECT_SOURCE_DIR}/scripts/wine-run.sh ${qmel_gui_wine_state} ${QMEL_32BIT_PROGRAM})
    set_tests_properties(win32_installer PROPERTIES
        FIXTURES_REQUIRED wine_gui RESOURCE_LOCK wine_gui LABELS windows SKIP_RETURN_CODE 77 TIMEOUT 300)
    # The shipped installer is a 32-bit program, which some machines cannot
    # run at all; the same script made as a 64-bit installer runs wherever
    # 64-bit Wine does, so its install and uninstall are checked everywhere.
    set(qmel_setup_64 ${CMAKE_CURRENT_BINARY_DIR}/qmel-setup-64-bit-only.exe)
    add_custom_command(OUTPUT ${qmel_setup_64}
        COMMAND ${QMEL_MAKENSIS} -V2 -NOCD
            -DQMEL_EXE=$<TARGET_FILE:qmel> -DOUTFILE=${qmel_setup_64} -DVERSION=${PROJECT_VERSION}
            ${PROJECT_SOURCE_DIR}/packaging/windows/qmel.nsi
        DEPENDS qmel ${PROJECT_SOURCE_DIR}/packaging/windows/qmel.nsi
        COMMENT "Building a 64-bit-only installer for its test"
        VERBATIM)
    add_custom_target(installer_64_bit_only ALL DEPENDS ${qmel_setup_64})
    add_test(NAME win32_installer_64_bit_only
        COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/installer-test.sh ${qmel_setup_64} $<TARGET_FILE:qmel>
            ${PROJECT_SOURCE_DIR}/scripts/wine-run.sh ${qmel_gui_wine_state})
    set_tests_properties(win32_installer_64_bit_only PROPERTIES
        FIXTURES_REQUIRED wine_gui RESOURCE_LOCK wine_gui LABELS windows TIMEOUT 300)
endif()

# The window in-process on the same kind of desktop: layout, keyboard,
# hints, status bar, picture and resources.
add_executable(win32_window_tests WindowTest.cpp ${PROJECT_SOURCE_DIR}/res/win32/qmel.rc)
target_link_libraries(win32_window_tests PRIVATE qmel_ui_win32 qmel_version gtest version)
target_include_directories(win32_window_tests PRIVATE ${PROJECT_SOURCE_DIR}/res ${CMAKE_BINARY_DIR}/res)
add_test(NAME win32_window_tests
    COMMAND ${qmel_journey_command} window_tests $<TARGET_FILE:win32_window_tests> $<TARGET_FILE:recorder>
        ${CMAKE_CURRENT_BINARY_DIR}/screenshots ${PROJECT_SOURCE_DIR}/scripts/wine-run.sh ${qmel_gui_wine_state})
set_tests_properties(win32_window_tests PROPERTIES
    FIXTURES_REQUIRED wine_gui RESOURCE_LOCK wine_gui LABELS windows SKIP_RETURN_CODE 77 TIMEOUT 300)
