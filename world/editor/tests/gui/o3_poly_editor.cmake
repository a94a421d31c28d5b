# The poly object editor pane in the real program over the sample plant,
# under its own X server; its pictures stay in the build tree. Mesa's GLX
# makes no context under ASan's fake stacks, so they are off here and the
# output window draws through OpenGL.
add_executable(worldeditor_o3_poly_editor_tests ${CMAKE_CURRENT_LIST_DIR}/o3_poly_editor_test.cpp
  ${PROJECT_SOURCE_DIR}/app/tests/x_screen.cpp)
tarvik_warnings(worldeditor_o3_poly_editor_tests)
find_package(X11 REQUIRED)
target_link_libraries(worldeditor_o3_poly_editor_tests PRIVATE app GTest::gtest X11::X11)
# The sample plant is built later in the tree, where its own folder says.
target_compile_definitions(worldeditor_o3_poly_editor_tests PRIVATE
  TARVIK_SAMPLE_PLANT="${PROJECT_BINARY_DIR}/samples/plant.sos" TARVIK_SCREENSHOT_DIR="${CMAKE_CURRENT_BINARY_DIR}")
add_dependencies(worldeditor_o3_poly_editor_tests sample_plant)
add_test(NAME worldeditor_o3_poly_editor
         COMMAND xvfb-run -a -s "-screen 0 1280x1024x24" $<TARGET_FILE:worldeditor_o3_poly_editor_tests>
         WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
set_tests_properties(worldeditor_o3_poly_editor PROPERTIES LABELS worldeditor RESOURCE_LOCK xdisplay TIMEOUT 240
  ENVIRONMENT "GDK_BACKEND=x11;ALSOFT_DRIVERS=null;ASAN_OPTIONS=detect_leaks=1:abort_on_error=1;LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/scripts/lsan.supp:print_suppressions=0")
