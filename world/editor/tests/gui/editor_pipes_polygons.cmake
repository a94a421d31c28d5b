# The pipe tool, the ground corners, storeys and drawing inside a parent in the
# real program over the sample plant.
tarvik_editor_gui_test(editor_pipes_polygons SOURCES editor_pipes_polygons_test.cpp)
