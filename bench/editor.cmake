# The world editor's walk view at 1280 x 720 over a plant of about 10,000 lit
# triangles: on screen against the engine view alone in a bare wxGLCanvas,
# off screen against a plain GL 3.3 program drawing the same buffers with the
# same lights, and the engine's start to the first frame. It needs a display:
# xvfb-run -a -s "-screen 0 1920x1600x24" bench/editor_bench
tarvik_add_bench(editor_bench editor_bench.cpp LIBS worldeditor)
