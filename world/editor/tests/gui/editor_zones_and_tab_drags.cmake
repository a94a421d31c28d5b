# The editor's placeholder pane, the tab controllers and a door cut into a
# wall and walked through, in the real program over the sample plant. The
# walks take several times their quiet-machine time (26 s in all) when every
# GUI test shares the processors, so the program gets more time than the rest.
tarvik_editor_gui_test(editor_zones_and_tab_drags SOURCES editor_zones_and_tab_drags_test.cpp X_SCREEN GL TIMEOUT 480)
