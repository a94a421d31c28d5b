# VRML export of a plant of about 100,000 triangles against building the same
# point maps and writing the same numbers in one buffer; pipe generation of
# 1,000 pipes of 20 points against a plain write of as many vertices.
tarvik_add_bench(export_bench export_bench.cpp LIBS world)
