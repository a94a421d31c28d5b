tarvik_add_bench(archive_bench archive_bench.cpp LIBS core)
