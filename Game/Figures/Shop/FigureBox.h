#pragma once
// The box the shop presents a figure or an item in, as far as the shop's prices and
// ownership go: what the box holds (a figure of a definition and level, a figure item, or
// an accessory), its copy of the stock record, the prices it reads from the figure's
// price tables, the price it asks in the shop's currency after a timed event's discount,
// and whether its contents are new to the player.

#include <cstdint>

#include "Game/Figures/FigureDefinition.h"
#include "Game/Figures/Shop/ShopStock.h"
#include "Game/Items/ItemDefinition.h"
#include "Game/Items/TraitItem.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/NovaBehaviour.h"

namespace Game::Figures::Shop
{
enum class FigureBoxKind : int32_t
{
    Figure = 0,
    Item = 1,
    Accessory = 2,
};

class FigureBox : public NuvroEngine::NovaBehaviour
{
public:
    static constexpr const char* kPastPriceTableError = "FigureBox: the level is past the end of the price table of figure ";

    // Fixed price 100, hanging on its hook.
    void ctor();

    // The entry's coin and run-tally prices from the definition's tables at the level's
    // place (level 0 or below reads the first; past the end reads the last, with an error).
    static void FillPrices(BoxEntry& entry, const FigureDefinition& definition);
    // The price in the shop's current currency, after a discount of 1 to 99 percent.
    int32_t GetPrice() const;
    // True when the player does not own the contents yet.
    bool IsNew() const;
    bool IsItem() const { return kind == FigureBoxKind::Item; }
    // A blind box, or one whose info tag is shown.
    bool CanBePicked() const;

    FigureBoxKind kind;
    ScriptRuntime::Ref<BoxEntry> entry;
    bool inBasket;
    bool displayOnly;
    bool hangsOnHook;
    ScriptRuntime::Ref<FigureDefinition> definition;
    bool alternativeApplied;
    ScriptRuntime::Ref<NuvroEngine::GameObject> infoTag;
    // The figure item an item box shows.
    ScriptRuntime::Ref<Game::Items::TraitItem> displayedItem;
    ScriptRuntime::Ref<Game::Items::ItemDefinition> accessoryItem;
    bool isBlindBox;
    bool fixedPrice;
    bool judgeItemsAsFigures;
    int32_t specialPrice;
    bool forceNew;
};
} // namespace Game::Figures::Shop
