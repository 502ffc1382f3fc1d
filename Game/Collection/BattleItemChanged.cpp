/*
 * Registers the message class with the script runtime under its managed name, so that scripts
 * reach one stored id through the field, constructor and accessors.
 */
#include "Game/Collection/BattleItemChanged.h"

#include "Platform/ScriptRuntime/ScriptRegistration.h"

NUVRO_SCRIPT_CLASS(Game::Collection::BattleItemChanged, ScriptRuntime::Object, "Game.Collection.dll", "Game.Collection", "BattleItemChanged")
{
    using Game::Collection::BattleItemChanged;
    c.Field("itemId", &BattleItemChanged::m_ItemId);
    c.Method("ctor", &BattleItemChanged::ctor);
    c.Method("get_ItemId", &BattleItemChanged::ItemId);
    c.Method("set_ItemId", &BattleItemChanged::set_ItemId);
}
