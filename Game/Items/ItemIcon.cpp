/*
 * Binds an item to a pooled icon and shows it by shifting the textures of two renderers. SetItem
 * stores the item and calls the virtual Redraw, so a derived icon can replace the drawing and keep
 * the binding. Start prepares the layer and highlight apart from that and does not draw.
 */
#include "Game/Items/ItemIcon.h"

#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/Material.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/Renderer.h"
#include "ScriptApi/CoreModule/Transform.h"

namespace Game::Items
{
using ScriptRuntime::Ref;

namespace
{
// The object and every object below it, depth first; the game's helpers do the same, a
// layer above the items.
void SetLayerOfHierarchy(const Ref<NuvroEngine::GameObject>& gameObject, int32_t layer)
{
    gameObject->set_layer(layer);
    Ref<NuvroEngine::Transform> transform = gameObject->transform();
    const int32_t count = transform->childCount();
    for (int32_t i = 0; i < count; ++i)
        SetLayerOfHierarchy(transform->GetChild(i)->gameObject(), layer);
}
} // namespace

void ItemIcon::SetItem(ScriptRuntime::Ref<ItemDefinition> item)
{
    // Compares the object, not its contents: after changing the fields of the bound item, call
    // Redraw directly.
    if (item.Get() == m_Item.Get())
        return;
    m_Item = std::move(item);
    Redraw();
}

void ItemIcon::Start()
{
    SetLayerOfHierarchy(gameObject(), NuvroEngine::LayerMask::NameToLayer(System::String::New(kIconLayer)));
    if (NuvroEngine::Object::op_Implicit(m_Highlight.Get()))
        m_Highlight->set_enabled(true);
}

void ItemIcon::Redraw()
{
    // With no item the offsets of the last one stay on the materials.
    if (m_Item.Get() == nullptr)
        return;
    const float band = m_Item->Kind == 0 ? 0.0f : (m_Item->Kind == 2 ? 0.33f : 0.66f);
    Ref<System::String> property = System::String::New(kOffsetProperty);
    m_KindRenderer->material()->SetTextureOffset(property, NuvroEngine::Vector2{0.0f, band});
    const float cells = static_cast<float>(kAtlasCells);
    // The row is taken from 1 because the offset falls as the row grows: column 2, row 5 gives (2
    // / 6, 1 - 5 / 6), about (0.333, 0.167). The casts keep the division from being cut to whole
    // numbers.
    m_CellRenderer->material()->SetTextureOffset(
        property, NuvroEngine::Vector2{static_cast<float>(m_Item->AtlasColumn) / cells, 1.0f - static_cast<float>(m_Item->AtlasRow) / cells});
}
} // namespace Game::Items

NUVRO_SCRIPT_CLASS(Game::Items::ItemIcon, NuvroEngine::NovaBehaviour, "Game.Items.dll", "Game.Items", "ItemIcon")
{
    using Game::Items::ItemIcon;
    c.Field("input", &ItemIcon::m_Input);
    c.Field("highlight", &ItemIcon::m_Highlight);
    c.Field("kindRenderer", &ItemIcon::m_KindRenderer);
    c.Field("cellRenderer", &ItemIcon::m_CellRenderer);
    c.Field("item", &ItemIcon::m_Item);
    c.Method("Start", &ItemIcon::Start);
    c.Method("set_Item", &ItemIcon::set_Item);
    c.Method("SetItem", &ItemIcon::SetItem);
    c.Method("get_Item", &ItemIcon::Item);
    c.Method("Redraw", &ItemIcon::Redraw).Virtual();
}
