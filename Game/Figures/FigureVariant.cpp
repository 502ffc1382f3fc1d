/*
 * Builds figure variants and gives out their abilities ordered by power. The constructors that
 * take a key or a definition run the plain one first and then replace some of its defaults.
 * GetSortedAbilities brings a kept list up to date from the ability entries on each call, so a
 * changed entry or power shows at the next read without any notice. The registrations at the end
 * tie the members to the names the script runtime knows them by.
 */
#include "Game/Figures/FigureVariant.h"

#include <algorithm>
#include <string>
#include <vector>

#include "Game/Figures/FigureDefinition.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"

namespace Game::Figures
{
using ScriptRuntime::Ref;

// Leaves the entries in their own order and puts the result, by rising power, in the other list; a
// null list of entries empties it. Entries of equal power come in no promised order, as std::sort
// is not stable.
void SortAbilityEntries(System::Collections::Generic::List<Ref<FigureAbilityEntry>>& sorted, System::Collections::Generic::List<Ref<FigureAbilityEntry>>* entries)
{
    // The list is sorted again on every read and mostly comes out as it was: the entries are
    // sorted as plain pointers (the same comparison over the same sequence gives the same
    // order) and written back only where one differs, so an unchanged list counts nothing.
    constexpr int32_t kInPlace = 16;
    const int32_t count = entries != nullptr ? entries->Count() : 0;
    // Up to 16 entries are sorted on the stack without an allocation; a 17th moves the work to the
    // vector. Only the first count places are ever filled or read.
    FigureAbilityEntry* inPlace[kInPlace];
    std::vector<FigureAbilityEntry*> larger;
    FigureAbilityEntry** order = inPlace;
    if (count > kInPlace)
    {
        larger.resize(static_cast<size_t>(count));
        order = larger.data();
    }
    // The plain pointers own nothing; the list of entries keeps the objects alive during the sort.
    for (int32_t i = 0; i < count; ++i)
        order[i] = (*entries)[i].Get();
    // A missing entry sorts first, so the comparison stays a strict order.
    std::sort(order, order + count, [](const FigureAbilityEntry* a, const FigureAbilityEntry* b) {
        // Two missing entries compare false both ways and so count as equal. Powers 40, missing,
        // 10 come out as missing, 10, 40.
        if (a == nullptr || b == nullptr)
            return a == nullptr && b != nullptr;
        return a->Power < b->Power;
    });
    // With a different count the places no longer line up, so the list is rebuilt; with the same
    // count only the places that differ are written, so A, B, C turning into A, C, B writes two.
    if (sorted.Count() != count)
    {
        sorted.Clear();
        for (int32_t i = 0; i < count; ++i)
            sorted.Add(Ref<FigureAbilityEntry>(order[i]));
        return;
    }
    for (int32_t i = 0; i < count; ++i)
        if (sorted[i].Get() != order[i])
            sorted[i] = Ref<FigureAbilityEntry>(order[i]);
}

void FigureVariant::ctor()
{
    m_Key = System::String::Empty();
    m_InternalName = System::String::Empty();
    m_IconSpriteName = System::String::Empty();
    m_SpriteId = -1;
    m_Counter = 5;
    m_AbilityEntries = ScriptRuntime::New<EntryList>();
    m_Placement = ScriptRuntime::New<FigurePlacement>();
    m_BattleModelPath = System::String::Empty();
    m_SecondSideModelPath = System::String::Empty();
    m_SortedEntries = ScriptRuntime::New<EntryList>();
}

void FigureVariant::ctor(Ref<System::String> key)
{
    ctor();
    m_Key = std::move(key);
}

// The definition, its list of variants and its name must all be set, as each is read here.
void FigureVariant::ctor(Ref<FigureDefinition> definition)
{
    ctor();
    std::string key = kKeyFormat;
    // The number is one more than the variants already listed, so a definition with two gives 3.
    // The new variant is not added to the list here, and the number stays the same until the list
    // grows. The format must contain "{0}", whose three characters are replaced.
    key.replace(key.find("{0}"), 3, std::to_string(definition->Variants->Count() + 1));
    m_Key = System::String::New(key);
    m_InternalName = System::String::New(definition->Name->ToUtf8() + kNameSuffix);
    m_IconSpriteName = definition->IconSpriteName;
    m_SpriteId = definition->IconSpriteId;
    m_LookupKey = definition->BattleValue;
}

Ref<System::String> FigureVariant::ModelPathForSide(int32_t side) const
{
    // Only side 1 can have a model of its own; with a null or empty path it falls back to the
    // common one, which every other side gets.
    if (side == 1 && m_SecondSideModelPath != nullptr && m_SecondSideModelPath->Length() > 0)
        return m_SecondSideModelPath;
    return m_BattleModelPath;
}

// The caller gets the variant's own list, not a copy: the next call may reorder or refill it.
const Ref<FigureVariant::EntryList>& FigureVariant::GetSortedAbilities()
{
    // The list is also a registered field and so can be set from outside the constructor; a null
    // one is made anew, since the sort needs a list to write to.
    if (m_SortedEntries.Get() == nullptr)
        m_SortedEntries = ScriptRuntime::New<EntryList>();
    SortAbilityEntries(*m_SortedEntries.Get(), m_AbilityEntries.Get());
    return m_SortedEntries;
}
} // namespace Game::Figures

NUVRO_SCRIPT_CLASS(Game::Figures::FigurePlacement, ScriptRuntime::Object, "Game.Figures.dll", "Game.Figures", "FigurePlacement")
{
    c.Flags(ScriptRuntime::kClassSerializable);
    c.Field("Position", &Game::Figures::FigurePlacement::Position);
    c.Field("Rotation", &Game::Figures::FigurePlacement::Rotation);
}

NUVRO_SCRIPT_CLASS(Game::Figures::FigureVariant, ScriptRuntime::Object, "Game.Figures.dll", "Game.Figures", "FigureVariant")
{
    c.Flags(ScriptRuntime::kClassSerializable);
    using Game::Figures::FigureVariant;
    // The registered names differ from the C++ members, so renaming a member leaves them alone,
    // while changing a string here changes the name the runtime knows.
    c.Field("key", &FigureVariant::m_Key);
    c.Field("internalName", &FigureVariant::m_InternalName);
    c.Field("iconSpriteName", &FigureVariant::m_IconSpriteName);
    c.Field("spriteId", &FigureVariant::m_SpriteId);
    c.Field("lookupKey", &FigureVariant::m_LookupKey);
    c.Field("counter", &FigureVariant::m_Counter);
    c.Field("abilityEntries", &FigureVariant::m_AbilityEntries);
    c.Field("placement", &FigureVariant::m_Placement);
    c.Field("battleModelPath", &FigureVariant::m_BattleModelPath);
    c.Field("secondSideModelPath", &FigureVariant::m_SecondSideModelPath);
    c.Field("sortedEntries", &FigureVariant::m_SortedEntries);
    c.Field("battleFraming", &FigureVariant::m_BattleFraming);
    // The cast picks the constructor without arguments out of the three overloads; the other two
    // are not registered.
    c.Method("ctor", static_cast<void (FigureVariant::*)()>(&FigureVariant::ctor));
    c.Method("get_Key", &FigureVariant::Key);
    c.Method("get_InternalName", &FigureVariant::InternalName);
    c.Method("get_IconSpriteName", &FigureVariant::IconSpriteName);
    c.Method("get_SpriteId", &FigureVariant::SpriteId);
    c.Method("get_LookupKey", &FigureVariant::LookupKey);
    c.Method("get_Counter", &FigureVariant::Counter);
    c.Method("set_Counter", &FigureVariant::SetCounter);
    c.Method("get_AbilityEntries", &FigureVariant::AbilityEntries);
    c.Method("get_Placement", &FigureVariant::Placement);
    c.Method("get_BattleModelPath", &FigureVariant::BattleModelPath);
    c.Method("get_SecondSideModelPath", &FigureVariant::SecondSideModelPath);
    c.Method("GetSortedAbilities", &FigureVariant::GetSortedAbilities);
}
