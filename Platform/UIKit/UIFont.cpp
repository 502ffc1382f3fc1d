/*
 * Passes both font list queries straight to the CoreText functions and keeps no state.
 */
#include "Platform/UIKit/UIFont.h"

#include "Platform/CoreText/CTFontDescriptor.h"

namespace UIFont
{
std::vector<std::string> familyNames()
{
    return CTFontCopyFamilyNames();
}

std::vector<std::string> fontNamesForFamilyName(const std::string& familyName)
{
    return CTFontCopyNamesForFamily(familyName);
}
}
