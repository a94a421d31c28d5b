# The OpenGL back end: its sources join the render library, its tests (which
# draw off screen on Mesa through EGL) form their own executable.
find_package(OpenGL REQUIRED COMPONENTS OpenGL EGL)
file(GLOB RENDER_GL_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/*.cpp)
file(GLOB RENDER_GL_TEST_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/tests/*.cpp)
list(APPEND RENDER_SOURCES ${RENDER_GL_SOURCES})
set(RENDER_GL_LIBS OpenGL::OpenGL OpenGL::EGL)
# Cube faces are drawn from the materials' pictures (wxImage); on screen the
# views draw into wxGLCanvas windows.
find_package(wxWidgets 3.2 REQUIRED COMPONENTS gl core base)
include(${wxWidgets_USE_FILE})
list(APPEND RENDER_GL_LIBS ${wxWidgets_LIBRARIES})

# A real window under its own Xvfb: the engine on the window host, a walk
# view on a wxGLCanvas; its pictures stay in the build tree. Mesa's GLX
# cannot make a context while AddressSanitizer keeps returned stack frames
# (detect_stack_use_after_return), so that option is off here.
if(TARVIK_TESTS)
  add_executable(render_gl_gui_tests ${CMAKE_CURRENT_LIST_DIR}/tests/gui/gl_window_test.cpp)
  tarvik_warnings(render_gl_gui_tests)
  target_link_libraries(render_gl_gui_tests PRIVATE render GTest::gtest)
  target_compile_definitions(render_gl_gui_tests PRIVATE TARVIK_SCREENSHOT_DIR="${CMAKE_CURRENT_BINARY_DIR}")
  add_test(NAME render_gl_gui COMMAND xvfb-run -a -s "-screen 0 1024x768x24" $<TARGET_FILE:render_gl_gui_tests>
           WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
  set_tests_properties(render_gl_gui PROPERTIES LABELS render_gl TIMEOUT 120 ENVIRONMENT "GDK_BACKEND=x11;ALSOFT_DRIVERS=null;ASAN_OPTIONS=detect_leaks=1:abort_on_error=1;LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/scripts/lsan.supp:print_suppressions=0")
endif()
