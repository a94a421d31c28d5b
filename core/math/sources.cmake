list(APPEND CORE_SOURCES
  math/vector.cpp math/matrix.cpp math/plane.cpp math/closed_polygon.cpp math/scanline_slicer.cpp
  math/triangulate.cpp math/subtract_convex.cpp math/plane_frame.cpp math/oriented_box.cpp
  math/math_archive.cpp)
list(APPEND CORE_TEST_SOURCES
  tests/math_vector_test.cpp tests/math_matrix_test.cpp tests/math_plane_test.cpp tests/math_polygon_test.cpp
  tests/math_slicer_test.cpp tests/math_triangulate_test.cpp tests/math_plane_frame_test.cpp
  tests/math_oriented_box_test.cpp tests/math_slicer_compare_test.cpp)

# The geometry sources are compiled into the fuzzer itself so that it sees their coverage.
set(MATH_FUZZ_SOURCES "")
foreach(source ${CORE_SOURCES})
  if(source MATCHES "^math/" AND NOT source STREQUAL "math/math_archive.cpp")
    list(APPEND MATH_FUZZ_SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/${source})
  endif()
endforeach()
tarvik_add_fuzzer(polygon_ops ${CMAKE_CURRENT_SOURCE_DIR}/math/fuzz/polygon_ops.cpp ${MATH_FUZZ_SOURCES}
  LIBS core CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/math/fuzz/corpus/polygon_ops)
