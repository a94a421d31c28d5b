# The video player and a video element of the running display, in the real
# program over the sample plant, under its own X server. The videos have no
# sound: no test needs a sound card. GStreamer keeps its plug-in registry in
# the build tree, so that the run needs no writable home. Its GL video sink
# runs Mesa's generated code, which the sanitizer's fake stacks break, as the
# other GL windows' tests say.
add_executable(worldeditor_video_player_tests ${CMAKE_CURRENT_LIST_DIR}/video_player_test.cpp)
tarvik_warnings(worldeditor_video_player_tests)
target_link_libraries(worldeditor_video_player_tests PRIVATE app GTest::gtest)
target_compile_definitions(worldeditor_video_player_tests PRIVATE
  TARVIK_SAMPLE_PLANT="${PROJECT_BINARY_DIR}/samples/plant.sos" TARVIK_SCREENSHOT_DIR="${CMAKE_CURRENT_BINARY_DIR}")
add_dependencies(worldeditor_video_player_tests sample_plant)
add_test(NAME worldeditor_video_player
         COMMAND xvfb-run -a -s "-screen 0 1280x1024x24" $<TARGET_FILE:worldeditor_video_player_tests>
         WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
set_tests_properties(worldeditor_video_player PROPERTIES LABELS worldeditor RESOURCE_LOCK xdisplay TIMEOUT 240
  ENVIRONMENT "GDK_BACKEND=x11;ALSOFT_DRIVERS=null;ASAN_OPTIONS=detect_leaks=1:abort_on_error=1;GST_REGISTRY=${CMAKE_CURRENT_BINARY_DIR}/gstreamer-registry.bin;LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/scripts/lsan.supp:print_suppressions=0")
