#pragma once
// The battle arenas: one configuration asset listing the stage prefabs a battle is
// fought in, found by id or drawn at random, with a counter that hands out new ids.

#include <cstdint>

#include "Platform/ScriptRuntime/ScriptCollections.h"
#include "Platform/ScriptRuntime/ScriptCorlib.h"
#include "ScriptApi/CoreModule/EngineObjects.h"

namespace Game::Battle
{
class ArenaEntry : public ScriptRuntime::Object
{
public:
    void ctor();

    int32_t Id() const { return m_Id; }
    const ScriptRuntime::Ref<System::String>& Label() const { return m_Label; }
    const ScriptRuntime::Ref<System::String>& PrefabPath() const { return m_PrefabPath; }
    const ScriptRuntime::Ref<System::String>& SoundName() const { return m_SoundName; }
    float MusicVolume() const { return m_MusicVolume; }
    bool KeepSound() const { return m_KeepSound; }

    int32_t m_Id;
    ScriptRuntime::Ref<System::String> m_Label;
    ScriptRuntime::Ref<System::String> m_PrefabPath;
    ScriptRuntime::Ref<System::String> m_SoundName;
    float m_MusicVolume;
    bool m_KeepSound;
};

class ArenaCatalog : public NuvroEngine::ScriptableObject
{
public:
    using ArenaList = ScriptRuntime::Ref<System::Collections::Generic::List<ScriptRuntime::Ref<ArenaEntry>>>;

    // An asset saved without a list gets an empty one.
    void OnEnable();

    // The first entry of the id in list order, or none.
    ScriptRuntime::Ref<ArenaEntry> FindById(int32_t id);
    // An entry drawn from the engine's shared random generator; none when there are none.
    ScriptRuntime::Ref<ArenaEntry> RandomArena();
    const ArenaList& Arenas() const { return m_Arenas; }
    // The next id; the counter moves on by one.
    int32_t TakeNextId() { return m_NextId++; }

    ArenaList m_Arenas;
    int32_t m_NextId;
};
} // namespace Game::Battle
