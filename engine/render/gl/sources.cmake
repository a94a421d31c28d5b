# The OpenGL back end: its sources join the render library, its tests (which
# draw off screen on Mesa through EGL) form their own executable.
find_package(OpenGL REQUIRED COMPONENTS OpenGL EGL)
file(GLOB RENDER_GL_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/*.cpp)
file(GLOB RENDER_GL_TEST_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/tests/*.cpp)
list(APPEND RENDER_SOURCES ${RENDER_GL_SOURCES})
set(RENDER_GL_LIBS OpenGL::OpenGL OpenGL::EGL)
# Cube faces are drawn from the materials' pictures (wxImage).
find_package(wxWidgets 3.2 REQUIRED COMPONENTS core base)
include(${wxWidgets_USE_FILE})
