# The function framework, the library and registry of built-ins,
# user-defined functions and the value-only built-in families.
list(APPEND LANGUAGE_SOURCES
  functions/function.cpp
  functions/function_library.cpp
  functions/custom_function.cpp
  functions/procedure_limits.cpp
  functions/math_functions.cpp
  functions/queue_functions.cpp)
list(APPEND LANGUAGE_TEST_SOURCES
  tests/functions_library_test.cpp
  tests/functions_limits_test.cpp)
list(APPEND LANGUAGE_SOURCES
  functions/steam_functions.cpp
  functions/string_functions.cpp
  functions/date_functions.cpp)
list(APPEND LANGUAGE_TEST_SOURCES
  tests/functions_steam_test.cpp
  tests/functions_string_test.cpp
  tests/functions_date_test.cpp)
