/*
 * Plays the title menu's outro and reports how far it has come, and switches the menu's parts off
 * and on. Between Awake and OnDestroy the component is the current ITitleMenu, through which the
 * title reaches it. PlayOutro and OutroTime use the same test for a usable animator, so one that
 * was not started is not waited for either. The parts are optional: each is checked for null on
 * its own.
 */
#include "Game/Collection/TitleMenuAnimator.h"

#include <algorithm>

#include "Game/Core/Helpers/AnimatorHelper.h"
#include "Game/Toolkits/Sprite2D/ToolkitComponents.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"

namespace Game::Collection
{
using ScriptRuntime::Ref;

namespace
{
// An animator that is gone, or switched off with a panel that is not shown, plays no
// outro and holds nothing up.
bool Playing(const Ref<NuvroEngine::Animator>& animator)
{
    // A reference can be non-null while its engine object is already destroyed, so both are
    // checked before the animator is asked anything.
    return animator != nullptr && NuvroEngine::Object::op_Implicit(animator.Get()) && animator->isActiveAndEnabled();
}
} // namespace

void TitleMenuAnimator::Awake()
{
    Game::FrontEnd::ITitleMenu::SetCurrent(this);
}

void TitleMenuAnimator::OnDestroy()
{
    // Another menu may have taken the place since, and must not be cleared by this one.
    if (Game::FrontEnd::ITitleMenu::Current() == this)
        Game::FrontEnd::ITitleMenu::SetCurrent(nullptr);
}

void TitleMenuAnimator::PlayOutro()
{
    for (const Ref<NuvroEngine::Animator>& animator : {firstAnimator, secondAnimator})
        if (Playing(animator))
            animator->Play(System::String::New(kOutroState));
}

float TitleMenuAnimator::OutroTime() const
{
    // Starting at 1 makes no usable animator read as done and caps the result.
    float time = 1.0f;
    for (const Ref<NuvroEngine::Animator>& animator : {firstAnimator, secondAnimator})
        if (Playing(animator))
            time = std::min(time, Game::Core::AnimatorHelper::GetNormalizedTime(animator));
    return time;
}

void TitleMenuAnimator::SetVisualsEnabled(bool enabled)
{
    if (videoBehaviour != nullptr)
        videoBehaviour->set_enabled(enabled);
    if (firstRunPart != nullptr)
        firstRunPart->set_enabled(enabled);
    if (animatedObject != nullptr)
        animatedObject->SetActive(enabled);
}

void TitleMenuAnimator::HideFirstRunPart()
{
    if (firstRunPart == nullptr)
        return;
    firstRunPart->set_enabled(false);
    // Passing true includes sprites on inactive children. Their colours are not restored by
    // SetVisualsEnabled.
    const auto sprites = firstRunPart->gameObject()->GetComponentsInChildren<Sprite2DToolkit::SpriteComponent>(true);
    for (const Ref<Sprite2DToolkit::SpriteComponent>& sprite : *sprites)
        if (sprite != nullptr)
            sprite->Sprite().SetColor(Sprite2D::Color{0.0f, 0.0f, 0.0f, 0.0f});
}
} // namespace Game::Collection

NUVRO_SCRIPT_CLASS(Game::Collection::TitleMenuAnimator, NuvroEngine::NovaBehaviour, "Game.Collection.dll", "Game.Collection", "TitleMenuAnimator")
{
    using Game::Collection::TitleMenuAnimator;
    c.Field("firstAnimator", &TitleMenuAnimator::firstAnimator);
    c.Field("secondAnimator", &TitleMenuAnimator::secondAnimator);
    c.Field("videoBehaviour", &TitleMenuAnimator::videoBehaviour);
    c.Field("animatedObject", &TitleMenuAnimator::animatedObject);
    c.Field("firstRunPart", &TitleMenuAnimator::firstRunPart);
    c.Method("Awake", &TitleMenuAnimator::Awake);
    c.Method("OnDestroy", &TitleMenuAnimator::OnDestroy);
    c.Method("PlayOutro", &TitleMenuAnimator::PlayOutro);
    c.Method("IsOutroDone", &TitleMenuAnimator::IsOutroDone);
    c.Method("SetVisualsEnabled", &TitleMenuAnimator::SetVisualsEnabled);
    c.Method("HideFirstRunPart", &TitleMenuAnimator::HideFirstRunPart);
}
