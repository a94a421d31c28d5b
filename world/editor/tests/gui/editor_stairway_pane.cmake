# The editor's stairway, pick and walk-position panes in the real program over
# the sample plant.
tarvik_editor_gui_test(editor_stairway_pane SOURCES editor_stairway_pane_test.cpp)
