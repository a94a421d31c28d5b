cmake_minimum_required(VERSION 3.25)
# cmake -DBUILD=... -DPREFIX=... -DPROBE=... -DSHOT=... -P sample_display_check.cmake
# The installed launcher started under a display with the installed sample's
# path, as the desktop entry starts it: the real studio shows that plant. The
# launcher ends at once, so studio runs under window_probe through a wrapper
# in studio's place, which notes the probe's verdict when studio has ended.
file(REMOVE_RECURSE ${PREFIX})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD} --prefix ${PREFIX}
                RESULT_VARIABLE result OUTPUT_QUIET ERROR_VARIABLE errors)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "install failed: ${errors}")
endif()
set(sample ${PREFIX}/share/tarvik/samples/plant.sos)
file(RENAME ${PREFIX}/bin/studio ${PREFIX}/bin/studio.installed)
file(WRITE ${PREFIX}/bin/studio
  "#!/bin/sh\nhere=$(dirname \"$0\")\n\"${PROBE}\" --title Tarvik --shot \"${SHOT}\" -- \"$here/studio.installed\" \"$@\" > \"$here/probe.log\" 2>&1\necho $? > \"$here/probe.part\"\nmv \"$here/probe.part\" \"$here/probe.status\"\n")
file(CHMOD ${PREFIX}/bin/studio PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
file(REMOVE ${SHOT})

# One X server for the launcher and the studio it leaves running.
execute_process(
  COMMAND xvfb-run -a sh -c "\"$0\" \"$1\" && while [ ! -e \"$2\" ]; do sleep 0.1; done"
          ${PREFIX}/bin/launcher ${sample} ${PREFIX}/bin/probe.status
  RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE errors TIMEOUT 150)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "the launcher under a display ended with ${result}: ${output}${errors}")
endif()
file(READ ${PREFIX}/bin/probe.status status)
file(READ ${PREFIX}/bin/probe.log log)
if(NOT status STREQUAL "0\n")
  message(FATAL_ERROR "studio, started by the launcher with the sample, failed (${status}):\n${log}")
endif()
if(NOT EXISTS ${SHOT})
  message(FATAL_ERROR "no picture of the sample's display was taken:\n${log}")
endif()
# The prefix holds a whole copy of the programs; only the picture is kept.
file(REMOVE_RECURSE ${PREFIX})
