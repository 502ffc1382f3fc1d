#pragma once
// One computer opponent figure as towers, missions and map pieces describe it: the figure
// definition and level, the abilities and progression entries it is given, its base stats
// (the first is the base of its maximum health), three more stats and the item it holds.

#include <cstdint>

#include "Platform/ScriptRuntime/ScriptCollections.h"
#include "Platform/ScriptRuntime/ScriptCorlib.h"
#include "Platform/ScriptRuntime/ScriptObject.h"

namespace Game::Tower
{
class OpponentFigureSpec : public ScriptRuntime::Object
{
public:
    using IdList = System::Collections::Generic::List<int32_t>;
    using StatArray = ScriptRuntime::Array<int32_t>;

    static constexpr int32_t kBaseStatCount = 4;
    static constexpr const char* kUnknownFigureLog = "OpponentFigureSpec: no figure definition with id ";

    void ctor();

    // A new spec with every value copied and new lists (and stats) holding the same
    // elements, so changing the copy's lists leaves this one's alone.
    ScriptRuntime::Ref<OpponentFigureSpec> Clone() const;
    // The figure's name followed by the level, the four base stats, the three other stats
    // and the item, each after its label. A figure id the game does not know is logged
    // and shown as its number.
    ScriptRuntime::Ref<System::String> ToString() const;

    int32_t FigureId;
    int32_t Level;
    ScriptRuntime::Ref<IdList> AbilityIds;
    ScriptRuntime::Ref<IdList> NodeIds;
    ScriptRuntime::Ref<StatArray> BaseStats;
    int32_t StatE;
    int32_t StatF;
    int32_t ItemId;
    int32_t StatH;
};
} // namespace Game::Tower
