# The platform-free parts of the host as one library, defined here only and included by every build
# that needs it: the Linux host and its test build (src/), the Windows host (src/win), the
# sanitized build with the fuzzers (tests/fuzz/sanitized) and the build-machine tools
# (cmake/native-tools). The including build sets:
#   DOSIRIS_BROTLI_DECODER            the Brotli decoder library target
# and, when it embeds the front end, either
#   DOSIRIS_TABLE_GENERATOR           the embedded-table generator (a target or a path) that runs
#                                     on the build machine, and
#   DOSIRIS_TABLE_GENERATOR_DEPENDS   what must be built before it runs;
# or DOSIRIS_EMBEDDED_TABLE_SOURCE, a table another build tree generated. With neither (the
# generator's own build) there is no table target.
set(host_dir ${CMAKE_CURRENT_LIST_DIR})
find_package(Threads REQUIRED)
if(NOT TARGET dosiris_warnings)
  add_library(dosiris_warnings INTERFACE)
endif()

# No toolkit and no web view: serving the embedded front end, the application context and the
# start sequence, the plan handed over at start, what the host and the page say to each other, the
# recovery copies and the host's own texts.
add_library(dosiris_platform_free STATIC
  ${host_dir}/app_context.cpp
  ${host_dir}/content_type.cpp
  ${host_dir}/embedded_files.cpp
  ${host_dir}/host_texts.cpp
  ${host_dir}/page_contract.cpp
  ${host_dir}/plan_at_start.cpp
  ${host_dir}/printed_document.cpp
  ${host_dir}/private_origin.cpp
  ${host_dir}/recovery_requests.cpp
  ${host_dir}/recovery_store.cpp
  ${host_dir}/run.cpp)
target_include_directories(dosiris_platform_free PUBLIC ${host_dir})
target_link_libraries(dosiris_platform_free PUBLIC ${DOSIRIS_BROTLI_DECODER} Threads::Threads PRIVATE dosiris_warnings)

# The embedded-file table, generated from the built front end. The stamp is the rule's output;
# the source is rewritten only when its content changes, so an unchanged front end does not
# recompile anything.
if(DOSIRIS_TABLE_GENERATOR)
  set(DOSIRIS_EMBEDDED_TABLE_SOURCE ${CMAKE_CURRENT_BINARY_DIR}/generated/embedded_files_table.cpp)
  set(table_stamp ${CMAKE_CURRENT_BINARY_DIR}/generated/embedded_files_table.stamp)
  list(TRANSFORM DOSIRIS_FRONTEND_DIST_FILES PREPEND ${DOSIRIS_FRONTEND_DIST_DIR}/ OUTPUT_VARIABLE dist_paths)
  add_custom_command(
    OUTPUT ${table_stamp}
    BYPRODUCTS ${DOSIRIS_EMBEDDED_TABLE_SOURCE}
    COMMAND ${DOSIRIS_TABLE_GENERATOR} ${DOSIRIS_FRONTEND_DIST_DIR} ${DOSIRIS_EMBEDDED_TABLE_SOURCE}
            ${DOSIRIS_FRONTEND_DIST_FILES}
    COMMAND ${CMAKE_COMMAND} -E touch ${table_stamp}
    DEPENDS ${DOSIRIS_TABLE_GENERATOR_DEPENDS} ${dist_paths}
    COMMENT "Embedding the front end"
    VERBATIM)
  add_custom_target(dosiris_embedded_table_source DEPENDS ${table_stamp})
  add_dependencies(dosiris_embedded_table_source dosiris_frontend_dist)
endif()

# The generated table alone (it defines embedded_files()): huge string literals, so no pedantic
# length warnings.
if(DOSIRIS_EMBEDDED_TABLE_SOURCE)
  add_library(dosiris_embedded_table STATIC ${DOSIRIS_EMBEDDED_TABLE_SOURCE})
  if(TARGET dosiris_embedded_table_source)
    add_dependencies(dosiris_embedded_table dosiris_embedded_table_source)
  endif()
  target_link_libraries(dosiris_embedded_table PUBLIC dosiris_platform_free)
endif()
