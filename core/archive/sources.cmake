list(APPEND CORE_SOURCES archive/archive.cpp archive/block_compressor.cpp archive/multivalue.cpp archive/paths.cpp)
list(APPEND CORE_TEST_SOURCES tests/archive_test.cpp)
