# Runs the real app headless on one driver script, with fresh documents and temporary
# folders below WORK; the script's screenshots are written to WORK/shots.
#   cmake -DPONDRIX=<binary> -DSCRIPT=<script> -DWORK=<folder> -P run_driver_script.cmake
foreach(var PONDRIX SCRIPT WORK)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "run_driver_script: ${var} is not set")
  endif()
endforeach()

file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}/documents" "${WORK}/temp" "${WORK}/shots")
execute_process(
  COMMAND "${PONDRIX}" --headless --script "${SCRIPT}"
          --documents "${WORK}/documents" --temp "${WORK}/temp"
  WORKING_DIRECTORY "${WORK}/shots"
  RESULT_VARIABLE exit_code)
if(NOT exit_code EQUAL 0)
  message(FATAL_ERROR "${SCRIPT} ended with exit code ${exit_code}")
endif()
