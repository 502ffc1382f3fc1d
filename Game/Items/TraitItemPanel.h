#pragma once
// The small panel that shows a trait item: its localized title and its description, and
// hands the item on to an optional nested item display. Without an item both texts show
// the placeholder. The description is the game's item text, which the layer that builds
// it installs (until then the item's localized description key).

#include <functional>
#include <string>

#include "Game/Items/ItemIcon.h"
#include "Game/Items/TraitItem.h"
#include "Platform/Sprite2D/TextMesh.h"
#include "ScriptApi/CoreModule/NovaBehaviour.h"

namespace Game::Items
{
class TraitItemPanel : public NuvroEngine::NovaBehaviour
{
public:
    using DescriptionBuilder = std::function<std::string(const ScriptRuntime::Ref<ItemDefinition>&)>;

    static constexpr const char* kPlaceholderText = "-";

    // Stores the item and refreshes when it differs from the current one (by identity).
    void SetItem(ScriptRuntime::Ref<TraitItem> item);
    ScriptRuntime::Ref<TraitItem> Item() const { return m_Item; }
    void Refresh();
    // How many times the panel refreshed.
    int32_t Refreshes() const { return m_Refreshes; }

    // The item text the descriptions show (null restores the localized description key).
    static void SetDescriptionBuilder(DescriptionBuilder builder);

    // Toolkit parts; they belong to the panel's game objects and outlive the component.
    Sprite2D::TextMesh* m_Title = nullptr;
    Sprite2D::TextMesh* m_Description = nullptr;
    ScriptRuntime::Ref<ItemIcon> m_Display;
    ScriptRuntime::Ref<TraitItem> m_Item;
    int32_t m_Refreshes;
};

// A component that holds one object reference and nothing else.
class ItemReference : public NuvroEngine::NovaBehaviour
{
public:
    const ScriptRuntime::Ref<ScriptRuntime::Object>& get_Target() const { return m_Target; }
    void set_Target(ScriptRuntime::Ref<ScriptRuntime::Object> target) { m_Target = std::move(target); }

    ScriptRuntime::Ref<ScriptRuntime::Object> m_Target;
};
} // namespace Game::Items
