// The sleeping role on Linux, the same for every host layer.
#include <time.h>

#include "platform/platform_roles.h"

void SleepMs(std::uint32_t milliseconds) {
    timespec ts{};
    ts.tv_sec = static_cast<time_t>(milliseconds / 1000);
    ts.tv_nsec = static_cast<long>(milliseconds % 1000) * 1000000L;
    ::nanosleep(&ts, nullptr);
}
