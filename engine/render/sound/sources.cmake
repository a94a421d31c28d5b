# Sound over OpenAL Soft: its sources join the render library; its tests play
# through OpenAL's wave writer and null output, so they need no sound card.
find_package(OpenAL REQUIRED)
file(GLOB RENDER_SOUND_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/*.cpp)
file(GLOB RENDER_SOUND_TEST_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/tests/*.cpp)
list(APPEND RENDER_SOURCES ${RENDER_SOUND_SOURCES})
set(RENDER_SOUND_LIBS OpenAL::OpenAL)
