# The editor's panes and editing controllers in the real program over the
# sample plant.
tarvik_editor_gui_test(editor_pane_editing SOURCES editor_pane_editing_test.cpp)
