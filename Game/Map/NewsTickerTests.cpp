// The news ticker's scroll with its restart past the screen's left edge.

#include "Game/Map/NewsTicker.h"

#include <gtest/gtest.h>

#include <string>

#include "Game/Map/MapTestSupport.h"
#include "ScriptApi/CoreModule/Transform.h"
#include "ScriptApi/RichText/RecordingRichText.h"

namespace
{
using Game::Map::NewsTicker;
using NuvroEngine::Vector3;
using ScriptRuntime::Ref;

class NewsTickerTest : public Game::Map::MapSceneTest
{
};

// The ticker moves left at 60 units a second, y and z kept, and starts again at StartX once
// its x plus the text's width lies left of the screen's edge; an empty text is 0 wide, so
// the ticker restarts as soon as its own x passes the edge.
TEST_F(NewsTickerTest, AnEmptyTickerIsNoWideAndRestartsOnceItsXPassesTheLeftEdge)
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
TEST_F(NewsTickerTest, TheTickerMovesSixtyUnitsASecond)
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
