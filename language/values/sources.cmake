list(APPEND LANGUAGE_SOURCES
  values/scene_links.cpp values/location3d.cpp values/numobj.cpp values/scalar_values.cpp
  values/numobj_list.cpp values/scope_chain.cpp values/object_values.cpp values/location_values.cpp
  values/queue_values.cpp)
list(APPEND LANGUAGE_TEST_SOURCES
  tests/values_numobj_test.cpp tests/values_list_test.cpp tests/values_scope_test.cpp
  tests/values_objects_test.cpp tests/values_queue_test.cpp tests/values_location_test.cpp)
