#pragma once
// The pooled look a speed status lays over its side's meter: a haste child and a slow child,
// of which the status shows one, two sprites in the status's tint (in the overlay's own two
// colours over a side's second meter), and an anchor and a fill whose x follow the meter's
// place and its fill.

#include "Game/Toolkits/Sprite2D/ToolkitComponents.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/MathValueTypes.h"
#include "ScriptApi/CoreModule/NovaBehaviour.h"

namespace Game::Battle
{
class ActionManager;

class MeterOverlay : public NuvroEngine::NovaBehaviour
{
public:
    // The haste child on and the slow child off, or the other way round.
    void ShowHaste(bool haste);
    // Neither child: a suspended haste shows nothing.
    void HideHaste();
    // Follows the battler's shown meter (its second one while it uses that): the anchor's x
    // to the meter's, the fill's x to the meter's fill, and both sprites in the tint, or in
    // the overlay's own colours over the second meter.
    void Follow(const ActionManager& battler, NuvroEngine::Color tint);

    ScriptRuntime::Ref<NuvroEngine::GameObject> m_HasteChild;
    ScriptRuntime::Ref<NuvroEngine::GameObject> m_SlowChild;
    ScriptRuntime::Ref<Sprite2DToolkit::SpriteComponent> m_FirstSprite;
    ScriptRuntime::Ref<Sprite2DToolkit::SpriteComponent> m_SecondSprite;
    ScriptRuntime::Ref<NuvroEngine::Transform> m_Anchor;
    ScriptRuntime::Ref<NuvroEngine::Transform> m_Fill;
    NuvroEngine::Color m_FirstColour{1.0f, 1.0f, 1.0f, 1.0f};
    NuvroEngine::Color m_SecondColour{1.0f, 1.0f, 1.0f, 1.0f};
};
} // namespace Game::Battle
