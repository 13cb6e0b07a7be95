# Writes a gzipped manual page from a program's own --help text, so that the page says what
# the program says. Run as a script:
#   cmake -DPROGRAM=path -DNAME=kalmio-cli -DSUMMARY="..." -DVERSION=x.y.z -DGZIP=path
#         -DOUTPUT=kalmio-cli.1.gz [-DWITH_COMMANDS=ON] -P ManPage.cmake
# With WITH_COMMANDS, each command that `PROGRAM --help` lists (a line "  NAME command ...") gets a
# section of its own from `PROGRAM name --help`.

function(help_text out)
  execute_process(COMMAND ${PROGRAM} ${ARGN} --help
                  OUTPUT_VARIABLE text ERROR_VARIABLE errors RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${PROGRAM} ${ARGN} --help failed (${status}): ${errors}")
  endif()
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

# The text as it stands, in a no-fill block: backslashes doubled, a line that starts with
# a dot or an apostrophe protected from being read as a request.
function(roff_block out text)
  string(REPLACE "\\" "\\e" text "${text}")
  string(REGEX REPLACE "(^|\n)([.'])" "\\1\\\\&\\2" text "${text}")
  string(REGEX REPLACE "\n$" "" text "${text}")
  set(${out} ".nf\n${text}\n.fi\n" PARENT_SCOPE)
endfunction()

foreach(required PROGRAM NAME SUMMARY VERSION OUTPUT GZIP)
  if(NOT DEFINED ${required})
    message(FATAL_ERROR "ManPage.cmake needs -D${required}=...")
  endif()
endforeach()

help_text(main_help)
roff_block(main_block "${main_help}")
string(TOUPPER "${NAME}" title)
string(REPLACE "-" "\\-" name_roff "${NAME}")
set(page ".TH ${title} 1 \"\" \"${NAME} ${VERSION}\" \"KALMIO\"\n")
string(APPEND page ".SH NAME\n${name_roff} \\- ${SUMMARY}\n")
string(APPEND page ".SH DESCRIPTION\n${main_block}")

if(WITH_COMMANDS)
  string(REPLACE "\n" ";" lines "${main_help}")
  foreach(line IN LISTS lines)
    if(line MATCHES "^  ${NAME} ([a-z][a-z-]*)( |$)")
      set(command "${CMAKE_MATCH_1}")
      help_text(command_help ${command})
      roff_block(command_block "${command_help}")
      string(TOUPPER "${command}" command_title)
      string(APPEND page ".SH ${command_title}\n${command_block}")
    endif()
  endforeach()
endif()

string(APPEND page ".SH FILES\n.TP\n.I ~/.local/share/kalmio\n"
       "The program folder (or \\fB$KALMIO_HOME\\fR): the port setting, the journal of an online run, "
       "measurement files.\n")
string(APPEND page ".SH SEE ALSO\n\\fBkalmio\\fR(1), \\fBkalmio\\-cli\\fR(1), \\fBkalmio\\-sim\\fR(1)\n")

get_filename_component(plain "${OUTPUT}" NAME_WLE)
get_filename_component(folder "${OUTPUT}" DIRECTORY)
file(WRITE "${folder}/${plain}" "${page}")
execute_process(COMMAND ${GZIP} -9 -n -f "${folder}/${plain}" RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "gzip failed on ${folder}/${plain}")
endif()
