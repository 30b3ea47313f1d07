# The host's platform-free unit tests as one GoogleTest program, host_unit_tests, defined here
# only and built by each toolchain that includes this file: the default build (tests/src), the
# sanitized build (tests/fuzz/sanitized) and the Windows build (tests/windows, which adds its own
# glue tests to the same program). The including build has dosiris_platform_free and
# dosiris_embedded_table, and sets:
#   DOSIRIS_BROTLI_ENCODER    the Brotli encoder library target (the tests compress fixtures)
#   DOSIRIS_TEST_PATH_PREFIX  what makes a build-machine path readable by the tests ("Z:" under
#                             Wine, else empty)
# The Windows build compiles GoogleTest itself (cmake/windows-third-party.cmake).
if(NOT TARGET GTest::gtest_main)
  find_package(GTest REQUIRED)
endif()
set(host_tests_dir ${CMAKE_CURRENT_LIST_DIR})
get_filename_component(host_tests_repo ${host_tests_dir}/../.. ABSOLUTE)

add_executable(host_unit_tests
  ${host_tests_dir}/embedded_files_test.cpp
  ${host_tests_dir}/host_texts_test.cpp
  ${host_tests_dir}/page_contract_test.cpp
  ${host_tests_dir}/plan_at_start_test.cpp
  ${host_tests_dir}/printed_document_test.cpp
  ${host_tests_dir}/private_origin_test.cpp
  ${host_tests_dir}/recovery_store_test.cpp)
target_compile_definitions(host_unit_tests PRIVATE
  DOSIRIS_FRONTEND_DIST_DIR="${DOSIRIS_TEST_PATH_PREFIX}${DOSIRIS_FRONTEND_DIST_DIR}"
  # The page's own sources, which the page-contract test reads as text.
  DOSIRIS_FRONTEND_SOURCE_DIR="${DOSIRIS_TEST_PATH_PREFIX}${host_tests_repo}/frontend")
target_link_libraries(host_unit_tests PRIVATE
  dosiris_platform_free dosiris_embedded_table ${DOSIRIS_BROTLI_ENCODER} GTest::gtest_main dosiris_warnings)
set_target_properties(host_unit_tests PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
