#include "Game/Items/AccessoryItem.h"

#include "Platform/ScriptRuntime/ScriptRegistration.h"

NUVRO_SCRIPT_CLASS(Game::Core::AccessoryItem, ScriptRuntime::Object, "Game.Core.dll", "Game.Core", "AccessoryItem")
{
    using Game::Core::AccessoryItem;
    c.Field("maxCharge", &AccessoryItem::m_MaxCharge);
    c.Field("chargeCap", &AccessoryItem::m_ChargeCap);
    c.Method("get_MaxCharge", &AccessoryItem::MaxCharge);
    c.Method("get_ChargeCap", &AccessoryItem::ChargeCap);
}
