/*
 * Three helpers around sprite animation playback. The culler switches a playback state off while
 * none of its corners is in the camera's view, with checks spread over frames by slot. The starter
 * queues one named animation at Start. The variations component counts loops of the base animation
 * through the player's events, now and then plays a random variation, and returns to the base when
 * it ends.
 */
#include "Game/Core/SpriteAnimation/SpriteAnimationCompanions.h"

#include <algorithm>

#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/Random.h"
#include "ScriptApi/CoreModule/TimeAndSystemInfo.h"

namespace Game::Core
{
using NuvroEngine::Vector3;
using ScriptRuntime::Ref;

// Hands out slots in a circle so that cullers share the frames evenly: with a period of 10 the
// results run 0 to 9, and taking 9 moves the counter to 10, which wraps to 0.
int32_t SpriteAnimationCuller::NextSlot()
{
    const int32_t slot = s_SlotCounter;
    ++s_SlotCounter;
    if (s_SlotCounter >= s_SlotPeriod)
        s_SlotCounter = 0;
    return slot;
}

void SpriteAnimationCuller::ResetStatics()
{
    s_SlotCounter = 0;
    s_SlotPeriod = 10;
}

void SpriteAnimationCuller::Start()
{
    StateTransform = State->transform();
    ViewCamera = NuvroEngine::Camera::main();
    // The view rectangle is read once here, so a later change to the camera's rectangle is not
    // picked up by the checks.
    ViewRect = ViewCamera->rect();
}

bool SpriteAnimationCuller::AnyCornerInView()
{
    // The root position is the top left corner, and the clip extends right and down from it. A
    // clip of 200 by 100 pixels at 100 pixels per unit, with its root at (1, 5), gives corners (1,
    // 5), (3, 5), (1, 4) and (3, 4).
    const Vector3 p = State->Root()->localPosition();
    const SpriteAnimationClip& clip = *State->Asset()->Clip();
    const float pixelsPerUnit = static_cast<float>(State->PixelsPerUnit);
    const float width = clip.Width / pixelsPerUnit;
    const float height = clip.Height / pixelsPerUnit;
    const Vector3 corners[] = {p, p + Vector3{width, 0, 0}, p + Vector3{0, -height, 0}, Vector3{p.x + width, p.y - height, p.z}};
    for (const Vector3& corner : corners)
    {
        const Vector3 viewport = ViewCamera->WorldToViewportPoint(StateTransform->TransformPoint(corner));
        if (ViewRect.Contains(NuvroEngine::Vector2{viewport.x, viewport.y}))
            return true;
    }
    return false;
}

void SpriteAnimationCuller::Update()
{
    const int32_t frame = NuvroEngine::Time::frameCount();
    // With a period of 10, frame 27 has phase 7, so only cullers in slot 7 go on to the corner
    // test. The zero test avoids a division by zero.
    const int32_t phase = s_SlotPeriod != 0 ? frame % s_SlotPeriod : frame;
    if (phase != Slot)
        return;
    const bool inView = AnyCornerInView();
    // Sets the flag only when it has to change, so a state that already matches its visibility is
    // left untouched.
    if (!inView && State->enabled())
        State->set_enabled(false);
    else if (inView && !State->enabled())
        State->set_enabled(true);
}

void SpriteAnimationStarter::Start()
{
    Player = GetComponent<SpriteAnimationPlayer>();
    Player->Enqueue(AnimationName);
}

void SpriteAnimationVariations::Awake()
{
    if (Player.Get() == nullptr)
        Player = GetComponent<SpriteAnimationPlayer>();
    // Looped drives the choice of variations, while Changed keeps OnBase and LoopCount in step
    // with the entry being played.
    Player->add_Changed(SpriteAnimationPlayer::ChangedHandler(this, &SpriteAnimationVariations::OnPlayerChanged));
    Player->add_Looped(SpriteAnimationPlayer::LoopedHandler(this, &SpriteAnimationVariations::OnPlayerLooped));
}

void SpriteAnimationVariations::OnEnable()
{
    Ref<SpriteAnimationEntry> current = Player.Get() != nullptr ? Player->CurrentEntry() : nullptr;
    if (current.Get() == nullptr)
        return;
    // If a variation is current when the component is enabled, it is played again under a new
    // coroutine, so that the return to the base animation still happens.
    if (std::find(VariationNames.begin(), VariationNames.end(), current->Name) != VariationNames.end())
        StartCoroutine(PlayVariation(current->Name));
}

void SpriteAnimationVariations::Reset()
{
    Player = GetComponent<SpriteAnimationPlayer>();
    BaseName.clear();
    VariationNames.clear();
    Chance = 0.25f;
}

void SpriteAnimationVariations::OnPlayerChanged(Ref<SpriteAnimationPlayer> player)
{
    Ref<SpriteAnimationEntry> current = player->CurrentEntry();
    OnBase = current.Get() != nullptr && current->Name == BaseName;
    // Every change restarts the count, so loops from before a variation do not count towards the
    // next one.
    LoopCount = 0;
}

void SpriteAnimationVariations::OnPlayerLooped(Ref<SpriteAnimationEntry>)
{
    if (!OnBase || VariationNames.empty())
        return;
    ++LoopCount;
    // With MinLoops at 2 the first two loops return here and the third is the first that can draw.
    // The count is not reset by a failed draw, so each further loop draws again.
    if (LoopCount <= MinLoops)
        return;
    // A Chance of 0.25 lets a draw of 0.1 through and stops one of 0.6.
    if (NuvroEngine::Random::value() > Chance)
        return;
    // Relies on the integer Range leaving out its upper bound: three names give an index from 0 to
    // 2.
    const int32_t index = NuvroEngine::Random::Range(0, static_cast<int32_t>(VariationNames.size()));
    StartCoroutine(PlayVariation(VariationNames[static_cast<size_t>(index)]));
}

ScriptRuntime::IEnumerator SpriteAnimationVariations::PlayVariation(std::string name)
{
    Player->Play(name);
    // Must be read after Play, since this entry is what the loop compares against to notice that
    // something else has taken over.
    PlayingEntry = Player->CurrentEntry();
    while (true)
    {
        // Another entry is current, so the coroutine ends without playing the base over it.
        if (Player->CurrentEntry().Get() != PlayingEntry.Get())
            co_return;
        if (Player->State()->IsPlaying())
        {
            co_yield nullptr;
            continue;
        }
        // Reached only when the variation has stopped and is still the current entry.
        Player->Play(BaseName);
        PlayingEntry = nullptr;
        co_return;
    }
}
} // namespace Game::Core

NUVRO_SCRIPT_CLASS(Game::Core::SpriteAnimationCuller, NuvroEngine::NovaBehaviour, "Game.Core.dll", "Game.Core", "SpriteAnimationCuller")
{
    c.Field("State", &Game::Core::SpriteAnimationCuller::State);
    c.Field("Slot", &Game::Core::SpriteAnimationCuller::Slot);
    c.Field("StateTransform", &Game::Core::SpriteAnimationCuller::StateTransform);
    c.Field("ViewCamera", &Game::Core::SpriteAnimationCuller::ViewCamera);
    c.Method("Awake", &Game::Core::SpriteAnimationCuller::Awake);
    c.Method("Start", &Game::Core::SpriteAnimationCuller::Start);
    c.Method("Update", &Game::Core::SpriteAnimationCuller::Update);
}

NUVRO_SCRIPT_CLASS(Game::Core::SpriteAnimationStarter, NuvroEngine::NovaBehaviour, "Game.Core.dll", "Game.Core", "SpriteAnimationStarter")
{
    c.Field("Player", &Game::Core::SpriteAnimationStarter::Player);
    c.Method("Start", &Game::Core::SpriteAnimationStarter::Start);
}

// The event handlers and the coroutine are not registered by name; Awake binds the handlers to the
// player directly.
NUVRO_SCRIPT_CLASS(Game::Core::SpriteAnimationVariations, NuvroEngine::NovaBehaviour, "Game.Core.dll", "Game.Core", "SpriteAnimationVariations")
{
    c.Field("Chance", &Game::Core::SpriteAnimationVariations::Chance);
    c.Field("MinLoops", &Game::Core::SpriteAnimationVariations::MinLoops);
    c.Field("PlayingEntry", &Game::Core::SpriteAnimationVariations::PlayingEntry);
    c.Field("LoopCount", &Game::Core::SpriteAnimationVariations::LoopCount);
    c.Field("OnBase", &Game::Core::SpriteAnimationVariations::OnBase);
    c.Field("Player", &Game::Core::SpriteAnimationVariations::Player);
    c.Method("ctor", &Game::Core::SpriteAnimationVariations::ctor);
    c.Method("Awake", &Game::Core::SpriteAnimationVariations::Awake);
    c.Method("Start", &Game::Core::SpriteAnimationVariations::Start);
    c.Method("OnEnable", &Game::Core::SpriteAnimationVariations::OnEnable);
    c.Method("Reset", &Game::Core::SpriteAnimationVariations::Reset);
}
