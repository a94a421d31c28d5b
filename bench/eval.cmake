# Evaluation of compiled procedures, against the same work in Lua 5.4.
find_path(LUA54_INCLUDE_DIR lua.h PATH_SUFFIXES lua5.4 REQUIRED)
find_library(LUA54_LIBRARY NAMES lua5.4 REQUIRED)
tarvik_add_bench(eval_bench eval_bench.cpp LIBS language ${LUA54_LIBRARY})
target_include_directories(eval_bench SYSTEM PRIVATE ${LUA54_INCLUDE_DIR})
