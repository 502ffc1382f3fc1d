/*
 * Writes the localized name and description of the bound item to two labels. SetItem passes a
 * changed item on to Refresh, which sends both keys through the same helper. Refresh can also be
 * called directly to write the texts again for the same item, for example after its keys have
 * changed.
 */
#include "Game/Items/ItemInfoDisplay.h"

#include <string>

#include "Game/Core/Localization/LocalizationService.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"

namespace Game::Items
{
namespace
{
void Write(const ScriptRuntime::Ref<RichText::RichTextBase>& label, const ScriptRuntime::Ref<System::String>& key)
{
    // Either label may be absent; the other is still written.
    if (label == nullptr)
        return;
    // A null key clears the label, which is how a display without an item loses its old texts.
    const std::string text = key != nullptr ? Game::Core::LocalizationService::GetText(key->ToUtf8()) : std::string();
    label->set_text(System::String::New(text));
}
} // namespace

void ItemInfoDisplay::SetItem(ScriptRuntime::Ref<ItemDefinition> item)
{
    if (item.Get() == Item.Get())
        return;
    Item = std::move(item);
    Refresh();
}

void ItemInfoDisplay::Refresh()
{
    Write(NameText, Item != nullptr ? Item->NameKey : nullptr);
    Write(DescriptionText, Item != nullptr ? Item->DescriptionKey : nullptr);
}
} // namespace Game::Items

NUVRO_SCRIPT_CLASS(Game::Items::ItemInfoDisplay, NuvroEngine::NovaBehaviour, "Game.Items.dll", "Game.Items", "ItemInfoDisplay")
{
    using Game::Items::ItemInfoDisplay;
    c.Field("Animator", &ItemInfoDisplay::Animator);
    c.Field("NameText", &ItemInfoDisplay::NameText);
    c.Field("DescriptionText", &ItemInfoDisplay::DescriptionText);
    c.Field("Item", &ItemInfoDisplay::Item);
    c.Method("SetItem", &ItemInfoDisplay::SetItem);
    c.Method("get_Item", &ItemInfoDisplay::get_Item);
    c.Method("Refresh", &ItemInfoDisplay::Refresh);
}
