# cmake -DPROBE=... -DSTUDIO=... -DWORK=... -P engine_start_check.cmake
# The real program under its own X server, twice: on Mesa the engine starts
# on OpenGL; where no OpenGL 3.3 context can be made (Mesa told to offer 3.0)
# it falls back to the dummy back end. Either way it writes its log in the
# state folder (never the working folder), stops with the program, and the
# program ends with status 0.
function(check_start name lines)
  set(work ${WORK}/${name})
  file(REMOVE_RECURSE ${work})
  file(MAKE_DIRECTORY ${work})
  set(ENV{XDG_STATE_HOME} ${work}/state)
  execute_process(COMMAND xvfb-run -a ${PROBE} --title Tarvik -- ${STUDIO}
                  WORKING_DIRECTORY ${work} RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output
                  TIMEOUT 100)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "${name}: studio did not start and end cleanly (${result}): ${output}")
  endif()
  if(NOT EXISTS ${work}/state/tarvik/kyf.log)
    message(FATAL_ERROR "${name}: the engine wrote no log in the state folder")
  endif()
  if(EXISTS ${work}/kyf.log)
    message(FATAL_ERROR "${name}: the engine wrote its log in the working folder")
  endif()
  file(READ ${work}/state/tarvik/kyf.log log)
  # Each line is looked for after the one before it.
  set(rest "${log}")
  foreach(line ${lines})
    string(FIND "${rest}" "${line}\n" found)
    if(found LESS 0)
      message(FATAL_ERROR "${name}: the engine log lacks \"${line}\" in its place:\n${log}")
    endif()
    string(LENGTH "${line}\n" length)
    math(EXPR found "${found} + ${length}")
    string(SUBSTRING "${rest}" ${found} -1 rest)
  endforeach()
  set(log "${log}" PARENT_SCOPE)
endfunction()

check_start(opengl "KYF LOG File;Starting OpenGL renderer;Starting engine;Deleting scene graph;Releasing texture cache;Releasing all sound objects")
string(FIND "${log}" "Starting Dummy renderer" dummy)
if(NOT dummy LESS 0)
  message(FATAL_ERROR "opengl: the engine fell back to the dummy:\n${log}")
endif()

set(ENV{MESA_GL_VERSION_OVERRIDE} 3.0)
check_start(fallback "KYF LOG File;Starting OpenGL renderer;Couldn't create OpenGL object;Starting Dummy renderer;Deleting scene graph;Releasing texture cache;Releasing all sound objects")
