// The HUD's small widgets: the scale limiter's rules over a table of scales, and the news
// ticker's scroll with its restart past the screen's left edge.

#include <gtest/gtest.h>

#include <string>

#include "Game/Map/Hud/NewsTicker.h"
#include "Game/Map/Hud/ScaleLimiter.h"
#include "Game/Map/MapTestSupport.h"
#include "ScriptApi/CoreModule/Transform.h"
#include "ScriptApi/RichText/RecordingRichText.h"

namespace
{
using Game::Map::NewsTicker;
using Game::Map::ScaleLimiter;
using NuvroEngine::Vector3;
using ScriptRuntime::Ref;

class HudWidgetsTest : public Game::Map::MapSceneTest
{
};

// Each rule needs both x and y on its side of the limit; z is never touched.
TEST_F(HudWidgetsTest, TheScaleLimiterSnapsClampsAndZeroesOnlyByItsRules)
{
    struct Case
    {
        const char* name;
        bool forceZero, pinDepth, wideMode;
        float maxScale;
        Vector3 scale;
        Vector3 expected;
    };
    const Case cases[] = {
        {"both at most 0.5 snap to 0", false, false, false, 1.0f, {0.5f, 0.4f, 3.0f}, {0.0f, 0.0f, 3.0f}},
        {"(0.5, 0.6) does not snap", false, false, false, 1.0f, {0.5f, 0.6f, 3.0f}, {0.5f, 0.6f, 3.0f}},
        {"both at the limit clamp", false, false, false, 1.0f, {1.2f, 1.5f, 3.0f}, {1.0f, 1.0f, 3.0f}},
        {"(1.2, 0.9) does not clamp", false, false, false, 1.0f, {1.2f, 0.9f, 3.0f}, {1.2f, 0.9f, 3.0f}},
        {"a lower limit", false, false, false, 0.8f, {0.9f, 0.8f, 1.0f}, {0.8f, 0.8f, 1.0f}},
        {"forced to zero", true, false, false, 1.0f, {0.9f, 0.9f, 2.0f}, {0.0f, 0.0f, 2.0f}},
        {"wide mode from x 0.2", false, false, true, 1.0f, {0.2f, 0.7f, 2.0f}, {0.35f, 0.2f, 2.0f}},
        {"wide mode ignores the other rules", true, false, true, 1.0f, {0.3f, 0.3f, 2.0f}, {0.3f, 0.3f, 2.0f}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Ref<ScaleLimiter> limiter = Make(c.name)->AddComponent<ScaleLimiter>();
        EXPECT_EQ(1.0f, limiter->MaxScale) << "the default limit";
        limiter->ForceZero = c.forceZero;
        limiter->PinDepth = c.pinDepth;
        limiter->WideMode = c.wideMode;
        limiter->MaxScale = c.maxScale;
        limiter->transform()->set_localScale(c.scale);
        limiter->LateUpdate();
        const Vector3 scale = limiter->transform()->localScale();
        EXPECT_FLOAT_EQ(c.expected.x, scale.x);
        EXPECT_FLOAT_EQ(c.expected.y, scale.y);
        EXPECT_FLOAT_EQ(c.expected.z, scale.z);
    }
}

TEST_F(HudWidgetsTest, TheScaleLimiterPinsTheWorldDepth)
{
    Ref<NuvroEngine::GameObject> parent = Make("Parent");
    parent->transform()->set_position({0.0f, 0.0f, 5.0f});
    Ref<ScaleLimiter> limiter = Make("Pinned", parent)->AddComponent<ScaleLimiter>();
    limiter->PinDepth = true;
    limiter->transform()->set_localPosition({2.0f, 3.0f, 1.0f});
    m_Loop.Frame(0.1);
    const Vector3 position = limiter->transform()->position();
    EXPECT_FLOAT_EQ(2.0f, position.x);
    EXPECT_FLOAT_EQ(3.0f, position.y);
    EXPECT_FLOAT_EQ(-1.0f, position.z);
}

// The ticker moves left at 60 units a second, y and z kept, and starts again at StartX once
// its x plus the text's width lies left of the screen's edge; an empty text is 0 wide, so
// the ticker restarts as soon as its own x passes the edge.
TEST_F(HudWidgetsTest, AnEmptyTickerIsNoWideAndRestartsOnceItsXPassesTheLeftEdge)
{
    Ref<NuvroEngine::GameObject> object = Make("Ticker");
    object->AddComponent<RichText::RecordingRichText>();
    Ref<NewsTicker> ticker = object->AddComponent<NewsTicker>();
    EXPECT_EQ(100.0f, ticker->TextWidth) << "the default before the first measure";
    ticker->StartX = 50.0f;
    ticker->ScreenLeftX = -10.0f;
    object->transform()->set_localPosition({-9.0f, 4.0f, 2.0f});

    ticker->Update();
    EXPECT_EQ(0.0f, ticker->TextWidth);
    EXPECT_NE(nullptr, ticker->get_Text().Get());
    const Vector3 moved = object->transform()->localPosition();
    EXPECT_LT(moved.x, -9.0f) << "at the edge, not past it: it moves";
    EXPECT_FLOAT_EQ(4.0f, moved.y);
    EXPECT_FLOAT_EQ(2.0f, moved.z);

    object->transform()->set_localPosition({-10.5f, 4.0f, 2.0f});
    ticker->Update();
    EXPECT_FLOAT_EQ(50.0f, object->transform()->localPosition().x) << "past the edge: back to the start";
    EXPECT_FLOAT_EQ(4.0f, object->transform()->localPosition().y);

    object->transform()->set_localPosition({-30.0f, 1.0f, 1.0f});
    ticker->ResetPosition();
    EXPECT_FLOAT_EQ(50.0f, object->transform()->localPosition().x);
    EXPECT_FLOAT_EQ(1.0f, object->transform()->localPosition().y);
}

// One frame on the player loop moves the ticker by 60 units a second of that frame.
TEST_F(HudWidgetsTest, TheTickerMovesSixtyUnitsASecond)
{
    Ref<NuvroEngine::GameObject> object = Make("Ticker");
    Ref<NewsTicker> ticker = object->AddComponent<NewsTicker>();
    ticker->ScreenLeftX = -1000.0f;
    m_Loop.Frame(0.1);
    const float before = object->transform()->localPosition().x;
    m_Loop.Frame(0.25);
    EXPECT_NEAR(before - 15.0f, object->transform()->localPosition().x, 1e-3f);
    EXPECT_EQ(100.0f, ticker->TextWidth) << "no text: the width stays";
}
} // namespace
