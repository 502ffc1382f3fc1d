/*
 * Gives a new item its starting values and registers the item base class and its fields with the
 * script runtime. The constructors of TraitItem and LoadoutItem call this one first and then add
 * their own values, so a default changed here reaches them too.
 */
#include "Game/Items/ItemDefinition.h"

#include "Platform/ScriptRuntime/ScriptRegistration.h"

namespace Game::Items
{
void ItemDefinition::ctor()
{
    // Marks an item that has no id yet; ids from the catalog's NextId begin at 0. Kind and the two
    // atlas fields are not assigned in this constructor.
    Id = -1;
    Name = System::String::Empty();
    NameKey = System::String::Empty();
    ExtraText1 = System::String::Empty();
    DescriptionKey = System::String::Empty();
    ExtraText2 = System::String::Empty();
    ExtraText3 = System::String::Empty();
    StackMode = 1;
    SpriteName = System::String::Empty();
    DisplayValue = -1;
}
} // namespace Game::Items

NUVRO_SCRIPT_CLASS(Game::Items::ItemDefinition, NuvroEngine::ScriptableObject, "Game.Items.dll", "Game.Items", "ItemDefinition")
{
    using Game::Items::ItemDefinition;
    c.Field("Id", &ItemDefinition::Id);
    c.Field("Name", &ItemDefinition::Name);
    c.Field("NameKey", &ItemDefinition::NameKey);
    c.Field("ExtraText1", &ItemDefinition::ExtraText1);
    c.Field("DescriptionKey", &ItemDefinition::DescriptionKey);
    c.Field("ExtraText2", &ItemDefinition::ExtraText2);
    c.Field("ExtraText3", &ItemDefinition::ExtraText3);
    c.Field("StackMode", &ItemDefinition::StackMode);
    c.Field("SpriteName", &ItemDefinition::SpriteName);
    c.Field("DisplayValue", &ItemDefinition::DisplayValue);
    c.Field("AtlasRow", &ItemDefinition::AtlasRow);
    c.Field("AtlasColumn", &ItemDefinition::AtlasColumn);
    c.Field("Kind", &ItemDefinition::Kind);
    c.Method("ctor", &ItemDefinition::ctor);
    c.Method("get_Id", &ItemDefinition::get_Id);
}
