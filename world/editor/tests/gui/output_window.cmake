# The editor's output window in the real program's editor layout, drawing
# through the wx window host, under its own X server.
add_executable(worldeditor_output_gui_tests ${CMAKE_CURRENT_LIST_DIR}/output_window_test.cpp
  ${PROJECT_SOURCE_DIR}/app/tests/x_screen.cpp)
tarvik_warnings(worldeditor_output_gui_tests)
find_package(X11 REQUIRED)
target_link_libraries(worldeditor_output_gui_tests PRIVATE app GTest::gtest X11::X11)
target_compile_definitions(worldeditor_output_gui_tests PRIVATE TARVIK_SCREENSHOT_DIR="${CMAKE_CURRENT_BINARY_DIR}")
add_test(NAME worldeditor_output_gui
  COMMAND xvfb-run -a -s "-screen 0 1280x1024x24" $<TARGET_FILE:worldeditor_output_gui_tests>)
# Mesa's GLX makes no context under ASan's fake stacks, as for the engine's own window test.
set_tests_properties(worldeditor_output_gui PROPERTIES LABELS worldeditor RESOURCE_LOCK xdisplay TIMEOUT 180
  ENVIRONMENT "GDK_BACKEND=x11;ALSOFT_DRIVERS=null;ASAN_OPTIONS=detect_leaks=1:abort_on_error=1;LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/scripts/lsan.supp:print_suppressions=0")
