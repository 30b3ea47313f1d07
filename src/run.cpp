#include "run.hpp"

#include <pthread.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <utility>

namespace dosiris {

namespace {

// The context is a large constant structure assembled in one routine. It is built on a worker
// with a stack of a fixed, generous size rather than on the main thread, whose stack size depends
// on the platform (1 MiB on Windows) and on how the process was started; the main thread only
// waits, so nothing runs concurrently.
constexpr std::size_t context_stack_size = 8 * 1024 * 1024;

struct ContextJob {
  std::optional<std::expected<AppContext, std::string>> result;
};

void* build_context_thread(void* arg) {
  pthread_setname_np(pthread_self(), "app-context");
  auto* job = static_cast<ContextJob*>(arg);
  job->result = build_app_context();
  return nullptr;
}

// Builds the context on a worker with an 8 MiB stack and waits for it.
std::expected<AppContext, std::string> build_context_on_worker() {
  pthread_attr_t attr;
  if (const int rc = pthread_attr_init(&attr); rc != 0) {
    return std::unexpected(std::string("unable to create thread with 8MiB stack: ") + std::strerror(rc));
  }
  ContextJob job;
  pthread_t thread{};
  int rc = pthread_attr_setstacksize(&attr, context_stack_size);
  if (rc == 0) rc = pthread_create(&thread, &attr, &build_context_thread, &job);
  pthread_attr_destroy(&attr);
  if (rc != 0) {
    return std::unexpected(std::string("unable to create thread with 8MiB stack: ") + std::strerror(rc));
  }
  pthread_join(thread, nullptr);
  if (!job.result || !*job.result) {
    std::string report = job.result ? job.result->error() : std::string("the worker returned nothing");
    report += "\nerror: the generated application context failed during its creation";
    return std::unexpected(std::move(report));
  }
  return std::move(**job.result);
}

}  // namespace

PlanAtStart read_plan_file(const std::filesystem::path& path) {
  std::error_code error;
  // A directory, a pipe or a device is no plan, and reading one could block or never end.
  if (!std::filesystem::is_regular_file(path, error)) return PlanAtStart{};
  std::ifstream file(path, std::ios::binary);
  if (!file) return PlanAtStart{};
  std::vector<unsigned char> bytes(max_plan_bytes + 1);
  file.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  if (file.bad()) return PlanAtStart{};
  bytes.resize(static_cast<std::size_t>(file.gcount()));
  return PlanAtStart{.bytes = std::move(bytes)};
}

namespace {

template <typename Char>
std::optional<PlanAtStart> read_first_argument(std::span<const Char* const> arguments) {
  if (arguments.empty() || arguments.front() == nullptr) return std::nullopt;
  return read_plan_file(std::filesystem::path(arguments.front()));
}

}  // namespace

std::optional<PlanAtStart> read_plan_argument(std::span<const char* const> arguments) {
  return read_first_argument(arguments);
}

std::optional<PlanAtStart> read_plan_argument(std::span<const wchar_t* const> arguments) {
  return read_first_argument(arguments);
}

int run(const ShellRunner& run_shell, std::optional<PlanAtStart> plan_at_start) {
  auto context = build_context_on_worker();
  if (!context) {
    std::fprintf(stderr, "%s\n", context.error().c_str());
    return exit_failure_status;
  }
  context->plan_at_start = std::move(plan_at_start);
  if (const auto ran = run_shell(*context); !ran) {
    std::fprintf(stderr, "Failed to setup app: %s\n", ran.error().description.c_str());
    return exit_failure_status;
  }
  return 0;
}

}  // namespace dosiris
