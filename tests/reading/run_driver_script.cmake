# Runs the real app headless on one driver script, with fresh documents and temporary
# folders below WORK; the script's screenshots are written to WORK/shots. With
# -DREAD_ALOUD=ON the reader's read-aloud setting is stored on first, as the information
# page stores it, so every page narrates and marks its words.
#   cmake -DPONDRIX=<binary> -DSCRIPT=<script> -DWORK=<folder> [-DREAD_ALOUD=ON]
#         -P run_driver_script.cmake
foreach(var PONDRIX SCRIPT WORK)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "run_driver_script: ${var} is not set")
  endif()
endforeach()

file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}/documents" "${WORK}/temp" "${WORK}/shots")
if(READ_ALOUD)
  file(WRITE "${WORK}/documents/read_aloud.txt" "on\n")
endif()
execute_process(
  COMMAND "${PONDRIX}" --headless --script "${SCRIPT}"
          --documents "${WORK}/documents" --temp "${WORK}/temp"
  WORKING_DIRECTORY "${WORK}/shots"
  RESULT_VARIABLE exit_code)
if(NOT exit_code EQUAL 0)
  message(FATAL_ERROR "${SCRIPT} ended with exit code ${exit_code}")
endif()
