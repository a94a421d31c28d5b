# The pipe tool, the ground corners, storeys and drawing inside a parent in the
# real program over the sample plant, under its own X server.
add_executable(worldeditor_editor_pipes_polygons_tests ${CMAKE_CURRENT_LIST_DIR}/editor_pipes_polygons_test.cpp)
tarvik_warnings(worldeditor_editor_pipes_polygons_tests)
target_link_libraries(worldeditor_editor_pipes_polygons_tests PRIVATE app GTest::gtest)
# The sample plant is built later in the tree, where its own folder says.
target_compile_definitions(worldeditor_editor_pipes_polygons_tests PRIVATE
  TARVIK_SAMPLE_PLANT="${PROJECT_BINARY_DIR}/samples/plant.sos" TARVIK_SCREENSHOT_DIR="${CMAKE_CURRENT_BINARY_DIR}")
add_dependencies(worldeditor_editor_pipes_polygons_tests sample_plant)
add_test(NAME worldeditor_editor_pipes_polygons
         COMMAND xvfb-run -a -s "-screen 0 1280x1024x24" $<TARGET_FILE:worldeditor_editor_pipes_polygons_tests>
         WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
set_tests_properties(worldeditor_editor_pipes_polygons PROPERTIES LABELS worldeditor RESOURCE_LOCK xdisplay TIMEOUT 240
  ENVIRONMENT "GDK_BACKEND=x11;ALSOFT_DRIVERS=null;LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/scripts/lsan.supp:print_suppressions=0")
