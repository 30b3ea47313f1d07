// The shipped program: no option and no environment variable. Its only argument is a plan file
// to open (the desktop opens .dosiris files this way); any further argument is ignored.
#include "run.hpp"

#include <cstddef>
#include <span>

namespace {

template <typename Char>
int run_with(int argc, Char** argv) {
  const std::span<const Char* const> arguments(argv, static_cast<std::size_t>(argc));
  return dosiris::run(dosiris::run_shell, dosiris::read_plan_argument(arguments.empty() ? arguments : arguments.subspan(1)));
}

}  // namespace

#ifdef _WIN32
// Windows gives the narrow arguments in the ANSI code page, which cannot spell every file name
// (a plan in "Documents\\Réa 张" would not open): the wide ones can.
int wmain(int argc, wchar_t** argv) { return run_with(argc, argv); }
#else
int main(int argc, char** argv) { return run_with(argc, argv); }
#endif
