list(APPEND CORE_SOURCES archive/archive.cpp archive/archive_read.cpp archive/archive_streams.cpp archive/block_compressor.cpp archive/checksum.cpp archive/multivalue.cpp archive/paths.cpp)
list(APPEND CORE_TEST_SOURCES tests/archive_test.cpp tests/archive_multivalue_test.cpp tests/archive_paths_test.cpp
            tests/archive_locale_test.cpp)

if(TARVIK_TESTS)
  # The same test once more under a German locale, whose decimal separator is ','.
  add_test(NAME core_archive_german_locale COMMAND core_tests --gtest_filter=ArchiveLocale.*)
  set_tests_properties(core_archive_german_locale PROPERTIES LABELS core
    ENVIRONMENT "LANG=de_DE.UTF-8;LC_ALL=de_DE.UTF-8;TARVIK_EXPECT_GERMAN_LOCALE=1")
endif()

# Fuzz targets for archive reads and block decompression. The archive's own
# sources are compiled into each so that the fuzzer sees their coverage.
set(ARCHIVE_FUZZ_SOURCES
  ${CMAKE_CURRENT_SOURCE_DIR}/archive/archive.cpp ${CMAKE_CURRENT_SOURCE_DIR}/archive/archive_read.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/archive/archive_streams.cpp ${CMAKE_CURRENT_SOURCE_DIR}/archive/block_compressor.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/archive/checksum.cpp ${CMAKE_CURRENT_SOURCE_DIR}/archive/multivalue.cpp)
tarvik_add_fuzzer(archive_read ${CMAKE_CURRENT_SOURCE_DIR}/fuzz/archive_read.cpp ${ARCHIVE_FUZZ_SOURCES}
  LIBS core CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/fuzz/corpus/archive_read)
tarvik_add_fuzzer(block_decompress ${CMAKE_CURRENT_SOURCE_DIR}/fuzz/block_decompress.cpp ${ARCHIVE_FUZZ_SOURCES}
  LIBS core CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/fuzz/corpus/block_decompress)
