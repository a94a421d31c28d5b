# The 3D settings dialog opened from the real program's menu over the sample
# plant, under its own X server; its pictures stay in the build tree.
add_executable(worldeditor_settings_dialog_tests ${CMAKE_CURRENT_LIST_DIR}/settings_dialog_test.cpp)
tarvik_warnings(worldeditor_settings_dialog_tests)
target_link_libraries(worldeditor_settings_dialog_tests PRIVATE app GTest::gtest)
target_compile_definitions(worldeditor_settings_dialog_tests PRIVATE
  TARVIK_SAMPLE_PLANT="${PROJECT_BINARY_DIR}/samples/plant.sos" TARVIK_SCREENSHOT_DIR="${CMAKE_CURRENT_BINARY_DIR}")
add_dependencies(worldeditor_settings_dialog_tests sample_plant)
add_test(NAME worldeditor_settings_dialog
         COMMAND xvfb-run -a -s "-screen 0 1280x1024x24" $<TARGET_FILE:worldeditor_settings_dialog_tests>
         WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
set_tests_properties(worldeditor_settings_dialog PROPERTIES LABELS worldeditor RESOURCE_LOCK xdisplay TIMEOUT 240
  ENVIRONMENT "GDK_BACKEND=x11;ALSOFT_DRIVERS=null;LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/scripts/lsan.supp:print_suppressions=0")
