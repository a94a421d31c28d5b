# The IO changes dialog over a large scan: its connection look-up and report
# against plain fprintf, its list fill against plain wxListCtrl inserts.
tarvik_add_bench(io_changes_bench io_changes_bench.cpp LIBS app)
