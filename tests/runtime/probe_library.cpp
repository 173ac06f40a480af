// A small shared library for the library-registry tests: one function to bind,
// and a line on standard output when the library is unloaded.
#include <cstdio>

extern "C" int ProbeAnswer() { return 42; }

__attribute__((destructor)) static void ProbeUnloaded() { std::printf("probe library unloaded\n"); }
