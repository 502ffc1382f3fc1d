/*
 * Builds the overlay's layout once in Start and then answers calls from the title sequence. Start
 * hands each element to Pin, which creates an anchor object under a given parent, places it and
 * moves the element beneath it. It then hooks the button's press event, so that a press reaches
 * OnPressed until OnDestroy takes the hook off. PlayIntro sets both animators going and
 * IsIntroDone is there to be polled afterwards. The registration at the end exposes fields and
 * methods to the script runtime by name.
 */
#include "Game/Collection/TitleOverlay.h"

#include "Game/Core/Helpers/AnimatorHelper.h"
#include "Game/Core/Services/SoundPlayerInterface.h"
#include "Game/Core/Ui/GameCamera.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/Transform.h"

namespace Game::Collection
{
using ScriptRuntime::Ref;

void TitleOverlay::Pin(const char* anchorName, const Ref<NuvroEngine::Transform>& parent, Sprite2D::Anchor point,
                       const Ref<NuvroEngine::Component>& element)
{
    Ref<NuvroEngine::GameObject> anchorObject = ScriptRuntime::New<NuvroEngine::GameObject>(System::String::New(anchorName));
    Ref<Sprite2DToolkit::CameraAnchorComponent> anchor = anchorObject->AddComponent<Sprite2DToolkit::CameraAnchorComponent>();
    // Parented before Place runs, so the anchor is placed while already in its final hierarchy.
    anchorObject->transform()->SetParent(parent, true);
    Ref<Game::Core::GameCamera> gameCamera = Game::Core::GameCamera::Instance();
    // Without a game camera the anchor gets a null camera and the rest of Pin still runs.
    anchor->SetAnchorCamera(gameCamera != nullptr ? gameCamera->Camera() : nullptr);
    anchor->SetAnchorPoint(point);
    anchor->Place();
    // Attached only after Place, with the same true flag as the anchor's own parenting. A null
    // element leaves an empty anchor behind.
    if (element != nullptr)
        element->transform()->SetParent(anchorObject->transform(), true);
}

void TitleOverlay::Start()
{
    Pin(kLeftAnchorName, transform(), Sprite2D::Anchor::kLowerLeft, LeftElement);
    Pin(kRightAnchorName, transform(), Sprite2D::Anchor::kLowerRight, RightElement);
    // The button's anchor goes under the button's own parent, not under the overlay, so it slots
    // in between the two.
    if (PressButton != nullptr)
        Pin(kCentreAnchorName, PressButton->transform()->parent(), Sprite2D::Anchor::kLowerCenter, PressButton);
    // Zero means not hooked, so a second Start can't add a second handler.
    if (PressButton != nullptr && m_PressHook == 0)
        m_PressHook = PressButton->Item().OnPress.Add([this] { OnPressed(); });
    if (Game::Core::ISoundPlayer* player = Game::Core::ISoundPlayer::Instance(); player != nullptr)
        player->StopAll();
}

void TitleOverlay::OnDestroy()
{
    // The handler captures a bare this, so it has to come off before the overlay goes away.
    if (PressButton != nullptr && m_PressHook != 0)
        PressButton->Item().OnPress.Remove(m_PressHook);
    m_PressHook = 0;
}

void TitleOverlay::OnPressed()
{
    if (FirstAnimator != nullptr)
        FirstAnimator->Play(System::String::New(kPressState), -1, 0.0f);
}

void TitleOverlay::PlayIntro()
{
    if (FirstAnimator != nullptr)
        FirstAnimator->Play(System::String::New(kIntroState));
    if (SecondAnimator != nullptr)
        SecondAnimator->Play(System::String::New(kSecondIntroState));
}

bool TitleOverlay::IsIntroDone()
{
    // The && skips the second animator while the first is short: 0.989 and 1.0 give false after
    // one read.
    return Game::Core::AnimatorHelper::GetNormalizedTime(FirstAnimator) >= kIntroDoneTime &&
           Game::Core::AnimatorHelper::GetNormalizedTime(SecondAnimator) >= kIntroDoneTime;
}
} // namespace Game::Collection

NUVRO_SCRIPT_CLASS(Game::Collection::TitleOverlay, NuvroEngine::NovaBehaviour, "Game.Collection.dll", "Game.Collection", "TitleOverlay")
{
    using Game::Collection::TitleOverlay;
    c.Field("LeftElement", &TitleOverlay::LeftElement);
    c.Field("RightElement", &TitleOverlay::RightElement);
    c.Field("PressButton", &TitleOverlay::PressButton);
    c.Field("Unused", &TitleOverlay::Unused);
    c.Field("FirstAnimator", &TitleOverlay::FirstAnimator);
    c.Field("SecondAnimator", &TitleOverlay::SecondAnimator);
    c.Field("Suppressed", &TitleOverlay::Suppressed);
    c.Method("Start", &TitleOverlay::Start);
    c.Method("OnDestroy", &TitleOverlay::OnDestroy);
    c.Method("PlayIntro", &TitleOverlay::PlayIntro);
    c.Method("IsIntroDone", &TitleOverlay::IsIntroDone);
    c.Method("OnPressed", &TitleOverlay::OnPressed);
}
