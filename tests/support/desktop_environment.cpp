// The desktop program's tests draw with Mesa's software renderer and without
// its shader cache, so that every run draws the same frames; the programs they
// start inherit this.  Chosen before main, unless the environment names others.
//
// Mesa unloads its driver when the process ends, before LeakSanitizer reports
// what the driver kept, and a report that can name no library for a block is
// matched by no suppression.  The test program therefore loads the driver once
// and never unloads it, so what the driver keeps is suppressed by its name and
// any other leak fails the test.  The programs a test starts unload the driver
// as a player's would: their leak reports are printed but do not change their
// exit status (LeakSanitizer read its options for this process before this
// runs; the changed options reach only the programs started from here).
#include <dlfcn.h>
#include <stdlib.h>

#include <initializer_list>
#include <string>

namespace {
[[maybe_unused]] const bool kSoftwareOpenGl = [] {
    ::setenv("MESA_SHADER_CACHE_DISABLE", "true", 0);
    ::setenv("GALLIUM_DRIVER", "llvmpipe", 0);
    ::setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
#ifdef MESA_SOFTWARE_DRIVER
    for (const char* library : {"libEGL_mesa.so.0", MESA_SOFTWARE_DRIVER}) ::dlopen(library, RTLD_LAZY | RTLD_NODELETE);
#endif
    const char* leakOptions = ::getenv("LSAN_OPTIONS");
    std::string started = leakOptions ? leakOptions : "";
    ::setenv("LSAN_OPTIONS", (started.empty() ? started : started + ":").append("exitcode=0").c_str(), 1);
    return true;
}();
}  // namespace
