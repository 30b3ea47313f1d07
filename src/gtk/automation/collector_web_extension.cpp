// Test build only: a web process extension that gives the page's main world one function,
// dosirisCollectGarbage(), which does what WebKit itself does when the system runs short of
// memory (its critical memory-pressure release: caches emptied, code thrown away), then a full,
// synchronous garbage collection and the free memory of its own allocator and of malloc handed
// back to the system. It returns the collector's own figures afterwards
// ({ heapSize, heapCapacity, extraMemorySize, objectCount, objectTypeCounts, ... }), where
// Chromium has DevTools' heap usage. Memory readings in the long runs take it first, as they
// force a collection through DevTools in Chromium: without it a WebKit reading lands anywhere on
// the collector's sawtooth, and freed pages stay counted until the allocator's scavenger gets to
// them, up to 200 MiB apart in one run. The shipped program never loads it.
#include <JavaScriptCore/JavaScript.h>
#include <malloc.h>
#include <webkit2/webkit-web-extension.h>

#include <memory>

// Exported by JavaScriptCore for its own test tools and memory-pressure handling, without a
// public header.
extern "C" void JSSynchronousGarbageCollectForDebugging(JSContextRef context);
extern "C" JSObjectRef JSGetMemoryUsageStatistics(JSContextRef context);
namespace WTF {
void releaseFastMallocFreeMemory();
enum class Critical : bool { No, Yes };
enum class Synchronous : bool { No, Yes };
// WebKit's own object: only the two calls used here are declared.
class MemoryPressureHandler {
 public:
  static MemoryPressureHandler& singleton();
  void releaseMemory(Critical critical, Synchronous synchronous);
};
}  // namespace WTF

namespace {

using JSStringHandle = std::unique_ptr<OpaqueJSString, decltype(&JSStringRelease)>;

JSValueRef collect_garbage(JSContextRef context, JSObjectRef, JSObjectRef, size_t, const JSValueRef[], JSValueRef*) {
  WTF::MemoryPressureHandler::singleton().releaseMemory(WTF::Critical::Yes, WTF::Synchronous::Yes);
  JSSynchronousGarbageCollectForDebugging(context);
  WTF::releaseFastMallocFreeMemory();
  malloc_trim(0);
  return JSGetMemoryUsageStatistics(context);
}

void on_window_object_cleared(WebKitScriptWorld*, WebKitWebPage*, WebKitFrame* frame, gpointer) {
  if (!webkit_frame_is_main_frame(frame)) return;
  // The global context is the frame's, borrowed: the function lives on that global object, so it
  // can only be called while the context does.
  G_GNUC_BEGIN_IGNORE_DEPRECATIONS
  JSGlobalContextRef context = webkit_frame_get_javascript_global_context(frame);
  G_GNUC_END_IGNORE_DEPRECATIONS
  const JSStringHandle name(JSStringCreateWithUTF8CString("dosirisCollectGarbage"), &JSStringRelease);
  JSObjectRef function = JSObjectMakeFunctionWithCallback(context, name.get(), collect_garbage);
  JSObjectSetProperty(context, JSContextGetGlobalObject(context), name.get(), function,
                      kJSPropertyAttributeDontEnum, nullptr);
}

}  // namespace

extern "C" G_MODULE_EXPORT void webkit_web_extension_initialize(WebKitWebExtension*) {
  g_signal_connect(webkit_script_world_get_default(), "window-object-cleared", G_CALLBACK(on_window_object_cleared),
                   nullptr);
}
