#pragma once
// The fonts installed on the device, for the text module: every font with its names,
// file and traits, and the installed font of a family closest to asked traits.

#include <cstdint>

#include "Runtime/Utilities/CoreString.h"
#include "Runtime/Utilities/dynamic_array.h"

struct CTFontDescriptor;

struct SystemFontInfo
{
    core::string fontName;     // PostScript name
    core::string familyName;
    core::string styleName;
    core::string path;         // empty when the font gives no file (or a path of 256 bytes or more)
    uint8_t bold = 0;
    uint8_t italic = 0;
};

// In the order of UIFont's families, and each family's fonts in its order.
dynamic_array<SystemFontInfo> GetSystemFonts();
// The best match of the family for the traits; all fields empty when the family is not
// installed.
SystemFontInfo FindSystemFont(const core::string& familyName, bool bold, bool italic);
SystemFontInfo DescribeFontDescriptor(const CTFontDescriptor& descriptor);
