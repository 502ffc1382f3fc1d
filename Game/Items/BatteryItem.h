#pragma once
// The item catalogue's record of a battery: an item whose effects the item texts describe,
// each a type with the values it can show (an integer and a float, a fraction shown
// instead when asked) and the placeholder numbers of the item text they fill.

#include <cstdint>

#include "Game/Items/ItemDefinition.h"
#include "Platform/ScriptRuntime/ScriptCollections.h"

namespace Game::Items
{
class BatteryEffect : public ScriptRuntime::Object
{
public:
    // Fraction 1, no slots.
    void ctor()
    {
        Fraction = 1.0f;
        IntSlot = -1;
        FloatSlot = -1;
    }

    int32_t Type;
    bool ShowsFraction;
    float Fraction;
    int32_t IntValue;
    float FloatValue;
    int32_t IntSlot;
    int32_t FloatSlot;
};

class BatteryItem : public ItemDefinition
{
public:
    using EffectList = System::Collections::Generic::List<ScriptRuntime::Ref<BatteryEffect>>;

    void ctor();

    ScriptRuntime::Ref<EffectList> Effects;
};
} // namespace Game::Items
