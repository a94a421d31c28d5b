# Evaluation of compiled procedures, against the same work in Lua 5.4 and in
# plain C++; LuaJIT in a program of its own (both export the lua_* symbols).
find_path(LUA54_INCLUDE_DIR lua.h PATH_SUFFIXES lua5.4 REQUIRED)
find_library(LUA54_LIBRARY NAMES lua5.4 REQUIRED)
tarvik_add_bench(eval_bench eval_bench.cpp LIBS language ${LUA54_LIBRARY})
target_include_directories(eval_bench SYSTEM PRIVATE ${LUA54_INCLUDE_DIR})

find_path(LUAJIT_INCLUDE_DIR luajit.h PATH_SUFFIXES luajit-2.1 REQUIRED)
find_library(LUAJIT_LIBRARY NAMES luajit-5.1 REQUIRED)
tarvik_add_bench(eval_luajit_bench eval_luajit_bench.cpp LIBS ${LUAJIT_LIBRARY})
target_include_directories(eval_luajit_bench SYSTEM PRIVATE ${LUAJIT_INCLUDE_DIR})
