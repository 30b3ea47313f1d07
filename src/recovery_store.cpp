/*
 * Keeps recovery copies as files in one folder, named by process tag and window, and tells from a
 * lock file per tag whether the process that wrote them still runs. A write creates the folder,
 * takes the lock, then replaces the copy through a temporary file, so that a crash leaves the old
 * copy or the new one. The lock is held until the store is destroyed. Copies whose tag has no held
 * lock count as left behind, and is_left guards reading, discarding and setting them aside.
 */
#include "recovery_store.hpp"

#include <algorithm>
#include <cstdlib>
#include <cstdio>
#include <fstream>
#include <random>
#include <system_error>
#include <utility>

#ifdef _WIN32
#include <windows.h>
#else
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#endif

namespace dosiris {

namespace {

constexpr std::string_view copy_suffix = ".dosiris-recovery";
constexpr std::string_view lock_suffix = ".lock";
// Added after the copy's full name, so a half-written file no longer ends in copy_suffix and is
// not listed as a copy.
constexpr std::string_view temporary_suffix = ".tmp";
// Also added at the end, which takes the file out of left_copies while keeping its contents.
constexpr std::string_view set_aside_suffix = ".set-aside";
constexpr std::size_t max_part_length = 64;

// Uppercase letters, dots and slashes are refused, so a name that passes cannot lead out of the
// folder. An empty text passes; split_copy_name rules that out itself.
bool all_of_chars(std::string_view text, bool allow_dash) {
  return std::ranges::all_of(text, [allow_dash](char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (allow_dash && c == '-');
  });
}

// A copy's name is "<process tag>-<window>" and the suffix; the tag may hold dashes, the window not.
std::optional<std::pair<std::string_view, std::string_view>> split_copy_name(std::string_view name) {
  if (!name.ends_with(copy_suffix)) return std::nullopt;
  const std::string_view stem = name.substr(0, name.size() - copy_suffix.size());
  // The last dash separates the parts, since the tag has dashes of its own:
  // "4711-0000abcd-w1.dosiris-recovery" gives tag "4711-0000abcd" and window "w1". The views
  // returned point into name.
  const auto dash = stem.rfind('-');
  if (dash == std::string_view::npos) return std::nullopt;
  const std::string_view tag = stem.substr(0, dash);
  const std::string_view window = stem.substr(dash + 1);
  if (tag.empty() || window.empty() || tag.size() > max_part_length || window.size() > max_part_length) return std::nullopt;
  if (!all_of_chars(tag, true) || !all_of_chars(window, false)) return std::nullopt;
  return std::pair{tag, window};
}

std::string draw_process_tag() {
#ifdef _WIN32
  const unsigned long pid = GetCurrentProcessId();
#else
  const unsigned long pid = static_cast<unsigned long>(getpid());
#endif
  std::random_device random;
  char text[48];
  // The random part tells apart two processes that were given the same id at different times.
  // Digits, lowercase hex and a dash are what split_copy_name accepts in a tag.
  std::snprintf(text, sizeof text, "%lu-%08x", pid, static_cast<unsigned>(random()));
  return text;
}

std::string system_reason(int code) { return std::system_category().message(code); }

#ifdef _WIN32

// To be called straight after the failing call, before another one replaces the thread's last
// error.
std::string last_reason() { return system_reason(static_cast<int>(GetLastError())); }

std::optional<std::string> write_flushed(const std::filesystem::path& path, std::span<const unsigned char> bytes) {
  HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return last_reason();
  std::size_t done = 0;
  std::optional<std::string> failure;
  while (done < bytes.size() && !failure) {
    // WriteFile takes a 32-bit count, so the bytes go out in chunks of at most 1 MiB.
    const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - done, 1u << 20));
    DWORD written = 0;
    // Zero bytes written counts as a failure, otherwise the loop would never advance.
    if (!WriteFile(file, bytes.data() + done, chunk, &written, nullptr) || written == 0) failure = last_reason();
    done += written;
  }
  // Flushed before the caller renames the file, so that the final name never stands for data still
  // in the cache.
  if (!failure && !FlushFileBuffers(file)) failure = last_reason();
  CloseHandle(file);
  return failure;
}

std::optional<std::string> rename_over(const std::filesystem::path& from, const std::filesystem::path& to) {
  // Replaces an existing copy in one call and returns only once the move has reached the disk.
  if (!MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) return last_reason();
  return std::nullopt;
}

#else

// To be called before another system call can change errno.
std::string last_reason() { return system_reason(errno); }

std::optional<std::string> write_flushed(const std::filesystem::path& path, std::span<const unsigned char> bytes) {
  // Mode 0600 keeps a new file readable by its owner alone; O_TRUNC empties a temporary file left
  // by an earlier crash.
  const int file = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (file < 0) return last_reason();
  std::size_t done = 0;
  std::optional<std::string> failure;
  while (done < bytes.size() && !failure) {
    const ssize_t written = ::write(file, bytes.data() + done, bytes.size() - done);
    // A signal before anything was written is no failure: the same bytes are tried again.
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) failure = written < 0 ? last_reason() : std::string("nothing written");
    else done += static_cast<std::size_t>(written);
  }
  // The data must reach the disk before the rename, or a crash could leave the final name on an
  // incomplete file.
  if (!failure && fsync(file) != 0) failure = last_reason();
  // A late write error can surface at close; an earlier failure keeps its own reason.
  if (close(file) != 0 && !failure) failure = last_reason();
  return failure;
}

std::optional<std::string> rename_over(const std::filesystem::path& from, const std::filesystem::path& to) {
  if (std::rename(from.c_str(), to.c_str()) != 0) return last_reason();
  // The rename itself is kept only once the folder is flushed too.
  if (const int folder = open(to.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); folder >= 0) {
    // The result is ignored: the new copy is already in place under its name, so the write is not
    // reported as failed.
    fsync(folder);
    close(folder);
  }
  return std::nullopt;
}

#endif

}  // namespace

std::optional<std::filesystem::path> recovery_folder_from_environment(std::string_view identifier,
                                                                      EnvironmentReader getenv_fn) {
  // Unset, empty and relative values count as absent; a relative one would make the folder depend
  // on the current directory.
  const auto usable = [](const char* value) -> std::optional<std::filesystem::path> {
    if (value == nullptr || *value == '\0') return std::nullopt;
    std::filesystem::path path(value);
    if (!path.is_absolute()) return std::nullopt;
    return path;
  };
  std::optional<std::filesystem::path> base;
#ifdef _WIN32
  base = usable(getenv_fn("LOCALAPPDATA"));
#else
  base = usable(getenv_fn("XDG_STATE_HOME"));
  if (!base) {
    // With HOME "/home/u" and identifier "app", the folder becomes
    // "/home/u/.local/state/app/recovery".
    if (auto home = usable(getenv_fn("HOME"))) base = *home / ".local" / "state";
  }
#endif
  if (!base) return std::nullopt;
  return *base / std::filesystem::path(std::string(identifier)) / "recovery";
}

std::optional<std::filesystem::path> recovery_folder(std::string_view identifier) {
  return recovery_folder_from_environment(identifier, [](const char* name) -> const char* { return std::getenv(name); });
}

bool is_copy_name(std::string_view name) { return split_copy_name(name).has_value(); }

std::optional<std::vector<unsigned char>> read_limited(const std::filesystem::path& path, std::size_t limit) {
  std::error_code error;
  // A directory, a pipe or a device is no copy, and reading one could block or never end.
  if (!std::filesystem::is_regular_file(path, error)) return std::nullopt;
  std::ifstream file(path, std::ios::binary);
  if (!file) return std::nullopt;
  // One byte more than the limit: a result of limit + 1 bytes tells the caller that the file is
  // longer than allowed.
  std::vector<unsigned char> bytes(limit + 1);
  file.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  if (file.bad()) return std::nullopt;
  bytes.resize(static_cast<std::size_t>(file.gcount()));
  return bytes;
}

std::optional<std::string> replace_file_atomically(const std::filesystem::path& path,
                                                   std::span<const unsigned char> bytes) {
  std::filesystem::path temporary = path;
  // Beside the target, so the rename stays within one file system, where it can replace the file
  // in one step.
  temporary += std::string(temporary_suffix);
  if (auto failure = write_flushed(temporary, bytes)) {
    std::error_code ignored;
    std::filesystem::remove(temporary, ignored);
    return failure;
  }
  if (auto failure = rename_over(temporary, path)) {
    std::error_code ignored;
    std::filesystem::remove(temporary, ignored);
    return failure;
  }
  return std::nullopt;
}

// Touches no file: the folder and the lock are made by the first write, so a store that never
// writes leaves nothing behind.
RecoveryStore::RecoveryStore(std::filesystem::path folder, std::string process_tag)
    : folder_(std::move(folder)), tag_(process_tag.empty() ? draw_process_tag() : std::move(process_tag)) {}

RecoveryStore::~RecoveryStore() {
  const auto lock_path = folder_ / (tag_ + std::string(lock_suffix));
  bool copies_left = false;
  std::error_code error;
  // A folder that does not exist sets error and gives no entries, so no exception leaves the
  // destructor.
  for (const auto& entry : std::filesystem::directory_iterator(folder_, error)) {
    const std::string name = entry.path().filename().string();
    const auto parts = split_copy_name(name);
    if (parts && parts->first == tag_) copies_left = true;
  }
#ifdef _WIN32
  if (lock_ != nullptr) {
    // Closed before the removal, because a file opened without sharing cannot be deleted while its
    // handle is open. If copies remain, the lock file stays but is no longer held, so the next
    // start finds them as left.
    CloseHandle(static_cast<HANDLE>(lock_));
    if (!copies_left) std::filesystem::remove(lock_path, error);
  }
#else
  if (lock_ >= 0) {
    // Removed while still held, so no other process takes it for a lock of a process gone.
    if (!copies_left) std::filesystem::remove(lock_path, error);
    // Closing the descriptor also releases the flock.
    close(lock_);
  }
#endif
}

std::string RecoveryStore::copy_name(std::string_view window) const {
  return tag_ + "-" + std::string(window) + std::string(copy_suffix);
}

// May be called before every write: once the lock is held it returns at once, and the handle stays
// in lock_ for the life of the store.
bool RecoveryStore::hold_lock() {
  const auto lock_path = folder_ / (tag_ + std::string(lock_suffix));
#ifdef _WIN32
  if (lock_ != nullptr) return true;
  // Share mode 0 is the lock itself: while this handle is open, another process's open fails with
  // a sharing violation, which owner_runs looks for.
  HANDLE file = CreateFileW(lock_path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  lock_ = file;
#else
  if (lock_ >= 0) return true;
  const int file = open(lock_path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (file < 0) return false;
  // Does not wait: a lock held elsewhere makes this fail at once, and the write is then refused.
  if (flock(file, LOCK_EX | LOCK_NB) != 0) {
    close(file);
    return false;
  }
  lock_ = file;
#endif
  return true;
}

bool RecoveryStore::owner_runs(std::string_view tag) const {
  // The store's own copies never count as left, even before its first write takes the lock.
  if (tag == tag_) return true;
  const auto lock_path = folder_ / (std::string(tag) + std::string(lock_suffix));
#ifdef _WIN32
  HANDLE file = CreateFileW(lock_path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  // Only a sharing violation means someone holds the file; a missing lock file means the owner is
  // gone.
  if (file == INVALID_HANDLE_VALUE) return GetLastError() == ERROR_SHARING_VIOLATION;
  CloseHandle(file);
  return false;
#else
  const int file = open(lock_path.c_str(), O_RDONLY | O_CLOEXEC);
  if (file < 0) return false;
  // Tries a shared lock, which fails with EWOULDBLOCK only while another descriptor holds the
  // exclusive one. If it succeeds the owner is gone, and the close below gives the trial lock
  // back.
  const bool held = flock(file, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK;
  close(file);
  return held;
#endif
}

std::optional<std::string> RecoveryStore::write(std::string_view window, std::span<const unsigned char> bytes) {
  // Refused before anything is touched, so the previous copy stays as it was.
  if (bytes.size() > max_recovery_bytes) return std::string("the plan is too large");
  std::error_code error;
  std::filesystem::create_directories(folder_, error);
  if (error) return error.message();
  // Without the lock another start would take the copy for one left behind.
  if (!hold_lock()) return last_reason();
  return replace_file_atomically(copy_path(window), bytes);
}

void RecoveryStore::remove(std::string_view window) {
  std::error_code error;
  // The error_code form does not throw, and a copy that is already gone is no problem.
  std::filesystem::remove(copy_path(window), error);
}

std::optional<std::vector<unsigned char>> RecoveryStore::read_own(std::string_view window) const {
  return read_limited(copy_path(window), max_recovery_bytes);
}

// The name is parsed before its tag is used in a lock path, so arbitrary text from a request opens
// no file. The answer holds for the moment of the call, which is why each operation asks again.
bool RecoveryStore::is_left(std::string_view name) const {
  const auto parts = split_copy_name(name);
  return parts && !owner_runs(parts->first);
}

std::vector<std::string> RecoveryStore::left_copies() const {
  std::vector<std::pair<std::filesystem::file_time_type, std::string>> found;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(folder_, error)) {
    std::string name = entry.path().filename().string();
    std::error_code entry_error;
    if (!entry.is_regular_file(entry_error) || !is_left(name)) continue;
    const auto written = entry.last_write_time(entry_error);
    // A copy whose time cannot be read is still listed, but as the oldest.
    found.emplace_back(entry_error ? std::filesystem::file_time_type::min() : written, std::move(name));
  }
  // Newest first; equal times go by name, so the order does not depend on how the folder is read.
  std::ranges::sort(found, [](const auto& a, const auto& b) { return a.first != b.first ? a.first > b.first : a.second < b.second; });
  std::vector<std::string> names;
  for (auto& [written, name] : found) names.push_back(std::move(name));
  return names;
}

std::optional<std::vector<unsigned char>> RecoveryStore::read_left(std::string_view name) const {
  if (!is_left(name)) return std::nullopt;
  return read_limited(folder_ / std::string(name), max_recovery_bytes);
}

bool RecoveryStore::discard_left(std::string_view name) {
  if (!is_left(name)) return false;
  std::error_code error;
  // False both when the file is already gone and when it cannot be removed.
  return std::filesystem::remove(folder_ / std::string(name), error);
}

bool RecoveryStore::set_aside_left(std::string_view name) {
  if (!is_left(name)) return false;
  const auto from = folder_ / std::string(name);
  std::error_code error;
  // Tries the plain suffix, then "-1" up to "-99"; with a hundred names taken it gives up and the
  // copy stays listed.
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string suffix(set_aside_suffix);
    if (attempt > 0) suffix.append("-").append(std::to_string(attempt));
    auto to = from;
    to += suffix;
    // A taken name is skipped because rename would replace the file set aside earlier.
    if (std::filesystem::exists(to, error)) continue;
    std::filesystem::rename(from, to, error);
    // A failed rename ends the search: another number would not help, and the copy keeps its old
    // name.
    return !error;
  }
  return false;
}

}  // namespace dosiris
