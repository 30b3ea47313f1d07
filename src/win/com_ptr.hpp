// The one owning handle for COM references, and the callback objects WebView2 calls back into.
#pragma once

#include "webview2_sdk.hpp"

#include <atomic>
#include <functional>
#include <utility>

namespace dosiris::win {

template <class Interface>
class ComPtr {
 public:
  ComPtr() = default;
  ComPtr(const ComPtr& other) : ptr_(other.ptr_) {
    if (ptr_ != nullptr) ptr_->AddRef();
  }
  ComPtr(ComPtr&& other) noexcept : ptr_(std::exchange(other.ptr_, nullptr)) {}
  ComPtr& operator=(ComPtr other) noexcept {
    std::swap(ptr_, other.ptr_);
    return *this;
  }
  ~ComPtr() { reset(); }

  // Takes over a reference the caller already owns (a fresh object, an out-parameter).
  static ComPtr adopt(Interface* ptr) {
    ComPtr owned;
    owned.ptr_ = ptr;
    return owned;
  }
  // Adds a reference of its own to a borrowed pointer (a callback's argument).
  static ComPtr retain(Interface* ptr) {
    if (ptr != nullptr) ptr->AddRef();
    return adopt(ptr);
  }

  Interface* get() const { return ptr_; }
  Interface* operator->() const { return ptr_; }
  explicit operator bool() const { return ptr_ != nullptr; }

  // For a call that hands back an owned reference through an out-parameter.
  Interface** put() {
    reset();
    return &ptr_;
  }
  void reset() {
    if (ptr_ != nullptr) std::exchange(ptr_, nullptr)->Release();
  }

  // Empty when the object does not implement Other.
  template <class Other>
  ComPtr<Other> query() const {
    ComPtr<Other> out;
    if (ptr_ != nullptr) ptr_->QueryInterface(__uuidof(Other), reinterpret_cast<void**>(out.put()));
    return out;
  }

 private:
  Interface* ptr_ = nullptr;
};

// A COM object implementing one WebView2 handler interface by forwarding Invoke to a function.
template <class Handler, class... Args>
class Callback final : public Handler {
 public:
  using Function = std::function<HRESULT(Args...)>;

  static ComPtr<Handler> make(Function function) {
    return ComPtr<Handler>::adopt(new Callback(std::move(function)));
  }

  HRESULT STDMETHODCALLTYPE Invoke(Args... args) override { return function_(args...); }

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
    if (out == nullptr) return E_POINTER;
    if (IsEqualIID(iid, __uuidof(Handler)) || IsEqualIID(iid, IID_IUnknown)) {
      AddRef();
      *out = static_cast<Handler*>(this);
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++references_; }
  ULONG STDMETHODCALLTYPE Release() override {
    const ULONG left = --references_;
    if (left == 0) delete this;
    return left;
  }

 private:
  explicit Callback(Function function) : function_(std::move(function)) {}
  ~Callback() = default;

  Function function_;
  std::atomic<ULONG> references_{1};
};

}  // namespace dosiris::win
