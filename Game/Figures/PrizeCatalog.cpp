/*
 * Finds prize entries by id and holds the one prize that is handed to the battle's end. The prize
 * lives in file-level statics: a block of flags stamped with the runtime generation, and two slots
 * for the entry and the asset. Each flag accessor goes through Flags(), which first drops values
 * left by an earlier run. The members are independent: setting the entry changes neither HasPrize,
 * Value nor the asset, so the caller sets each one it needs.
 */
#include "Game/Figures/PrizeCatalog.h"

#include "Platform/ScriptRuntime/RunObject.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"

namespace Game::Figures
{
using ScriptRuntime::Ref;

void PrizeEntry::ctor()
{
    SpriteName = System::String::New("");
}

void PrizeCatalog::ctor()
{
    Entries = ScriptRuntime::New<EntryList>();
}

Ref<PrizeEntry> PrizeCatalog::GetById(int32_t id) const
{
    if (Entries == nullptr)
        return nullptr;
    for (const Ref<PrizeEntry>& entry : *Entries.Get())
        if (entry != nullptr && entry->Id == id)
            return entry;
    return nullptr;
}

// The result has exactly one element per id, so found[i] belongs to ids[i]; a repeated id repeats
// its entry. Each id walks the list anew through GetById.
std::vector<Ref<PrizeEntry>> PrizeCatalog::GetByIds(const std::vector<int32_t>& ids) const
{
    std::vector<Ref<PrizeEntry>> found;
    found.reserve(ids.size());
    for (int32_t id : ids)
        found.push_back(GetById(id));
    return found;
}

namespace
{
// The flags belong to one run of the script runtime, as the objects do.
struct BattlePrizeFlags
{
    bool hasPrize = false;
    int32_t value = 0;
    bool isArmed = false;
    bool isFromTower = false;
    bool thirdFlag = false;
    // The runtime generation in which the flags were last reset; a different current generation
    // makes them stale.
    uint64_t generation = 0;
};

BattlePrizeFlags s_Flags;
ScriptRuntime::RunObject<PrizeEntry> s_Entry;
ScriptRuntime::RunObject<NuvroEngine::Object> s_Asset;

// Resets lazily on access: flags armed in generation 3 and read in generation 4 are replaced by
// defaults, so IsArmed gives false. Callers get a reference to the static block, which lets the
// setters write through it.
BattlePrizeFlags& Flags()
{
    if (s_Flags.generation != ScriptRuntime::RuntimeGeneration())
    {
        s_Flags = BattlePrizeFlags();
        // The stamp follows the reset, which has just set generation back to 0; in the reverse
        // order the next access could find a mismatch again and lose what had been set.
        s_Flags.generation = ScriptRuntime::RuntimeGeneration();
    }
    return s_Flags;
}

// A null object empties the slot instead of being stored, so setting null is how a caller drops
// the entry or the asset.
template<typename T>
void Keep(ScriptRuntime::RunObject<T>& slot, Ref<T> object)
{
    if (object != nullptr)
        slot.Set(std::move(object));
    else
        slot.Clear();
}
} // namespace

bool BattlePrize::HasPrize() { return Flags().hasPrize; }
void BattlePrize::SetHasPrize(bool value) { Flags().hasPrize = value; }
int32_t BattlePrize::Value() { return Flags().value; }
void BattlePrize::SetValue(int32_t value) { Flags().value = value; }
Ref<PrizeEntry> BattlePrize::Entry() { return Ref<PrizeEntry>(s_Entry.Get()); }
void BattlePrize::SetEntry(Ref<PrizeEntry> entry) { Keep(s_Entry, std::move(entry)); }
Ref<NuvroEngine::Object> BattlePrize::Asset() { return Ref<NuvroEngine::Object>(s_Asset.Get()); }
void BattlePrize::SetAsset(Ref<NuvroEngine::Object> asset) { Keep(s_Asset, std::move(asset)); }
bool BattlePrize::IsArmed() { return Flags().isArmed; }
void BattlePrize::SetIsArmed(bool value) { Flags().isArmed = value; }
bool BattlePrize::IsFromTower() { return Flags().isFromTower; }
void BattlePrize::SetIsFromTower(bool value) { Flags().isFromTower = value; }
bool BattlePrize::ThirdFlag() { return Flags().thirdFlag; }
void BattlePrize::SetThirdFlag(bool value) { Flags().thirdFlag = value; }

// The flags are stamped with the current generation, so the next access keeps them. The two slots
// need their own clearing, because Flags() resets only the flag block.
void BattlePrize::ResetStatics()
{
    s_Flags = BattlePrizeFlags();
    s_Flags.generation = ScriptRuntime::RuntimeGeneration();
    s_Entry.Clear();
    s_Asset.Clear();
}
} // namespace Game::Figures

NUVRO_SCRIPT_CLASS(Game::Figures::PrizeEntry, ScriptRuntime::Object, "Game.Figures.dll", "Game.Figures", "PrizeEntry")
{
    using Game::Figures::PrizeEntry;
    c.Flags(ScriptRuntime::kClassSerializable);
    c.Field("Id", &PrizeEntry::Id);
    c.Field("Value", &PrizeEntry::Value);
    c.Field("SpriteName", &PrizeEntry::SpriteName);
    c.Field("Asset", &PrizeEntry::Asset);
    c.Method("ctor", &PrizeEntry::ctor);
}

NUVRO_SCRIPT_CLASS(Game::Figures::PrizeCatalog, NuvroEngine::ScriptableObject, "Game.Figures.dll", "Game.Figures", "PrizeCatalog")
{
    using Game::Figures::PrizeCatalog;
    c.Field("Entries", &PrizeCatalog::Entries);
    c.Method("ctor", &PrizeCatalog::ctor);
}
