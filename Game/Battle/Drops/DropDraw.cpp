/*
 * Turns the drop settings into a weighted random choice of drop type. BuildList makes the working
 * list, Total and Pick read it through the same Takes filter, and Draw joins them with one random
 * number. That shared filter matters: if the two disagreed on an entry, numbers would land on the
 * wrong type or run past the end.
 */
#include "Game/Battle/Drops/DropDraw.h"

#include <algorithm>

#include "ScriptApi/CoreModule/Random.h"

namespace Game::Battle
{
std::vector<DropDraw::Entry> DropDraw::BuildList(const DropSettings& settings, const Bonuses& bonuses)
{
    std::vector<Entry> list;
    if (settings.weights == nullptr)
        return list;
    list.reserve(static_cast<size_t>(settings.weights->Count()));
    for (const ScriptRuntime::Ref<DropWeight>& weight : *settings.weights.Get())
    {
        if (weight == nullptr)
            continue;
        const bool known = weight->type >= 0 && weight->type < kTypeCount;
        // Summed in 64 bits and clamped, so a large bonus cannot wrap. Repeated types each get the
        // full bonus: weights 50 and 10 with bonus 7 become 57 and 17.
        const int64_t raised = static_cast<int64_t>(weight->weight) + (known ? bonuses[static_cast<size_t>(weight->type)] : 0);
        list.push_back({weight->type, static_cast<int32_t>(std::clamp<int64_t>(raised, INT32_MIN, INT32_MAX))});
    }
    return list;
}

int32_t DropDraw::Total(const std::vector<Entry>& list, bool hasAccessory)
{
    int64_t total = 0;
    for (const Entry& entry : list)
        if (Takes(entry, hasAccessory))
            total += entry.weight;
    return static_cast<int32_t>(std::min<int64_t>(total, INT32_MAX));
}

int32_t DropDraw::DrawableTypeCount(const std::vector<Entry>& list, bool hasAccessory)
{
    std::array<bool, kTypeCount> seen{};
    int32_t count = 0;
    for (const Entry& entry : list)
    {
        if (!Takes(entry, hasAccessory) || entry.type < 0 || entry.type >= kTypeCount || seen[static_cast<size_t>(entry.type)])
            continue;
        seen[static_cast<size_t>(entry.type)] = true;
        ++count;
    }
    return count;
}

int32_t DropDraw::Pick(const std::vector<Entry>& list, bool hasAccessory, int32_t r)
{
    for (const Entry& entry : list)
    {
        if (!Takes(entry, hasAccessory))
            continue;
        // With weights 10, 30, 20 and r = 40, r falls to 30, then 0, and the third entry is taken.
        if (r < entry.weight)
            return entry.type;
        r -= entry.weight;
    }
    return -1;
}

int32_t DropDraw::Draw(const std::vector<Entry>& list, bool hasAccessory)
{
    const int32_t total = Total(list, hasAccessory);
    if (total <= 0)
        return -1;
    return Pick(list, hasAccessory, NuvroEngine::Random::Range(0, total));
}

int32_t DropDraw::DrawOther(const std::vector<Entry>& list, bool hasAccessory, int32_t previous)
{
    if (DrawableTypeCount(list, hasAccessory) < 2)
        return Draw(list, hasAccessory);
    int32_t drawn = Draw(list, hasAccessory);
    // Ends because at least two known types have positive weight.
    while (drawn == previous)
        drawn = Draw(list, hasAccessory);
    return drawn;
}
} // namespace Game::Battle
