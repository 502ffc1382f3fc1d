// Shelf building: the stock's rows become columns of shelf units, each slot a stack of
// boxes front to back, every box made from its prefab with a copy of its stock record.
// Blind boxes get their contents drawn now; boxes sold before (a shop record of the stock
// holds their key) stay off the shelves, and the boxes behind them keep their places.

#include <string>

#include "Game/Figures/IdleBob.h"
#include "Game/Figures/PlayerData.h"
#include "Game/Figures/PlayerDataSources.h"
#include "Game/Figures/Shop/BlindBoxShelves.h"
#include "Game/Figures/Shop/FigureBox.h"
#include "Game/Figures/Shop/ShopServices.h"
#include "Game/Items/TraitItem.h"
#include "ScriptApi/CoreModule/Debug.h"
#include "ScriptApi/CoreModule/Random.h"
#include "ScriptApi/CoreModule/Resources.h"
#include "ScriptApi/CoreModule/Transform.h"
#include "ScriptApi/PhysicsModule/Rigidbody.h"

namespace Game::Figures::Shop
{
using NuvroEngine::GameObject;
using NuvroEngine::Quaternion;
using NuvroEngine::Transform;
using NuvroEngine::Vector3;
using ScriptRuntime::Ref;

namespace
{
// Added to the x of a shifted unit and also of the boxes hung in it, so both have to use this one
// value or the boxes drift off their unit.
constexpr float kShiftedColumnOffset = 10.2f;
constexpr Vector3 kSpecialMarkerPosition{0.1f, -3.75f, 0.033f};
constexpr Vector3 kSpecialMarkerScale{6.0f, 6.0f, 6.0f};
constexpr Vector3 kSlotMarkerPosition{-0.053f, 0.109f, -0.045f};
// Replaces only the height of the slot marker for shop code 8; x and z stay those of
// kSlotMarkerPosition.
constexpr float kSlotMarkerHeightCode8 = 0.1148f;
constexpr float kFloorDrop = 2.0f;
constexpr Vector3 kFloorSize{1.5f, 0.1f, 1.5f};
constexpr float kBobDuration = 1.0f;
constexpr float kBobDistance = 0.1f;

// Read anew on each call because ChooseLayout can change the code halfway through a build. Calls
// made after it see the code of the shop it picked.
int32_t ShopCode()
{
    return BlindBoxShelves::Context()->ShopCode;
}

// Only a text of zero length counts as unset. A path made of blanks is taken as set and is then
// expected to load.
bool IsEmpty(const Ref<System::String>& text)
{
    return System::String::Utf8Of(text).empty();
}

void LogError(const std::string& text)
{
    NuvroEngine::Debug::LogError(System::String::New(text));
}

// The prefab at the path, or none with an error: a path that is set has to load.
Ref<GameObject> LoadPrefab(const Ref<System::String>& path)
{
    Ref<GameObject> prefab = NuvroEngine::Resources::Load<GameObject>(path);
    if (prefab.Get() == nullptr)
        LogError(BlindBoxShelves::kMissingPrefabError + System::String::Utf8Of(path));
    return prefab;
}

Ref<GameObject> Instantiated(const Ref<GameObject>& prefab)
{
    return NuvroEngine::Object::Instantiate(prefab);
}

// Looks at direct children only, compares the whole name with case, and returns the first match in
// child order, or null when there is none.
Ref<Transform> ChildNamed(const Ref<Transform>& parent, const char* name)
{
    for (int32_t i = 0; i < parent->childCount(); ++i)
    {
        Ref<Transform> child = parent->GetChild(i);
        if (System::String::Utf8Of(child->gameObject()->name()) == name)
            return child;
    }
    return nullptr;
}

// The stacks of codes 3 (two shifted columns) and 12 (one column id for the lower slots).
bool ShiftedColumn(int32_t column)
{
    // Takes the row index in the stock, not the id from ColumnId: under code 3 the rows 2 and 3
    // move, although their ids are 3 and 4.
    return ShopCode() == 3 && (column == 2 || column == 3);
}

// For these codes the scene offers no holder, so the shop's own layout prefab has to supply one;
// otherwise ChooseLayout ends with kNoLayoutError.
bool HasNoLayoutOfItsOwn(int32_t code)
{
    switch (code)
    {
    case 3:
    case 5:
    case 7:
    case 10:
    case 12:
    case 14:
    case 15:
        return true;
    default:
        return false;
    }
}
} // namespace

// The id goes into the sold keys and onto the box, while positions are still worked out from the
// plain row index. Code 3 skips id 2, so rows 0, 1, 2, 3 become 0, 1, 3, 4. Under code 12 slots 4
// and up answer 2 whatever their row.
int32_t BlindBoxShelves::ColumnId(int32_t column, int32_t slot)
{
    const int32_t code = ShopCode();
    if (code == 3 && column >= 2)
        return column + 1;
    if (code == 12 && slot >= 4)
        return 2;
    return column;
}

// The stack position counts from 1, front box first: the second box in slot 0 of column 0 has the
// key 0_0_2. Whoever records a sale must build the key with the same column id and the same
// counting, or the box comes back on the next build.
std::string BlindBoxShelves::SoldBoxKey(int32_t columnId, int32_t slot, int32_t stackPosition)
{
    return std::to_string(columnId) + kSoldKeySeparator + std::to_string(slot) + kSoldKeySeparator + std::to_string(stackPosition);
}

// Draws with replacement and stops at the first candidate that fulfils no open mission. If every
// draw up to kMostContentDraws does fulfil one, the last draw stands, so a wanted figure is made
// rarer but not impossible. The entry is overwritten, so callers pass a copy and not the stock's
// record.
void BlindBoxShelves::RollContents(BoxEntry& entry)
{
    // Without candidates the entry keeps the figure and level it was authored with.
    if (entry.candidates.Get() == nullptr || entry.candidates->Count() == 0)
        return;
    Ref<BoxCandidate> drawn;
    for (int32_t draw = 0; draw < kMostContentDraws; ++draw)
    {
        drawn = (*entry.candidates.Get())[NuvroEngine::Random::Range(0, entry.candidates->Count())];
        if (!ShopServices::Current().FigureFulfilsOpenMission(drawn->figureId, drawn->level))
            break;
    }
    entry.figureId = drawn->figureId;
    entry.level = drawn->level;
}

// Runs in a fixed order: stock, layout, column count, decoration, then the columns from left to
// right. Boxes are appended to shelfBoxes and shelfBoxComponents without clearing them, so a
// rebuild needs both lists emptied first. A failure returns at once and leaves whatever was
// already made in the scene.
void BlindBoxShelves::BuildShelves()
{
    Ref<ShopContext> context = Context();
    // A stock already set in the context wins; the default is loaded only when there is none, and
    // is then kept in the context for later builds.
    if (context->ShelfStock.Get() == nullptr)
        context->ShelfStock = NuvroEngine::Resources::Load<Game::Figures::Shop::ShelfStock>(System::String::New(kDefaultStockPath));
    if (context->ShelfStock.Get() == nullptr)
        return;
    columnCount = context->ShelfStock->rows->Count();
    // Has to come before the code checks below, since it may set the shop code, and before
    // BuildColumn, which reads the layout without a null check.
    if (!ChooseLayout())
        return;
    // Leaves room for the skipped id 2: four rows give a count of 5, which matches the highest id,
    // 4.
    if (ShopCode() == 3)
        ++columnCount;
    // These codes report three columns however many rows the stock has.
    if (ShopCode() == 12 || ShopCode() == 20)
        columnCount = 3;

    const Ref<System::String>& decoration = context->CurrentShop->decorationPrefabPath;
    if (!IsEmpty(decoration))
    {
        Ref<GameObject> prefab = LoadPrefab(decoration);
        if (prefab.Get() == nullptr)
            return;
        Instantiated(prefab);
    }
    // Goes by the stock's rows and not by columnCount, which can differ: code 12 with five rows
    // builds all five while the count says 3.
    for (int32_t column = 0; column < context->ShelfStock->rows->Count(); ++column)
        if (!BuildColumn(column))
            return;
}

// Settles the shop first, then the code, then the holder. The scene's holder for the code is only
// a fallback, because a holder on the shop's own prefab replaces it. Returns false, with an error
// logged, when any of the three can't be settled.
bool BlindBoxShelves::ChooseLayout()
{
    Ref<ShopContext> context = Context();
    // The code is copied from the shop only when the shop is looked up here. With a shop already
    // in the context, the context's code is used as it stands.
    if (context->CurrentShop.Get() == nullptr)
    {
        Ref<ShopList> shops = ShopServices::Current().Shops();
        if (shops.Get() != nullptr)
            context->CurrentShop = useShopIdLayout ? shops->FindByCode(shopId) : shops->FindByKind(0);
        if (context->CurrentShop.Get() == nullptr)
        {
            LogError(kNoShopError);
            return false;
        }
        context->ShopCode = context->CurrentShop->code;
    }
    const int32_t code = context->ShopCode;
    if (code < 0 || code > kHighestShopCode)
    {
        LogError(kShopCodeError + std::to_string(code));
        return false;
    }
    Ref<ShelfLayoutHolder> holder;
    if (code == 1)
        holder = layoutCode1;
    else if (code == 6)
        holder = layoutCode6;
    else if (code == 8)
        holder = layoutCode8;
    else if (!HasNoLayoutOfItsOwn(code))
        holder = defaultLayout;

    const Ref<System::String>& layoutPath = context->CurrentShop->layoutPrefabPath;
    if (!IsEmpty(layoutPath))
    {
        // The one path allowed not to load: the scene's layouts answer then.
        Ref<GameObject> prefab = NuvroEngine::Resources::Load<GameObject>(layoutPath);
        if (prefab.Get() != nullptr)
        {
            Ref<ShelfLayoutHolder> own = Instantiated(prefab)->GetComponent<ShelfLayoutHolder>();
            // A prefab that loads but carries no holder leaves the scene's choice in place.
            if (own.Get() != nullptr)
                holder = own;
        }
    }
    if (holder.Get() == nullptr)
    {
        LogError(kNoLayoutError + std::to_string(code));
        return false;
    }
    holder->gameObject()->SetActive(true);
    layout = holder->layout;
    return true;
}

// A row is built in one of two ways. Without unitChildSlots the unit shows one of its pieces and
// the boxes hang on it in pairs; with it the boxes stand in the unit's own slot container, which
// is passed on as slotParent. Without a unit path the boxes are placed with no unit around them.
bool BlindBoxShelves::BuildColumn(int32_t column)
{
    Ref<ShopContext> context = Context();
    auto& rows = *context->ShelfStock->rows.Get();
    const Ref<ShelfRow>& row = rows[column];
    const Ref<System::String>& unitPath = context->CurrentShop->unitPrefabPath;
    Ref<Transform> slotParent;
    if (!IsEmpty(unitPath))
    {
        Ref<GameObject> prefab = LoadPrefab(unitPath);
        if (prefab.Get() == nullptr)
            return false;
        Ref<GameObject> unit = Instantiated(prefab);
        Ref<Transform> unitTransform = unit->transform();
        if (!row->unitChildSlots)
        {
            const int32_t last = rows.Count() - 1;
            const char* piece = kUnitMiddlePiece;
            bool special = false;
            // A run of hanging rows is closed off wherever it meets a unitChildSlots row. With
            // rows hanging, hanging, child slots, hanging, hanging the pieces are start, end,
            // none, start, end. Start is tested first, so a run of one row shows the start piece.
            // The index tests in front keep the neighbour lookups within the rows.
            if (column == 0 || rows[column - 1]->unitChildSlots)
                piece = kUnitStartPiece;
            else if (column == last || rows[column + 1]->unitChildSlots)
                piece = kUnitEndPiece;
            else if (ShopCode() == 11 && column == 2 && columnCount == 5)
            {
                piece = kUnitSpecialMiddlePiece;
                special = true;
            }
            if (Ref<Transform> shown = ChildNamed(unitTransform, piece); shown.Get() != nullptr)
                shown->gameObject()->SetActive(true);
            if (special)
            {
                // Judged by the stock as authored: sold boxes still count.
                bool allEmpty = true;
                for (int32_t slot = 0; slot < row->slots->Count(); ++slot)
                    allEmpty = allEmpty && (*row->slots.Get())[slot]->boxes->Count() == 0;
                if (allEmpty)
                {
                    Ref<GameObject> markerPrefab = LoadPrefab(System::String::New(kEmptySlotMarkerPath));
                    if (markerPrefab.Get() == nullptr)
                        return false;
                    Ref<Transform> marker = Instantiated(markerPrefab)->transform();
                    marker->SetParent(unitTransform, false);
                    marker->set_localPosition(kSpecialMarkerPosition);
                    marker->set_localScale(kSpecialMarkerScale);
                }
            }
            const float x = layout->columnSpacing * static_cast<float>(column) + (ShiftedColumn(column) ? kShiftedColumnOffset : 0.0f);
            // The world position is set before parenting, and the true argument keeps it, so the
            // shelf root's own place does not move the unit.
            unitTransform->set_position({x, 0.0f, layout->depth});
            unitTransform->SetParent(shelfRoot->transform(), true);
        }
        else
        {
            for (int32_t i = 0; i < unitTransform->childCount(); ++i)
            {
                Ref<Transform> child = unitTransform->GetChild(i);
                const std::string name = System::String::Utf8Of(child->gameObject()->name());
                if (name == kSlotContainerName)
                {
                    child->gameObject()->SetActive(true);
                    slotParent = child;
                }
                else if (name == kPanelName)
                    child->gameObject()->SetActive(false);
            }
            // This unit takes no code 3 shift, and neither do the boxes standing in it, which use
            // the plain column x.
            unitTransform->set_position({layout->columnSpacing * static_cast<float>(column), 0.0f, layout->depth});
        }
    }
    // Stock slots beyond the layout's count are left unbuilt.
    const int32_t slots = std::min(layout->slotsPerColumn, row->slots->Count());
    for (int32_t slot = 0; slot < slots; ++slot)
        if (!PlaceStack(column, slot, slotParent))
            return false;
    return true;
}

bool BlindBoxShelves::PlaceStack(int32_t column, int32_t slot, const Ref<Transform>& slotParent)
{
    Ref<ShopContext> context = Context();
    const Ref<ShelfRow>& row = (*context->ShelfStock->rows.Get())[column];
    const Ref<ShelfSlot>& stack = (*row->slots.Get())[slot];
    // Even slots go left and odd ones right of the column's middle: with a pair spacing of 2.4
    // that is -1.2 and +1.2.
    const float pairOffset = (slot % 2 == 0 ? -0.5f : 0.5f) * layout->pairSpacing + (ShiftedColumn(column) ? kShiftedColumnOffset : 0.0f);
    // Only a slot stocked with nothing gets the marker; one whose boxes are all sold does not.
    if (row->unitChildSlots && stack->boxes->Count() == 0)
    {
        Ref<GameObject> markerPrefab = LoadPrefab(System::String::New(kEmptySlotMarkerPath));
        if (markerPrefab.Get() == nullptr)
            return false;
        Ref<Transform> marker = Instantiated(markerPrefab)->transform();
        if (slotParent.Get() != nullptr)
            marker->SetParent(slotParent, false);
        Vector3 at = kSlotMarkerPosition;
        if (ShopCode() == 8)
            at.y = kSlotMarkerHeightCode8;
        marker->set_localPosition(at);
    }

    // Accessories the player has are left out before positions are counted.
    Ref<PlayerData> player = PlayerData::Instance();
    std::vector<Ref<BoxEntry>> boxes;
    for (int32_t i = 0; i < stack->boxes->Count(); ++i)
    {
        const Ref<BoxEntry>& entry = (*stack->boxes.Get())[i];
        if (!(entry->kind == static_cast<int32_t>(FigureBoxKind::Accessory) && player->HasLoadoutItem(entry->accessoryId)))
            boxes.push_back(entry);
    }

    const std::string recordKey = System::String::Utf8Of(context->ShelfStock->name());
    const int32_t columnId = ColumnId(column, slot);
    const float spacing = layout->columnSpacing;
    const float columnX = spacing * static_cast<float>(column);
    for (int32_t position = 0; position < static_cast<int32_t>(boxes.size()); ++position)
    {
        // The clone keeps drawn contents and alternatives out of the stock. A sold box is skipped
        // only after its position has been used up, which leaves the gap.
        Ref<BoxEntry> entry = ScriptRuntime::New<BoxEntry>();
        boxes[position]->Clone(entry);
        if (player->HasShopRecordValue(recordKey, SoldBoxKey(columnId, slot, position + 1)))
            continue;

        const float stackZ = layout->stackStep * static_cast<float>(position);
        // Integer division puts two slots on a level: slot 3 is on level 1, so a top of 3.87 and a
        // level height of 2.4 give 1.47.
        Vector3 at{pairOffset + columnX, layout->topHeight - layout->levelHeight * static_cast<float>(slot / 2), layout->depth + layout->frontOffset + stackZ};
        Quaternion rotation = Quaternion::identity();
        if (row->unitChildSlots)
        {
            at = {columnX, 0.0f, layout->depth + layout->frontOffset + stackZ};
            // Each standing box gets its own collider floor below it, at the same x and z.
            Ref<GameObject> floor = ScriptRuntime::New<GameObject>(System::String::New(kBoxFloorName));
            floor->transform()->set_position({at.x, at.y - kFloorDrop, at.z});
            floor->AddComponent<NuvroEngine::BoxCollider>()->set_size(kFloorSize);
        }
        else if (layout->slotAnchors.Get() != nullptr && layout->slotAnchors->Length() > 0)
        {
            if (slot < layout->slotAnchors->Length())
            {
                const Ref<Transform>& anchor = (*layout->slotAnchors.Get())[slot];
                const Vector3 anchorAt = anchor->position();
                // The anchor replaces the pair and level arithmetic as well as the depth; only the
                // column's x and the stack's z are added to it.
                at = {columnX + anchorAt.x, anchorAt.y, stackZ + anchorAt.z};
                rotation = anchor->localRotation();
            }
            else
                LogError(kSlotAnchorError + std::to_string(slot));
        }

        Ref<FigureBox> box = MakeBox(entry);
        if (box.Get() == nullptr)
            return false;
        if (ShopCode() == 12 || ShopCode() == 20)
        {
            if (box->animatedPart.Get() != nullptr)
            {
                Ref<IdleBob> bob = box->animatedPart->AddComponent<IdleBob>();
                bob->bobDuration = kBobDuration;
                bob->bobDistance = kBobDistance;
            }
        }
        box->columnId = columnId;
        box->slotIndex = slot;
        box->stackPosition = position + 1;
        box->inUnitSlot = row->unitChildSlots;
        box->hookPosition = at;
        if (row->unitChildSlots && slotParent.Get() != nullptr)
        {
            // Searched from the last child back, so the last name containing kLidName wins. All
            // boxes of the stack share that lid.
            for (int32_t i = slotParent->childCount() - 1; i >= 0; --i)
            {
                Ref<Transform> child = slotParent->GetChild(i);
                if (System::String::Utf8Of(child->gameObject()->name()).find(kLidName) != std::string::npos)
                {
                    box->lid = child->gameObject();
                    break;
                }
            }
        }
        bool unhinged = false;
        // The list of unhinged slots applies to figure boxes alone; items and accessories follow
        // hingedBoxes.
        if (box->kind == FigureBoxKind::Figure && layout->unhingedSlots.Get() != nullptr)
            unhinged = layout->unhingedSlots->Contains(slot);
        box->hangsOnHook = layout->hingedBoxes && !unhinged;

        Ref<Transform> boxTransform = box->transform();
        boxTransform->set_position(at);
        boxTransform->set_localRotation(rotation);
        boxTransform->SetParent(shelfRoot->transform(), true);
        // Both lists grow together, so one index means the same box in each.
        shelfBoxes->Add(box->gameObject());
        shelfBoxComponents->Add(box);
    }
    return true;
}

// The entry must be the caller's own copy: for figures it is kept by the box and its contents are
// changed here. The item flag beats the kind, so a record of another kind with isItem set still
// becomes an item box.
Ref<FigureBox> BlindBoxShelves::MakeBox(const Ref<BoxEntry>& entry)
{
    Ref<PlayerData> player = PlayerData::Instance();
    if (entry->kind == static_cast<int32_t>(FigureBoxKind::Item) || entry->isItem)
    {
        Ref<FigureBox> box = Instantiated(itemBoxPrefab)->GetComponent<FigureBox>();
        box->kind = FigureBoxKind::Item;
        box->entry = entry;
        box->displayedItem = NuvroEngine::CastTo<Game::Items::TraitItem>(PlayerDataSources::Current().GetItem(entry->itemId).Get());
        return box;
    }
    if (entry->kind == static_cast<int32_t>(FigureBoxKind::Accessory))
    {
        Ref<FigureBox> box = Instantiated(accessoryBoxPrefab)->GetComponent<FigureBox>();
        box->kind = FigureBoxKind::Accessory;
        // The accessory box keeps the record of its prefab and takes only the accessory.
        if (box->entry.Get() == nullptr)
            box->entry = ScriptRuntime::New<BoxEntry>();
        box->entry->accessoryId = entry->accessoryId;
        return box;
    }
    Ref<FigureBox> box = Instantiated(boxPrefab)->GetComponent<FigureBox>();
    box->kind = FigureBoxKind::Figure;
    box->entry = entry;
    box->isBlindBox = entry->randomContents;
    box->artFlag = entry->displayFlag;
    // A triggered alternative comes before the draw, so such a box is not rolled and takes no
    // special price here, though isBlindBox still follows the record.
    if (entry->hasAlternative && player->IsDiscovered(entry->triggerFigureId))
    {
        entry->figureId = entry->alternativeFigureId;
        entry->level = entry->alternativeLevel;
        box->alternativeApplied = true;
    }
    else if (entry->randomContents)
    {
        // The box already holds this same record, so the drawn figure shows through box->entry.
        RollContents(*entry.Get());
        box->specialPrice = entry->specialPrice;
    }
    return box;
}
} // namespace Game::Figures::Shop
