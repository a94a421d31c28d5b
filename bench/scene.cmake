# The scene graph's save and load; the whole scene section through the engine
# editor; a scene event's procedure call through the bridge.
tarvik_add_bench(scene_bench scene_bench.cpp LIBS render sceneeditor simulation)
