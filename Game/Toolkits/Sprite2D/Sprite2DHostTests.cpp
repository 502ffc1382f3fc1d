// The 2D toolkit on the engine's script API: its error lines in the engine's log, the UI
// items fed from scripted touches through Input.touches, and their messages through
// GameObject.SendMessage. The log and the message calls are recorded at the engine's
// internal calls; the touches come from the engine's own touch input.

#include "Game/Toolkits/Sprite2D/Sprite2DHost.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Platform/ScriptRuntime/InternalCalls.h"
#include "Platform/ScriptRuntime/ScriptCorlib.h"
#include "Platform/Sprite2D/Sprite.h"
#include "PlatformBindings/Input/InputBindingsTestSupport.h"

namespace
{
struct SentMessage
{
    ScriptRuntime::Object* target;
    std::string method;
    int32_t options;
};
std::vector<SentMessage> s_Sprite2DSent;
std::vector<std::string> s_Sprite2DLogged;

void RecordSendMessage(ScriptRuntime::Object* self, ScriptRuntime::Object* method, ScriptRuntime::Object*, int32_t options)
{
    s_Sprite2DSent.push_back({self, static_cast<System::String*>(method)->ToUtf8(), options});
}

void RecordLog(int32_t, ScriptRuntime::Object* message, ScriptRuntime::Object*)
{
    s_Sprite2DLogged.push_back(static_cast<System::String*>(message)->ToUtf8());
}

class Sprite2DHostTest : public InputBindingsTestFixture
{
protected:
    void SetUp() override
    {
        InputBindingsTestFixture::SetUp();
        ScriptRuntime::AddInternalCall(
            "NuvroEngine.GameObject::SendMessage(System.String,System.Object,NuvroEngine.SendMessageOptions)",
            &RecordSendMessage);
        ScriptRuntime::AddInternalCall("NuvroEngine.DebugLogHandler::Internal_Log", &RecordLog);
        s_Sprite2DSent.clear();
        s_Sprite2DLogged.clear();
        Sprite2DToolkit::Sprite2DHost::Install();
    }
    void TearDown() override
    {
        Sprite2DToolkit::Sprite2DHost::Reset();
        InputBindingsTestFixture::TearDown();
    }
    void Frame(std::vector<UITouchEvent> events)
    {
        for (const UITouchEvent& e : events)
            ProcessTouches(e.touches, e.allTouches);
        UpdateTouches();
        Sprite2DToolkit::Sprite2DHost::Step();
    }
    double m_Time = 1;
    double Now() { return m_Time += 1.0 / 60; }
    ScriptedTouches m_Fingers{m_View};
};

TEST_F(Sprite2DHostTest, AMissingSpriteIsReportedInTheEnginesLog)
{
    Sprite2D::SpriteCollection collection("Map", {"map.png"});
    collection.Add({"night", 0, {0, 0, 1, 1}, {64, 64}});
    Sprite2D::Sprite sprite(&collection, 0);
    EXPECT_FALSE(sprite.SetSprite("day"));
    ASSERT_EQ(s_Sprite2DLogged.size(), 1u);
    EXPECT_NE(s_Sprite2DLogged[0].find("\"day\""), std::string::npos);
    EXPECT_EQ(sprite.CurrentDefinition()->name, "night");
}

TEST_F(Sprite2DHostTest, ATouchedButtonSendsItsMethodToTheTargetGameObject)
{
    // The view is 100 x 50 points on a 200 x 100 pixel screen: the button covers points
    // 10..30 by 10..30 from the lower left.
    Sprite2D::UIItem button(Sprite2DToolkit::Sprite2DHost::UI());
    button.SetHitRect({20, 20, 40, 40});
    auto target = ScriptRuntime::Ref<NuvroEngine::GameObject>(static_cast<NuvroEngine::GameObject*>(
        ScriptRuntime::AllocateObject(ScriptRuntime::ClassOf<NuvroEngine::GameObject>())));
    static int s_StandInEngineObject;
    target->m_CachedPtr = &s_StandInEngineObject; // bound, as the engine binds a live game object
    Sprite2DToolkit::Sprite2DHost::SetMessageTarget(button, target.Get());
    button.clickMethod = "OnStartPressed";

    Frame({m_Fingers.Begin(0, CGPoint{20, 30}, Now())}); // 30 points down from the top is 20 up from the bottom
    EXPECT_TRUE(button.IsPressed());
    Frame({m_Fingers.End(0, Now())});
    ASSERT_EQ(s_Sprite2DSent.size(), 1u);
    EXPECT_EQ(s_Sprite2DSent[0].target, target.Get());
    EXPECT_EQ(s_Sprite2DSent[0].method, "OnStartPressed");
    EXPECT_EQ(s_Sprite2DSent[0].options, static_cast<int32_t>(NuvroEngine::SendMessageOptions::DontRequireReceiver));

    // Once the engine destroyed the game object the click sends nothing.
    target->m_CachedPtr = nullptr;
    button.SimulateClick();
    EXPECT_EQ(s_Sprite2DSent.size(), 1u);
}
}
