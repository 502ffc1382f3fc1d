/*
 * Gives a new accessory record its defaults and registers its fields and read accessors with the
 * script runtime. The record holds data only; the one piece of logic here is ctor, which fills its
 * own fields and then hands over to the base item's constructor.
 */
#include "Game/Items/AccessoryItem.h"

#include "Platform/ScriptRuntime/ScriptRegistration.h"

namespace Game::Core
{
void AccessoryItem::ctor()
{
    // These three texts start as empty strings, so code that reads them from a new item gets a
    // string object and not a null reference.
    ModelPath = System::String::Empty();
    PoseState = System::String::Empty();
    PreviewState = System::String::Empty();
    ShownInInventory = true;
    // The base constructor runs last, so whatever it sets stands. A new default for an inherited
    // field belongs after this call, or the base could overwrite it.
    ItemDefinition::ctor();
}
} // namespace Game::Core

NUVRO_SCRIPT_CLASS(Game::Core::AccessoryItem, Game::Items::ItemDefinition, "Game.Core.dll", "Game.Core", "AccessoryItem")
{
    using Game::Core::AccessoryItem;
    // The quoted text is the name the script side knows and may differ from the C++ member's.
    // Renaming the member is a local change, while changing the text changes the registered field.
    c.Field("iconSpriteName", &AccessoryItem::m_IconSpriteName);
    c.Field("displayOffsetA", &AccessoryItem::m_DisplayOffsetA);
    c.Field("displayOffsetB", &AccessoryItem::m_DisplayOffsetB);
    c.Field("spawnOffsetFirstSide", &AccessoryItem::m_SpawnOffsetFirstSide);
    c.Field("spawnOffsetSecondSide", &AccessoryItem::m_SpawnOffsetSecondSide);
    c.Field("maxCharge", &AccessoryItem::m_MaxCharge);
    c.Field("chargeCap", &AccessoryItem::m_ChargeCap);
    c.Field("visualResourcePath", &AccessoryItem::m_VisualResourcePath);
    c.Field("passiveInterval", &AccessoryItem::m_PassiveInterval);
    c.Field("passivePercent", &AccessoryItem::m_PassivePercent);
    c.Field("drainInterval", &AccessoryItem::m_DrainInterval);
    c.Field("drainPercent", &AccessoryItem::m_DrainPercent);
    // From here on the fields are public under their own names and have no get_ accessor below;
    // code reads them directly.
    c.Field("ModelPath", &AccessoryItem::ModelPath);
    c.Field("PoseState", &AccessoryItem::PoseState);
    c.Field("PoseTime", &AccessoryItem::PoseTime);
    c.Field("ModelOffset", &AccessoryItem::ModelOffset);
    c.Field("ModelOffsetSquare", &AccessoryItem::ModelOffsetSquare);
    c.Field("RigVectorA", &AccessoryItem::RigVectorA);
    c.Field("RigVectorB", &AccessoryItem::RigVectorB);
    c.Field("ShownInInventory", &AccessoryItem::ShownInInventory);
    c.Field("ShopValue", &AccessoryItem::ShopValue);
    c.Field("ShopVectorA", &AccessoryItem::ShopVectorA);
    c.Field("ShopVectorB", &AccessoryItem::ShopVectorB);
    c.Field("ShopVectorC", &AccessoryItem::ShopVectorC);
    c.Field("PreviewState", &AccessoryItem::PreviewState);
    c.Field("PreviewPosition", &AccessoryItem::PreviewPosition);
    c.Field("PreviewEuler", &AccessoryItem::PreviewEuler);
    c.Field("PreviewScale", &AccessoryItem::PreviewScale);
    c.Method("ctor", &AccessoryItem::ctor);
    // The get_ prefix is the naming of property getters, so script code reads these as properties.
    // Each one returns the stored field unchanged, with no range check or conversion.
    c.Method("get_IconSpriteName", &AccessoryItem::IconSpriteName);
    c.Method("get_DisplayOffsetA", &AccessoryItem::DisplayOffsetA);
    c.Method("get_DisplayOffsetB", &AccessoryItem::DisplayOffsetB);
    c.Method("get_SpawnOffsetFirstSide", &AccessoryItem::SpawnOffsetFirstSide);
    c.Method("get_SpawnOffsetSecondSide", &AccessoryItem::SpawnOffsetSecondSide);
    c.Method("get_MaxCharge", &AccessoryItem::MaxCharge);
    c.Method("get_ChargeCap", &AccessoryItem::ChargeCap);
    c.Method("get_VisualResourcePath", &AccessoryItem::VisualResourcePath);
    c.Method("get_PassiveInterval", &AccessoryItem::PassiveInterval);
    c.Method("get_PassivePercent", &AccessoryItem::PassivePercent);
    c.Method("get_DrainInterval", &AccessoryItem::DrainInterval);
    c.Method("get_DrainPercent", &AccessoryItem::DrainPercent);
}
