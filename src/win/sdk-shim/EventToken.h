// WebView2.h includes "EventToken.h"; mingw-w64 ships the header as eventtoken.h.
#pragma once
#include <eventtoken.h>
