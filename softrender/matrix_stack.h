// The projection matrix and the modelview stack of the render context.
#pragma once

#include <cstdint>

namespace swr {

void LoadIdentity();
void Ortho(std::int32_t left, std::int32_t right, std::int32_t bottom, std::int32_t top, float nearValue,
           float farValue);

}  // namespace swr
