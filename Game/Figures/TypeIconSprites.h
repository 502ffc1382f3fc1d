#pragma once
// The sprite names of the seven figure type icons (types 0 to 5 and 6 for none or special),
// in the order the type widgets list them: 5, 0, 1, 4, 2, 3, 6. Kept here, below the map
// and the collection screens that show them.

#include <array>
#include <cstdint>
#include <utility>

namespace Game::Figures
{
struct TypeIconSprites
{
    static constexpr int32_t kSpecialType = 6;
    static constexpr std::array<std::pair<int32_t, const char*>, 7> kEntries = {{
        {5, "TypeIconLight"},
        {0, "TypeIconFire"},
        {1, "TypeIconWater"},
        {4, "TypeIconAir"},
        {2, "TypeIconPlant"},
        {3, "TypeIconEarth"},
        {6, "TypeIconSpecial"},
    }};

    // The icon of the type, or none for a type outside the seven.
    static const char* Of(int32_t type)
    {
        for (const auto& [entryType, name] : kEntries)
            if (entryType == type)
                return name;
        return nullptr;
    }
};
} // namespace Game::Figures
