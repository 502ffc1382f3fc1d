#pragma once
// Stand-in for the loader's image list: the images loaded in the process, the
// executable first.

#include <cstdint>

namespace dyld
{
// Reads the list afresh and answers its length.
uint32_t ImageCount();
// The full name of image index of the last read list; null past its end.
const char* GetImageName(uint32_t index);
} // namespace dyld
