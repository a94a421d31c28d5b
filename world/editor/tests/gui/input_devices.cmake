# The input devices dialog in the real program over the sample plant, with
# SDL's virtual joystick, under its own X server; its pictures stay in the
# build tree.
find_package(SDL2 REQUIRED)
add_executable(worldeditor_input_devices_tests ${CMAKE_CURRENT_LIST_DIR}/input_devices_test.cpp)
tarvik_warnings(worldeditor_input_devices_tests)
target_link_libraries(worldeditor_input_devices_tests PRIVATE app SDL2::SDL2 GTest::gtest)
target_compile_definitions(worldeditor_input_devices_tests PRIVATE
  TARVIK_SAMPLE_PLANT="${PROJECT_BINARY_DIR}/samples/plant.sos" TARVIK_SCREENSHOT_DIR="${CMAKE_CURRENT_BINARY_DIR}")
add_dependencies(worldeditor_input_devices_tests sample_plant)
add_test(NAME worldeditor_input_devices
         COMMAND xvfb-run -a -s "-screen 0 1280x1024x24" $<TARGET_FILE:worldeditor_input_devices_tests>
         WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
set_tests_properties(worldeditor_input_devices PROPERTIES LABELS worldeditor RESOURCE_LOCK xdisplay TIMEOUT 240
  ENVIRONMENT "GDK_BACKEND=x11;ALSOFT_DRIVERS=null;LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/scripts/lsan.supp:print_suppressions=0")
