#pragma once
// Small behaviours placed beside sprite animations: a culler that switches a component
// off while its clip's rectangle is outside the main camera's view (each culler tests on
// one frame in ten, spread by its slot), a starter that queues one named animation when
// it starts, and variations that now and then play one of several animations in place of
// a looping base animation and then return to it.

#include <cstdint>
#include <string>
#include <vector>

#include "Game/Core/SpriteAnimation/SpriteAnimationPlayer.h"
#include "Platform/ScriptRuntime/ScriptCoroutine.h"
#include "ScriptApi/CoreModule/Camera.h"

namespace Game::Core
{
class SpriteAnimationCuller : public NuvroEngine::NovaBehaviour
{
public:
    void Awake() { Slot = NextSlot(); }
    void Start();
    void Update();

    // Successive cullers get 0, 1, ..., SlotPeriod - 1, 0, ...
    static int32_t NextSlot();
    static void ResetStatics();
    // Whether any of the four corners of the clip's rectangle lies in the view rectangle.
    bool AnyCornerInView();

    static inline int32_t s_SlotCounter = 0;
    static inline int32_t s_SlotPeriod = 10;

    ScriptRuntime::Ref<SpriteAnimationState> State;
    int32_t Slot;
    ScriptRuntime::Ref<NuvroEngine::Transform> StateTransform;
    ScriptRuntime::Ref<NuvroEngine::Camera> ViewCamera;
    NuvroEngine::Rect ViewRect;
};

class SpriteAnimationStarter : public NuvroEngine::NovaBehaviour
{
public:
    // After the player's awake message has indexed its entries.
    void Start();

    std::string AnimationName;
    ScriptRuntime::Ref<SpriteAnimationPlayer> Player;
};

class SpriteAnimationVariations : public NuvroEngine::NovaBehaviour
{
public:
    void ctor() { Chance = 0.25f; }
    // Follows the player's changes and loops (the awake message).
    void Awake();
    // Takes the player's current entry as the starting point (the start message).
    void Start() { OnPlayerChanged(Player); }
    // Watches a variation that was playing when the behaviour was switched off.
    void OnEnable();
    void Reset();

    void OnPlayerChanged(ScriptRuntime::Ref<SpriteAnimationPlayer> player);
    // From the loop after MinLoops on, starts a variation with the probability Chance,
    // drawn from the engine's generator.
    void OnPlayerLooped(ScriptRuntime::Ref<SpriteAnimationEntry> entry);
    // Plays the variation and, once it completes, the base animation; ends at once when
    // other code switches the player meanwhile.
    ScriptRuntime::IEnumerator PlayVariation(std::string name);

    std::string BaseName;
    std::vector<std::string> VariationNames;
    float Chance;
    int32_t MinLoops;
    ScriptRuntime::Ref<SpriteAnimationEntry> PlayingEntry;
    int32_t LoopCount;
    bool OnBase;
    ScriptRuntime::Ref<SpriteAnimationPlayer> Player;
};
} // namespace Game::Core
