# Third-party parts of the Windows build, fetched into the build folder at configure time and
# never committed:
#   - Brotli, from Debian's source package of the installed libbrotli-dev, compiled with mingw;
#   - the WebView2 SDK (headers and WebView2Loader.dll), restored from NuGet by `dotnet`;
#   - GoogleTest, from Debian's googletest sources, compiled with mingw for the test programs.
# tools/bootstrap-windows.sh installs the Debian packages and the source index this needs.

set(deps_dir ${CMAKE_BINARY_DIR}/_deps)
file(MAKE_DIRECTORY ${deps_dir})

# ---- Brotli --------------------------------------------------------------------------------
execute_process(
  COMMAND dpkg-query -W -f=\${source:Version} libbrotli-dev
  OUTPUT_VARIABLE brotli_source_version RESULT_VARIABLE rc)
if(NOT rc EQUAL 0 OR brotli_source_version STREQUAL "")
  message(FATAL_ERROR "libbrotli-dev is not installed (tools/bootstrap.sh installs it)")
endif()
# "1.0.9-2" unpacks into brotli-1.0.9.
string(REGEX REPLACE "^[0-9]+:" "" brotli_upstream ${brotli_source_version})
string(REGEX REPLACE "-[^-]*$" "" brotli_upstream ${brotli_upstream})
set(brotli_dir ${deps_dir}/brotli/brotli-${brotli_upstream})
if(NOT EXISTS ${brotli_dir}/c/include/brotli/decode.h)
  file(MAKE_DIRECTORY ${deps_dir}/brotli)
  message(STATUS "Fetching Debian's source package brotli ${brotli_source_version}")
  execute_process(
    COMMAND apt-get source --only-source brotli=${brotli_source_version}
    WORKING_DIRECTORY ${deps_dir}/brotli
    RESULT_VARIABLE rc OUTPUT_QUIET)
  if(NOT rc EQUAL 0 OR NOT EXISTS ${brotli_dir}/c/include/brotli/decode.h)
    message(FATAL_ERROR "apt-get source brotli=${brotli_source_version} failed "
                        "(tools/bootstrap-windows.sh adds the deb-src entries it needs)")
  endif()
endif()

file(GLOB brotli_common_sources ${brotli_dir}/c/common/*.c)
file(GLOB brotli_dec_sources ${brotli_dir}/c/dec/*.c)
file(GLOB brotli_enc_sources ${brotli_dir}/c/enc/*.c)
add_library(dosiris_brotlidec STATIC ${brotli_common_sources} ${brotli_dec_sources})
target_include_directories(dosiris_brotlidec SYSTEM PUBLIC ${brotli_dir}/c/include)
# The encoder only serves the tests, which compress their own fixtures.
add_library(dosiris_brotlienc STATIC EXCLUDE_FROM_ALL ${brotli_enc_sources})
target_link_libraries(dosiris_brotlienc PUBLIC dosiris_brotlidec)

# ---- WebView2 SDK --------------------------------------------------------------------------
set(webview2_project ${CMAKE_CURRENT_LIST_DIR}/../tools/windows/webview2.csproj)
file(STRINGS ${webview2_project} webview2_reference REGEX "Microsoft.Web.WebView2\" Version=")
string(REGEX REPLACE ".*Version=\"([^\"]+)\".*" "\\1" DOSIRIS_WEBVIEW2_VERSION "${webview2_reference}")
set(webview2_dir ${deps_dir}/nuget/microsoft.web.webview2/${DOSIRIS_WEBVIEW2_VERSION}/build/native)
if(NOT EXISTS ${webview2_dir}/include/WebView2.h)
  message(STATUS "Restoring Microsoft.Web.WebView2 ${DOSIRIS_WEBVIEW2_VERSION} from NuGet")
  execute_process(
    COMMAND ${CMAKE_COMMAND} -E env DOTNET_CLI_TELEMETRY_OPTOUT=1 DOTNET_NOLOGO=1
            dotnet restore ${webview2_project} --packages ${deps_dir}/nuget
            -p:BaseIntermediateOutputPath=${deps_dir}/nuget-obj/
    RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0 OR NOT EXISTS ${webview2_dir}/include/WebView2.h)
    message(FATAL_ERROR "dotnet restore of the WebView2 SDK failed")
  endif()
endif()
set(DOSIRIS_WEBVIEW2_LOADER_DLL ${webview2_dir}/x64/WebView2Loader.dll)
set(DOSIRIS_WEBVIEW2_LICENSE ${webview2_dir}/../../LICENSE.txt)
# The header is MIDL output written for MSVC: it includes "EventToken.h", which mingw spells
# eventtoken.h (the shim folder maps it), and it warns under -Wall, hence SYSTEM (-isystem).
add_library(dosiris_webview2_sdk INTERFACE)
target_include_directories(dosiris_webview2_sdk SYSTEM INTERFACE
  ${CMAKE_CURRENT_LIST_DIR}/../src/win/sdk-shim ${webview2_dir}/include)

# ---- GoogleTest ----------------------------------------------------------------------------
set(googletest_source /usr/src/googletest)
if(EXISTS ${googletest_source}/CMakeLists.txt)
  set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  add_subdirectory(${googletest_source} ${deps_dir}/googletest EXCLUDE_FROM_ALL SYSTEM)
endif()
