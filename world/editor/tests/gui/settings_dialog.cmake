# The 3D settings dialog opened from the real program's menu over the sample
# plant.
tarvik_editor_gui_test(settings_dialog SOURCES settings_dialog_test.cpp)
