/*
 * Answers what a shop box costs, whether its contents are new to the player and whether it can be
 * picked, and registers the box with the script runtime. FillPrices stores both currencies' prices
 * in the stock entry, and GetPrice later reads them from there, so a changed level shows in the
 * price only after FillPrices has run again. GetPrice and IsNew first branch on the kind of box,
 * then consult the shared shelves, context and player data.
 */
#include "Game/Figures/Shop/FigureBox.h"

#include <cmath>
#include <string>

#include "Game/Figures/PlayerData.h"
#include "Game/Figures/Shop/BlindBoxShelves.h"
#include "Game/Figures/FigureInstance.h"
#include "Game/Toolkits/Sprite2D/ToolkitComponents.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/Debug.h"
#include "ScriptApi/CoreModule/Renderer.h"
#include "ScriptApi/RichText/RichTextBase.h"

namespace Game::Figures::Shop
{
using ScriptRuntime::Ref;

namespace
{
// The price at the level's place in the table; a level past the end (altered data) takes
// the last price instead of reading beyond the table.
int32_t PriceAtLevel(const Ref<ScriptRuntime::Array<int32_t>>& table, int32_t level, int32_t figureId)
{
    // A figure without a price table costs 0 and logs nothing. The check also keeps the last index
    // below from becoming -1.
    if (table.Get() == nullptr || table->Length() == 0)
        return 0;
    // Levels count from 1 and the table from 0: level 3 reads place 2, and levels 1, 0 and -4 all
    // read place 0.
    int32_t at = level - 1 > 0 ? level - 1 : 0;
    if (at >= table->Length())
    {
        NuvroEngine::Debug::LogError(System::String::New(std::string(FigureBox::kPastPriceTableError) + std::to_string(figureId) + " at level " + std::to_string(level)));
        // With five prices, level 7 gives place 6, which is logged and lowered to 4, the last
        // price.
        at = table->Length() - 1;
    }
    return (*table.Get())[at];
}
} // namespace

void FigureBox::ctor()
{
    hangsOnHook = true;
    // What a blind or fixed-price box asks, before any discount, until another value is set.
    specialPrice = 100;
    modelRenderers = ScriptRuntime::New<RendererList>();
    // One slot for each ability row on the back; the icon array below has the same length, so a
    // row has the same index in both.
    abilityCategorySprites = ScriptRuntime::NewArray<Ref<Sprite2DToolkit::SpriteComponent>>(kAbilityRows);
    abilitySprites = ScriptRuntime::NewArray<Ref<Sprite2DToolkit::SpriteComponent>>(kAbilityRows);
    standardObjects = ScriptRuntime::New<ObjectList>();
    blindBoxObjects = ScriptRuntime::New<ObjectList>();
    artRenderers = ScriptRuntime::NewArray<Ref<NuvroEngine::Renderer>>(0);
}

// Changes the entry in place, so its level must be set beforehand. The alternative price is left
// as it is.
void FigureBox::FillPrices(BoxEntry& entry, const FigureDefinition& definition)
{
    entry.coinPrice = PriceAtLevel(definition.LevelValuesA, entry.level, definition.Id);
    entry.runTallyPrice = PriceAtLevel(definition.LevelValuesB, entry.level, definition.Id);
}

int32_t FigureBox::GetPrice() const
{
    // The context is read before the kind is looked at, so it must exist even for an accessory,
    // whose price is 0.
    const bool runTally = BlindBoxShelves::Context()->UseRunTally;
    if (kind == FigureBoxKind::Accessory)
        return 0;
    // Items return here with their own price in either currency, so the alternative, the special
    // price and the discount below do not touch them. An item box without an item costs 0.
    if (kind == FigureBoxKind::Item)
        return displayedItem.Get() == nullptr ? 0 : (runTally ? displayedItem->ValueD : displayedItem->Price);
    if (entry.Get() == nullptr)
        return 0;
    // The run-tally price is final: even a blind box asks its entry's price here, and no discount
    // follows.
    if (runTally)
        return entry->runTallyPrice;
    int32_t price = entry->coinPrice;
    if (entry->hasAlternative && alternativeApplied)
        price = entry->alternativePrice;
    // Comes after the alternative so that it wins over it: with a coin price of 300, an
    // alternative of 250 and a special price of 100, a fixed-price box asks 100.
    if (isBlindBox || fixedPrice)
        price = specialPrice;
    Ref<BlindBoxShelves> shelves = BlindBoxShelves::get_Instance();
    // Percentages outside 1 to 99 count as no discount, so 100 does not make a box free. Without
    // shelves the full price stands.
    if (shelves.Get() != nullptr && shelves->discountPercent >= 1 && shelves->discountPercent <= 99)
    {
        const float reduced = static_cast<float>(price) * static_cast<float>(100 - shelves->discountPercent) / 100.0f;
        // Fractions are cut off, not rounded: 250 at 15 percent off is 212.5 and becomes 212. A
        // negative result becomes 0. The special price is reduced as well, 100 becoming 85.
        price = static_cast<int32_t>(std::trunc(reduced > 0.0f ? reduced : 0.0f));
    }
    return price;
}

bool FigureBox::IsNew() const
{
    // Wins over everything else and returns before the player data is needed.
    if (forceNew)
        return true;
    Ref<PlayerData> player = PlayerData::Instance();
    // An item is new while the player has none of it, and an item box with nothing in it counts as
    // new too. With judgeItemsAsFigures set, items and accessories skip their own checks and are
    // judged by the last line.
    if (kind == FigureBoxKind::Item && !judgeItemsAsFigures)
        return displayedItem.Get() == nullptr || player->CountItem(displayedItem->Id) == 0;
    if (kind == FigureBoxKind::Accessory && !judgeItemsAsFigures)
        return accessoryItem.Get() == nullptr || !player->HasLoadoutItem(accessoryItem->Id);
    // Depends on the figure's id alone, so a figure discovered at one level is not new at another.
    // A box without an entry counts as new.
    return entry.Get() == nullptr || !player->IsDiscovered(entry->figureId);
}

bool FigureBox::CanBePicked() const
{
    // A blind box can be picked even when it has no info tag; other boxes need a tag that is
    // switched on.
    return isBlindBox || (infoTag.Get() != nullptr && infoTag->activeSelf());
}
} // namespace Game::Figures::Shop

// Registers no members: the type itself is the marker.
NUVRO_SCRIPT_CLASS(Game::Figures::Shop::FigureModelExtra, NuvroEngine::NovaBehaviour, "Game.Shop.dll", "Game.Figures.Shop", "FigureModelExtra") {}

// The quoted names are written out separately from the C++ members, so renaming a member does not
// change the name it is registered under.
NUVRO_SCRIPT_CLASS(Game::Figures::Shop::FigureBox, NuvroEngine::NovaBehaviour, "Game.Shop.dll", "Game.Figures.Shop", "FigureBox")
{
    using Game::Figures::Shop::FigureBox;
    c.Field("hookPosition", &FigureBox::hookPosition);
    c.Field("entry", &FigureBox::entry);
    c.Field("inBasket", &FigureBox::inBasket);
    c.Field("inTransit", &FigureBox::inTransit);
    c.Field("turnable", &FigureBox::turnable);
    c.Field("displayOnly", &FigureBox::displayOnly);
    c.Field("columnId", &FigureBox::columnId);
    c.Field("slotIndex", &FigureBox::slotIndex);
    c.Field("stackPosition", &FigureBox::stackPosition);
    c.Field("inUnitSlot", &FigureBox::inUnitSlot);
    c.Field("hangsOnHook", &FigureBox::hangsOnHook);
    c.Field("animatedPart", &FigureBox::animatedPart);
    c.Field("lid", &FigureBox::lid);
    // The runtime is told the field is private and not serialized although the C++ member is
    // public. The same holds for dragJoint, model and displayFigure.
    c.Field("modelRenderers", &FigureBox::modelRenderers, ScriptRuntime::kFieldPrivate | ScriptRuntime::kFieldNotSerialized);
    c.Field("basketSlot", &FigureBox::basketSlot);
    c.Field("modelMount", &FigureBox::modelMount);
    c.Field("body", &FigureBox::body);
    c.Field("hookJoint", &FigureBox::hookJoint);
    c.Field("dragJoint", &FigureBox::dragJoint, ScriptRuntime::kFieldPrivate | ScriptRuntime::kFieldNotSerialized);
    c.Field("boxCollider", &FigureBox::boxCollider);
    c.Field("model", &FigureBox::model, ScriptRuntime::kFieldPrivate | ScriptRuntime::kFieldNotSerialized);
    c.Field("dragged", &FigureBox::dragged);
    c.Field("restingOnSurface", &FigureBox::restingOnSurface);
    c.Field("definition", &FigureBox::definition);
    c.Field("alternativeApplied", &FigureBox::alternativeApplied);
    c.Field("priceTag", &FigureBox::priceTag);
    c.Field("figureSprite", &FigureBox::figureSprite);
    c.Field("backNameText", &FigureBox::backNameText);
    c.Field("backLevelText", &FigureBox::backLevelText);
    c.Field("abilityCategorySprites", &FigureBox::abilityCategorySprites);
    c.Field("abilitySprites", &FigureBox::abilitySprites);
    c.Field("infoTag", &FigureBox::infoTag);
    c.Field("frontNameText", &FigureBox::frontNameText);
    c.Field("frontLevelText", &FigureBox::frontLevelText);
    c.Field("backCaptionText", &FigureBox::backCaptionText);
    c.Field("shellPart", &FigureBox::shellPart);
    c.Field("sidePart", &FigureBox::sidePart);
    c.Field("innerPart", &FigureBox::innerPart);
    c.Field("colourPartA", &FigureBox::colourPartA);
    c.Field("colourPartB", &FigureBox::colourPartB);
    c.Field("modelExtra", &FigureBox::modelExtra);
    c.Field("itemDisplay", &FigureBox::itemDisplay);
    c.Field("displayedItem", &FigureBox::displayedItem);
    c.Field("accessoryItem", &FigureBox::accessoryItem);
    c.Field("standardObjects", &FigureBox::standardObjects);
    c.Field("blindBoxObjects", &FigureBox::blindBoxObjects);
    c.Field("isBlindBox", &FigureBox::isBlindBox);
    c.Field("fixedPrice", &FigureBox::fixedPrice);
    c.Field("judgeItemsAsFigures", &FigureBox::judgeItemsAsFigures);
    c.Field("displayFigure", &FigureBox::displayFigure, ScriptRuntime::kFieldPrivate | ScriptRuntime::kFieldNotSerialized);
    c.Field("artRenderers", &FigureBox::artRenderers);
    c.Field("artFlag", &FigureBox::artFlag);
    c.Field("specialPrice", &FigureBox::specialPrice);
    c.Field("forceNew", &FigureBox::forceNew);
    c.Method("ctor", &FigureBox::ctor);
    c.Method("GetPrice", &FigureBox::GetPrice);
    c.Method("IsNew", &FigureBox::IsNew);
    c.Method("IsItem", &FigureBox::IsItem);
    c.Method("CanBePicked", &FigureBox::CanBePicked);
    c.Method("Start", &FigureBox::Start);
    c.Method("Awake", &FigureBox::Awake);
    c.Method("Update", &FigureBox::Update);
    c.Method("SetUpHook", &FigureBox::SetUpHook);
    c.Method("AttachDragJoint", &FigureBox::AttachDragJoint);
    c.Method("BeginDrag", &FigureBox::BeginDrag);
    c.Method("FixedUpdate", &FigureBox::FixedUpdate);
    c.Method("EndDrag", &FigureBox::EndDrag);
    c.Method("Detach", &FigureBox::Detach);
    c.Method("HideModel", &FigureBox::HideModel);
    c.Method("ShowModel", &FigureBox::ShowModel);
    c.Method("ShowFigure", &FigureBox::ShowFigure);
    c.Method("ShowItemModel", &FigureBox::ShowItemModel);
    c.Method("SetAbilityIcon", &FigureBox::SetAbilityIcon);
    c.Method("ApplyArtVariant", &FigureBox::ApplyArtVariant);
    c.Method("ApplyStandardArt", &FigureBox::ApplyStandardArt);
    // Only returns the displayFigure reference, despite sounding like ShowFigure, which builds the
    // look.
    c.Method("DisplayFigure", &FigureBox::DisplayFigure);
}
