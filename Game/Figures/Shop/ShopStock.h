#pragma once
// The authored data of the blind-box shops: the shop list with one entry per shop, the
// stocks (columns of slots of box records), the candidate contents of a blind box, the
// stock overrides a timed event unlocks, and the spacing of a shelf layout. The shelves
// read it and never write it back: a placed box works on its own copy of a box record.

#include <cstdint>

#include "Platform/ScriptRuntime/ScriptCollections.h"
#include "Platform/ScriptRuntime/ScriptCorlib.h"
#include "ScriptApi/CoreModule/EngineObjects.h"
#include "ScriptApi/CoreModule/Transform.h"

namespace Game::Figures
{
class PlayerData;
}

namespace Game::Figures::Shop
{
template<typename T>
using RefList = ScriptRuntime::Ref<System::Collections::Generic::List<T>>;

// One possible content of a blind box.
class BoxCandidate : public ScriptRuntime::Object
{
public:
    void ctor() {}
    void ctor(int32_t figure, int32_t figureLevel)
    {
        figureId = figure;
        level = figureLevel;
    }

    int32_t figureId;
    int32_t level;
};

// One box of a stock. Kinds: 0 figure box, 1 item box, 2 accessory box.
class BoxEntry : public ScriptRuntime::Object
{
public:
    // Figure 0 at level 1, blind-box price 100, alternative price 300 at level 1, no
    // candidates.
    void ctor();
    // Copies every field into the target; the target gets a new candidates list of new
    // candidates, so the source stays as it was.
    void Clone(const ScriptRuntime::Ref<BoxEntry>& target) const;
    // The names of the entry's figure (or item) in the figure catalogue (or the item
    // catalogue), looked up on every call.
    ScriptRuntime::Ref<System::String> FigureName() const;
    ScriptRuntime::Ref<System::String> ItemName() const;
    ScriptRuntime::Ref<System::String> NameKey() const;
    // The figure's name as the box object's name carries it: the name key in upper case,
    // or without one the plain name in upper case without spaces and apostrophes.
    ScriptRuntime::Ref<System::String> LabelName() const;

    int32_t figureId;
    int32_t level;
    int32_t coinPrice;
    int32_t runTallyPrice;
    bool isItem;
    int32_t kind;
    int32_t itemId;
    int32_t accessoryId;
    bool randomContents;
    bool displayFlag;
    int32_t specialPrice;
    bool hasAlternative;
    int32_t triggerFigureId;
    int32_t alternativeFigureId;
    int32_t alternativePrice;
    int32_t alternativeLevel;
    RefList<ScriptRuntime::Ref<BoxCandidate>> candidates;
};

// The boxes of one slot, front first.
class ShelfSlot : public ScriptRuntime::Object
{
public:
    void ctor();

    RefList<ScriptRuntime::Ref<BoxEntry>> boxes;
};

// One column of the shelves: its slots, top left first; unitChildSlots: the boxes stand
// in a unit's slots instead of hanging on hooks.
class ShelfRow : public ScriptRuntime::Object
{
public:
    void ctor();

    RefList<ScriptRuntime::Ref<ShelfSlot>> slots;
    bool unitChildSlots;
};

// What stands on the shelves: one column per row, left to right.
class ShelfStock : public NuvroEngine::ScriptableObject
{
public:
    void ctor();

    RefList<ScriptRuntime::Ref<ShelfRow>> rows;
};

// A stock that replaces a shop's default once its timed event was started.
class StockOverride : public ScriptRuntime::Object
{
public:
    void ctor() { unlockEventId = -1; }

    ScriptRuntime::Ref<ShelfStock> stock;
    bool enabled;
    // A timed event id; negative: never unlocked.
    int32_t unlockEventId;
    int32_t priority;
};

class ShopEntry : public NuvroEngine::ScriptableObject
{
public:
    // Empty texts, no overrides, kind -1, no unlock task (-1) and no map tasks.
    void ctor();

    int32_t get_Kind() const { return kind; }
    const ScriptRuntime::Ref<System::String>& get_InfoTextKey() const { return infoTextKey; }
    const ScriptRuntime::Ref<System::String>& get_NameTextKey() const { return nameTextKey; }
    // The override that applies for the player: among the enabled ones with a stock and
    // a started timed event, the first of the strictly highest priority above -1; none
    // when none qualifies.
    ScriptRuntime::Ref<StockOverride> ChooseOverride(const PlayerData& player) const;

    int32_t code;
    ScriptRuntime::Ref<ShelfStock> defaultStock;
    RefList<ScriptRuntime::Ref<StockOverride>> stockOverrides;
    ScriptRuntime::Ref<System::String> layoutPrefabPath;
    ScriptRuntime::Ref<System::String> decorationPrefabPath;
    ScriptRuntime::Ref<System::String> unitPrefabPath;
    ScriptRuntime::Ref<System::String> infoTextKey;
    ScriptRuntime::Ref<System::String> nameTextKey;
    int32_t kind;
    // What the district map's marker of the shop's building reads: the building stays
    // locked until the task of UnlockTaskId was taken (when RequiresTask is set), and the
    // timed map tasks run at the shop.
    bool RequiresTask;
    int32_t UnlockTaskId;
    RefList<int32_t> TaskIds;
};

class ShopList : public NuvroEngine::ScriptableObject
{
public:
    void ctor();

    // The first shop of the code, or none.
    ScriptRuntime::Ref<ShopEntry> FindByCode(int32_t code) const;
    // The first shop of the kind, or none; kind 0 is the default shop.
    ScriptRuntime::Ref<ShopEntry> FindByKind(int32_t kind) const;

    RefList<ScriptRuntime::Ref<ShopEntry>> shops;
};

// The spacing of a shelf layout.
class ShelfLayout : public ScriptRuntime::Object
{
public:
    // 4.8 between columns, depth 1, pairs 2.4 apart, levels 2.4 apart, the top level at
    // 3.87, the front box at -0.6 and each box behind it 0.95 further back, hinged boxes,
    // at most 6 slots a column, no anchors.
    void ctor();

    float columnSpacing;
    float depth;
    float pairSpacing;
    float levelHeight;
    float topHeight;
    float frontOffset;
    float stackStep;
    bool hingedBoxes;
    int32_t slotsPerColumn;
    ScriptRuntime::Ref<ScriptRuntime::Array<ScriptRuntime::Ref<NuvroEngine::Transform>>> slotAnchors;
    RefList<int32_t> unhingedSlots;
};
} // namespace Game::Figures::Shop
