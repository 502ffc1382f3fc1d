/*
 * Holds five small independent helpers, most of them components that do their work once in a
 * start-up callback. The disabled look finds its parts in Awake and applies the change in
 * OnEnable; the level label is driven from outside through SetFigure. The mirror and the depth
 * switch act in Start, and the clipboard helper passes text straight to the engine's copy buffer.
 * The components are registered at the end so that scripts can use them.
 */
#include "Game/Abilities/Widgets/SmallWidgets.h"

#include <utility>
#include <vector>

#include "Game/Battle/Formulas/BattleFormulas.h"
#include "Game/Collection/InfoPopup/AbilityInfoBuilder.h"
#include "Game/Core/Localization/LocalizationService.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/Camera.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/Transform.h"
#include "ScriptApi/IMGUIModule/GUIUtility.h"

namespace Game::Abilities
{
using ScriptRuntime::Ref;

void DisabledButtonLook::Awake()
{
    m_Button = GetComponent<Sprite2DToolkit::UIItemComponent>();
    m_Sprite = GetComponentInChildren<Sprite2DToolkit::SpriteComponent>();
    // Without a button there is nothing to switch off, so only this component is destroyed, not
    // its object.
    if (m_Button == nullptr)
        NuvroEngine::Object::DestroyImmediate(this);
}

void DisabledButtonLook::OnEnable()
{
    // A second search for the case that Awake found no sprite among the children.
    if (m_Sprite == nullptr)
        m_Sprite = GetComponentInChildren<Sprite2DToolkit::SpriteComponent>();
    if (m_Button != nullptr)
        m_Button->Item().SetEnabled(false);
    if (m_Sprite != nullptr)
    {
        // Read, changed and written back so that only the opacity differs: (0.2, 0.4, 0.6, 1)
        // becomes (0.2, 0.4, 0.6, 0.5).
        Sprite2D::Color colour = m_Sprite->Sprite().GetColor();
        colour.a = 0.5f;
        m_Sprite->Sprite().SetColor(colour);
    }
}

void FigureLevelLabel::SetFigure(Ref<Game::Figures::FigureInstance> figure)
{
    // Compared by identity, so a level gained by the figure already shown does not redraw the
    // label; setting none first does allow it to be shown again.
    if (figure.Get() == m_Figure.Get())
        return;
    m_Figure = std::move(figure);
    if (m_Figure == nullptr)
        return;
    if (FigureSprite != nullptr && m_Figure->Definition != nullptr)
        FigureSprite->Sprite().SetSprite(m_Figure->Definition->SpriteId());
    if (LevelText == nullptr)
        return;
    const int32_t level = m_Figure->ValueA();
    const std::string format = Game::Core::LocalizationService::GetText(kLevelKey, kFigureTextTable);
    LevelText->set_text(System::String::New(AbilityInfoBuilder::Format(format, {AbilityInfoBuilder::Number(int64_t(level), false)})));
    const Ref<Game::Figures::LootTable> levels = m_Figure->LevelTable();
    // With five table entries level 5 is the top and level 4 is not. A figure without a table is
    // drawn in white.
    const bool top = levels != nullptr && level >= levels->Count();
    LevelText->set_color(top ? BattleFormulas::MaxLevelColour : NuvroEngine::Color::white());
}

// A reflection along z reverses turns about x and y and keeps those about z, so (10, 20, 30)
// becomes (-10, -20, 30). Applying it twice gives the first rotation back.
NuvroEngine::Quaternion AnimatorMirror::MirroredRotation(NuvroEngine::Quaternion rotation)
{
    const NuvroEngine::Vector3 angles = rotation.eulerAngles();
    return NuvroEngine::Quaternion::Euler(NuvroEngine::Vector3{-angles.x, -angles.y, angles.z});
}

void AnimatorMirror::Start()
{
    if (m_Animator == nullptr || m_Animator->runtimeAnimatorController() == nullptr)
        return;
    // Position and rotation must change together, or the object would stand on the other side
    // still facing the old way. A second call would undo the first.
    const Ref<NuvroEngine::Transform> place = transform();
    NuvroEngine::Vector3 at = place->localPosition();
    at.z = -at.z;
    place->set_localPosition(at);
    place->set_localRotation(MirroredRotation(place->localRotation()));
}

void CameraDepthEnabler::Start()
{
    const Ref<NuvroEngine::Camera> camera = GetComponent<NuvroEngine::Camera>();
    // Only a camera without any depth mode is changed; one that has another mode, such as 3, keeps
    // it.
    if (camera != nullptr && camera->depthTextureMode() == kNoDepth)
        camera->set_depthTextureMode(kDepth);
}

void ClipboardUtil::Copy(Ref<System::String> text)
{
    NuvroEngine::GUIUtility::set_systemCopyBuffer(std::move(text));
}

Ref<System::String> ClipboardUtil::Paste()
{
    return NuvroEngine::GUIUtility::systemCopyBuffer();
}
} // namespace Game::Abilities

NUVRO_SCRIPT_CLASS(Game::Abilities::DisabledButtonLook, NuvroEngine::NovaBehaviour, "Game.Abilities.dll", "Game.Abilities", "DisabledButtonLook")
{
    using Game::Abilities::DisabledButtonLook;
    c.Field("button", &DisabledButtonLook::m_Button);
    c.Field("sprite", &DisabledButtonLook::m_Sprite);
    c.Method("Awake", &DisabledButtonLook::Awake);
    c.Method("OnEnable", &DisabledButtonLook::OnEnable);
}

NUVRO_SCRIPT_CLASS(Game::Abilities::FigureLevelLabel, NuvroEngine::NovaBehaviour, "Game.Abilities.dll", "Game.Abilities", "FigureLevelLabel")
{
    using Game::Abilities::FigureLevelLabel;
    c.Field("FigureSprite", &FigureLevelLabel::FigureSprite);
    c.Field("LevelText", &FigureLevelLabel::LevelText);
    c.Field("figure", &FigureLevelLabel::m_Figure);
    c.Method("SetFigure", &FigureLevelLabel::SetFigure);
    c.Method("get_Figure", &FigureLevelLabel::Figure);
}

NUVRO_SCRIPT_CLASS(Game::Abilities::AnimatorMirror, NuvroEngine::NovaBehaviour, "Game.Abilities.dll", "Game.Abilities", "AnimatorMirror")
{
    c.Field("animator", &Game::Abilities::AnimatorMirror::m_Animator);
    c.Method("Start", &Game::Abilities::AnimatorMirror::Start);
}

NUVRO_SCRIPT_CLASS(Game::Abilities::CameraDepthEnabler, NuvroEngine::NovaBehaviour, "Game.Abilities.dll", "Game.Abilities", "CameraDepthEnabler")
{
    c.Method("Start", &Game::Abilities::CameraDepthEnabler::Start);
}
