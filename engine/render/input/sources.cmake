# Input: keyboard and mouse from the view windows' wx events, joysticks and
# the device list from SDL2. The SDL tests run headless; the wx event tests
# need a window and run under their own Xvfb.
find_package(SDL2 REQUIRED)
file(GLOB RENDER_INPUT_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/*.cpp)
file(GLOB RENDER_INPUT_TEST_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/tests/*.cpp)
list(APPEND RENDER_SOURCES ${RENDER_INPUT_SOURCES})
set(RENDER_INPUT_LIBS SDL2::SDL2)

if(TARVIK_TESTS)
  add_executable(render_input_gui_tests ${CMAKE_CURRENT_LIST_DIR}/tests/gui/input_wx_test.cpp)
  tarvik_warnings(render_input_gui_tests)
  target_link_libraries(render_input_gui_tests PRIVATE render GTest::gtest)
  add_test(NAME render_input_gui COMMAND xvfb-run -a $<TARGET_FILE:render_input_gui_tests>)
  # The toolkit's own libraries (fontconfig, D-Bus) keep what they allocate; the
  # suppressions leave only the program's leaks.
  set_tests_properties(render_input_gui PROPERTIES LABELS render TIMEOUT 120 ENVIRONMENT
    "GDK_BACKEND=x11;LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/scripts/lsan.supp:print_suppressions=0")
endif()
