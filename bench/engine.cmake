tarvik_add_bench(engine_bench engine_bench.cpp LIBS render)
