// Text at the boundary with Win32 and WebView2: UTF-16 there, UTF-8 in the rest of the host.
#pragma once

#include <windows.h>

#include <memory>
#include <string>
#include <string_view>

namespace dosiris::win {

std::wstring widen(std::string_view utf8);
std::string narrow(std::wstring_view utf16);

// "0x80070002 (The system cannot find the file specified.)": what a failure report shows.
std::string describe_hresult(HRESULT result);

// A string the callee allocated with CoTaskMemAlloc and the caller must free.
struct CoTaskMemFreer {
  void operator()(wchar_t* text) const;
};
using CoTaskString = std::unique_ptr<wchar_t, CoTaskMemFreer>;

}  // namespace dosiris::win
