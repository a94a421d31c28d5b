# Start-up and shutdown time of `studio` against a minimal wxWidgets program
# that opens one frame (the floor); scripts/bench-startup runs them under Xvfb.
find_package(wxWidgets 3.2 REQUIRED COMPONENTS core base)
include(${wxWidgets_USE_FILE})
find_package(X11 REQUIRED)

add_executable(startup_floor startup_floor.cpp)
tarvik_warnings(startup_floor)
target_link_libraries(startup_floor PRIVATE ${wxWidgets_LIBRARIES})

add_executable(startup_probe ${PROJECT_SOURCE_DIR}/app/tests/window_probe.cpp)
tarvik_warnings(startup_probe)
target_link_libraries(startup_probe PRIVATE X11::X11)
