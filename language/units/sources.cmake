list(APPEND LANGUAGE_SOURCES units/quantity_names.cpp units/unit_converter.cpp)
list(APPEND LANGUAGE_TEST_SOURCES tests/units_converter_test.cpp tests/units_file_test.cpp)
