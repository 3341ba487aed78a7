# Writes a man page from a binary's --help text, so that the page never drifts from it.
#   cmake -DBINARY=<file> -DNAME=<name> -DSUMMARY=<one line> -DVERSION=<v> -DOUT=<file.1>
#         -P man_from_help.cmake
foreach(var BINARY NAME SUMMARY VERSION OUT)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "man_from_help: ${var} is not set")
  endif()
endforeach()
execute_process(COMMAND "${BINARY}" --help OUTPUT_VARIABLE help RESULT_VARIABLE code)
if(NOT code EQUAL 0)
  message(FATAL_ERROR "man_from_help: ${BINARY} --help ended with ${code}")
endif()
# roff: a backslash is written \e, and a line may not start with a control character.
string(REPLACE "\\" "\\e" help "${help}")
string(REGEX REPLACE "(^|\n)([.'])" "\\1\\\\&\\2" help "${help}")
string(TOUPPER "${NAME}" title)
file(WRITE "${OUT}" ".TH ${title} 1 \"\" \"${NAME} ${VERSION}\" \"User Commands\"
.SH NAME
${NAME} \\- ${SUMMARY}
.SH DESCRIPTION
.nf
${help}.fi
")
