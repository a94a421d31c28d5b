# The walk view in a real window under its own Xvfb, on the OpenGL back end
# through the wx window host (pointer warps need X11); its pictures stay in
# the build tree. As for the engine's window test, AddressSanitizer keeps no
# returned stack frames here, or Mesa's GLX makes no context.
add_executable(worldeditor_walk_gui_tests ${CMAKE_CURRENT_LIST_DIR}/walk_view_test.cpp)
tarvik_warnings(worldeditor_walk_gui_tests)
target_link_libraries(worldeditor_walk_gui_tests PRIVATE worldeditor builtins GTest::gtest)
target_compile_definitions(worldeditor_walk_gui_tests PRIVATE TARVIK_SCREENSHOT_DIR="${CMAKE_CURRENT_BINARY_DIR}")
add_test(NAME worldeditor_walk_gui
         COMMAND xvfb-run -a -s "-screen 0 1024x768x24" $<TARGET_FILE:worldeditor_walk_gui_tests>
         WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
set_tests_properties(worldeditor_walk_gui PROPERTIES LABELS worldeditor TIMEOUT 180 ENVIRONMENT
  "GDK_BACKEND=x11;ALSOFT_DRIVERS=null;ASAN_OPTIONS=detect_leaks=1:abort_on_error=1;LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/scripts/lsan.supp:print_suppressions=0")
