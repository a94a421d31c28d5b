# Procedures: name resolution, semantic checks, the syntax tree in the
# archive, and procedures of every kind.
list(APPEND LANGUAGE_SOURCES
  procedures/procedure_context.cpp
  procedures/semantic_checks.cpp
  procedures/syntax_tree_archive.cpp
  procedures/procedure.cpp
  procedures/procedure_script.cpp)
list(APPEND LANGUAGE_TEST_SOURCES
  tests/procedures_cases_test.cpp
  tests/eval_nodes_test.cpp
  tests/eval_fusion_test.cpp
  tests/procedures_test.cpp)

# Stored procedures and function libraries come from files the user hands us.
tarvik_add_fuzzer(procedure_read ${CMAKE_CURRENT_SOURCE_DIR}/fuzz/procedure_read.cpp
  LIBS language CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/fuzz/corpus/procedure_read)
