#pragma once
// The best combo of a team, as the combo catalog of the collection screens finds it: its
// kind, its value and the members that make it. A result counts as a combo only with more
// than one member. The catalog stands above the preparation screen, so the layer that holds
// it installs the look-up; without one no team has a combo.

#include <cstdint>
#include <functional>
#include <vector>

#include "Game/Figures/FigureInstance.h"
#include "Platform/ScriptRuntime/ScriptCollections.h"

namespace Game::Online
{
struct TeamCombo
{
    int32_t kind = 0;
    int32_t value = 0;
    std::vector<ScriptRuntime::Ref<Game::Figures::FigureInstance>> members;

    bool IsCombo() const { return members.size() > 1; }
};

class TeamComboLookup
{
public:
    using FigureList = System::Collections::Generic::List<ScriptRuntime::Ref<Game::Figures::FigureInstance>>;
    using Lookup = std::function<TeamCombo(FigureList& team)>;

    static void Install(Lookup lookup);
    static TeamCombo FindBestCombo(FigureList& team);
};
} // namespace Game::Online
