# cmake -DPROCRUN=... -DWORK=... -P procrun_check.cmake
# procrun reads regular files only and says why a procedure did not compile.
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK}/folder)
execute_process(COMMAND mkfifo ${WORK}/fifo RESULT_VARIABLE made)
if(NOT made EQUAL 0)
  message(FATAL_ERROR "mkfifo failed")
endif()

# A folder, a FIFO with no writer and a device that never ends: each is
# refused at once with the open failure.
foreach(name ${WORK}/folder ${WORK}/fifo /dev/zero ${WORK}/missing.txt)
  execute_process(COMMAND ${PROCRUN} ${name} RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE errors
                  TIMEOUT 20)
  if(NOT result EQUAL 2 OR NOT errors STREQUAL "procrun: cannot open ${name}\n" OR NOT output STREQUAL "")
    message(FATAL_ERROR "${name}: exit ${result}, output '${output}', errors '${errors}'")
  endif()
endforeach()

# A syntax error is shown with the parser's text, its line and column.
file(WRITE ${WORK}/syntax.txt "// var float x\nx = 1;\nx = = 2;\n")
execute_process(COMMAND ${PROCRUN} ${WORK}/syntax.txt RESULT_VARIABLE result OUTPUT_VARIABLE output TIMEOUT 20)
set(parser "Parser exception \\(error string: 'Syntax error', message: '', bad lexeme: '', line: 3, row: 5'\\)")
if(NOT result EQUAL 1 OR NOT output MATCHES "compile: ${parser}\n"
   OR NOT output MATCHES "FAILED did not compile: \\[${parser}\\]")
  message(FATAL_ERROR "syntax error: exit ${result}, output '${output}'")
endif()

# A file that runs prints its result and exits 0.
file(WRITE ${WORK}/runs.txt "// var float x\nx = 6 * 7;\n// expect: x = 42\n")
execute_process(COMMAND ${PROCRUN} ${WORK}/runs.txt RESULT_VARIABLE result OUTPUT_VARIABLE output TIMEOUT 20)
if(NOT result EQUAL 0 OR NOT output MATCHES "result: 0\nx = 42\n")
  message(FATAL_ERROR "running file: exit ${result}, output '${output}'")
endif()
