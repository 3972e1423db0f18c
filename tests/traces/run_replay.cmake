# Runs drev-replay once and compares its output byte for byte.
#   TOOL            the drev-replay executable
#   WORKDIR         where it runs (traces are named relative to it)
#   ARGS            its arguments, separated by |
#   INPUT           optional file fed to standard input
#   STDOUT_FILE     optional file that standard output must equal
#   STDOUT_REGEX    optional pattern standard output must match
#   STDERR_FILE     optional file that standard error must equal (else empty)
#   STDERR_REGEX    optional pattern standard error must match
#   EXIT_CODE       the exit status wanted
string(REPLACE "|" ";" ARGS "${ARGS}")
set(input_args)
if(INPUT)
  set(input_args INPUT_FILE ${INPUT})
endif()
execute_process(
  COMMAND ${TOOL} ${ARGS}
  WORKING_DIRECTORY ${WORKDIR}
  ${input_args}
  OUTPUT_VARIABLE out
  ERROR_VARIABLE err
  RESULT_VARIABLE code)

set(faults "")
if(NOT code STREQUAL EXIT_CODE)
  string(APPEND faults "exit status ${code}, wanted ${EXIT_CODE}\n")
endif()
if(STDOUT_FILE)
  file(READ ${STDOUT_FILE} wanted)
  if(NOT out STREQUAL wanted)
    string(APPEND faults "standard output differs from ${STDOUT_FILE}; got:\n${out}\n")
  endif()
elseif(STDOUT_REGEX)
  if(NOT out MATCHES "${STDOUT_REGEX}")
    string(APPEND faults "standard output does not match '${STDOUT_REGEX}':\n${out}\n")
  endif()
elseif(NOT out STREQUAL "")
  string(APPEND faults "standard output should be empty; got:\n${out}\n")
endif()
if(STDERR_FILE)
  file(READ ${STDERR_FILE} wanted)
  if(NOT err STREQUAL wanted)
    string(APPEND faults "standard error differs from ${STDERR_FILE}; got:\n${err}\n")
  endif()
elseif(STDERR_REGEX)
  if(NOT err MATCHES "${STDERR_REGEX}")
    string(APPEND faults "standard error does not match '${STDERR_REGEX}':\n${err}\n")
  endif()
elseif(NOT err STREQUAL "")
  string(APPEND faults "standard error should be empty; got:\n${err}\n")
endif()
if(faults)
  message(FATAL_ERROR "drev-replay ${ARGS}:\n${faults}")
endif()
