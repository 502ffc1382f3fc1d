#include "Game/Figures/HeldItemEffects.h"

#include "Platform/ScriptRuntime/ScriptRegistration.h"

namespace Game::Figures
{
void HeldItemEffects::ctor(FigureInstance* owner)
{
    Owner = owner;
    ActiveEffects = ScriptRuntime::New<EntryList>();
}

void HeldItemEffects::SetItem(ScriptRuntime::Ref<Game::Items::ItemDefinition> item)
{
    if (item.Get() == CurrentItem.Get())
        return;
    if (CurrentItem != nullptr)
        ActiveEffects->Clear();
    CurrentItem = std::move(item);
}
} // namespace Game::Figures

NUVRO_SCRIPT_CLASS(Game::Figures::HeldItemEffects, ScriptRuntime::Object, "Game.Figures.dll", "Game.Figures", "HeldItemEffects")
{
    using Game::Figures::HeldItemEffects;
    c.Field("CurrentItem", &HeldItemEffects::CurrentItem);
    c.Field("ActiveEffects", &HeldItemEffects::ActiveEffects);
}
