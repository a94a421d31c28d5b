list(APPEND CORE_SOURCES base/atomic_file.cpp base/clock.cpp base/user_notice.cpp)
list(APPEND CORE_TEST_SOURCES tests/base_test.cpp)
