# One run step of the executive over many programmable objects, against the
# same procedures run one after the other; save and load of the configuration.
tarvik_add_bench(runtime_bench runtime_bench.cpp LIBS simulation)
