# Eigen and GLU are used here only, as the yardsticks for the matrix and
# point-transform figures and for triangulation.
find_package(Eigen3 3.3 REQUIRED NO_MODULE)
find_package(OpenGL REQUIRED COMPONENTS OpenGL)
tarvik_add_bench(math_bench math_bench.cpp LIBS core Eigen3::Eigen OpenGL::GLU)
