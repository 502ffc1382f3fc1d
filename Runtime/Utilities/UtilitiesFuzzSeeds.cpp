#include "Runtime/Utilities/UtilitiesFuzzSeeds.h"

#include <filesystem>
#include <string>
#include <vector>

#include "Platform/TestSupport/FuzzSeedFolder.h"

namespace
{
void WriteUtilitySeeds(const std::filesystem::path& root)
{
    {
        const FuzzSeedFolder seeds(root, "Runtime/Utilities", "TextParsingFuzz");
        seeds.Add("numbers", "-2147483648");
        seeds.Add("float", "3.25e-7");
        seeds.Add("hex", "00ff7fA0");
        seeds.Add("utf8", "h\xc3\xa9llo \xe2\x82\xac \xf0\x9f\x98\x80");
        seeds.Add("composite", "{0} and {1,5:D3} and {{literal}} {2}");
        seeds.Add("positional", "%s then %s then %%, a,b,c");
    }
}
}  // namespace

void WriteUtilitiesFuzzSeeds(const std::filesystem::path& root)
{
    WriteUtilitySeeds(root);
}
