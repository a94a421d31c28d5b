# Parse of procedure text, against LuaJIT's in-process load of Lua text of the
# same size (this program links LuaJIT alone: it exports the lua_* symbols).
find_path(LUAJIT_INCLUDE_DIR luajit.h PATH_SUFFIXES luajit-2.1 REQUIRED)
find_library(LUAJIT_LIBRARY NAMES luajit-5.1 REQUIRED)
tarvik_add_bench(parser_bench parser_bench.cpp LIBS language ${LUAJIT_LIBRARY})
target_include_directories(parser_bench SYSTEM PRIVATE ${LUAJIT_INCLUDE_DIR})
