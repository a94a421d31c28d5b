# Editing shapes by mouse and panes in the real program over the sample plant,
# under its own X server; its pictures stay in the build tree. Mesa's GLX
# makes no context under ASan's fake stacks, so they are off here and the
# output window draws through OpenGL.
add_executable(worldeditor_shape_editing_tests ${CMAKE_CURRENT_LIST_DIR}/shape_editing_test.cpp
  ${PROJECT_SOURCE_DIR}/app/tests/x_screen.cpp)
tarvik_warnings(worldeditor_shape_editing_tests)
find_package(X11 REQUIRED)
target_link_libraries(worldeditor_shape_editing_tests PRIVATE app GTest::gtest X11::X11)
# The sample plant is built later in the tree, where its own folder says.
target_compile_definitions(worldeditor_shape_editing_tests PRIVATE
  TARVIK_SAMPLE_PLANT="${PROJECT_BINARY_DIR}/samples/plant.sos" TARVIK_SCREENSHOT_DIR="${CMAKE_CURRENT_BINARY_DIR}")
add_dependencies(worldeditor_shape_editing_tests sample_plant)
add_test(NAME worldeditor_shape_editing
         COMMAND xvfb-run -a -s "-screen 0 1280x1024x24" $<TARGET_FILE:worldeditor_shape_editing_tests>
         WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
set_tests_properties(worldeditor_shape_editing PROPERTIES LABELS worldeditor RESOURCE_LOCK xdisplay TIMEOUT 240
  ENVIRONMENT "GDK_BACKEND=x11;ALSOFT_DRIVERS=null;ASAN_OPTIONS=detect_leaks=1:abort_on_error=1;LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/scripts/lsan.supp:print_suppressions=0")
