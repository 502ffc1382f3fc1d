/*
 * Keeps a speed status's overlay in line with a battler's meter: which child shows, where the
 * anchor and fill stand, and how the two sprites are coloured. It stores no state between calls,
 * so a caller repeats Follow whenever the meter moves or changes. Missing or dead parts are
 * skipped one by one, and the rest still update.
 */
#include "Game/Battle/MeterOverlay.h"

#include "Game/Battle/ActionManager.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"

namespace Game::Battle
{
using ScriptRuntime::Ref;

namespace
{
// Asks the engine's own conversion instead of comparing the pointer with null, so the engine
// decides whether the object still counts.
bool IsLive(NuvroEngine::Object* object)
{
    return NuvroEngine::Object::op_Implicit(object);
}

void SetActiveIfLive(const Ref<NuvroEngine::GameObject>& child, bool active)
{
    if (IsLive(child.Get()))
        child->SetActive(active);
}

void SetLocalX(const Ref<NuvroEngine::Transform>& transform, float x)
{
    if (!IsLive(transform.Get()))
        return;
    // The position is a copy: changing x and writing the whole vector back keeps y and z.
    NuvroEngine::Vector3 local = transform->localPosition();
    local.x = x;
    transform->set_localPosition(local);
}

void Tint(const Ref<Sprite2DToolkit::SpriteComponent>& sprite, NuvroEngine::Color colour)
{
    if (IsLive(sprite.Get()))
        sprite->Sprite().SetColor(Sprite2D::Color{colour.r, colour.g, colour.b, colour.a});
}
} // namespace

void MeterOverlay::ShowHaste(bool haste)
{
    SetActiveIfLive(m_SlowChild, !haste);
    SetActiveIfLive(m_HasteChild, haste);
}

void MeterOverlay::HideHaste()
{
    // The slow child is left as it is; after ShowHaste(true) it is already off.
    SetActiveIfLive(m_HasteChild, false);
}

void MeterOverlay::Follow(const ActionManager& battler, NuvroEngine::Color tint)
{
    const bool second = battler.m_UsesSecondMeter;
    const Ref<Sprite2DToolkit::ProgressBarComponent>& meter = battler.ShownMeter();
    if (IsLive(meter.Get()))
    {
        SetLocalX(m_Anchor, meter->transform()->localPosition().x);
        // The meter's value is used directly as a local x, with no scaling.
        SetLocalX(m_Fill, meter->Value());
    }
    // Colours are set even when there is no live meter to follow.
    Tint(m_FirstSprite, second ? m_FirstColour : tint);
    Tint(m_SecondSprite, second ? m_SecondColour : tint);
}
} // namespace Game::Battle

NUVRO_SCRIPT_CLASS(Game::Battle::MeterOverlay, NuvroEngine::NovaBehaviour, "Game.Battle.dll", "Game.Battle", "MeterOverlay")
{
    using Game::Battle::MeterOverlay;
    c.Field("hasteChild", &MeterOverlay::m_HasteChild);
    c.Field("slowChild", &MeterOverlay::m_SlowChild);
    c.Field("firstSprite", &MeterOverlay::m_FirstSprite);
    c.Field("secondSprite", &MeterOverlay::m_SecondSprite);
    c.Field("anchor", &MeterOverlay::m_Anchor);
    c.Field("fill", &MeterOverlay::m_Fill);
    c.Field("firstColour", &MeterOverlay::m_FirstColour);
    c.Field("secondColour", &MeterOverlay::m_SecondColour);
}
