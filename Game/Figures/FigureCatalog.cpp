/*
 * Answers questions about the game's figures by walking one flat list, whose order decides which
 * match is found first. No index is kept beside the list, so a change to Figures shows in the next
 * call, at the price of a full walk. A catalog without a list behaves like an empty one. The
 * random picks collect list positions first and draw among those, so the engine's generator
 * advances only for a figure that is really picked.
 */
#include "Game/Figures/FigureCatalog.h"

#include <algorithm>
#include <string>
#include <vector>

#include "Game/Figures/PlayerData.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/Application.h"
#include "ScriptApi/CoreModule/Debug.h"
#include "ScriptApi/CoreModule/Random.h"

namespace Game::Core
{
using Game::Figures::FigureDefinition;
using ScriptRuntime::Ref;

// Starting at -1 makes the first NextIdA answer 0, as the counter is raised before it is returned.
void FigureCatalog::ctor()
{
    Figures = ScriptRuntime::New<FigureList>();
    LastIdA = -1;
}

Ref<FigureDefinition> FigureCatalog::GetFigure(int32_t id) const
{
    if (Figures == nullptr)
        return nullptr;
    for (const Ref<FigureDefinition>& figure : *Figures.Get())
        if (figure != nullptr && figure->Id == id)
            return figure;
    return nullptr;
}

// Contains is asked of each figure in turn, so every figure in the list needs a Skins list, even
// an empty one.
Ref<FigureDefinition> FigureCatalog::FindFigureByPaint(const Ref<Game::Figures::FigurePaint>& paint) const
{
    if (Figures == nullptr)
        return nullptr;
    for (const Ref<FigureDefinition>& figure : *Figures.Get())
        if (figure != nullptr && figure->Skins->Contains(paint))
            return figure;
    return nullptr;
}

Ref<FigureDefinition> FigureCatalog::PickRandomFigure(const Predicate& accepts) const
{
    std::vector<int32_t> candidates;
    candidates.reserve(static_cast<size_t>(std::max(0, Count())));
    for (int32_t i = 0; i < Count(); ++i)
    {
        const Ref<FigureDefinition>& figure = (*Figures.Get())[i];
        if (figure != nullptr && accepts(*figure.Get()))
            candidates.push_back(i);
    }
    // Leaving before the draw keeps the random sequence where it was, so a seeded run is not
    // shifted by a fruitless pick.
    if (candidates.empty())
        return nullptr;
    // The upper end is exclusive: three candidates draw 0, 1 or 2, each a valid position in the
    // vector.
    const int32_t drawn = NuvroEngine::Random::Range(0, static_cast<int32_t>(candidates.size()));
    return (*Figures.Get())[candidates[static_cast<size_t>(drawn)]];
}

// Draws without putting back. Asked for 2 of 4 candidates, it draws from 0 to 3 and then from 0 to
// 2. A count of 0 or less gives an empty list, never null.
Ref<FigureCatalog::FigureList> FigureCatalog::PickRandomFigures(int32_t count, bool onlyBlindBoxPool) const
{
    Ref<FigureList> picked = ScriptRuntime::New<FigureList>();
    std::vector<int32_t> candidates;
    for (int32_t i = 0; i < Count(); ++i)
    {
        const Ref<FigureDefinition>& figure = (*Figures.Get())[i];
        if (!onlyBlindBoxPool || (figure != nullptr && figure->InBlindBoxPool))
            candidates.push_back(i);
    }
    // Never more than the candidates: a pool smaller than asked gives a shorter list.
    while (picked->Count() < count && !candidates.empty())
    {
        const int32_t drawn = NuvroEngine::Random::Range(0, static_cast<int32_t>(candidates.size()));
        picked->Add((*Figures.Get())[candidates[static_cast<size_t>(drawn)]]);
        // Removing the drawn position is what keeps a figure from being picked twice.
        candidates.erase(candidates.begin() + drawn);
    }
    return picked;
}

int32_t FigureCatalog::CountCollectible(const Game::Figures::PlayerData& playerData) const
{
    int32_t count = 0;
    for (int32_t i = 0; i < Count(); ++i)
    {
        const Ref<FigureDefinition>& figure = (*Figures.Get())[i];
        // The player's data is consulted only for enabled exclusive figures. A disabled figure
        // does not count even when it has been collected.
        if (figure != nullptr && figure->IsEnabled && (!figure->IsExclusive || playerData.HasCollected(figure)))
            ++count;
    }
    return count;
}

void FigureCatalog::OnEnable()
{
    if (!NuvroEngine::Application::isPlaying())
        return;
    // Reset first, so that being enabled again counts afresh instead of adding to the last result.
    // Outside play the earlier value is left as it is.
    EnabledCount = 0;
    for (int32_t i = 0; i < Count(); ++i)
    {
        const Ref<FigureDefinition>& figure = (*Figures.Get())[i];
        if (figure != nullptr && figure->IsEnabled)
            ++EnabledCount;
    }
    NuvroEngine::Debug::Log(System::String::New(std::string(kEnabledCountLog) + std::to_string(EnabledCount)));
}
} // namespace Game::Core

NUVRO_SCRIPT_CLASS(Game::Core::FigureCatalog, NuvroEngine::ScriptableObject, "Game.Core.dll", "Game.Core", "FigureCatalog")
{
    using Game::Core::FigureCatalog;
    c.Field("EnabledCount", &FigureCatalog::EnabledCount);
    c.Field("Figures", &FigureCatalog::Figures);
    c.Field("LastIdA", &FigureCatalog::LastIdA);
    c.Field("LastIdB", &FigureCatalog::LastIdB);
    c.Method("ctor", &FigureCatalog::ctor);
    c.Method("GetFigure", &FigureCatalog::GetFigure);
    c.Method("get_Count", &FigureCatalog::Count);
    c.Method("NextIdA", &FigureCatalog::NextIdA);
    c.Method("NextIdB", &FigureCatalog::NextIdB);
    c.Method("OnEnable", &FigureCatalog::OnEnable);
}
