# The simulation run-time: executive, run step, files, trends, scenarios, hot keys.
list(APPEND SIMULATION_SOURCES
  runtime/executive.cpp
  runtime/run_step.cpp
  runtime/handler.cpp
  runtime/sim_file.cpp
  runtime/config_file.cpp
  runtime/dynamic.cpp
  runtime/trailer.cpp
  runtime/trend.cpp
  runtime/hot_key.cpp
  runtime/scenario.cpp
  runtime/interval_executive.cpp
  runtime/io_connections.cpp
  runtime/sound_tracking.cpp
)
list(APPEND SIMULATION_TEST_SOURCES
  tests/runtime_plant_test.cpp
  tests/runtime_step_test.cpp
  tests/runtime_files_test.cpp
  tests/runtime_interval_test.cpp
  tests/runtime_sound_test.cpp
  tests/shared_tree_test.cpp
)
