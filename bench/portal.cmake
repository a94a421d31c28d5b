# Floor generation of large outlines with holes, against grid triangulation
# of the same pieces and a plain write of the same vertices.
tarvik_add_bench(portal_bench portal_bench.cpp LIBS world)
