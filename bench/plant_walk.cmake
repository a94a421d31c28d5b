# A walk through the sample plant in the walk view, off screen on OpenGL,
# against a plain GL 3.3 program drawing the same meshes. It needs a display
# for the walk view's window: xvfb-run -a bench/plant_walk_bench
tarvik_add_bench(plant_walk_bench plant_walk_bench.cpp ${PROJECT_SOURCE_DIR}/samples/plant_scene.cpp
  ${PROJECT_SOURCE_DIR}/samples/plant_textures.cpp LIBS app)
target_include_directories(plant_walk_bench PRIVATE ${PROJECT_SOURCE_DIR})
