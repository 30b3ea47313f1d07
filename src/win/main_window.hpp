// The top-level window "main": its class, its DPI-aware content size, its icon and the
// message loop that runs until it is closed.
#pragma once

#include "app_context.hpp"

#include <windows.h>

#include <expected>
#include <functional>
#include <memory>
#include <string>
#include <utility>

namespace dosiris::win {

// The icon resource of the executable (the three images of icon.ico).
inline constexpr int app_icon_resource = 1;

struct WindowEvents {
  std::function<void()> resized;    // the client area changed size
  std::function<void()> destroyed;  // the window is going away; the loop ends next
  // Asked to close (close box, Alt+F4): the window then stays until this destroys it.
  std::function<void()> close_requested;
};

class MainWindow {
 public:
  static std::expected<MainWindow, std::string> create(const WindowConfig& config);

  MainWindow(MainWindow&& other) noexcept
      : handle_(std::exchange(other.handle_, nullptr)), events_(std::move(other.events_)) {}
  MainWindow& operator=(MainWindow&& other) noexcept {
    destroy();
    handle_ = std::exchange(other.handle_, nullptr);
    events_ = std::move(other.events_);
    return *this;
  }
  ~MainWindow();

  HWND handle() const { return handle_; }
  void set_events(WindowEvents events) { *events_ = std::move(events); }
  void show() const;
  // Destroys the window now (it is otherwise destroyed when closed or with this object).
  void destroy();

 private:
  MainWindow(HWND handle, std::unique_ptr<WindowEvents> events)
      : handle_(handle), events_(std::move(events)) {}

  HWND handle_ = nullptr;
  // Its address is the window's user data, so it stays put while the object moves.
  std::unique_ptr<WindowEvents> events_;
};

// Content size in physical pixels for a size in device-independent pixels at `dpi`.
SIZE physical_content_size(int width, int height, UINT dpi);

// Dispatches messages until the quit message; returns its exit code.
int run_message_loop();

// Drops a quit message left in the queue (a window destroyed after the loop posts one), which
// would otherwise end the next modal loop, a dialog's, at once.
void discard_quit_message();

}  // namespace dosiris::win
