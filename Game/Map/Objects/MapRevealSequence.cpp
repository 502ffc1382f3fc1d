/*
 * Plays a timed reveal as one coroutine that the sequence queue runs through PlayBody. The routine
 * remembers the camera's zoom and smoothing, changes them for the close view, waits for the
 * conversation and puts them back. The district HUD is switched off in the routine's first step
 * but on again in OnSequenceFinished, so it stays away through the last wait. The HUD, camera,
 * sound, flash and revealed object are optional; a missing one is skipped while the fixed waits
 * still run.
 */
#include "Game/Map/Objects/MapRevealSequence.h"

#include "Game/Core/Services/SoundPlayer.h"
#include "Game/Core/SpriteAnimation/SpriteAnimationPlayer.h"
#include "Game/FrontEnd/Popups/ScreenFlash.h"
#include "Game/Map/GameContext.h"
#include "Game/Map/GameEvents.h"
#include "Game/Map/GameHud.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/Coroutines.h"

namespace Game::Map
{
using ScriptRuntime::Ref;

namespace
{
bool RevealPartExists(NuvroEngine::Object* object)
{
    return NuvroEngine::Object::op_Implicit(object);
}

// Looks the hub up on every call, so Current must still give the hub while its object is inactive.
void SetDistrictHudActive(bool active)
{
    if (Ref<GameEvents> hub = GameEvents::Current(); RevealPartExists(hub.Get()))
        hub->gameObject()->SetActive(active);
}

// Marks both the appearing and the vanishing, so one run plays the sound twice. The flash is
// opaque white.
void FlashAndSound()
{
    if (Game::Core::ISoundPlayer* sounds = Game::Core::ISoundPlayer::Instance(); sounds != nullptr)
    {
        Game::Core::SoundPlayRequest request;
        request.name = MapRevealSequence::kRevealSound;
        sounds->Play(request);
    }
    if (Ref<Game::FrontEnd::ScreenFlash> flash = Game::FrontEnd::ScreenFlash::Instance(); RevealPartExists(flash.Get()))
        flash->Flash(1.0f, 1.0f, 1.0f, 1.0f, MapRevealSequence::kFlashSeconds);
}
} // namespace

ScriptRuntime::IEnumerator MapRevealSequence::PlayBody()
{
    return RevealRoutine();
}

void MapRevealSequence::OnSequenceFinished()
{
    SetDistrictHudActive(true);
}

// Without the conversation the waits add up to 1 + 0.75 + 1 + 1 = 3.75 s.
ScriptRuntime::IEnumerator MapRevealSequence::RevealRoutine()
{
    SetDistrictHudActive(false);
    const bool hasFollow = RevealPartExists(CameraFollow.Get());
    // Read before the first wait, ahead of the routine's own changes; these are the values
    // restored at the end.
    const float viewSize = hasFollow ? CameraFollow->get_TargetZoom() : 0.0f;
    const float smoothing = hasFollow ? CameraFollow->get_ZoomSmoothTime() : 0.0f;
    Ref<GameHud> hud = GameHud::Instance();
    if (RevealPartExists(hud.Get()))
        hud->Show(GameHud::kFadeSeconds);
    co_yield ScriptRuntime::New<NuvroEngine::WaitForSeconds>(kPanelsWait);

    if (hasFollow)
    {
        CameraFollow->set_ZoomSmoothTime(kZoomSmoothing);
        CameraFollow->set_TargetZoom(kViewSize);
        // The routine doesn't set the former target again; its restoring step covers zoom and
        // smoothing.
        CameraFollow->set_Target(transform());
    }
    co_yield ScriptRuntime::New<NuvroEngine::WaitForSeconds>(kCameraWait);

    FlashAndSound();
    if (RevealPartExists(RevealObject.Get()))
        RevealObject->SetActive(true);
    if (RevealPartExists(RevealAnimation.Get()))
        RevealAnimation->ApplyFacing();
    // The yield holds the routine until the conversation ends. Without a context the object is
    // shown just for the wait that follows.
    if (Ref<GameContext> context = GameContext::Instance(); context != nullptr)
        co_yield StartCoroutine(context->PlayConversationRoutine(Conversation));
    co_yield ScriptRuntime::New<NuvroEngine::WaitForSeconds>(kAfterConversationWait);

    FlashAndSound();
    if (RevealPartExists(RevealObject.Get()))
        RevealObject->SetActive(false);
    // The remembered values win over any change made while the sequence played.
    if (hasFollow && RevealPartExists(CameraFollow.Get()))
    {
        CameraFollow->set_TargetZoom(viewSize);
        CameraFollow->set_ZoomSmoothTime(smoothing);
    }
    if (RevealPartExists(hud.Get()))
        hud->Hide(GameHud::kFadeSeconds);
    // Delays the end of the sequence, and with it the district HUD's return, until a second after
    // the object is hidden.
    co_yield ScriptRuntime::New<NuvroEngine::WaitForSeconds>(kEndWait);
}
} // namespace Game::Map

NUVRO_SCRIPT_CLASS(Game::Map::MapRevealSequence, Game::Map::MapSequence, "Game.Map.dll", "Game.Map", "MapRevealSequence")
{
    using Game::Map::MapRevealSequence;
    c.Field("RevealObject", &MapRevealSequence::RevealObject);
    c.Field("RevealAnimation", &MapRevealSequence::RevealAnimation);
    c.Field("Conversation", &MapRevealSequence::Conversation);
    c.Method("PlayBody", &MapRevealSequence::PlayBody);
    c.Method("OnSequenceFinished", &MapRevealSequence::OnSequenceFinished);
    c.Method("RevealRoutine", &MapRevealSequence::RevealRoutine);
}
