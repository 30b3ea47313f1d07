# `package-windows`: the portable zip and the per-user installer, both holding dosiris.exe,
# WebView2Loader.dll and the third-party notices. Included by src/win/CMakeLists.txt.
find_program(DOSIRIS_MAKENSIS makensis)
find_program(DOSIRIS_ZIP zip)

set(package_name dosiris-${PROJECT_VERSION}-windows-x64)
set(stage_dir ${CMAKE_BINARY_DIR}/package/${package_name})
set(notices ${CMAKE_BINARY_DIR}/package/THIRD-PARTY-NOTICES.txt)
set(portable_zip ${CMAKE_BINARY_DIR}/${package_name}.zip)
set(installer ${CMAKE_BINARY_DIR}/dosiris-${PROJECT_VERSION}-setup-x64.exe)

set(notice_sections
  "Microsoft Edge WebView2 SDK (WebView2Loader.dll)=${DOSIRIS_WEBVIEW2_LICENSE}"
  "Brotli (decoder)=${brotli_dir}/LICENSE"
  "Chart.js=${DOSIRIS_NODE_MODULES}/chart.js/LICENSE.md"
  "chartjs-plugin-annotation=${DOSIRIS_NODE_MODULES}/chartjs-plugin-annotation/LICENSE.md"
  "Tailwind CSS=${DOSIRIS_NODE_MODULES}/tailwindcss/LICENSE"
  "mingw-w64 runtime and winpthreads (Debian copyright file)=/usr/share/doc/mingw-w64-x86-64-dev/copyright"
  "GCC runtime libraries, libstdc++ and libgcc (Debian copyright file)=/usr/share/doc/gcc-mingw-w64-x86-64-posix-runtime/copyright")
add_custom_command(
  OUTPUT ${notices}
  COMMAND ${CMAKE_COMMAND} -DOUTPUT=${notices} "-DSECTIONS=${notice_sections}"
          -P ${CMAKE_CURRENT_LIST_DIR}/notices.cmake
  DEPENDS ${CMAKE_CURRENT_LIST_DIR}/notices.cmake
  COMMENT "Windows package: third-party notices"
  VERBATIM)

add_custom_command(
  OUTPUT ${portable_zip}
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${stage_dir}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${stage_dir}
  COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_FILE:dosiris> ${DOSIRIS_WEBVIEW2_LOADER_DLL} ${notices} ${stage_dir}
  COMMAND ${CMAKE_COMMAND} -E rm -f ${portable_zip}
  COMMAND ${DOSIRIS_ZIP} -q -X -r ${portable_zip} ${package_name}
  WORKING_DIRECTORY ${CMAKE_BINARY_DIR}/package
  DEPENDS dosiris ${notices} ${DOSIRIS_WEBVIEW2_LOADER_DLL}
  COMMENT "Windows package: ${package_name}.zip"
  VERBATIM)

add_custom_command(
  OUTPUT ${installer}
  COMMAND ${DOSIRIS_MAKENSIS} -V2 -DVERSION=${PROJECT_VERSION} -DSTAGE=${stage_dir}
          -DICON=${DOSIRIS_ICON_ICO} -DOUTFILE=${installer} ${CMAKE_CURRENT_LIST_DIR}/installer.nsi
  DEPENDS ${portable_zip} ${CMAKE_CURRENT_LIST_DIR}/installer.nsi
  COMMENT "Windows package: per-user installer"
  VERBATIM)

add_custom_target(package-windows DEPENDS ${portable_zip} ${installer})
set(DOSIRIS_WINDOWS_INSTALLER ${installer})
