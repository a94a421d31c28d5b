list(APPEND SIMULATION_SOURCES
  objects/type_names.cpp
  objects/simobj_base.cpp
  objects/simobj.cpp
  objects/program_block.cpp
  objects/port.cpp
  objects/plugs.cpp
  objects/simio.cpp
  objects/io_values.cpp
  objects/drawing_data.cpp
  objects/process_area.cpp
  objects/display_element.cpp
)
list(APPEND SIMULATION_TEST_SOURCES
  tests/test_environment.cpp
  tests/type_names_test.cpp
  tests/simobj_base_test.cpp
  tests/ports_test.cpp
  tests/io_test.cpp
  tests/procedures_test.cpp
  tests/drawing_test.cpp
  tests/program_block_test.cpp
  tests/part_block_test.cpp
)
