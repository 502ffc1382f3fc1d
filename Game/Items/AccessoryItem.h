#pragma once
// The item catalogue's record of an accessory, as a battle's accessory gauge holds it. It
// keeps the script namespace of the catalogue that lists it.

#include <cstdint>

#include "Platform/ScriptRuntime/ScriptCorlib.h"

namespace Game::Core
{
class AccessoryItem : public ScriptRuntime::Object
{
public:
    // The charge at which the accessory is full (its 100 %), and the most it holds.
    int32_t MaxCharge() const { return m_MaxCharge; }
    int32_t ChargeCap() const { return m_ChargeCap; }

    int32_t m_MaxCharge;
    int32_t m_ChargeCap;
};
} // namespace Game::Core
