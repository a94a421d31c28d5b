tarvik_add_bench(parser_bench parser_bench.cpp LIBS language)
