tarvik_add_bench(builtins_bench builtins_bench.cpp LIBS language)
