#pragma once
// The battle's spin-drop hint: once per player (an unlock key remembers it ran) and never
// in the application's first frame, it waits for the drop spawner's first spin drop,
// forces the drop's next result to 1, waits out its spin and hangs a tapping hand on the
// drop's display, shown and hidden with the drop's on and off (hidden at once on a spent
// drop), until the drop has been used; the hand then goes back to the pool.

#include <cstdint>

#include "Game/Battle/BattleManager.h"
#include "Game/Battle/BattleSpinDrop.h"
#include "Game/Battle/DropSpawner.h"
#include "Game/Story/Tutorial/TutorialGestureHint.h"
#include "Platform/ScriptRuntime/ScriptCoroutine.h"
#include "ScriptApi/CoreModule/NovaBehaviour.h"

namespace Game::Story
{
class TutorialHintAnchor : public NuvroEngine::NovaBehaviour
{
public:
    static constexpr const char* kUnlockKey = "TutorialSpinDropHint";
    static constexpr const char* kHintPath = "Tutorial/TutorialGestureHint";
    static constexpr int32_t kForcedResult = 1;

    void Start();
    void OnDestroy();
    void OnObjectAdded(ScriptRuntime::Ref<NuvroEngine::GameObject> added);
    void Show();
    void Hide();
    void OnUsed() { Used = true; }
    ScriptRuntime::IEnumerator Run(ScriptRuntime::Ref<Game::Battle::BattleSpinDrop> drop);

    ScriptRuntime::Ref<Game::Battle::BattleManager> battle;
    ScriptRuntime::Ref<Game::Battle::DropSpawner> spawner;
    ScriptRuntime::Ref<TutorialGestureHint> hint;
    bool Used;
};
} // namespace Game::Story
