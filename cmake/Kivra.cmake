# kv_library(NAME SOURCES a.cpp b.cpp DEPS other_lib ...)
# A static library whose headers are included as "platform/dos/clock.h" etc.
function(kv_library name)
  cmake_parse_arguments(KV "" "" "SOURCES;DEPS" ${ARGN})
  add_library(${name} STATIC ${KV_SOURCES})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR}/src ${CMAKE_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${KV_DEPS})
endfunction()

# kv_test(NAME SOURCES a_test.cpp DEPS lib ...)
# A GoogleTest executable registered with CTest, test by test.
function(kv_test name)
  cmake_parse_arguments(KV "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${KV_SOURCES})
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/src ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/tests)
  target_link_libraries(${name} PRIVATE ${KV_DEPS} GTest::gtest GTest::gtest_main)
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "KV_TEST_SRC=${CMAKE_SOURCE_DIR}")
  # For the check that parameters are shown by name (tests/structure).
  set_property(GLOBAL APPEND PROPERTY KV_TEST_EXECUTABLES "$<TARGET_FILE:${name}>")
endfunction()

# kv_bench(NAME SOURCES a.cpp DEPS lib ...)
# A benchmark program: built with the project (not with the sanitizers'
# test build's tests), run by hand, never by CTest.
function(kv_bench name)
  cmake_parse_arguments(KV "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${KV_SOURCES})
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/src ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/tests)
  target_link_libraries(${name} PRIVATE ${KV_DEPS})
endfunction()

# kv_fuzz(NAME SOURCES a_fuzz.cpp DEPS lib ...)
# A libFuzzer target (clang only, KV_FUZZ=ON). Its seed inputs, if any, live
# in fuzz/corpus/NAME/; scripts/fuzz runs every target.
function(kv_fuzz name)
  cmake_parse_arguments(KV "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${KV_SOURCES})
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/src ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/tests)
  target_link_libraries(${name} PRIVATE ${KV_DEPS})
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  set_property(GLOBAL APPEND PROPERTY KV_FUZZ_TARGETS ${name})
endfunction()
