# Eigen is used here only, as the yardstick for the matrix and point-transform figures.
find_package(Eigen3 3.3 REQUIRED NO_MODULE)
tarvik_add_bench(math_bench math_bench.cpp LIBS core Eigen3::Eigen)
