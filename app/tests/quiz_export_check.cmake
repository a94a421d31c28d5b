# cmake -DSTUDIO=... -DWORK=... -P quiz_export_check.cmake
# The quiz-list export runs at start-up and ends the program without showing a
# window; its outcome stands in the output file, here the failure for a
# simulation file that does not open.
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
foreach(form switch parameters)
  if(form STREQUAL switch)
    set(arguments missing.sos /getquizlist out_${form}.txt)
  else()
    file(WRITE ${WORK}/p.xml "<SimulationFile SOSFile=\"missing.sos\" getquizlist=\"TRUE\" datafile=\"out_${form}.txt\"/>\n")
    set(arguments p.xml)
  endif()
  execute_process(COMMAND xvfb-run -a ${STUDIO} ${arguments} WORKING_DIRECTORY ${WORK} RESULT_VARIABLE result
                  TIMEOUT 60)
  if(NOT EXISTS ${WORK}/out_${form}.txt)
    message(FATAL_ERROR "${form}: no quiz list written (exit ${result})")
  endif()
  file(READ ${WORK}/out_${form}.txt text)
  if(NOT text MATCHES "^-3.*missing\\.sos")
    message(FATAL_ERROR "${form}: unexpected quiz list: ${text}")
  endif()
  if(result EQUAL 0)
    message(FATAL_ERROR "${form}: the export did not end the start-up")
  endif()
endforeach()

# A list that cannot be written is said on the error stream.
execute_process(COMMAND xvfb-run -a ${STUDIO} missing.sos /getquizlist no/such/folder/out.txt
                WORKING_DIRECTORY ${WORK} RESULT_VARIABLE result ERROR_VARIABLE errors TIMEOUT 60)
if(NOT errors MATCHES "Unable to write the quiz list to 'no/such/folder/out.txt'")
  message(FATAL_ERROR "an unwritable quiz list was not reported: ${errors}")
endif()
