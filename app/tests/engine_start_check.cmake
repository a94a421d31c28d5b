# cmake -DPROBE=... -DSTUDIO=... -DWORK=... -P engine_start_check.cmake
# The real program under its own X server: without a graphics device the
# engine starts on the dummy back end, writes its log in the program's working
# folder, and stops with the program, which ends with status 0.
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
execute_process(COMMAND xvfb-run -a ${PROBE} --title Tarvik -- ${STUDIO}
                WORKING_DIRECTORY ${WORK} RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output
                TIMEOUT 100)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "studio did not start and end cleanly (${result}): ${output}")
endif()
if(NOT EXISTS ${WORK}/kyf.log)
  message(FATAL_ERROR "the engine wrote no log")
endif()
file(READ ${WORK}/kyf.log log)
set(at -1)
foreach(line "KYF LOG File" "Starting Dummy renderer" "Deleting scene graph" "Releasing texture cache"
             "Releasing all sound objects")
  string(FIND "${log}" "${line}\n" found)
  if(found LESS 0)
    message(FATAL_ERROR "the engine log lacks \"${line}\":\n${log}")
  endif()
  if(NOT found GREATER at)
    message(FATAL_ERROR "\"${line}\" is out of order in the engine log:\n${log}")
  endif()
  set(at ${found})
endforeach()
