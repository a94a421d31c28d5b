# The world editor's walk view at 1280 x 720 over a plant of about 10,000 lit
# triangles: on screen against the engine view alone in a bare wxGLCanvas,
# off screen against a plain GL 3.3 program drawing the same buffers with the
# same lights, and the engine's start to the first frame; the editor's face
# pick in the sample plant against a plain triangle loop, and a scale drag
# step against the mesh rebuild alone. It needs a display:
# xvfb-run -a -s "-screen 0 1920x1600x24" bench/editor_bench
tarvik_add_bench(editor_bench editor_bench.cpp ${PROJECT_SOURCE_DIR}/samples/plant_scene.cpp
  ${PROJECT_SOURCE_DIR}/samples/plant_textures.cpp LIBS worldeditor app)
target_include_directories(editor_bench PRIVATE ${PROJECT_SOURCE_DIR})
