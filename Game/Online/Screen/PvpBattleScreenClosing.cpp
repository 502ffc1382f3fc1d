// The preparation screen's closing animation, started with the hand-over's wait: the fight
// caption fades in, the panel's portrait anchors, fight button and title leave, the
// figures' models fade in on their slots, and from 1.45 s the versus camera tilts while the
// backdrop fades in.

#include <functional>

#include "Game/Online/Screen/PvpBattleScreen.h"
#include "Game/Toolkits/Tween/TweenFades.h"
#include "Game/Toolkits/Tween/TweenHost.h"
#include "Game/Toolkits/Tween/TweenShortcuts.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/Material.h"
#include "ScriptApi/CoreModule/Renderer.h"
#include "ScriptApi/CoreModule/Transform.h"

namespace Game::Online
{
using ScriptRuntime::Ref;

namespace
{
// Starts the closing tweens in one call and returns at once, so the animation lasts only as long
// as its caller waits. BattleTransition in the flow file makes that call and does the waiting. The
// targets are checked before use and skipped when they are gone, so a screen with parts missing
// still closes with the rest. Two small helpers move or shrink a panel part, and PlayClosingTweens
// adds the fades, the models and the camera.
bool IsOnScreen(NuvroEngine::Object* object)
{
    return NuvroEngine::Object::op_Implicit(object);
}

// Penner's order: 3 sine out, 26 back in.
constexpr int kClosingSineOut = 3;
constexpr int kClosingBackIn = 26;

// The y given is a place in the parent's space, not a distance: a part resting at y 30 and sent to
// -200 travels 230 down. The x and z are read now and kept.
void MoveLocalY(const Ref<NuvroEngine::Transform>& placed, float y, float seconds)
{
    if (!IsOnScreen(placed.Get()))
        return;
    const NuvroEngine::Vector3 at = placed->localPosition();
    if (Tweening::Vector3Tween move = Tweening::LocalMove(placed, NuvroEngine::Vector3{at.x, y, at.z}, seconds))
        move->SetEase(kClosingBackIn);
}

void ShrinkAway(const Ref<NuvroEngine::Transform>& placed, float seconds)
{
    if (!IsOnScreen(placed.Get()))
        return;
    if (Tweening::Vector3Tween shrink = Tweening::Scale(placed, 0.0f, seconds))
        shrink->SetEase(kClosingBackIn);
}
} // namespace

void PvpBattleScreen::PlayClosingTweens(bool online)
{
    Tween::Manager& tweens = Tweening::TweenHost::Manager();
    if (IsOnScreen(FightLabel.Get()))
    {
        // Clear white goes on first, so the fade runs from 0 to 1 whatever colour the label had.
        // The lambdas hold their own reference to the label, and the setter changes the alpha
        // alone.
        Ref<Sprite2DToolkit::TextMeshComponent> label = FightLabel;
        label->Text().SetColor({1.0f, 1.0f, 1.0f, 0.0f});
        const auto alive = [label] { return IsOnScreen(label.Get()); };
        if (auto fade = tweens.To<float>([label] { return label->Text().GetColor().a; },
                                         [label](float alpha) {
                                             Sprite2D::Color colour = label->Text().GetColor();
                                             colour.a = alpha;
                                             label->Text().SetColor(colour);
                                         },
                                         1.0f, kFightCaptionSeconds))
            fade->SetTarget(label.Get()).SetTargetAlive(alive);
    }
    if (IsOnScreen(FightBackdrop.Get()))
    {
        // Made clear before it is activated; otherwise the backdrop could already be seen during
        // the 1.45 s before its fade begins.
        FightBackdrop->Sprite().SetColor({1.0f, 1.0f, 1.0f, 0.0f});
        FightBackdrop->gameObject()->SetActive(true);
        if (Tweening::FadeTween fade = Tweening::Fade(FightBackdrop->Sprite(), 1.0f, kClosingCameraSeconds))
            fade->SetEase(kClosingSineOut).SetDelay(kClosingCameraAt);
    }
    if (IsOnScreen(TeamPanel.Get()))
    {
        if (IsOnScreen(TeamPanel->FightButtonBody.Get()))
        {
            // A tween still running on the button would fight the shrink below over the same
            // scale, so it is ended and the shrink starts from full size.
            Tweening::TweenHost::KillTarget(TeamPanel->FightButtonBody, false);
            TeamPanel->FightButtonBody->set_localScale(NuvroEngine::Vector3{1, 1, 1});
        }
        MoveLocalY(TeamPanel->LeftPortraitAnchor, -kClosingPanelDistance, kClosingPanelSeconds);
        MoveLocalY(TeamPanel->RightPortraitAnchor, kClosingPanelDistance, kClosingPanelSeconds);
        ShrinkAway(TeamPanel->FightButtonBody, kClosingPanelSeconds);
        MoveLocalY(TeamPanel->TitleLabel, -kClosingPanelDistance, kClosingPanelSeconds);
        if (online && IsOnScreen(TeamPanel->OnlineOnlyObject.Get()))
            ShrinkAway(TeamPanel->OnlineOnlyObject->transform(), kClosingPanelSeconds);
    }
    // The figures' models fade in on their slots.
    const Ref<TeamStage>& stage = StageOrPickers();
    if (IsOnScreen(stage.Get()))
        for (const Ref<TeamSlot>* slot : {&stage->SlotB, &stage->SlotA, &stage->SlotC})
        {
            if (!IsOnScreen(slot->Get()) || !IsOnScreen((*slot)->Model.Get()))
                continue;
            Ref<ScriptRuntime::Array<Ref<NuvroEngine::Renderer>>> renderers = (*slot)->Model->GetComponentsInChildren<NuvroEngine::Renderer>();
            for (int32_t i = 0; renderers != nullptr && i < renderers->Length(); ++i)
            {
                const Ref<NuvroEngine::Renderer>& renderer = (*renderers)[i];
                if (!IsOnScreen(renderer.Get()))
                    continue;
                // The fade works on the material's colour property. With the constructor's 1.45 s
                // duration, a delay above 1 s ends after the camera's turn at 2.45 s, and
                // BattleTransition then waits for this fade instead.
                if (Tweening::FadeTween fade = Tweening::Fade(renderer->material(), 1.0f, ModelFadeDuration, System::String::New(kModelColourProperty)))
                    fade->SetEase(ModelFadeEase).SetDelay(ModelFadeDelay);
            }
        }
    if (IsOnScreen(VersusCamera.Get()))
        if (Tweening::Vector3Tween tilt = Tweening::LocalRotate(VersusCamera->transform(), NuvroEngine::Vector3{kClosingCameraTilt, 0, 0}, kClosingCameraSeconds))
            tilt->SetEase(kClosingSineOut).SetDelay(kClosingCameraAt);
}
} // namespace Game::Online
