#pragma once
// Published on the message hub when the item chosen for the coming battle changes.

#include <cstdint>

#include "Platform/ScriptRuntime/ScriptCorlib.h"

namespace Game::Collection
{
class BattleItemChanged : public ScriptRuntime::Object
{
public:
    void ctor(int32_t itemId) { m_ItemId = itemId; }

    // The item's id, -1 for none.
    int32_t ItemId() const { return m_ItemId; }
    void set_ItemId(int32_t value) { m_ItemId = value; }

    int32_t m_ItemId;
};
} // namespace Game::Collection
