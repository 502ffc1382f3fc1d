#pragma once
// The full-screen cut-in the battle camera shows during its camera moves: an overlay
// camera switched on, a white flash that fades out, and a pooled copy of the cut-in
// prefab under the overlay's content anchor, handed back to the pool when it ends.

#include "Game/Toolkits/Sprite2D/ToolkitComponents.h"
#include "ScriptApi/CoreModule/Camera.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/NovaBehaviour.h"

namespace Game::Battle
{
class CutInOverlay : public NuvroEngine::NovaBehaviour
{
public:
    static constexpr float kFlashSeconds = 0.2f;

    static ScriptRuntime::Ref<CutInOverlay> Instance();
    static void ResetStatics();

    void Awake();
    void OnDestroy();

    // Nothing for no prefab or an object that is no game object.
    void Show(ScriptRuntime::Ref<ScriptRuntime::Object> prefab);
    void Hide();

    NuvroEngine::Color FlashColor() const;
    void set_FlashColor(NuvroEngine::Color value);

    ScriptRuntime::Ref<Sprite2DToolkit::SpriteComponent> m_FlashSprite;
    ScriptRuntime::Ref<NuvroEngine::Transform> m_ContentAnchor;
    ScriptRuntime::Ref<NuvroEngine::Camera> m_OverlayCamera;
    ScriptRuntime::Ref<NuvroEngine::Transform> m_Content;
};
} // namespace Game::Battle
