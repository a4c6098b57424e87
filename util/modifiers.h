// The held-key bits that the settings name (DOSKEY, CHATKEY) and that the
// local console reports with its keys.
#pragma once

#include <cstdint>

enum : int32_t { kModLeftShift = 1, kModRightShift = 2, kModCtrl = 4, kModAlt = 8 };
