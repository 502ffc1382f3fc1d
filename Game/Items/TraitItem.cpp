/*
 * Sets the starting values of the item class that figures wear, and registers it with the loadout
 * item and two small trait records. TraitItem and LoadoutItem are registered with ItemDefinition
 * as their base, so they bring only their own fields and rely on its registration for the shared
 * ones. The two records derive from the plain script object and are flagged serializable.
 */
#include "Game/Items/TraitItem.h"

#include "Platform/ScriptRuntime/ScriptRegistration.h"

namespace Game::Items
{
void TraitItem::ctor()
{
    // Runs first to set the shared defaults, such as id -1 and stack mode 1; nothing below writes
    // those fields again.
    ItemDefinition::ctor();
    TextA = System::String::Empty();
    TitleKey = System::String::Empty();
    ValueE = 1;
    // 7 stands for no required ability kind, so a new item does not limit its holders by kind.
    RequiredAbilityKind = 7;
    // Each item gets lists of its own, so adding a trait or an element to one does not change
    // another. They start empty, not null, and can be counted or added to at once; an empty
    // AllowedElements admits any element.
    DisplayValues = ScriptRuntime::New<ValueList>();
    Traits = ScriptRuntime::New<TraitList>();
    AllowedElements = ScriptRuntime::New<System::Collections::Generic::List<int32_t>>();
}
} // namespace Game::Items

NUVRO_SCRIPT_CLASS(Game::Items::TraitEntry, ScriptRuntime::Object, "Game.Items.dll", "Game.Items", "TraitEntry")
{
    using Game::Items::TraitEntry;
    c.Flags(ScriptRuntime::kClassSerializable);
    c.Field("Trigger", &TraitEntry::Trigger);
    c.Field("Kind", &TraitEntry::Kind);
    c.Field("Chance", &TraitEntry::Chance);
    c.Field("StatIndex", &TraitEntry::StatIndex);
    c.Field("Subtype", &TraitEntry::Subtype);
    c.Field("StatusType", &TraitEntry::StatusType);
    c.Field("TargetSide", &TraitEntry::TargetSide);
    c.Field("Amount", &TraitEntry::Amount);
    c.Field("Amount2", &TraitEntry::Amount2);
    c.Field("Value", &TraitEntry::Value);
    c.Field("Settings", &TraitEntry::Settings);
    c.Field("Extra", &TraitEntry::Extra);
}

NUVRO_SCRIPT_CLASS(Game::Items::TraitScale, ScriptRuntime::Object, "Game.Items.dll", "Game.Items", "TraitScale")
{
    c.Flags(ScriptRuntime::kClassSerializable);
    c.Field("Factor", &Game::Items::TraitScale::Factor);
    c.Field("Link", &Game::Items::TraitScale::Link);
}

NUVRO_SCRIPT_CLASS(Game::Items::TraitItem, Game::Items::ItemDefinition, "Game.Items.dll", "Game.Items", "TraitItem")
{
    using Game::Items::TraitItem;
    c.Field("ValueA", &TraitItem::ValueA);
    c.Field("ValueB", &TraitItem::ValueB);
    c.Field("TextA", &TraitItem::TextA);
    c.Field("TitleKey", &TraitItem::TitleKey);
    c.Field("DisplayMode", &TraitItem::DisplayMode);
    c.Field("ValueE", &TraitItem::ValueE);
    c.Field("ValueC", &TraitItem::ValueC);
    c.Field("Price", &TraitItem::Price);
    c.Field("ValueD", &TraitItem::ValueD);
    c.Field("NeedsPositiveAmount", &TraitItem::NeedsPositiveAmount);
    c.Field("RequiredAbilityKind", &TraitItem::RequiredAbilityKind);
    c.Field("DisplayValues", &TraitItem::DisplayValues);
    c.Field("Traits", &TraitItem::Traits);
    c.Field("AllowedElements", &TraitItem::AllowedElements);
    c.Method("ctor", &TraitItem::ctor);
}

NUVRO_SCRIPT_CLASS(Game::Items::LoadoutItem, Game::Items::ItemDefinition, "Game.Items.dll", "Game.Items", "LoadoutItem")
{
    // The constructor registered below sets only the base's defaults and does not assign
    // ModelPath.
    c.Field("ModelPath", &Game::Items::LoadoutItem::ModelPath);
    c.Method("ctor", &Game::Items::LoadoutItem::ctor);
}
