// The shipped program: no command-line option, no environment variable.
#include "run.hpp"

int main() { return dosiris::run(dosiris::run_shell); }
