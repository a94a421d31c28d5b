# The shader translator (our shader subset to GLSL 3.30) and the GL program
# objects through which the shader library's procedures run. Its tests check
# the translation as text and compile it on Mesa through the off-screen context.
file(GLOB RENDER_SHADERS_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/*.cpp)
file(GLOB RENDER_SHADERS_TEST_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/tests/*.cpp)
list(APPEND RENDER_SOURCES ${RENDER_SHADERS_SOURCES})

# The translator's input is outside input (sources from files and the editor).
tarvik_add_fuzzer(render_shader_translator ${CMAKE_CURRENT_LIST_DIR}/fuzz/shader_translator.cpp
  LIBS render CORPUS ${CMAKE_CURRENT_LIST_DIR}/fuzz/corpus/shader_translator)
