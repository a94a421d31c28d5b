cmake_minimum_required(VERSION 3.25)
# cmake -DBUILD=... -DPREFIX=... -P install_check.cmake
# Installs the build into a fresh prefix and runs what was installed there:
# `studio --help`, which needs libMorvane.so from the prefix's lib/, and the
# launcher's graphics check, beside a stand-in `studio` that records its start.
file(REMOVE_RECURSE ${PREFIX})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD} --prefix ${PREFIX}
                RESULT_VARIABLE result OUTPUT_QUIET ERROR_VARIABLE errors)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "install failed: ${errors}")
endif()

set(sample ${PREFIX}/share/tarvik/samples/plant.sos)
foreach(file bin/studio bin/launcher lib/libMorvane.so share/applications/tarvik.desktop
             share/applications/tarvik-editor.desktop share/mime/packages/tarvik.xml
             share/icons/hicolor/scalable/apps/tarvik.svg share/tarvik/samples/plant.sos
             share/tarvik/samples/plant.sos.dcs)
  if(NOT EXISTS ${PREFIX}/${file})
    message(FATAL_ERROR "not installed: ${file}")
  endif()
endforeach()
set(mime "MimeType=application/x-tarvik-configuration;")
file(STRINGS ${PREFIX}/share/applications/tarvik.desktop entry)
foreach(line "Exec=launcher %f" "Icon=tarvik" "Name=Tarvik" "Type=Application" "${mime}")
  if(NOT line IN_LIST entry)
    message(FATAL_ERROR "the desktop entry lacks ${line}")
  endif()
endforeach()
file(STRINGS ${PREFIX}/share/applications/tarvik-editor.desktop entry)
foreach(line "Exec=studio /editor %f" "Icon=tarvik" "Type=Application" "${mime}")
  if(NOT line IN_LIST entry)
    message(FATAL_ERROR "the editor's desktop entry lacks ${line}")
  endif()
endforeach()
# The MIME file is what shared-mime-info reads: its database, built from the
# prefix, knows ".sos" files by it.
find_program(UPDATE_MIME update-mime-database)
if(UPDATE_MIME)
  execute_process(COMMAND ${UPDATE_MIME} ${PREFIX}/share/mime RESULT_VARIABLE result ERROR_VARIABLE errors)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "update-mime-database refused the MIME file: ${errors}")
  endif()
  file(READ ${PREFIX}/share/mime/globs2 globs)
  if(NOT globs MATCHES "application/x-tarvik-configuration:\\*\\.sos")
    message(FATAL_ERROR "the MIME database has no *.sos glob:\n${globs}")
  endif()
endif()

# The program finds its library in the prefix, not in the build tree.
file(READ_ELF ${PREFIX}/bin/studio RUNPATH runpath RPATH rpath)
if(NOT "${runpath}${rpath}" STREQUAL "$ORIGIN/../lib")
  message(FATAL_ERROR "studio's library path is '${runpath}${rpath}', not '$ORIGIN/../lib'")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E env --unset=LD_LIBRARY_PATH ldd ${PREFIX}/bin/studio
                OUTPUT_VARIABLE libraries)
string(FIND "${libraries}" "libMorvane.so => ${PREFIX}/bin/../lib/libMorvane.so" at)
if(at EQUAL -1)
  message(FATAL_ERROR "studio does not load the installed libMorvane.so:\n${libraries}")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E env --unset=LD_LIBRARY_PATH ${PREFIX}/bin/studio --help
                RESULT_VARIABLE result OUTPUT_VARIABLE help ERROR_VARIABLE errors TIMEOUT 60)
if(NOT result EQUAL 0 OR NOT help MATCHES "/editor")
  message(FATAL_ERROR "the installed studio --help ended with ${result}:\n${help}${errors}")
endif()

# The installed launcher, its studio swapped for the stand-in.
file(RENAME ${PREFIX}/bin/studio ${PREFIX}/bin/studio.installed)
file(WRITE ${PREFIX}/bin/studio
  "#!/bin/sh\nhere=$(dirname \"$0\")\n{ echo \"$#\"; for a in \"$@\"; do echo \"$a\"; done; } > \"$here/started.part\"\nmv \"$here/started.part\" \"$here/started\"\n")
file(CHMOD ${PREFIX}/bin/studio PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
execute_process(COMMAND ${CMAKE_COMMAND} -E env --unset=DISPLAY --unset=WAYLAND_DISPLAY ${PREFIX}/bin/launcher
                RESULT_VARIABLE result ERROR_VARIABLE errors TIMEOUT 60)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "the installed launcher refused (${result}): ${errors}")
endif()
foreach(attempt RANGE 200)
  if(EXISTS ${PREFIX}/bin/started)
    break()
  endif()
  execute_process(COMMAND ${CMAKE_COMMAND} -E sleep 0.05)
endforeach()
if(NOT EXISTS ${PREFIX}/bin/started)
  message(FATAL_ERROR "the installed launcher did not start the studio beside it")
endif()
file(READ ${PREFIX}/bin/started arguments)
if(NOT arguments STREQUAL "0\n")
  message(FATAL_ERROR "studio was started with arguments: ${arguments}")
endif()

# Started with the sample's path, as the desktop entry does, the launcher hands
# that path on, alone.
file(REMOVE ${PREFIX}/bin/started)
execute_process(COMMAND ${CMAKE_COMMAND} -E env --unset=DISPLAY --unset=WAYLAND_DISPLAY ${PREFIX}/bin/launcher
                        ${sample}
                RESULT_VARIABLE result ERROR_VARIABLE errors TIMEOUT 60)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "the installed launcher refused the sample (${result}): ${errors}")
endif()
foreach(attempt RANGE 200)
  if(EXISTS ${PREFIX}/bin/started)
    break()
  endif()
  execute_process(COMMAND ${CMAKE_COMMAND} -E sleep 0.05)
endforeach()
if(NOT EXISTS ${PREFIX}/bin/started)
  message(FATAL_ERROR "the installed launcher did not start studio with the sample")
endif()
file(READ ${PREFIX}/bin/started arguments)
if(NOT arguments STREQUAL "1\n${sample}\n")
  message(FATAL_ERROR "studio was started with: ${arguments}")
endif()
