/*
 * Translates between avatar flag values and stored names by searching one table, so both
 * directions agree.
 */
#include "Game/Collection/AvatarKind.h"

namespace Game::Collection
{
namespace
{
struct AvatarKindText
{
    AvatarKind kind;
    const char* name;
};
constexpr AvatarKindText kAvatarKindNames[] = {
    {AvatarKind::Arlo, "ARLO"}, {AvatarKind::Bea, "BEA"}, {AvatarKind::Cora, "CORA"}, {AvatarKind::Dex, "DEX"}, {AvatarKind::Ellis, "ELLIS"},
};
} // namespace

std::string AvatarKindName(int32_t kind)
{
    for (const AvatarKindText& each : kAvatarKindNames)
        if (static_cast<int32_t>(each.kind) == kind)
            return each.name;
    // Combined flags match no row: 3 gives an empty string.
    return std::string();
}

int32_t AvatarKindOfName(const std::string& name)
{
    // Case matters: "DEX" gives 8, "dex" gives 0.
    for (const AvatarKindText& each : kAvatarKindNames)
        if (name == each.name)
            return static_cast<int32_t>(each.kind);
    return 0;
}
} // namespace Game::Collection
