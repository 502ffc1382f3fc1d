/*
 * Turns the boxes in the basket into receipt rows and hands their contents to the player in the
 * same pass. Show first removes the rows of the previous receipt, then takes the basket from the
 * shelves and picks one spacing and scale for all rows from the number of boxes. For each box it
 * records the shelf place, fills a copy of the row prefab according to the box's kind, grants the
 * contents and saves. The basket is not emptied here, so a second call grants the same boxes
 * again. The blocks at the end make both classes known to the script runtime.
 */
#include "Game/Figures/Shop/PurchaseReceipt.h"

#include <string>

#include "Game/Core/Localization/LocalizationService.h"
#include "Game/Figures/FigureInstance.h"
#include "Game/Figures/PlayerData.h"
#include "Game/Figures/Shop/BlindBoxShelves.h"
#include "Game/Figures/Shop/FigureBox.h"
#include "Game/Figures/Shop/ShopSceneHelpers.h"
#include "Game/Items/TraitItemPanel.h"
#include "Game/Toolkits/Sprite2D/ToolkitComponents.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/Transform.h"
#include "ScriptApi/RichText/RichTextBase.h"

namespace Game::Figures::Shop
{
using NuvroEngine::GameObject;
using NuvroEngine::Vector3;
using ScriptRuntime::Ref;

namespace
{
struct RowLayout
{
    float spacing;
    float iconScale;
};

// Up to three rows at full size, then closer and smaller.
RowLayout LayoutFor(int32_t count)
{
    // The spacing keeps the list's height nearly level: three rows span 2 * 100 = 200, four span 3
    // * 75 = 225 and five span 4 * 58 = 232.
    if (count < 4)
        return {100.0f, 1.0f};
    if (count == 4)
        return {75.0f, 0.8f};
    // Five or more rows share this layout, so a sixth row makes the list longer, 5 * 58 = 290, not
    // tighter.
    return {58.0f, 0.65f};
}

Ref<System::String> Localised(const Ref<System::String>& key, const char* table)
{
    return System::String::New(Game::Core::LocalizationService::GetText(System::String::Utf8Of(key), table));
}

} // namespace

void PurchaseReceipt::ctor()
{
    // Show reads the list before anything else, so it has to exist from construction on.
    rows = ScriptRuntime::New<System::Collections::Generic::List<Ref<GameObject>>>();
}

void PurchaseReceipt::Show()
{
    // The row objects are destroyed before the list is cleared, because the list is how they are
    // reached. On the first showing it is empty and nothing happens.
    for (int32_t i = 0; i < rows->Count(); ++i)
        NuvroEngine::Object::Destroy((*rows.Get())[i].Get());
    rows->Clear();

    Ref<BlindBoxShelves> shelves = BlindBoxShelves::get_Instance();
    Ref<System::Collections::Generic::List<Ref<FigureBox>>> boxes = shelves->BasketBoxes();
    const RowLayout rowLayout = LayoutFor(boxes->Count());
    const float scale = rowLayout.iconScale;
    // Rows become siblings of the anchor, so its local position can be used for the first row as
    // it is.
    Vector3 at = rowAnchor->localPosition();
    Ref<PlayerData> player = PlayerData::Instance();
    const std::string recordKey = System::String::Utf8Of(BlindBoxShelves::Context()->ShelfStock->name());
    for (int32_t i = 0; i < boxes->Count(); ++i)
    {
        const Ref<FigureBox>& box = (*boxes.Get())[i];
        // The key is made of column, slot and stack position, and is filed under the name of the
        // current shelf stock.
        player->AddShopRecordValue(recordKey, BlindBoxShelves::SoldBoxKey(box->columnId, box->slotIndex, box->stackPosition));

        Ref<GameObject> rowObject = NuvroEngine::Object::Instantiate(rowPrefab);
        Ref<PurchaseReceiptRow> row = rowObject->GetComponent<PurchaseReceiptRow>();
        if (box->kind == FigureBoxKind::Accessory)
        {
            SetActiveIfPresent(row->figureSprite->gameObject(), false);
            row->nameText->set_text(Localised(box->accessoryItem->get_NameKey(), kItemNameTable));
            row->subtitleText->set_text(System::String::New(""));
            row->itemSprite->gameObject()->SetActive(true);
            row->itemSprite->Sprite().SetSprite(box->accessoryItem->get_DisplayValue());
        }
        else if (box->kind == FigureBoxKind::Item)
        {
            SetActiveIfPresent(row->figureSprite->gameObject(), false);
            row->nameText->set_text(Localised(box->displayedItem->get_NameKey(), kItemNameTable));
            row->subtitleText->set_text(System::String::New(""));
            row->itemDisplay->SetActive(true);
            row->itemDisplay->transform()->set_localScale({scale, scale, scale});
            // The panel is optional: without one the display is still switched on and scaled, just
            // not filled with the item.
            if (Ref<Game::Items::TraitItemPanel> panel = row->itemDisplay->GetComponent<Game::Items::TraitItemPanel>(); panel.Get() != nullptr)
                panel->SetItem(box->displayedItem);
        }
        else
        {
            row->figureSprite->Sprite().SetSprite(System::String::Utf8Of(box->definition->IconSpriteName));
            row->figureSprite->transform()->set_localScale({scale, scale, 1.0f});
            const Ref<System::String> nameKey = box->entry->NameKey();
            // A figure without a name key falls back to the label name of its entry, as an empty
            // key has nothing to look up.
            row->nameText->set_text(System::String::Utf8Of(nameKey).empty() ? box->entry->LabelName() : Localised(nameKey, FigureBox::kFigureNameTable));
            row->subtitleText->set_text(System::String::New(std::string(kSubtitlePrefix) + Game::Core::LocalizationService::GetText(kLevelCaptionKey) +
                                                            kLevelSeparator + std::to_string(box->entry->level)));
        }

        Ref<NuvroEngine::Transform> rowTransform = rowObject->transform();
        // The row joins the anchor's parent without keeping its world placement; the position and
        // rotation set next are local to that parent.
        rowTransform->SetParent(rowAnchor->parent(), false);
        rowTransform->set_localPosition(at);
        rowTransform->set_localEulerAngles({0.0f, 0.0f, 0.0f});
        rowObject->SetActive(true);
        rows->Add(rowObject);
        // Each row goes below the one before. With four boxes and the anchor at y = 50 the rows
        // stand at 50, -25, -100 and -175.
        at.y -= rowLayout.spacing;

        if (box->kind == FigureBoxKind::Accessory)
        {
            player->AddLoadoutItem(box->entry->accessoryId);
            player->EquipItem(box->entry->accessoryId);
        }
        else if (box->kind == FigureBoxKind::Item)
            player->AddOneItem(box->displayedItem);
        else
        {
            // The figure is built from the save data of the one the box displayed, so the player
            // gets the same level and upgrades and not a fresh roll.
            player->AddFigureFromRecord(box->DisplayFigure()->ToSaveData());
            player->RegisterDiscovery(box->entry->figureId);
            auto& figures = *player->get_Figures().Get();
            // The figure just added is the last in the list, so this must follow
            // AddFigureFromRecord directly.
            player->AddToTeam(figures[figures.Count() - 1]);
            player->get_Tallies()->Counter1 += 1;
        }
        // Saving inside the loop means that a box's record and its contents are stored together
        // before the next box is begun.
        player->Save();
    }
}
} // namespace Game::Figures::Shop

NUVRO_SCRIPT_CLASS(Game::Figures::Shop::PurchaseReceiptRow, NuvroEngine::NovaBehaviour, "Game.Shop.dll", "Game.Figures.Shop", "PurchaseReceiptRow")
{
    using Game::Figures::Shop::PurchaseReceiptRow;
    c.Field("figureSprite", &PurchaseReceiptRow::figureSprite);
    c.Field("nameText", &PurchaseReceiptRow::nameText);
    c.Field("subtitleText", &PurchaseReceiptRow::subtitleText);
    c.Field("itemDisplay", &PurchaseReceiptRow::itemDisplay);
    c.Field("itemSprite", &PurchaseReceiptRow::itemSprite);
}

NUVRO_SCRIPT_CLASS(Game::Figures::Shop::PurchaseReceipt, NuvroEngine::NovaBehaviour, "Game.Shop.dll", "Game.Figures.Shop", "PurchaseReceipt")
{
    using Game::Figures::Shop::PurchaseReceipt;
    c.Field("rowAnchor", &PurchaseReceipt::rowAnchor);
    c.Field("rowPrefab", &PurchaseReceipt::rowPrefab);
    // The list belongs to one running receipt: the constructor makes it and Show fills it, so it
    // is kept out of the serialized data.
    c.Field("rows", &PurchaseReceipt::rows, ScriptRuntime::kFieldPrivate | ScriptRuntime::kFieldNotSerialized);
    c.Method("ctor", &PurchaseReceipt::ctor);
    c.Method("Show", &PurchaseReceipt::Show);
}
