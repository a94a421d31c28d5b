# The editor's placeholder pane, the tab controllers and a door cut into a
# wall and walked through, in the real program over the sample plant.
tarvik_editor_gui_test(editor_zones_and_tab_drags SOURCES editor_zones_and_tab_drags_test.cpp X_SCREEN GL)
