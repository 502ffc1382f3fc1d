/*
 * Keeps a figure's traits in step with its held item: the constructor makes them for the owner,
 * and each change of item either becomes their source or clears it.
 */
#include "Game/Figures/HeldItemEffects.h"

#include "Game/Figures/FigureInstance.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"

namespace Game::Figures
{
void HeldItemEffects::ctor(FigureInstance* owner)
{
    Owner = owner;
    ActiveEffects = ScriptRuntime::New<EntryList>();
    if (owner != nullptr)
        Traits = FigureTraits::MakeFor(*owner);
}

void HeldItemEffects::SetItem(ScriptRuntime::Ref<Game::Items::ItemDefinition> item)
{
    // The same object is meant, not an equal item.
    if (item.Get() == CurrentItem.Get())
        return;
    if (CurrentItem != nullptr)
        ActiveEffects->Clear();
    CurrentItem = std::move(item);
    // An applier made without an owner has no traits, but the item is still recorded.
    if (Traits == nullptr)
        return;
    // An item of another kind must clear the source, or the previous trait item would stay in
    // force.
    if (ScriptRuntime::Ref<Game::Items::TraitItem> traitItem = NuvroEngine::AsCast<Game::Items::TraitItem>(CurrentItem.Get()))
        Traits->SetSource(std::move(traitItem));
    else
        Traits->ClearSource();
}
} // namespace Game::Figures

NUVRO_SCRIPT_CLASS(Game::Figures::HeldItemEffects, ScriptRuntime::Object, "Game.Figures.dll", "Game.Figures", "HeldItemEffects")
{
    using Game::Figures::HeldItemEffects;
    c.Field("CurrentItem", &HeldItemEffects::CurrentItem);
    c.Field("ActiveEffects", &HeldItemEffects::ActiveEffects);
    c.Field("Traits", &HeldItemEffects::Traits);
}

NUVRO_SCRIPT_CLASS(Game::Figures::FigureTraits, ScriptRuntime::Object, "Game.Figures.dll", "Game.Figures", "FigureTraits")
{
}
