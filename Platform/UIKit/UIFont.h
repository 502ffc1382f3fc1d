#pragma once
// UIFont's font lists: the installed families and each family's font names (PostScript
// names), both in the order the CoreText stand-in gives.

#include <string>
#include <vector>

namespace UIFont
{
std::vector<std::string> familyNames();
std::vector<std::string> fontNamesForFamilyName(const std::string& familyName);
}
