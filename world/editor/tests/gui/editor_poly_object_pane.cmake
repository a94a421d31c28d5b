# The poly object editor pane in the real program over the sample plant.
tarvik_editor_gui_test(editor_poly_object_pane SOURCES editor_poly_object_pane_test.cpp X_SCREEN GL)
