#pragma once
// What applies a figure's held item: it knows its figure and the item it applies, and
// keeps the entries of the item's active effects and the figure's traits, which it hands
// the item. Setting the same item again changes nothing; another item first takes the
// current one's effects away.

#include "Game/Figures/FigureTraits.h"
#include "Game/Items/ItemDefinition.h"
#include "Platform/ScriptRuntime/ScriptCollections.h"

namespace Game::Figures
{
class FigureInstance;

class HeldItemEffects : public ScriptRuntime::Object
{
public:
    using EntryList = System::Collections::Generic::List<ScriptRuntime::Ref<ScriptRuntime::Object>>;

    void ctor(FigureInstance* owner);
    void SetItem(ScriptRuntime::Ref<Game::Items::ItemDefinition> item);
    const ScriptRuntime::Ref<Game::Items::ItemDefinition>& Item() const { return CurrentItem; }

    // The figure owns its applier, so the applier keeps no counted reference back.
    FigureInstance* Owner = nullptr;
    ScriptRuntime::Ref<Game::Items::ItemDefinition> CurrentItem;
    ScriptRuntime::Ref<EntryList> ActiveEffects;
    // The figure's traits, made with the applier (none while nothing makes them).
    ScriptRuntime::Ref<FigureTraits> Traits;
};
} // namespace Game::Figures
