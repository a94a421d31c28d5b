# The procedure language's front end: lexer, LR driver, syntax tree. The
# lexer and parse tables are generated from procedure.grammar by tools/lrgen
# and compiled into the library.
set(PARSER_TABLE_DIR ${CMAKE_CURRENT_BINARY_DIR}/parser_tables)
set(PARSER_TABLES
  ${PARSER_TABLE_DIR}/lexer_table.blob ${PARSER_TABLE_DIR}/parse_table.blob
  ${PARSER_TABLE_DIR}/lexer_table_plain.blob ${PARSER_TABLE_DIR}/parse_table_plain.blob)
add_custom_command(OUTPUT ${PARSER_TABLES}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${PARSER_TABLE_DIR}
  COMMAND ${CMAKE_COMMAND} -E env ASAN_OPTIONS=detect_leaks=0
          $<TARGET_FILE:lrgen> ${CMAKE_CURRENT_SOURCE_DIR}/parser/procedure.grammar ${PARSER_TABLE_DIR}
  BYPRODUCTS ${PARSER_TABLE_DIR}/conflicts.txt
  DEPENDS lrgen ${CMAKE_CURRENT_SOURCE_DIR}/parser/procedure.grammar
  COMMENT "Generating the procedure language's lexer and parse tables")
tarvik_embed(LANGUAGE_SOURCES kProcedureLexerTable ${PARSER_TABLE_DIR}/lexer_table.blob)
tarvik_embed(LANGUAGE_SOURCES kProcedureParseTable ${PARSER_TABLE_DIR}/parse_table.blob)
# The uncompressed forms only serve the test that the stored blobs decode to
# exactly what the generator built.
tarvik_embed(LANGUAGE_TEST_SOURCES kProcedureLexerTablePlain ${PARSER_TABLE_DIR}/lexer_table_plain.blob)
tarvik_embed(LANGUAGE_TEST_SOURCES kProcedureParseTablePlain ${PARSER_TABLE_DIR}/parse_table_plain.blob)

list(APPEND LANGUAGE_SOURCES
  parser/alpha_node.cpp
  parser/compile_procedure.cpp
  parser/lexer.cpp
  parser/parse_table.cpp
  parser/parser_exception.cpp
  parser/qev_syntax_analyzer.cpp
  parser/syntax_analyzer.cpp
  parser/table_blob.cpp)
list(APPEND LANGUAGE_TEST_SOURCES
  tests/parser_compile_test.cpp
  tests/parser_grammar_test.cpp
  tests/parser_lexer_test.cpp
  tests/parser_scan_test.cpp
  tests/parser_tables_test.cpp
  tests/parser_trees_test.cpp)

# Any procedure text must parse or fail with a parser error. The parser's own
# sources are compiled into the target so that the fuzzer sees their coverage.
set(PARSER_FUZZ_SOURCES)
foreach(f alpha_node compile_procedure lexer parse_table parser_exception qev_syntax_analyzer syntax_analyzer table_blob)
  list(APPEND PARSER_FUZZ_SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/parser/${f}.cpp)
endforeach()
tarvik_add_fuzzer(parse_procedure ${CMAKE_CURRENT_SOURCE_DIR}/parser/fuzz/parse_procedure.cpp ${PARSER_FUZZ_SOURCES}
  ${CMAKE_CURRENT_BINARY_DIR}/embedded/kProcedureLexerTable.cpp ${CMAKE_CURRENT_BINARY_DIR}/embedded/kProcedureParseTable.cpp
  LIBS core CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/parser/fuzz/corpus/parse_procedure)
