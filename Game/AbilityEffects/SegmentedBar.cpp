/*
 * Keeps a sprite bar's length and opacity consistent across its parts. Start measures one segment
 * from the body's sprite and passes that width to SetLength, which snaps the request and then
 * moves body, cap and markers from the single stored length. SetAlpha does the same for opacity
 * with one stored alpha. Both return early when asked for the value already stored, and both skip
 * parts that are null.
 */
#include "Game/AbilityEffects/SegmentedBar.h"

#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/Mathf.h"
#include "ScriptApi/CoreModule/Transform.h"

namespace Game::AbilityEffects
{
namespace
{
// Reads the colour back first so that only the alpha changes and each sprite keeps its own tint.
void FadeSpriteTo(Sprite2D::Sprite& sprite, float alpha)
{
    Sprite2D::Color color = sprite.GetColor();
    color.a = alpha;
    sprite.SetColor(color);
}
} // namespace

void SegmentedBar::Start()
{
    // Stays 0 when there is no body or its sprite has no definition; SetLength then has no segment
    // to count by.
    SegmentWidth = 0.0f;
    if (Body != nullptr)
        if (const Sprite2D::SpriteDefinition* definition = Body->Sprite().CurrentDefinition())
            SegmentWidth = definition->Bounds(Body->Sprite().Collection()->PixelsPerUnit()).width;
    SetLength(SegmentWidth);
    SetAlpha(1.0f);
}

void SegmentedBar::SetLength(float length)
{
    if (length == m_Length)
        return;
    // Without a positive segment width no whole number of segments exists; dividing by it
    // would give infinities or NaN.
    if (SegmentWidth > 0.0f)
        m_Length = SegmentWidth * static_cast<float>(NuvroEngine::Mathf::RoundToInt(length / SegmentWidth));
    else
        m_Length = 0.0f;
    if (Body != nullptr)
    {
        Sprite2D::SlicedSprite& body = Body->Sprite();
        body.SetDimensions({m_Length, body.Dimensions().y});
    }
    if (Cap != nullptr)
    {
        NuvroEngine::Vector3 place = Cap->transform()->localPosition();
        place.x = m_Length;
        Cap->transform()->set_localPosition(place);
    }
    // Strictly less: at length 20 a marker at x 20 is hidden, and at length 0 even one at x 0 is.
    for (const ScriptRuntime::Ref<Sprite2DToolkit::SpriteComponent>& marker : Markers)
        if (marker != nullptr)
            marker->gameObject()->SetActive(marker->transform()->localPosition().x < m_Length);
}

void SegmentedBar::SetAlpha(float alpha)
{
    // Compares the value before clamping, so a request of 1.5 while the alpha is 1 goes on and
    // writes 1 to the parts again.
    if (alpha == m_Alpha)
        return;
    m_Alpha = NuvroEngine::Mathf::Clamp01(alpha);
    if (Backdrop != nullptr)
        FadeSpriteTo(Backdrop->Sprite(), m_Alpha);
    if (Body != nullptr)
        FadeSpriteTo(Body->Sprite(), m_Alpha);
    if (Cap != nullptr)
        FadeSpriteTo(Cap->Sprite(), m_Alpha);
    for (const ScriptRuntime::Ref<Sprite2DToolkit::SpriteComponent>& marker : Markers)
        if (marker != nullptr)
            FadeSpriteTo(marker->Sprite(), m_Alpha);
}
} // namespace Game::AbilityEffects

NUVRO_SCRIPT_CLASS(Game::AbilityEffects::SegmentedBar, NuvroEngine::NovaBehaviour, "Game.AbilityEffects.dll", "Game.AbilityEffects", "SegmentedBar")
{
    c.Field("Backdrop", &Game::AbilityEffects::SegmentedBar::Backdrop);
    c.Field("Body", &Game::AbilityEffects::SegmentedBar::Body);
    c.Field("Cap", &Game::AbilityEffects::SegmentedBar::Cap);
    c.Field("SegmentWidth", &Game::AbilityEffects::SegmentedBar::SegmentWidth);
    c.Method("Start", &Game::AbilityEffects::SegmentedBar::Start);
    c.Method("Show", &Game::AbilityEffects::SegmentedBar::Show);
}
