tarvik_add_bench(walk_bench walk_bench.cpp LIBS scene)
