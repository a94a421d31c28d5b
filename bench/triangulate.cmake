# GLU's tessellator is the yardstick for both ear clippers.
find_package(OpenGL REQUIRED COMPONENTS OpenGL)
tarvik_add_bench(triangulate_bench triangulate_bench.cpp LIBS core OpenGL::GLU)
