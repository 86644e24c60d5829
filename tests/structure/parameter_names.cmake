# Every parameterised test prints its parameter by name: a parameter shown
# as raw bytes ("24-byte object <60-80 ...>") or as a pointer makes the
# test's name in the run change from build to build and say nothing. Give
# the parameter's type a PrintTo(const T&, std::ostream*) that prints its
# name.
#   cmake -DKV_TEST_EXECUTABLES=a|b|c -P parameter_names.cmake
string(REPLACE "|" ";" executables "${KV_TEST_EXECUTABLES}")
set(bad "")
set(count 0)
foreach(exe IN LISTS executables)
  execute_process(COMMAND "${exe}" --gtest_list_tests OUTPUT_VARIABLE listing RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    string(APPEND bad "${exe}: --gtest_list_tests failed (${rc})\n")
    continue()
  endif()
  string(REPLACE "\n" ";" lines "${listing}")
  foreach(line IN LISTS lines)
    if(line MATCHES "# GetParam\\(\\) = (.*)$")
      math(EXPR count "${count} + 1")
      set(shown "${CMAKE_MATCH_1}")
      if(shown MATCHES "-byte object <" OR shown MATCHES "0x[0-9a-fA-F][0-9a-fA-F][0-9a-fA-F][0-9a-fA-F]+")
        get_filename_component(name "${exe}" NAME)
        string(STRIP "${line}" line)
        string(APPEND bad "${name}: ${line}\n")
      endif()
    endif()
  endforeach()
endforeach()
if(NOT bad STREQUAL "")
  message(FATAL_ERROR "parameters shown as raw bytes or pointers:\n${bad}")
endif()
message(STATUS "parameter names: ${count} parameterised tests, each parameter shown by name")
