// Owning handles for GLib, GObject and WebKit references: one template for every ref/unref pair,
// one for plain frees, and a signal connection that disconnects when it goes.
#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <memory>
#include <utility>

namespace dosiris::gtk {

// How to take and drop a reference of T; GObject types use the default.
template <typename T>
struct RefTraits {
  static void ref(T* p) { g_object_ref(p); }
  static void unref(T* p) { g_object_unref(p); }
};

#define DOSIRIS_REF_TRAITS(Type, ref_fn, unref_fn)       \
  template <>                                            \
  struct RefTraits<Type> {                               \
    static void ref(Type* p) { ref_fn(p); }              \
    static void unref(Type* p) { unref_fn(p); }          \
  }

DOSIRIS_REF_TRAITS(GBytes, g_bytes_ref, g_bytes_unref);
DOSIRIS_REF_TRAITS(GMainLoop, g_main_loop_ref, g_main_loop_unref);
DOSIRIS_REF_TRAITS(SoupMessageHeaders, soup_message_headers_ref, soup_message_headers_unref);
DOSIRIS_REF_TRAITS(WebKitUserScript, webkit_user_script_ref, webkit_user_script_unref);
DOSIRIS_REF_TRAITS(WebKitApplicationInfo, webkit_application_info_ref, webkit_application_info_unref);
DOSIRIS_REF_TRAITS(WebKitScriptDialog, webkit_script_dialog_ref, webkit_script_dialog_unref);

#undef DOSIRIS_REF_TRAITS

// Holds one reference. adopt() takes over a reference the caller already owns (a *_new() result);
// retain() takes a new one on an object someone else owns.
template <typename T>
class Ref {
 public:
  Ref() = default;
  static Ref adopt(T* p) { return Ref(p); }
  static Ref retain(T* p) {
    if (p != nullptr) RefTraits<T>::ref(p);
    return Ref(p);
  }
  Ref(const Ref& other) : Ref(retain(other.p_)) {}
  Ref(Ref&& other) noexcept : p_(std::exchange(other.p_, nullptr)) {}
  Ref& operator=(Ref other) noexcept {
    std::swap(p_, other.p_);
    return *this;
  }
  ~Ref() {
    if (p_ != nullptr) RefTraits<T>::unref(p_);
  }

  T* get() const { return p_; }
  // Hands the reference to a callee that takes ownership.
  T* release() { return std::exchange(p_, nullptr); }
  explicit operator bool() const { return p_ != nullptr; }

 private:
  explicit Ref(T* p) : p_(p) {}
  T* p_ = nullptr;
};

template <typename T>
Ref<T> adopt(T* p) {
  return Ref<T>::adopt(p);
}

template <auto Free>
struct FreeWith {
  template <typename T>
  void operator()(T* p) const {
    if (p != nullptr) Free(p);
  }
};
using GCharPtr = std::unique_ptr<char, FreeWith<g_free>>;
using GErrorPtr = std::unique_ptr<GError, FreeWith<g_error_free>>;

// A handler connected with a pointer to state that may go before the instance does: it is
// disconnected first. It watches the instance without keeping it alive (a window whose last
// reference stays held is never disposed, so it would never say it was destroyed).
class SignalConnection {
 public:
  SignalConnection(gpointer instance, const char* signal, GCallback callback, gpointer data,
                   GConnectFlags flags = static_cast<GConnectFlags>(0))
      : instance_(std::make_unique<GWeakRef>()),
        id_(g_signal_connect_data(instance, signal, callback, data, nullptr, flags)) {
    g_weak_ref_init(instance_.get(), instance);
  }
  SignalConnection(SignalConnection&& other) noexcept = default;
  SignalConnection& operator=(SignalConnection&&) = delete;
  ~SignalConnection() {
    if (!instance_) return;
    if (const auto alive = Ref<GObject>::adopt(static_cast<GObject*>(g_weak_ref_get(instance_.get())));
        alive && g_signal_handler_is_connected(alive.get(), id_)) {
      g_signal_handler_disconnect(alive.get(), id_);
    }
    g_weak_ref_clear(instance_.get());
  }

 private:
  std::unique_ptr<GWeakRef> instance_;  // GWeakRef must not move once initialised
  gulong id_;
};

}  // namespace dosiris::gtk
