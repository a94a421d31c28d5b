list(APPEND CORE_SOURCES
  math/vector.cpp math/matrix.cpp math/plane.cpp math/closed_polygon.cpp math/scanline_slicer.cpp
  math/triangulate.cpp math/subtract_convex.cpp math/plane_frame.cpp math/oriented_box.cpp
  math/math_archive.cpp)
list(APPEND CORE_TEST_SOURCES
  tests/math_vector_test.cpp tests/math_matrix_test.cpp tests/math_plane_test.cpp tests/math_polygon_test.cpp
  tests/math_slicer_test.cpp tests/math_triangulate_test.cpp tests/math_plane_frame_test.cpp
  tests/math_oriented_box_test.cpp)
