#pragma once
// A behaviour on its own object, kept across scene loads, that runs the coroutines of
// callers which may be destroyed or unloaded before their coroutine ends (the battle and
// ability code): they start and stop them on the host instead of on themselves.

#include "ScriptApi/CoreModule/NovaBehaviour.h"

namespace Game::Story
{
class CoroutineHost : public NuvroEngine::NovaBehaviour
{
public:
    static constexpr const char* kObjectName = "CoroutineHost";

    // The host of the running game, made on first use and again once the last one was
    // destroyed.
    static ScriptRuntime::Ref<CoroutineHost> Instance();
    // Forgets the host (the script runtime's restart).
    static void ResetStatics();

    void Awake();
    void OnDestroy();
};
} // namespace Game::Story
