list(APPEND LANGUAGE_SOURCES
  values/scene_links.cpp values/location3d.cpp values/numobj.cpp values/scalar_values.cpp
  values/numobj_list.cpp values/scope_chain.cpp values/object_values.cpp values/location_values.cpp
  values/queue_values.cpp values/part_block.cpp)
list(APPEND LANGUAGE_TEST_SOURCES
  tests/values_numobj_test.cpp tests/values_list_test.cpp tests/values_scope_test.cpp
  tests/values_objects_test.cpp tests/values_queue_test.cpp tests/values_location_test.cpp)

if(TARVIK_TESTS)
  add_test(NAME language_values_german_locale COMMAND language_tests --gtest_filter=ValuesLocale.*)
  set_tests_properties(language_values_german_locale PROPERTIES LABELS language
    ENVIRONMENT "LANG=de_DE.UTF-8;LC_ALL=de_DE.UTF-8;TARVIK_EXPECT_GERMAN_LOCALE=1")
endif()

# Value lists and the measurement-system file are read from files the user hands us.
tarvik_add_fuzzer(value_list_read ${CMAKE_CURRENT_SOURCE_DIR}/fuzz/value_list_read.cpp
  LIBS language CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/fuzz/corpus/value_list_read)
tarvik_add_fuzzer(unit_file_read ${CMAKE_CURRENT_SOURCE_DIR}/fuzz/unit_file_read.cpp
  LIBS language CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/fuzz/corpus/unit_file_read)
