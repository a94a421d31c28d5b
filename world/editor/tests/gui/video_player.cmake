# The video player and a video element of the running display, in the real
# program over the sample plant, under its own X server. The videos have no
# sound: no test needs a sound card. GStreamer keeps its plug-in registry in
# the build tree, so that the run needs no writable home. Its GL video sink
# runs Mesa's generated code, which the sanitizer's fake stacks break, as the
# other GL windows' tests say.
tarvik_editor_gui_test(video_player SOURCES video_player_test.cpp GL SCREEN 1280x1024x24
  ENVIRONMENT "GST_REGISTRY=${CMAKE_CURRENT_BINARY_DIR}/gstreamer-registry.bin")
