# The editor's edit round trip (a typed height to the repainted output
# window) against the same change made directly. Runs itself under xvfb-run
# when there is no display.
find_package(wxWidgets 3.2 REQUIRED COMPONENTS gl core base xrc)
include(${wxWidgets_USE_FILE})
tarvik_add_bench(editor_edit_bench editor_edit_bench.cpp LIBS app)
