// Program starts on the simulated handheld.
#include "host/gp2x/gp2x_process.h"

#include <unistd.h>

namespace gp2xhost {

bool StartProgramImage(const char* path, const char* argv0) {
    ::execl(path, argv0, static_cast<char*>(nullptr));
    return false;
}

}  // namespace gp2xhost
