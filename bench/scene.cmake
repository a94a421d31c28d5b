tarvik_add_bench(scene_bench scene_bench.cpp LIBS render)
