list(APPEND CORE_SOURCES base/atomic_file.cpp base/staged_file.cpp base/clock.cpp base/display_texts.cpp base/number_text.cpp base/pointer_reference.cpp base/user_folders.cpp base/user_notice.cpp base/xml_entities.cpp)
list(APPEND CORE_TEST_SOURCES tests/base_test.cpp tests/display_texts_test.cpp)

# Number formats and media names from a configuration.
tarvik_add_fuzzer(display_texts ${CMAKE_CURRENT_SOURCE_DIR}/base/fuzz/display_texts.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/base/display_texts.cpp LIBS core CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/base/fuzz/corpus/display_texts)
