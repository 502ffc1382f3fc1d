#pragma once
// Small records and components of the battle's scenes: a key with a count, a queued entry
// of a subject and two texts, a component that plays one fixed state, and a button that
// names the scene it loads.

#include <cstdint>

#include "Game/Core/Helpers/AnimatedItem.h"
#include "Platform/ScriptRuntime/ScriptCorlib.h"
#include "ScriptApi/AnimationModule/Animator.h"
#include "ScriptApi/CoreModule/NovaBehaviour.h"

namespace Game::Battle
{
class CountedEntry : public ScriptRuntime::Object
{
public:
    void ctor() { Count = 1; }
    ScriptRuntime::Ref<CountedEntry> Clone() const;

    int32_t Key;
    int32_t Count;
};

// Filled and queued by the screens that show a subject with two lines of text.
class EntryRecord : public ScriptRuntime::Object
{
public:
    ScriptRuntime::Ref<EntryRecord> Clone() const;
    void ClearFlag() { Flag = false; }

    ScriptRuntime::Ref<ScriptRuntime::Object> Subject;
    ScriptRuntime::Ref<System::String> TextA;
    ScriptRuntime::Ref<System::String> TextB;
    bool Flag;
};

class StatePlayer : public Game::Core::AnimatedItem
{
public:
    static constexpr const char* kState = "Play";

    // Plays the fixed state on its animator from the start of layer 0; nothing without one.
    void Play();

    ScriptRuntime::Ref<NuvroEngine::Animator> Animator;
};

class SceneButton : public NuvroEngine::NovaBehaviour
{
public:
    // Shows the scene's name on the first rich text among its children.
    void Start();
    // Loads the named scene at once, with no transition.
    void Load();

    ScriptRuntime::Ref<System::String> SceneName;
};
} // namespace Game::Battle
