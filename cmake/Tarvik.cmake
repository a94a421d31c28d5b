# Helpers shared by every folder's CMakeLists.txt.

# Our own code compiles with warnings on; third-party headers come in as system headers.
function(tarvik_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra)
endfunction()

# tarvik_add_library(name [STATIC|SHARED] sources...)
function(tarvik_add_library name)
  add_library(${name} ${ARGN})
  tarvik_warnings(${name})
endfunction()

# tarvik_add_tests(label sources... [NO_MAIN] [LIBS libs...] [PROPERTIES props...])
# One GoogleTest executable per library, named <label>_tests, labelled <label>.
# NO_MAIN: the sources bring their own main (GUI tests that start wxWidgets).
function(tarvik_add_tests label)
  if(NOT TARVIK_TESTS)
    return()
  endif()
  cmake_parse_arguments(T "NO_MAIN" "" "LIBS;PROPERTIES" ${ARGN})
  set(exe ${label}_tests)
  add_executable(${exe} ${T_UNPARSED_ARGUMENTS})
  tarvik_warnings(${exe})
  target_link_libraries(${exe} PRIVATE ${T_LIBS} GTest::gtest GTest::gmock)
  # Tests find their data through this, not __FILE__, which ccache may make relative.
  target_compile_definitions(${exe} PRIVATE TARVIK_TEST_SOURCE_DIR="${CMAKE_CURRENT_SOURCE_DIR}")
  if(NOT T_NO_MAIN)
    target_link_libraries(${exe} PRIVATE GTest::gtest_main)
  endif()
  gtest_discover_tests(${exe}
    WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
    DISCOVERY_TIMEOUT 60
    PROPERTIES LABELS ${label} ${T_PROPERTIES})
endfunction()

# tarvik_embed(out_var symbol file): compiles `file` into the program as
#   extern const unsigned char symbol[]; extern const std::size_t symbol_size;
# and appends the generated source to out_var.
function(tarvik_embed out_var symbol file)
  set(out ${CMAKE_CURRENT_BINARY_DIR}/embedded/${symbol}.cpp)
  add_custom_command(OUTPUT ${out}
    COMMAND ${CMAKE_COMMAND} -DINPUT=${file} -DOUTPUT=${out} -DSYMBOL=${symbol}
            -P ${PROJECT_SOURCE_DIR}/cmake/embed.cmake
    DEPENDS ${file} ${PROJECT_SOURCE_DIR}/cmake/embed.cmake
    COMMENT "Embedding ${symbol}")
  set(${out_var} ${${out_var}} ${out} PARENT_SCOPE)
endfunction()

# tarvik_add_fuzzer(name sources... [LIBS libs...] CORPUS dir)
# With TARVIK_FUZZ (clang) this is a libFuzzer binary, fuzz_<name>.
# In every other build the same entry point is linked with a replay driver and
# the seed corpus runs as a regression test, so a crash found once stays found.
function(tarvik_add_fuzzer name)
  cmake_parse_arguments(F "" "CORPUS" "LIBS" ${ARGN})
  set(exe fuzz_${name})
  if(TARVIK_FUZZ)
    add_executable(${exe} ${F_UNPARSED_ARGUMENTS})
    target_compile_options(${exe} PRIVATE -fsanitize=fuzzer)
    target_link_options(${exe} PRIVATE -fsanitize=fuzzer)
  elseif(TARVIK_TESTS)
    add_executable(${exe} ${F_UNPARSED_ARGUMENTS} ${PROJECT_SOURCE_DIR}/fuzz/replay_main.cpp)
    add_test(NAME fuzz_replay_${name} COMMAND ${exe} ${F_CORPUS})
    set_tests_properties(fuzz_replay_${name} PROPERTIES LABELS fuzz)
  else()
    return()
  endif()
  tarvik_warnings(${exe})
  target_link_libraries(${exe} PRIVATE ${F_LIBS})
  set_property(GLOBAL APPEND PROPERTY TARVIK_FUZZERS "${exe}|${F_CORPUS}")
endfunction()
