# A display of 1,000 live element windows: the live refresh against plain wx
# paints of the same shapes, the refresh with nothing changed, and the picture's
# build of the same display. Runs itself under xvfb-run when there is no display.
find_package(wxWidgets 3.2 REQUIRED COMPONENTS core base)
include(${wxWidgets_USE_FILE})
tarvik_add_bench(picture_bench picture_bench.cpp LIBS app)
