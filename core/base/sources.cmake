list(APPEND CORE_SOURCES base/atomic_file.cpp base/clock.cpp base/number_text.cpp base/pointer_reference.cpp base/user_folders.cpp base/user_notice.cpp base/xml_entities.cpp)
list(APPEND CORE_TEST_SOURCES tests/base_test.cpp)
