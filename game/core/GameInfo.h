#pragma once

namespace qv {
const char* gameName();
const char* gameVersion();
}  // namespace qv
