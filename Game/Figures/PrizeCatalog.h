#pragma once
// The prizes a battle can hand out: the catalog of prize entries (found by id, first in list
// order) and the battle prize, the static hand-over of one entry from the screen that starts
// a battle to the battle's end.

#include <cstdint>
#include <vector>

#include "Platform/ScriptRuntime/ScriptCollections.h"
#include "Platform/ScriptRuntime/ScriptCorlib.h"
#include "ScriptApi/CoreModule/EngineObjects.h"

namespace Game::Figures
{
class PrizeEntry : public ScriptRuntime::Object
{
public:
    void ctor();

    int32_t get_Value() const { return Value; }
    const ScriptRuntime::Ref<NuvroEngine::Object>& get_Asset() const { return Asset; }

    int32_t Id;
    int32_t Value;
    // The icon's sprite name.
    ScriptRuntime::Ref<System::String> SpriteName;
    ScriptRuntime::Ref<NuvroEngine::Object> Asset;
};

class PrizeCatalog : public NuvroEngine::ScriptableObject
{
public:
    using EntryList = System::Collections::Generic::List<ScriptRuntime::Ref<PrizeEntry>>;

    void ctor();

    // The first entry with the id, or none.
    ScriptRuntime::Ref<PrizeEntry> GetById(int32_t id) const;
    // The entry of each id, in order; none in the place of an unknown id.
    std::vector<ScriptRuntime::Ref<PrizeEntry>> GetByIds(const std::vector<int32_t>& ids) const;

    ScriptRuntime::Ref<EntryList> Entries;
};

// What the battle's end hands out: with IsArmed set the entry's prize, which with
// IsFromTower set it first draws again among the tower floor's prizes.
class BattlePrize
{
public:
    static bool HasPrize();
    static void SetHasPrize(bool value);
    static int32_t Value();
    static void SetValue(int32_t value);
    static ScriptRuntime::Ref<PrizeEntry> Entry();
    static void SetEntry(ScriptRuntime::Ref<PrizeEntry> entry);
    static ScriptRuntime::Ref<NuvroEngine::Object> Asset();
    static void SetAsset(ScriptRuntime::Ref<NuvroEngine::Object> asset);
    static bool IsArmed();
    static void SetIsArmed(bool value);
    static bool IsFromTower();
    static void SetIsFromTower(bool value);
    static bool ThirdFlag();
    static void SetThirdFlag(bool value);
    // Forgets everything (the script runtime's restart).
    static void ResetStatics();
};
} // namespace Game::Figures
