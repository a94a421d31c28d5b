tarvik_add_bench(values_bench values_bench.cpp LIBS language)
