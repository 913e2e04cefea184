# Runs the shell probe once and checks what came out.
#   PROGRAM          the probe
#   ARGS             its arguments (a ;-list)
#   ENV              NAME=value settings for the run (a ;-list)
#   UNSET            variables removed from the run's environment (a ;-list)
#   STATUS           the exit status expected, as a shell reads it
#   EXPECTED_OUTPUT  a file that standard output must equal (optional)
#   STDERR_LINES     the number of lines standard error must have (optional)
#   STDERR_MATCH     a regular expression standard error must match (optional)
#   SANITIZER_STATUS the status the sanitizers report with; always a failure
# The lists come joined with "|".
foreach(list_name ARGS ENV UNSET)
  string(REPLACE "|" ";" ${list_name} "${${list_name}}")
endforeach()
set(unset_arguments)
foreach(name IN LISTS UNSET)
  list(APPEND unset_arguments "--unset=${name}")
endforeach()
# Through sh, so that the status is what a shell reads.
execute_process(
  COMMAND ${CMAKE_COMMAND} -E env ${unset_arguments} ${ENV} sh -c "\"$0\" \"$@\"" "${PROGRAM}" ${ARGS}
  OUTPUT_VARIABLE output
  ERROR_VARIABLE errors
  RESULT_VARIABLE status
  TIMEOUT 120)
message("status ${status}\n--- standard output ---\n${output}--- standard error ---\n${errors}")
if(status STREQUAL "${SANITIZER_STATUS}")
  message(FATAL_ERROR "the sanitizers reported a fault")
endif()
if(NOT status STREQUAL "${STATUS}")
  message(FATAL_ERROR "exit status ${status}, expected ${STATUS}")
endif()
if(EXPECTED_OUTPUT)
  file(READ "${EXPECTED_OUTPUT}" expected)
  if(NOT output STREQUAL expected)
    message(FATAL_ERROR "standard output differs from ${EXPECTED_OUTPUT}")
  endif()
endif()
if(DEFINED STDERR_LINES)
  string(REGEX MATCHALL "\n" newlines "${errors}")
  list(LENGTH newlines lines)
  if(NOT lines EQUAL STDERR_LINES)
    message(FATAL_ERROR "standard error has ${lines} lines, expected ${STDERR_LINES}")
  endif()
endif()
if(STDERR_MATCH AND NOT errors MATCHES "${STDERR_MATCH}")
  message(FATAL_ERROR "standard error does not match \"${STDERR_MATCH}\"")
endif()
