#include "run.hpp"

#include <pthread.h>

#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <utility>
#include <variant>

namespace dosiris {

namespace {

// The context is built on a worker with a stack of a fixed, generous size rather than on the main
// thread, whose stack size depends on the platform (1 MiB on Windows) and on how the process was
// started, so that the start sequence does not either; the main thread only waits, so nothing runs
// concurrently.
constexpr std::size_t context_stack_size = 8 * 1024 * 1024;

struct ContextJob {
  std::optional<AppContext> context;
};

void* build_context_thread(void* arg) {
  pthread_setname_np(pthread_self(), "app-context");
  static_cast<ContextJob*>(arg)->context = build_app_context();
  return nullptr;
}

// The worker could not be started: the system's error number.
struct ThreadFailure {
  int error;
};

// Builds the context on a worker with an 8 MiB stack and waits for it; the one failure is a
// worker that cannot be started.
std::variant<AppContext, ThreadFailure> build_context_on_worker() {
  pthread_attr_t attr;
  if (const int rc = pthread_attr_init(&attr); rc != 0) return ThreadFailure{rc};
  ContextJob job;
  pthread_t thread{};
  int rc = pthread_attr_setstacksize(&attr, context_stack_size);
  if (rc == 0) rc = pthread_create(&thread, &attr, &build_context_thread, &job);
  pthread_attr_destroy(&attr);
  if (rc != 0) return ThreadFailure{rc};
  pthread_join(thread, nullptr);
  return std::move(*job.context);
}

}  // namespace

int run(const ShellRunner& run_shell, std::optional<PlanAtStart> plan_at_start) {
  auto built = build_context_on_worker();
  if (const auto* failure = std::get_if<ThreadFailure>(&built)) {
    std::fprintf(stderr, "unable to create thread with 8MiB stack: %s\n", std::strerror(failure->error));
    return exit_failure_status;
  }
  auto& context = std::get<AppContext>(built);
  context.plan_at_start = std::move(plan_at_start);
  if (const auto failure = run_shell(context)) {
    std::fprintf(stderr, "Failed to setup app: %s\n", failure->description.c_str());
    return exit_failure_status;
  }
  return 0;
}

}  // namespace dosiris
