/*
 * Swaps two sprites to match the stored paint: SetPaint keeps the paint and calls Refresh, which
 * draws from m_Paint alone, so Start can use the same path.
 */
#include "Game/Collection/PaintIcon.h"

#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/GameObject.h"

namespace Game::Collection
{
void PaintIcon::SetPaint(ScriptRuntime::Ref<Game::Figures::FigurePaint> paint)
{
    m_Paint = std::move(paint);
    Refresh();
}

void PaintIcon::Refresh()
{
    if (m_Paint != nullptr)
    {
        // Undoes an earlier Refresh without a paint, which switched the icon's object off.
        m_Icon->gameObject()->SetActive(true);
        m_Icon->Sprite().SetSprite(m_Paint->IconSpriteId);
        m_Frame->Sprite().SetSprite(m_Paint->IsSpecial ? kSpecialFrame : kNormalFrame);
        return;
    }
    m_Icon->gameObject()->SetActive(false);
    m_Frame->Sprite().SetSprite(kNormalFrame);
}
} // namespace Game::Collection

NUVRO_SCRIPT_CLASS(Game::Collection::PaintIcon, NuvroEngine::NovaBehaviour, "Game.Collection.dll", "Game.Collection", "PaintIcon")
{
    using Game::Collection::PaintIcon;
    c.Field("Frame", &PaintIcon::m_Frame);
    c.Field("Icon", &PaintIcon::m_Icon);
    c.Field("Paint", &PaintIcon::m_Paint);
    c.Method("Start", &PaintIcon::Start);
    c.Method("Refresh", &PaintIcon::Refresh);
    c.Method("SetPaint", &PaintIcon::SetPaint);
    c.Method("get_Paint", &PaintIcon::Paint);
    // The property setter is SetPaint itself, so assigning Paint also redraws, while writing the
    // field needs a Refresh afterwards.
    c.Method("set_Paint", &PaintIcon::SetPaint);
}
