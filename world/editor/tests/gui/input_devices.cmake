# The input devices dialog in the real program over the sample plant, with
# SDL's virtual joystick, under its own X server; its pictures stay in the
# build tree.
find_package(SDL2 REQUIRED)
tarvik_editor_gui_test(input_devices SOURCES input_devices_test.cpp LIBS SDL2::SDL2 SCREEN 1280x1024x24)
