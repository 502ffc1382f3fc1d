#pragma once
// Two small components beside the dialogue screen: a label that shows a record's text on
// a toolkit text mesh, and an animated item that shows an extra child object once it has
// appeared and hides it when its second helper reports the finish text.

#include "Game/Core/Helpers/AnimatedItem.h"
#include "Game/Core/Localization/TextKeyPair.h"
#include "Platform/Sprite2D/TextMesh.h"
#include "ScriptApi/CoreModule/NovaBehaviour.h"

namespace Game::Story
{
class TextMeshLabel : public NuvroEngine::NovaBehaviour
{
public:
    // The toolkit text mesh of the label's object; it outlives the component.
    void SetTextMesh(Sprite2D::TextMesh* textMesh) { m_TextMesh = textMesh; }

    // Keeps the record and shows its text, rebuilding the mesh at once.
    void Show(ScriptRuntime::Ref<Core::TextKeyPair> record);
    ScriptRuntime::Ref<Core::TextKeyPair> get_Source() const { return m_Source; }
    void set_Source(ScriptRuntime::Ref<Core::TextKeyPair> value) { m_Source = std::move(value); }

    ScriptRuntime::Ref<ScriptRuntime::Object> m_Reserved;
    Sprite2D::TextMesh* m_TextMesh = nullptr;
    ScriptRuntime::Ref<ScriptRuntime::Object> m_ReservedSecond;
    ScriptRuntime::Ref<Core::TextKeyPair> m_Source;
};

class AnimatedItemWithOverlay : public Core::AnimatedItem
{
public:
    void ctor() { AnimatedItem::ctor(); }

    // The base's, then listens to the overlay helper and hides the overlay.
    void OnEnable() override;
    void OnDisable() override;
    // The base's appear step, then the overlay is shown.
    void Appear() override;
    void OnOverlayEvent(ScriptRuntime::Ref<NuvroEngine::AnimationEvent> animationEvent);

    ScriptRuntime::Ref<NuvroEngine::Component> overlay;
    ScriptRuntime::Ref<Core::AnimatorHelper> overlayHelper;

private:
    void SetOverlayShown(bool shown);
};
} // namespace Game::Story
