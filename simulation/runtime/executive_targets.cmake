# Fuzz targets of the run-time's file readers.
tarvik_add_fuzzer(runtime_trailer_reader fuzz/trailer_reader.cpp
  LIBS simulation CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/fuzz/corpus/runtime_trailer_reader)
tarvik_add_fuzzer(runtime_configuration_reader fuzz/configuration_reader.cpp
  LIBS ${SIMULATION_TEST_LIBS} CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/fuzz/corpus/runtime_configuration_reader)
