/*
 * Gives the shop's data objects their defaults, answers the lookups made on them and registers
 * them with the script runtime. A shop list holds shops, a shop holds a default stock and its
 * overrides, and a stock nests rows, slots and box entries. The list finds a shop by code or kind,
 * and the shop then picks an override by the player's timed events. Box entries keep only ids, so
 * PlayerDataSources must be able to supply the definition whenever a name is asked. Constructors
 * create the lists, yet the loops here also accept a null list and null elements.
 */
#include "Game/Figures/Shop/ShopStock.h"

#include <cctype>
#include <string>

#include "Game/Figures/PlayerData.h"
#include "Game/Figures/PlayerDataSources.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"

namespace Game::Figures::Shop
{
using ScriptRuntime::Ref;

namespace
{
// Makes a new empty list on each call, so no two objects ever share one by default.
template<typename T>
RefList<T> NewShopList()
{
    return ScriptRuntime::New<System::Collections::Generic::List<T>>();
}
} // namespace

// Sets only the defaults listed here; the other fields keep the values the object was created
// with.
void BoxEntry::ctor()
{
    level = 1;
    specialPrice = 100;
    alternativePrice = 300;
    alternativeLevel = 1;
    candidates = NewShopList<Ref<BoxCandidate>>();
}

namespace
{
// Characters the box object's label leaves out of a plain name.
constexpr const char* kLabelDroppedFragments[] = {" ", "'"};

// Works on its own copy, byte by byte. In the default C locale only ASCII letters change, and the
// bytes of longer UTF-8 characters pass through as they are.
std::string UpperCase(std::string text)
{
    // The cast to unsigned char is needed because toupper is undefined for negative values, which
    // a plain char can hold for non-ASCII bytes.
    for (char& letter : text)
        letter = static_cast<char>(std::toupper(static_cast<unsigned char>(letter)));
    return text;
}
} // namespace

// The figure id must resolve to a definition, since the result is dereferenced at once; NameKey
// and LabelName rely on the same.
Ref<System::String> BoxEntry::FigureName() const
{
    return PlayerDataSources::Current().GetFigure(figureId)->Name;
}

// Meant for entries whose itemId resolves to an item definition, which is dereferenced directly.
Ref<System::String> BoxEntry::ItemName() const
{
    return PlayerDataSources::Current().GetItem(itemId)->Name;
}

// Returns the key itself; no translation takes place here.
Ref<System::String> BoxEntry::NameKey() const
{
    return PlayerDataSources::Current().GetFigure(figureId)->DisplayNameKey;
}

// A display name key wins and is only put in upper case, keeping its spaces and apostrophes.
// Without one the plain name is used with those removed: "Sea Lion's" becomes "SEA LION'S", then
// "SEALION'S", then "SEALIONS".
Ref<System::String> BoxEntry::LabelName() const
{
    Ref<FigureDefinition> figure = PlayerDataSources::Current().GetFigure(figureId);
    const std::string key = System::String::Utf8Of(figure->DisplayNameKey);
    if (!key.empty())
        return System::String::New(UpperCase(key));
    std::string name = UpperCase(System::String::Utf8Of(figure->Name));
    // Each search starts over from the front after an erase, until the fragment is gone. Fragments
    // must not be empty, or the search would never run out of matches.
    for (const char* fragment : kLabelDroppedFragments)
        for (size_t at = name.find(fragment); at != std::string::npos; at = name.find(fragment))
            name.erase(at, std::char_traits<char>::length(fragment));
    return System::String::New(name);
}

// Overwrites an existing entry and does nothing for a null target. The target has to be a
// different entry, because its candidate list is replaced before the source list is read. A field
// added to the class must be added here too, or copies silently lack it.
void BoxEntry::Clone(const Ref<BoxEntry>& target) const
{
    if (target.Get() == nullptr)
        return;
    BoxEntry& copy = *target.Get();
    copy.figureId = figureId;
    copy.level = level;
    copy.coinPrice = coinPrice;
    copy.runTallyPrice = runTallyPrice;
    copy.isItem = isItem;
    copy.kind = kind;
    copy.itemId = itemId;
    copy.accessoryId = accessoryId;
    copy.randomContents = randomContents;
    copy.displayFlag = displayFlag;
    copy.specialPrice = specialPrice;
    copy.hasAlternative = hasAlternative;
    copy.triggerFigureId = triggerFigureId;
    copy.alternativeFigureId = alternativeFigureId;
    copy.alternativePrice = alternativePrice;
    copy.alternativeLevel = alternativeLevel;
    // The copy gets its own list with new candidate objects, so changing one entry's candidates
    // leaves the other's alone. A null source list becomes an empty one.
    copy.candidates = NewShopList<Ref<BoxCandidate>>();
    for (int32_t i = 0; candidates.Get() != nullptr && i < candidates->Count(); ++i)
    {
        const Ref<BoxCandidate>& candidate = (*candidates.Get())[i];
        // Null candidates are left out, so the copied list can be shorter than the source; the
        // order of the rest is kept.
        if (candidate.Get() != nullptr)
            copy.candidates->Add(ScriptRuntime::New<BoxCandidate>(candidate->figureId, candidate->level));
    }
}

// Slot, row and stock each start with an empty list, so children can be added without creating it
// first.
void ShelfSlot::ctor()
{
    boxes = NewShopList<Ref<BoxEntry>>();
}

void ShelfRow::ctor()
{
    slots = NewShopList<Ref<ShelfSlot>>();
}

void ShelfStock::ctor()
{
    rows = NewShopList<Ref<ShelfRow>>();
}

// Texts start empty rather than null, and the kind and unlock task at -1. A shop whose kind was
// never set is therefore what FindByKind(-1) returns.
void ShopEntry::ctor()
{
    stockOverrides = NewShopList<Ref<StockOverride>>();
    layoutPrefabPath = System::String::Empty();
    decorationPrefabPath = System::String::Empty();
    unitPrefabPath = System::String::Empty();
    infoTextKey = System::String::Empty();
    nameTextKey = System::String::Empty();
    kind = -1;
    UnlockTaskId = -1;
    TaskIds = NewShopList<int32_t>();
}

// Picks the enabled override with a stock whose timed event the player has, taking the highest
// priority. On a tie the earlier one stays: with priorities 2, 5 and 5 all unlocked, the second is
// chosen. Returns null when none qualifies.
Ref<StockOverride> ShopEntry::ChooseOverride(const PlayerData& player) const
{
    Ref<StockOverride> chosen;
    // Starting at -1 with a strict comparison means that priority 0 can win, while an override
    // with a negative priority is never chosen.
    int32_t bestPriority = -1;
    for (int32_t i = 0; stockOverrides.Get() != nullptr && i < stockOverrides->Count(); ++i)
    {
        // The entry's own conditions are tested before the player's events are searched; a
        // negative event id rules the override out.
        const Ref<StockOverride>& candidate = (*stockOverrides.Get())[i];
        if (candidate.Get() == nullptr || !candidate->enabled || candidate->stock.Get() == nullptr || candidate->unlockEventId < 0)
            continue;
        if (player.FindTimedEvent(candidate->unlockEventId).Get() == nullptr || candidate->priority <= bestPriority)
            continue;
        bestPriority = candidate->priority;
        chosen = candidate;
    }
    return chosen;
}

void ShopList::ctor()
{
    shops = NewShopList<Ref<ShopEntry>>();
}

// Returns the first match in list order, so of two shops with the same code the later one is never
// found. Null when there is no match.
Ref<ShopEntry> ShopList::FindByCode(int32_t code) const
{
    for (int32_t i = 0; shops.Get() != nullptr && i < shops->Count(); ++i)
        if ((*shops.Get())[i].Get() != nullptr && (*shops.Get())[i]->code == code)
            return (*shops.Get())[i];
    return nullptr;
}

// Same search by kind, again with the first match winning and null for none.
Ref<ShopEntry> ShopList::FindByKind(int32_t kind) const
{
    for (int32_t i = 0; shops.Get() != nullptr && i < shops->Count(); ++i)
        if ((*shops.Get())[i].Get() != nullptr && (*shops.Get())[i]->kind == kind)
            return (*shops.Get())[i];
    return nullptr;
}

// The default pair spacing, 2.4, is half the column spacing, 4.8. The anchors start as an empty
// array and the unhinged slots as an empty list, so neither is null.
void ShelfLayout::ctor()
{
    columnSpacing = 4.8f;
    depth = 1.0f;
    pairSpacing = 2.4f;
    levelHeight = 2.4f;
    topHeight = 3.87f;
    frontOffset = -0.6f;
    stackStep = -0.95f;
    hingedBoxes = true;
    slotsPerColumn = 6;
    slotAnchors = ScriptRuntime::NewArray<Ref<NuvroEngine::Transform>>(0);
    unhingedSlots = NewShopList<int32_t>();
}
} // namespace Game::Figures::Shop

// In these registrations the classes based on plain Object carry the serializable flag, and those
// based on ScriptableObject do without it.
NUVRO_SCRIPT_CLASS(Game::Figures::Shop::BoxCandidate, ScriptRuntime::Object, "Game.Shop.dll", "Game.Figures.Shop", "BoxCandidate")
{
    using Game::Figures::Shop::BoxCandidate;
    c.Flags(ScriptRuntime::kClassSerializable);
    c.Field("figureId", &BoxCandidate::figureId);
    c.Field("level", &BoxCandidate::level);
    // The cast selects the constructor without arguments; Clone also builds candidates from an id
    // and a level, so the bare name would be ambiguous.
    c.Method("ctor", static_cast<void (BoxCandidate::*)()>(&BoxCandidate::ctor));
}

// Registers the same fields that Clone copies, so a new field belongs in both places.
NUVRO_SCRIPT_CLASS(Game::Figures::Shop::BoxEntry, ScriptRuntime::Object, "Game.Shop.dll", "Game.Figures.Shop", "BoxEntry")
{
    using Game::Figures::Shop::BoxEntry;
    c.Flags(ScriptRuntime::kClassSerializable);
    c.Field("figureId", &BoxEntry::figureId);
    c.Field("level", &BoxEntry::level);
    c.Field("coinPrice", &BoxEntry::coinPrice);
    c.Field("runTallyPrice", &BoxEntry::runTallyPrice);
    c.Field("isItem", &BoxEntry::isItem);
    c.Field("kind", &BoxEntry::kind);
    c.Field("itemId", &BoxEntry::itemId);
    c.Field("accessoryId", &BoxEntry::accessoryId);
    c.Field("randomContents", &BoxEntry::randomContents);
    c.Field("displayFlag", &BoxEntry::displayFlag);
    c.Field("specialPrice", &BoxEntry::specialPrice);
    c.Field("hasAlternative", &BoxEntry::hasAlternative);
    c.Field("triggerFigureId", &BoxEntry::triggerFigureId);
    c.Field("alternativeFigureId", &BoxEntry::alternativeFigureId);
    c.Field("alternativePrice", &BoxEntry::alternativePrice);
    c.Field("alternativeLevel", &BoxEntry::alternativeLevel);
    c.Field("candidates", &BoxEntry::candidates);
    c.Method("ctor", &BoxEntry::ctor);
    c.Method("Clone", &BoxEntry::Clone);
}

NUVRO_SCRIPT_CLASS(Game::Figures::Shop::ShelfSlot, ScriptRuntime::Object, "Game.Shop.dll", "Game.Figures.Shop", "ShelfSlot")
{
    using Game::Figures::Shop::ShelfSlot;
    c.Flags(ScriptRuntime::kClassSerializable);
    c.Field("boxes", &ShelfSlot::boxes);
    c.Method("ctor", &ShelfSlot::ctor);
}

NUVRO_SCRIPT_CLASS(Game::Figures::Shop::ShelfRow, ScriptRuntime::Object, "Game.Shop.dll", "Game.Figures.Shop", "ShelfRow")
{
    using Game::Figures::Shop::ShelfRow;
    c.Flags(ScriptRuntime::kClassSerializable);
    c.Field("slots", &ShelfRow::slots);
    c.Field("unitChildSlots", &ShelfRow::unitChildSlots);
    c.Method("ctor", &ShelfRow::ctor);
}

NUVRO_SCRIPT_CLASS(Game::Figures::Shop::ShelfStock, NuvroEngine::ScriptableObject, "Game.Shop.dll", "Game.Figures.Shop", "ShelfStock")
{
    using Game::Figures::Shop::ShelfStock;
    c.Field("rows", &ShelfStock::rows);
    c.Method("ctor", &ShelfStock::ctor);
}

NUVRO_SCRIPT_CLASS(Game::Figures::Shop::StockOverride, ScriptRuntime::Object, "Game.Shop.dll", "Game.Figures.Shop", "StockOverride")
{
    using Game::Figures::Shop::StockOverride;
    c.Flags(ScriptRuntime::kClassSerializable);
    c.Field("stock", &StockOverride::stock);
    c.Field("enabled", &StockOverride::enabled);
    c.Field("unlockEventId", &StockOverride::unlockEventId);
    c.Field("priority", &StockOverride::priority);
    c.Method("ctor", &StockOverride::ctor);
}

// The string names are what scripts see, and their case is mixed: RequiresTask, UnlockTaskId and
// TaskIds begin with a capital, the other fields do not. ChooseOverride is not registered and is
// reached from native code.
NUVRO_SCRIPT_CLASS(Game::Figures::Shop::ShopEntry, NuvroEngine::ScriptableObject, "Game.Shop.dll", "Game.Figures.Shop", "ShopEntry")
{
    using Game::Figures::Shop::ShopEntry;
    c.Field("code", &ShopEntry::code);
    c.Field("defaultStock", &ShopEntry::defaultStock);
    c.Field("stockOverrides", &ShopEntry::stockOverrides);
    c.Field("layoutPrefabPath", &ShopEntry::layoutPrefabPath);
    c.Field("decorationPrefabPath", &ShopEntry::decorationPrefabPath);
    c.Field("unitPrefabPath", &ShopEntry::unitPrefabPath);
    c.Field("infoTextKey", &ShopEntry::infoTextKey);
    c.Field("nameTextKey", &ShopEntry::nameTextKey);
    c.Field("kind", &ShopEntry::kind);
    c.Field("RequiresTask", &ShopEntry::RequiresTask);
    c.Field("UnlockTaskId", &ShopEntry::UnlockTaskId);
    c.Field("TaskIds", &ShopEntry::TaskIds);
    c.Method("ctor", &ShopEntry::ctor);
    c.Method("get_Kind", &ShopEntry::get_Kind);
    c.Method("get_InfoTextKey", &ShopEntry::get_InfoTextKey);
    c.Method("get_NameTextKey", &ShopEntry::get_NameTextKey);
}

NUVRO_SCRIPT_CLASS(Game::Figures::Shop::ShopList, NuvroEngine::ScriptableObject, "Game.Shop.dll", "Game.Figures.Shop", "ShopList")
{
    using Game::Figures::Shop::ShopList;
    c.Field("shops", &ShopList::shops);
    c.Method("ctor", &ShopList::ctor);
    c.Method("FindByCode", &ShopList::FindByCode);
    c.Method("FindByKind", &ShopList::FindByKind);
}

// Every field the constructor sets is registered here, so a new layout value needs both a default
// there and an entry in this block.
NUVRO_SCRIPT_CLASS(Game::Figures::Shop::ShelfLayout, ScriptRuntime::Object, "Game.Shop.dll", "Game.Figures.Shop", "ShelfLayout")
{
    using Game::Figures::Shop::ShelfLayout;
    c.Flags(ScriptRuntime::kClassSerializable);
    c.Field("columnSpacing", &ShelfLayout::columnSpacing);
    c.Field("depth", &ShelfLayout::depth);
    c.Field("pairSpacing", &ShelfLayout::pairSpacing);
    c.Field("levelHeight", &ShelfLayout::levelHeight);
    c.Field("topHeight", &ShelfLayout::topHeight);
    c.Field("frontOffset", &ShelfLayout::frontOffset);
    c.Field("stackStep", &ShelfLayout::stackStep);
    c.Field("hingedBoxes", &ShelfLayout::hingedBoxes);
    c.Field("slotsPerColumn", &ShelfLayout::slotsPerColumn);
    c.Field("slotAnchors", &ShelfLayout::slotAnchors);
    c.Field("unhingedSlots", &ShelfLayout::unhingedSlots);
    c.Method("ctor", &ShelfLayout::ctor);
}
