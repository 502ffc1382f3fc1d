#pragma once
// The receipt of a paid basket: one row per bought box, top to bottom, with its figure or
// item, its name and level. Showing it is also when the purchase takes effect: each box's
// shelf place is recorded as sold, its contents go to the player, and the player data is
// saved after each box.

#include "Platform/ScriptRuntime/ScriptCollections.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/NovaBehaviour.h"

namespace RichText
{
class RichTextBase;
} // namespace RichText

namespace Sprite2DToolkit
{
class SpriteComponent;
} // namespace Sprite2DToolkit

namespace Game::Figures::Shop
{
// The parts of one receipt row, set in the row prefab.
class PurchaseReceiptRow : public NuvroEngine::NovaBehaviour
{
public:
    ScriptRuntime::Ref<Sprite2DToolkit::SpriteComponent> figureSprite;
    ScriptRuntime::Ref<RichText::RichTextBase> nameText;
    ScriptRuntime::Ref<RichText::RichTextBase> subtitleText;
    ScriptRuntime::Ref<NuvroEngine::GameObject> itemDisplay;
    ScriptRuntime::Ref<Sprite2DToolkit::SpriteComponent> itemSprite;
};

class PurchaseReceipt : public NuvroEngine::NovaBehaviour
{
public:
    static constexpr const char* kItemNameTable = "Items";
    static constexpr const char* kSubtitlePrefix = "";
    static constexpr const char* kLevelCaptionKey = "ReceiptLevel";
    static constexpr const char* kLevelSeparator = " ";

    void ctor();
    // Rebuilds the rows from the basket and applies the purchase: called once per payment.
    void Show();

    ScriptRuntime::Ref<NuvroEngine::Transform> rowAnchor;
    ScriptRuntime::Ref<NuvroEngine::GameObject> rowPrefab;
    ScriptRuntime::Ref<System::Collections::Generic::List<ScriptRuntime::Ref<NuvroEngine::GameObject>>> rows;
};
} // namespace Game::Figures::Shop
