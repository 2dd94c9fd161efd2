# cmake -DPROGRAM=... [-DARGUMENTS=...] -DINPUT=... -DOUTPUT=... -P Filter.cmake
# Runs PROGRAM ARGUMENTS with INPUT as its standard input and OUTPUT as its
# standard output; a failure removes OUTPUT and fails the build step.
execute_process(
    COMMAND ${PROGRAM} ${ARGUMENTS}
    INPUT_FILE ${INPUT}
    OUTPUT_FILE ${OUTPUT}.part
    ERROR_VARIABLE errors
    RESULT_VARIABLE result)
if(NOT result EQUAL 0 OR NOT errors STREQUAL "")
    file(REMOVE ${OUTPUT}.part)
    message(FATAL_ERROR "${PROGRAM} ${ARGUMENTS} < ${INPUT}: ${result}\n${errors}")
endif()
file(RENAME ${OUTPUT}.part ${OUTPUT})
