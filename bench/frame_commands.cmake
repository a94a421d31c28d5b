# The main frame's bulk tag creation against reading the names and creating
# the tags directly; "String in code or variable" against std::string::find.
tarvik_add_bench(frame_commands_bench frame_commands_bench.cpp LIBS app)
