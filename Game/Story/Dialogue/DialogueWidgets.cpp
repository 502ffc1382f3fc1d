/*
 * Extends two scripted components of the dialogue screen and registers them with the script
 * runtime. The label pushes its record's text into a native text mesh that is handed to it from
 * outside. The animated item adds to its base's enable, disable and appear steps: enabling
 * subscribes to the second helper and hides the overlay, appearing shows it, and a finish event
 * from that helper hides it again.
 */
#include "Game/Story/Dialogue/DialogueWidgets.h"

#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/GameObject.h"

namespace Game::Story
{
using ScriptRuntime::Ref;

void TextMeshLabel::Show(Ref<Core::TextKeyPair> record)
{
    m_Source = std::move(record);
    // The record is already kept at this point. SetTextMesh only stores its pointer, so a mesh
    // given later shows nothing of the record until Show runs again.
    if (m_TextMesh == nullptr)
        return;
    // A null record empties the mesh, so the previous text does not linger.
    m_TextMesh->SetText(m_Source.Get() != nullptr ? System::String::Utf8Of(m_Source->Text) : std::string());
    m_TextMesh->Mesh();
}

void AnimatedItemWithOverlay::OnEnable()
{
    AnimatedItem::OnEnable();
    if (NuvroEngine::Object::op_Implicit(overlayHelper.Get()))
        overlayHelper->add_SoundEvent(Core::AnimatorHelper::SoundEventHandler(this, &AnimatedItemWithOverlay::OnOverlayEvent));
    SetOverlayShown(false);
}

void AnimatedItemWithOverlay::OnDisable()
{
    AnimatedItem::OnDisable();
    // This handler is a new object, matched to the one added in OnEnable by its target and method.
    if (overlayHelper.Get() != nullptr)
        overlayHelper->remove_SoundEvent(Core::AnimatorHelper::SoundEventHandler(this, &AnimatedItemWithOverlay::OnOverlayEvent));
}

void AnimatedItemWithOverlay::Appear()
{
    AnimatedItem::Appear();
    SetOverlayShown(true);
}

void AnimatedItemWithOverlay::OnOverlayEvent(Ref<NuvroEngine::AnimationEvent> animationEvent)
{
    if (IsFinishEvent(animationEvent))
        SetOverlayShown(false);
}

void AnimatedItemWithOverlay::SetOverlayShown(bool shown)
{
    // Switches the whole game object, and does nothing when no overlay is assigned.
    if (NuvroEngine::Object::op_Implicit(overlay.Get()))
        overlay->gameObject()->SetActive(shown);
}
} // namespace Game::Story

NUVRO_SCRIPT_CLASS(Game::Story::TextMeshLabel, NuvroEngine::NovaBehaviour, "Game.Story.dll", "Game.Story", "TextMeshLabel")
{
    using Game::Story::TextMeshLabel;
    c.Field("reserved", &TextMeshLabel::m_Reserved);
    c.Field("reservedSecond", &TextMeshLabel::m_ReservedSecond);
    // The mesh pointer is the one field not registered, as it is a plain native pointer.
    c.Field("source", &TextMeshLabel::m_Source);
    c.Method("Show", &TextMeshLabel::Show);
    c.Method("get_Source", &TextMeshLabel::get_Source);
    c.Method("set_Source", &TextMeshLabel::set_Source);
}

NUVRO_SCRIPT_CLASS(Game::Story::AnimatedItemWithOverlay, Game::Core::AnimatedItem, "Game.Story.dll", "Game.Story", "AnimatedItemWithOverlay")
{
    using Game::Story::AnimatedItemWithOverlay;
    c.Field("overlay", &AnimatedItemWithOverlay::overlay);
    c.Field("overlayHelper", &AnimatedItemWithOverlay::overlayHelper);
    c.Method("ctor", &AnimatedItemWithOverlay::ctor);
    c.Method("OnEnable", &AnimatedItemWithOverlay::OnEnable);
    c.Method("OnDisable", &AnimatedItemWithOverlay::OnDisable);
    c.Method("Appear", &AnimatedItemWithOverlay::Appear);
    c.Method("OnOverlayEvent", &AnimatedItemWithOverlay::OnOverlayEvent);
}
