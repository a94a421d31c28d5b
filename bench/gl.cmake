# One frame of 2,000 textured, lit tri-mesh items through the whole engine on
# the OpenGL back end, off screen on Mesa, against a plain GL 3.3 program
# drawing the same buffers (the peer).
tarvik_add_bench(gl_bench gl_bench.cpp LIBS render)
