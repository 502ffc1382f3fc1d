/*
 * Holds the list of battle arenas and registers it and its entries with the script runtime under
 * the names that scripts use. OnEnable makes sure that there is a list, and both lookups rely on
 * it: they throw a null reference exception without one. An arena that cannot be found is no error
 * and comes back as null, so callers have to check the result.
 */
#include "Game/Battle/Arenas/ArenaCatalog.h"

#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/Random.h"

namespace Game::Battle
{
using ScriptRuntime::Ref;

void ArenaEntry::ctor()
{
    // An entry starts with -1, so it has no usable id until one is assigned.
    m_Id = -1;
    m_Label = System::String::New("");
    m_PrefabPath = System::String::New("");
    m_SoundName = System::String::New("");
    m_MusicVolume = 1.0f;
}

void ArenaCatalog::OnEnable()
{
    if (m_Arenas.Get() == nullptr)
        m_Arenas = ScriptRuntime::New<System::Collections::Generic::List<Ref<ArenaEntry>>>();
}

Ref<ArenaEntry> ArenaCatalog::FindById(int32_t id)
{
    if (m_Arenas.Get() == nullptr)
        ScriptRuntime::ThrowNullReferenceException();
    // A linear search that stops at the first match, so of two entries with the same id the later
    // one is never returned.
    for (const Ref<ArenaEntry>& entry : *m_Arenas.Get())
        if (entry->Id() == id)
            return entry;
    return nullptr;
}

Ref<ArenaEntry> ArenaCatalog::RandomArena()
{
    if (m_Arenas.Get() == nullptr)
        ScriptRuntime::ThrowNullReferenceException();
    // Tested before the draw, so an empty catalog uses up no random number and no index is taken
    // from an empty list.
    if (m_Arenas->Count() == 0)
        return nullptr;
    // The upper bound of the integer Range is excluded: with 3 entries the index is 0, 1 or 2.
    return (*m_Arenas.Get())[NuvroEngine::Random::Range(0, m_Arenas->Count())];
}
} // namespace Game::Battle

NUVRO_SCRIPT_CLASS(Game::Battle::ArenaEntry, ScriptRuntime::Object, "Game.Battle.dll", "Game.Battle", "ArenaEntry")
{
    c.Flags(ScriptRuntime::kClassSerializable);
    using Game::Battle::ArenaEntry;
    c.Field("id", &ArenaEntry::m_Id);
    c.Field("label", &ArenaEntry::m_Label);
    c.Field("prefabPath", &ArenaEntry::m_PrefabPath);
    c.Field("soundName", &ArenaEntry::m_SoundName);
    c.Field("musicVolume", &ArenaEntry::m_MusicVolume);
    c.Field("keepSound", &ArenaEntry::m_KeepSound);
    c.Method("ctor", &ArenaEntry::ctor);
    c.Method("get_Id", &ArenaEntry::Id);
    c.Method("get_Label", &ArenaEntry::Label);
    c.Method("get_PrefabPath", &ArenaEntry::PrefabPath);
    c.Method("get_SoundName", &ArenaEntry::SoundName);
    c.Method("get_MusicVolume", &ArenaEntry::MusicVolume);
    c.Method("get_KeepSound", &ArenaEntry::KeepSound);
}

NUVRO_SCRIPT_CLASS(Game::Battle::ArenaCatalog, NuvroEngine::ScriptableObject, "Game.Battle.dll", "Game.Battle", "ArenaCatalog")
{
    using Game::Battle::ArenaCatalog;
    c.Field("arenas", &ArenaCatalog::m_Arenas);
    c.Field("nextId", &ArenaCatalog::m_NextId);
    c.Method("OnEnable", &ArenaCatalog::OnEnable);
    c.Method("FindById", &ArenaCatalog::FindById);
    c.Method("RandomArena", &ArenaCatalog::RandomArena);
    c.Method("get_Arenas", &ArenaCatalog::Arenas);
    c.Method("TakeNextId", &ArenaCatalog::TakeNextId);
}
