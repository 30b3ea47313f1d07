# The platform-free parts of the host, the same for every backend's build. The including build
# sets:
#   DOSIRIS_BROTLI_DECODER            the Brotli decoder library target
#   DOSIRIS_TABLE_GENERATOR           the embedded-table generator (a target or a path) that
#                                     runs on the build machine
#   DOSIRIS_TABLE_GENERATOR_DEPENDS   what must be built before it runs
set(host_dir ${CMAKE_CURRENT_LIST_DIR})

configure_file(${host_dir}/version.hpp.in ${CMAKE_CURRENT_BINARY_DIR}/generated/dosiris_version.hpp @ONLY)

# How each embedded file is served, decided by the table generator at build time.
add_library(dosiris_content_type STATIC ${host_dir}/content_type.cpp)
target_include_directories(dosiris_content_type PUBLIC ${host_dir})
target_link_libraries(dosiris_content_type PRIVATE dosiris_warnings)

# The embedded-file table, generated from the built front end. The stamp is the rule's output;
# the source is rewritten only when its content changes, so an unchanged front end does not
# recompile anything.
set(table_source ${CMAKE_CURRENT_BINARY_DIR}/generated/embedded_files_table.cpp)
set(table_stamp ${CMAKE_CURRENT_BINARY_DIR}/generated/embedded_files_table.stamp)
list(TRANSFORM DOSIRIS_FRONTEND_DIST_FILES PREPEND ${DOSIRIS_FRONTEND_DIST_DIR}/ OUTPUT_VARIABLE dist_paths)
add_custom_command(
  OUTPUT ${table_stamp}
  BYPRODUCTS ${table_source}
  COMMAND ${DOSIRIS_TABLE_GENERATOR} ${DOSIRIS_FRONTEND_DIST_DIR} ${table_source} ${DOSIRIS_FRONTEND_DIST_FILES}
  COMMAND ${CMAKE_COMMAND} -E touch ${table_stamp}
  DEPENDS ${DOSIRIS_TABLE_GENERATOR_DEPENDS} ${dist_paths}
  COMMENT "Embedding the front end"
  VERBATIM)
add_custom_target(dosiris_embedded_table DEPENDS ${table_stamp})
add_dependencies(dosiris_embedded_table dosiris_frontend_dist)

# Serving: no toolkit, shared by the app, the loopback server and the unit tests.
add_library(dosiris_embedded STATIC ${host_dir}/embedded_files.cpp)
target_include_directories(dosiris_embedded PUBLIC ${host_dir})
target_link_libraries(dosiris_embedded PUBLIC ${DOSIRIS_BROTLI_DECODER} PRIVATE dosiris_warnings)

# The generated table alone: huge string literals, so no pedantic length warnings.
add_library(dosiris_embedded_table_lib STATIC ${table_source})
add_dependencies(dosiris_embedded_table_lib dosiris_embedded_table)
target_link_libraries(dosiris_embedded_table_lib PUBLIC dosiris_embedded)

# The start sequence.
add_library(dosiris_start STATIC ${host_dir}/app_context.cpp ${host_dir}/run.cpp)
target_include_directories(dosiris_start PUBLIC ${host_dir} ${CMAKE_CURRENT_BINARY_DIR}/generated)
target_link_libraries(dosiris_start PUBLIC dosiris_embedded dosiris_embedded_table_lib PRIVATE dosiris_warnings)
