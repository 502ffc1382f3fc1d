#pragma once
// The item class figures wear: an item with a title key, the blind-box shelves' display
// mode and values, a price in the soft currency, further values kept with the asset, and
// its traits (applied in battle by the figure's trait controller) and the rules of which
// figures may hold it. Beside it the loadout item (an item with its own model) and one
// trait entry.

#include <cstdint>

#include "Game/Items/ItemDefinition.h"
#include "Platform/ScriptRuntime/ScriptCollections.h"

namespace Game::Items
{
// One trait of an item: the battle event that triggers it (0: permanent), the kind of its
// effect, its chance and numbers. A new entry has chance 1 and extra -1. Settings holds the
// parameter record of a status the trait starts (the ability data's status settings, a
// layer above the items, so it is held here as an object).
class TraitEntry : public ScriptRuntime::Object
{
public:
    void ctor()
    {
        Chance = 1.0f;
        Extra = -1;
    }

    int32_t Trigger;
    int32_t Kind;
    float Chance;
    int32_t StatIndex;
    int32_t Subtype;
    int32_t StatusType;
    int32_t TargetSide;
    int32_t Amount;
    int32_t Amount2;
    float Value;
    ScriptRuntime::Ref<ScriptRuntime::Object> Settings;
    int32_t Extra;
};

// A small record of a float (1) and an int (-1), kept with the item classes.
class TraitScale : public ScriptRuntime::Object
{
public:
    void ctor()
    {
        Factor = 1.0f;
        Link = -1;
    }

    float Factor;
    int32_t Link;
};

class TraitItem : public ItemDefinition
{
public:
    using TraitList = System::Collections::Generic::List<ScriptRuntime::Ref<TraitEntry>>;
    using ValueList = System::Collections::Generic::List<ScriptRuntime::Ref<System::String>>;

    void ctor();

    int32_t ValueA;
    int32_t ValueB;
    ScriptRuntime::Ref<System::String> TextA;
    ScriptRuntime::Ref<System::String> TitleKey;
    int32_t DisplayMode;
    int32_t ValueE;
    int32_t ValueC;
    int32_t Price;
    int32_t ValueD;
    // Who may hold the item: with an ability of a positive first amount when asked, with an
    // ability of the required kind (7: none required), and of one of the allowed elements
    // (any when the list is empty).
    bool NeedsPositiveAmount;
    int32_t RequiredAbilityKind;
    ScriptRuntime::Ref<ValueList> DisplayValues;
    ScriptRuntime::Ref<TraitList> Traits;
    ScriptRuntime::Ref<System::Collections::Generic::List<int32_t>> AllowedElements;
};

class LoadoutItem : public ItemDefinition
{
public:
    void ctor() { ItemDefinition::ctor(); }

    // The resource path of the item's own model.
    ScriptRuntime::Ref<System::String> ModelPath;
};
} // namespace Game::Items
