# One run step of the executive over many programmable objects, against the
# same ring in Lua 5.4 and the same procedures run one after the other; save
# and load of the configuration; sound sets; scheduled procedure calls.
find_path(LUA54_INCLUDE_DIR lua.h PATH_SUFFIXES lua5.4 REQUIRED)
find_library(LUA54_LIBRARY NAMES lua5.4 REQUIRED)
tarvik_add_bench(runtime_bench runtime_bench.cpp LIBS scene simulation ${LUA54_LIBRARY})
target_include_directories(runtime_bench SYSTEM PRIVATE ${LUA54_INCLUDE_DIR})
