// The shipped program: no option and no environment variable. Its only argument is a plan file
// to open (the desktop opens .dosiris files this way); any further argument is ignored.
#include "run.hpp"

#include <cstddef>
#include <span>

int main(int argc, char** argv) {
  const std::span<const char* const> arguments(argv, static_cast<std::size_t>(argc));
  return dosiris::run(dosiris::run_shell, dosiris::read_plan_argument(arguments.empty() ? arguments : arguments.subspan(1)));
}
