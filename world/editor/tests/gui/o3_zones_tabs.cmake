# The editor's placeholder pane and the tab controllers in the real program over the
# sample plant, under its own X server; its pictures stay in the build tree.
add_executable(worldeditor_o3_zones_tabs_tests ${CMAKE_CURRENT_LIST_DIR}/o3_zones_tabs_test.cpp)
tarvik_warnings(worldeditor_o3_zones_tabs_tests)
target_link_libraries(worldeditor_o3_zones_tabs_tests PRIVATE app GTest::gtest)
# The sample plant is built later in the tree, where its own folder says.
target_compile_definitions(worldeditor_o3_zones_tabs_tests PRIVATE
  TARVIK_SAMPLE_PLANT="${PROJECT_BINARY_DIR}/samples/plant.sos" TARVIK_SCREENSHOT_DIR="${CMAKE_CURRENT_BINARY_DIR}")
add_dependencies(worldeditor_o3_zones_tabs_tests sample_plant)
add_test(NAME worldeditor_o3_zones_tabs
         COMMAND xvfb-run -a -s "-screen 0 1280x1024x24" $<TARGET_FILE:worldeditor_o3_zones_tabs_tests>
         WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
set_tests_properties(worldeditor_o3_zones_tabs PROPERTIES LABELS worldeditor RESOURCE_LOCK xdisplay TIMEOUT 240
  ENVIRONMENT "GDK_BACKEND=x11;ALSOFT_DRIVERS=null;LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/scripts/lsan.supp:print_suppressions=0")
