// The recovery copies: each window's plan kept in a file of its own until it is saved or
// discarded, so that a killed app or a lost web process loses nothing. A copy is replaced whole
// (temporary file, flushed, renamed over the last one), so a power cut leaves the previous copy.
// Each process holds a lock on a file of its own while it runs; a copy whose process holds no
// lock any more was left by a window that no longer runs.
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace dosiris {

// The largest recovery copy read or written: a plan file at its limit and what a restore needs.
inline constexpr std::size_t max_recovery_bytes = 1024 * 1024 + 64 * 1024;

// The folder of the copies, from the environment as the platform names it: Linux
// $XDG_STATE_HOME/com.dosiris.desktop/recovery (a relative or empty value is ignored, as the base
// directory rules say), else $HOME/.local/state/...; Windows %LOCALAPPDATA%\com.dosiris.desktop\recovery.
// nullopt when the environment names no base folder. getenv: a name's value or null.
using EnvironmentReader = const char* (*)(const char* name);
std::optional<std::filesystem::path> recovery_folder_from_environment(std::string_view identifier,
                                                                      EnvironmentReader getenv_fn);
std::optional<std::filesystem::path> recovery_folder(std::string_view identifier);

// Whether `name` is one this store writes as a copy (the only names it lists, reads or moves).
bool is_copy_name(std::string_view name);

class RecoveryStore {
 public:
  // `process_tag` names this process's files; empty draws one (the process id and a random part).
  explicit RecoveryStore(std::filesystem::path folder, std::string process_tag = {});
  RecoveryStore(const RecoveryStore&) = delete;
  RecoveryStore& operator=(const RecoveryStore&) = delete;
  ~RecoveryStore();

  const std::filesystem::path& folder() const { return folder_; }

  // The file name of the copy of window `window` (a short word of letters and digits).
  std::string copy_name(std::string_view window) const;
  std::filesystem::path copy_path(std::string_view window) const { return folder_ / copy_name(window); }

  // Replaces the window's copy whole; creates the folder and takes the process's lock first if
  // needed. The reason it failed (the system's words), or nullopt once written.
  std::optional<std::string> write(std::string_view window, std::span<const unsigned char> bytes);
  // Removes the window's copy, if any.
  void remove(std::string_view window);
  // The window's own copy, at most max_recovery_bytes + 1 bytes; nullopt when there is none.
  std::optional<std::vector<unsigned char>> read_own(std::string_view window) const;

  // Copies left by processes that no longer run, newest first. Never this process's own.
  std::vector<std::string> left_copies() const;
  // A left copy's bytes (at most max_recovery_bytes + 1); nullopt unless `name` is a left copy.
  std::optional<std::vector<unsigned char>> read_left(std::string_view name) const;
  // Removes a left copy once its plan is restored or discarded; false unless it was a left copy.
  bool discard_left(std::string_view name);
  // Renames a refused left copy so that it is neither offered again nor lost; false unless moved.
  bool set_aside_left(std::string_view name);

 private:
  bool hold_lock();
  bool owner_runs(std::string_view tag) const;
  bool is_left(std::string_view name) const;

  std::filesystem::path folder_;
  std::string tag_;
#ifdef _WIN32
  void* lock_ = nullptr;  // HANDLE of the lock file, opened with no sharing
#else
  int lock_ = -1;  // descriptor holding flock on the lock file
#endif
};

// Reads at most `limit` + 1 bytes of a regular file; nullopt when it cannot be read.
std::optional<std::vector<unsigned char>> read_limited(const std::filesystem::path& path, std::size_t limit);

// Replaces `path` whole with `bytes`: a temporary file beside it, flushed to the disk, renamed
// over it. The reason it failed, or nullopt.
std::optional<std::string> replace_file_atomically(const std::filesystem::path& path,
                                                   std::span<const unsigned char> bytes);

}  // namespace dosiris
