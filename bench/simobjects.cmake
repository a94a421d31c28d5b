# Items of a configuration: create, connect, save, load and look up. The DCS
# library's objects come in for the reference-counted base the IO items use.
tarvik_add_bench(simobjects_bench simobjects_bench.cpp LIBS simulation MorvaneObjects)
