list(APPEND SIMULATION_SOURCES
  runtime/object_system.cpp
  runtime/item_name_index.cpp
  runtime/message_log.cpp
  runtime/sound_set.cpp
)
list(APPEND SIMULATION_TEST_SOURCES
  tests/object_system_test.cpp
  tests/item_name_index_test.cpp
  tests/message_log_test.cpp
  tests/configuration_test.cpp
)
