# Main build: runs the fuzzers of the clang fuzz build (build/fuzz, found via
# OLVANI_FUZZ_BUILD_DIR at test time) for a bounded time as CTest tests.
include_guard(GLOBAL)
set(_fuzz_dir ${CMAKE_CURRENT_LIST_DIR})
foreach(fuzzer fuzz_documents fuzz_weather fuzz_http_response)
  string(REPLACE "fuzz_" "" _corpus ${fuzzer})
  set(_dict ${_fuzz_dir}/json.dict)
  if(fuzzer STREQUAL "fuzz_http_response")
    set(_dict ${_fuzz_dir}/http.dict)
  endif()
  add_test(NAME ${fuzzer}_bounded
    COMMAND sh ${_fuzz_dir}/run_bounded.sh ${fuzzer} 20 2000000
      ${_fuzz_dir}/corpus/${_corpus} ${_dict}
      ${CMAKE_BINARY_DIR}/fuzz-artifacts/${fuzzer})
  set_tests_properties(${fuzzer}_bounded PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 120 LABELS fuzz)
endforeach()
