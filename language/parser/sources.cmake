# The procedure language's front end: lexer, LR driver, syntax tree.
list(APPEND LANGUAGE_SOURCES
  parser/alpha_node.cpp)
