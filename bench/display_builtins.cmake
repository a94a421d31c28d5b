# The 2D display built-ins called from a compiled handler, against plain loops
# over the same points and elements.
tarvik_add_bench(display_builtins_bench display_builtins_bench.cpp LIBS builtins)
