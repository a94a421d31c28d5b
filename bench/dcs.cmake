# The DCS library as the program uses it: linked by import.
tarvik_add_bench(dcs_bench dcs_bench.cpp LIBS Morvane MorvaneInterface)
