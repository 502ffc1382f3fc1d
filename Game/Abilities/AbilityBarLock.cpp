// The locked look of an ability slot, which a lock of its ability switches on while it
// holds the slot: the locked frame and badge, all three sprites in the lock's tint, and
// afterwards the colours they had and the family look of the slot's ability.

#include "Game/Abilities/AbilityBar.h"

namespace Game::Abilities
{
void AbilityBar::ShowLockedLook(NuvroEngine::Color tint)
{
    const ScriptRuntime::Ref<Sprite2DToolkit::SpriteComponent>* sprites[] = {&m_Frame, &m_Badge, &m_Icon};
    for (size_t i = 0; i < std::size(sprites); ++i)
        if (SpriteAlive(*sprites[i]))
        {
            Sprite2D::Sprite& sprite = (*sprites[i])->Sprite();
            // A second lock keeps the colours from before the first.
            if (!m_LockedLook)
                m_ColoursBeforeLock[i] = sprite.GetColor();
            sprite.SetColor(Sprite2D::Color{tint.r, tint.g, tint.b, tint.a});
        }
    if (SpriteAlive(m_Frame))
        m_Frame->Sprite().SetSprite(kLockedFrame);
    if (SpriteAlive(m_Badge))
        m_Badge->Sprite().SetSprite(kLockedBadge);
    m_LockedLook = true;
    m_LockedTint = tint;
}

void AbilityBar::ShowNormalLook()
{
    if (!m_LockedLook)
        return;
    m_LockedLook = false;
    const ScriptRuntime::Ref<Sprite2DToolkit::SpriteComponent>* sprites[] = {&m_Frame, &m_Badge, &m_Icon};
    for (size_t i = 0; i < std::size(sprites); ++i)
        if (SpriteAlive(*sprites[i]))
            (*sprites[i])->Sprite().SetColor(m_ColoursBeforeLock[i]);
    RefreshLook();
}

float AbilityBar::IconHeight() const
{
    return SpriteAlive(m_Icon) ? m_Icon->transform()->localPosition().y : 0.0f;
}
} // namespace Game::Abilities
