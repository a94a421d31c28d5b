list(APPEND SIMULATION_TEST_SOURCES
  tests/archive_forms_test.cpp
)
