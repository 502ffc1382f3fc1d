/*
 * Chooses between two local positions by the screen's proportions and remembers the pair it last
 * worked from. Start settles the target and forces the first placing; later unforced calls compare
 * only the positions, so a changed screen size alone moves nothing.
 */
#include "Game/AbilityEffects/DamageStatuses/AspectPosition.h"

#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/Screen.h"

namespace Game::AbilityEffects
{
namespace
{
bool SamePosition(NuvroEngine::Vector3 a, NuvroEngine::Vector3 b)
{
    return a.x == b.x && a.y == b.y && a.z == b.z;
}
} // namespace

void AspectPosition::Start()
{
    if (!NuvroEngine::Object::op_Implicit(m_Target.Get()))
        m_Target = transform();
    // Forced, since the remembered pair may already equal the configured one, for example when all
    // are zero.
    Apply(true);
}

void AspectPosition::Apply(bool force)
{
    if (!force && SamePosition(m_NormalPosition, m_AppliedNormal) && SamePosition(m_TallPosition, m_AppliedTall))
        return;
    // The casts keep the fraction: 1920 by 1080 gives 1.78 and is tall, 1024 by 768 gives 1.33 and
    // is normal.
    const bool tall = static_cast<float>(NuvroEngine::Screen::height()) / static_cast<float>(NuvroEngine::Screen::width()) > kTallRatio;
    m_Target->set_localPosition(tall ? m_TallPosition : m_NormalPosition);
    m_AppliedNormal = m_NormalPosition;
    m_AppliedTall = m_TallPosition;
}
} // namespace Game::AbilityEffects

NUVRO_SCRIPT_CLASS(Game::AbilityEffects::AspectPosition, NuvroEngine::NovaBehaviour, "Game.AbilityEffects.dll", "Game.AbilityEffects", "AspectPosition")
{
    using Game::AbilityEffects::AspectPosition;
    c.Field("target", &AspectPosition::m_Target);
    c.Field("normalPosition", &AspectPosition::m_NormalPosition);
    c.Field("tallPosition", &AspectPosition::m_TallPosition);
    c.Field("appliedNormal", &AspectPosition::m_AppliedNormal);
    c.Field("appliedTall", &AspectPosition::m_AppliedTall);
    c.Method("Start", &AspectPosition::Start);
    c.Method("Apply", &AspectPosition::Apply);
}
