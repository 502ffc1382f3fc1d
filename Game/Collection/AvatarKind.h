#pragma once
// The five avatar characters a player chooses from, as flag values. A choice is stored as
// its kind's name in upper case, which is also the text key of the character's display
// name.

#include <array>
#include <cstdint>
#include <string>

namespace Game::Collection
{
enum class AvatarKind : int32_t
{
    Arlo = 1,
    Bea = 2,
    Cora = 4,
    Dex = 8,
    Ellis = 16,
};

inline constexpr std::array<AvatarKind, 5> kAvatarKinds = {AvatarKind::Arlo, AvatarKind::Bea, AvatarKind::Cora, AvatarKind::Dex, AvatarKind::Ellis};

// The stored name of the kind ("ARLO"); empty for a value that is none of the five.
std::string AvatarKindName(int32_t kind);
// The kind of a stored name, 0 for a text that names none.
int32_t AvatarKindOfName(const std::string& name);
} // namespace Game::Collection
