# Editing shapes by mouse and panes in the real program over the sample plant.
tarvik_editor_gui_test(shape_editing SOURCES shape_editing_test.cpp X_SCREEN GL)
