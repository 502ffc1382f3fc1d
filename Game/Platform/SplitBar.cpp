/*
 * Draws a value in tenths by clipping two sprites to complementary widths. Start and SetValue both
 * go through Redraw, which works from the stored value alone and can be called at any time.
 */
#include "Game/Platform/SplitBar.h"

#include "Platform/ScriptRuntime/ScriptRegistration.h"

namespace Game::Platform
{
namespace
{
constexpr Sprite2D::Color kClear{0, 0, 0, 0};
constexpr Sprite2D::Color kWhite{1, 1, 1, 1};

// A missing part is skipped, so a bar with one sprite still draws. A negative width changes the
// colour only and leaves the clip as it was.
void Show(Sprite2DToolkit::ClippedSpriteComponent* part, Sprite2D::Color color, float width)
{
    if (part == nullptr)
        return;
    part->Sprite().SetColor(color);
    if (width >= 0)
        part->Sprite().SetClipRect({0, 0, width, 1});
}
} // namespace

void SplitBar::ctor()
{
    // Negative, so the redraw in Start hides both parts until a value is set.
    value = -1;
}

void SplitBar::Start()
{
    Redraw();
}

void SplitBar::SetValue(int32_t newValue)
{
    value = newValue;
    Redraw();
}

void SplitBar::Redraw()
{
    if (value < 0)
    {
        Show(firstSprite.Get(), kClear, -1);
        Show(secondSprite.Get(), kClear, -1);
        return;
    }
    // Tenths in floating point: an integer division would show 0 and 1 for every value
    // below ten.
    const float first = static_cast<float>(value) / 10.0f;
    // A value of 3 gives widths 0.3 and 0.7. Values from 0 to 10 keep both widths between 0 and 1.
    Show(firstSprite.Get(), kWhite, first);
    Show(secondSprite.Get(), kWhite, 1.0f - first);
}
} // namespace Game::Platform

NUVRO_SCRIPT_CLASS(Game::Platform::SplitBar, NuvroEngine::NovaBehaviour, "Game.Core.dll", "Game.Platform", "SplitBar")
{
    c.Field("firstSprite", &Game::Platform::SplitBar::firstSprite);
    c.Field("secondSprite", &Game::Platform::SplitBar::secondSprite);
    c.Field("value", &Game::Platform::SplitBar::value);
    c.Method("Start", &Game::Platform::SplitBar::Start);
    c.Method("SetValue", &Game::Platform::SplitBar::SetValue);
}
