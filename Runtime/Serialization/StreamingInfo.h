#pragma once
// Where data kept in a resource file lies: offset and size in the file at path.

#include <cstdint>

#include "Runtime/Utilities/CoreString.h"

struct StreamingInfo
{
    uint32_t offset = 0;
    uint32_t size = 0;
    core::string path;
};
