#include "main_window.hpp"

#include "wide_text.hpp"

#include <utility>

namespace dosiris::win {

namespace {

constexpr wchar_t window_class_name[] = L"DosirisMainWindow";
constexpr DWORD window_style = WS_OVERLAPPEDWINDOW;

WindowEvents* events_of(HWND window) {
  return reinterpret_cast<WindowEvents*>(GetWindowLongPtrW(window, GWLP_USERDATA));
}

LRESULT CALLBACK window_procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_NCCREATE: {
      const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lparam);
      SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
      break;
    }
    case WM_SIZE:
      if (auto* events = events_of(window); events != nullptr && events->resized) events->resized();
      return 0;
    case WM_DPICHANGED: {
      // Keeps the same device-independent size on a monitor with another scale.
      const auto* suggested = reinterpret_cast<const RECT*>(lparam);
      SetWindowPos(window, nullptr, suggested->left, suggested->top, suggested->right - suggested->left,
                   suggested->bottom - suggested->top, SWP_NOZORDER | SWP_NOACTIVATE);
      return 0;
    }
    case WM_CLOSE:
      if (auto* events = events_of(window); events != nullptr && events->close_requested) {
        events->close_requested();
        return 0;
      }
      break;
    case WM_DESTROY:
      if (auto* events = events_of(window); events != nullptr && events->destroyed) events->destroyed();
      SetWindowLongPtrW(window, GWLP_USERDATA, 0);
      PostQuitMessage(0);
      return 0;
    default:
      break;
  }
  return DefWindowProcW(window, message, wparam, lparam);
}

HICON load_app_icon(int size) {
  return static_cast<HICON>(LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(app_icon_resource),
                                       IMAGE_ICON, size, size, LR_DEFAULTCOLOR));
}

bool register_window_class() {
  WNDCLASSEXW window_class{};
  window_class.cbSize = sizeof window_class;
  window_class.lpfnWndProc = &window_procedure;
  window_class.hInstance = GetModuleHandleW(nullptr);
  window_class.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  window_class.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
  window_class.lpszClassName = window_class_name;
  window_class.hIcon = load_app_icon(32);
  window_class.hIconSm = load_app_icon(GetSystemMetrics(SM_CXSMICON));
  return RegisterClassExW(&window_class) != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
}

}  // namespace

SIZE physical_content_size(int width, int height, UINT dpi) {
  return {MulDiv(width, static_cast<int>(dpi), USER_DEFAULT_SCREEN_DPI),
          MulDiv(height, static_cast<int>(dpi), USER_DEFAULT_SCREEN_DPI)};
}

std::expected<MainWindow, std::string> MainWindow::create(const WindowConfig& config) {
  if (!register_window_class()) {
    return std::unexpected("the window class could not be registered: " +
                           describe_hresult(HRESULT_FROM_WIN32(GetLastError())));
  }
  auto events = std::make_unique<WindowEvents>();
  const std::wstring title = widen(config.title);
  // Created hidden at the system's default place; sized for its monitor's scale before it shows.
  HWND handle = CreateWindowExW(0, window_class_name, title.c_str(), window_style, CW_USEDEFAULT,
                                CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr,
                                GetModuleHandleW(nullptr), events.get());
  if (handle == nullptr) {
    return std::unexpected("the window could not be created: " +
                           describe_hresult(HRESULT_FROM_WIN32(GetLastError())));
  }
  const UINT dpi = GetDpiForWindow(handle);
  const SIZE content = physical_content_size(config.content_width, config.content_height, dpi);
  RECT frame{0, 0, content.cx, content.cy};
  AdjustWindowRectExForDpi(&frame, window_style, FALSE, 0, dpi);
  SetWindowPos(handle, nullptr, 0, 0, frame.right - frame.left, frame.bottom - frame.top,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  return MainWindow(handle, std::move(events));
}

// Shown in the normal state (not maximised), where the system placed it.
void MainWindow::show() const {
  ShowWindow(handle_, SW_SHOWNORMAL);
  UpdateWindow(handle_);
  SetForegroundWindow(handle_);
}

void MainWindow::destroy() {
  if (const HWND handle = std::exchange(handle_, nullptr); handle != nullptr && IsWindow(handle)) {
    DestroyWindow(handle);
  }
}

MainWindow::~MainWindow() { destroy(); }

int run_message_loop() {
  MSG message;
  while (GetMessageW(&message, nullptr, 0, 0) > 0) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  return static_cast<int>(message.wParam);
}

void discard_quit_message() {
  MSG message;
  while (PeekMessageW(&message, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
  }
}

}  // namespace dosiris::win
