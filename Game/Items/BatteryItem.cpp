/*
 * Builds a battery item with an empty effect list and registers both the item and its effect type
 * with the script runtime.
 */
#include "Game/Items/BatteryItem.h"

#include "Platform/ScriptRuntime/ScriptRegistration.h"

namespace Game::Items
{
void BatteryItem::ctor()
{
    ItemDefinition::ctor();
    // Each item gets a list of its own, so effects can be added without a null check and are not
    // shared between batteries.
    Effects = ScriptRuntime::New<EffectList>();
}
} // namespace Game::Items

NUVRO_SCRIPT_CLASS(Game::Items::BatteryEffect, ScriptRuntime::Object, "Game.Items.dll", "Game.Items", "BatteryEffect")
{
    using Game::Items::BatteryEffect;
    c.Flags(ScriptRuntime::kClassSerializable);
    c.Field("Type", &BatteryEffect::Type);
    c.Field("ShowsFraction", &BatteryEffect::ShowsFraction);
    c.Field("Fraction", &BatteryEffect::Fraction);
    c.Field("IntValue", &BatteryEffect::IntValue);
    c.Field("FloatValue", &BatteryEffect::FloatValue);
    c.Field("IntSlot", &BatteryEffect::IntSlot);
    c.Field("FloatSlot", &BatteryEffect::FloatSlot);
    // Needed for the -1 slots: a zeroed slot would read as placeholder number 0 instead of none.
    c.Method("ctor", &BatteryEffect::ctor);
}

NUVRO_SCRIPT_CLASS(Game::Items::BatteryItem, Game::Items::ItemDefinition, "Game.Items.dll", "Game.Items", "BatteryItem")
{
    using Game::Items::BatteryItem;
    c.Field("Effects", &BatteryItem::Effects);
    c.Method("ctor", &BatteryItem::ctor);
}
