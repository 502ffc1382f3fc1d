#pragma once
// The capsule's weighted draw over the drop settings' weights: the list is a copy of the
// settings' entries with each type's bonus added, and the batteries (type 5) take no part
// while the player has no accessory. An entry whose weight is 0 or below can never come up.

#include <array>
#include <cstdint>
#include <vector>

#include "Game/Battle/Drops/DropSettings.h"

namespace Game::Battle
{
class DropDraw
{
public:
    static constexpr int32_t kTypeCount = 10;
    static constexpr int32_t kBatteryType = 5;

    struct Entry
    {
        int32_t type;
        int32_t weight;
    };
    using Bonuses = std::array<int32_t, kTypeCount>;

    // The settings' entries in their order, each weight raised by its type's bonus.
    static std::vector<Entry> BuildList(const DropSettings& settings, const Bonuses& bonuses);
    // The sum of the weights that can come up.
    static int32_t Total(const std::vector<Entry>& list, bool hasAccessory);
    // How many different types can come up.
    static int32_t DrawableTypeCount(const std::vector<Entry>& list, bool hasAccessory);
    // The type of the first entry, in list order, whose running weight sum exceeds r
    // (0 <= r < Total); -1 when r is past the total.
    static int32_t Pick(const std::vector<Entry>& list, bool hasAccessory, int32_t r);
    // One draw on the engine's generator; -1 when nothing can come up.
    static int32_t Draw(const std::vector<Entry>& list, bool hasAccessory);
    // Draws until the type differs from the one before; with fewer than two types that can
    // come up the rule cannot hold, and one draw is taken.
    static int32_t DrawOther(const std::vector<Entry>& list, bool hasAccessory, int32_t previous);

private:
    static bool Takes(const Entry& entry, bool hasAccessory) { return entry.weight > 0 && (hasAccessory || entry.type != kBatteryType); }
};
} // namespace Game::Battle
