// A conversation trigger is listed with the map's scene controller while enabled, under its
// key; a tap outside a drag of the map is announced for the controller to walk there and
// use it; using it fires the trigger's event once. A sign's tap is its own message, and
// using it asks to open what it holds, each time.

#include "Game/Story/Map/MapStoryUsable.h"

#include <gtest/gtest.h>

#include <vector>

#include "Game/Abilities/Shared/SharedEventRecords.h"
#include "Game/Map/Camera/TouchCameraController.h"
#include "Game/Map/GameContext.h"
#include "Game/Story/Map/ConversationTrigger.h"
#include "Game/Story/Map/MapSign.h"
#include "Game/Story/Map/MapStoryTestSupport.h"
#include "Game/Story/Map/StoryRequests.h"

namespace MapStoryUsableTests
{
// Keeps the sender of each message, in order of arrival, in one list per message kind. The raw
// pointers serve for identity checks and do not keep the senders alive.
class TriggerListener : public ScriptRuntime::Object
{
public:
    void OnTapped(ScriptRuntime::Ref<Game::Map::TriggerTappedMessage> message) { tapped.push_back(message->trigger.Get()); }
    void OnFired(ScriptRuntime::Ref<Game::Abilities::ConversationTriggerEvent> message) { fired.push_back(message->Trigger.Get()); }
    void OnSignTapped(ScriptRuntime::Ref<Game::Map::SignTappedMessage> message) { signs.push_back(message->sign.Get()); }
    void OnOpen(ScriptRuntime::Ref<Game::Story::OpenRequest> message) { opened.push_back(message->target.Get()); }
    std::vector<ScriptRuntime::Object*> tapped;
    std::vector<ScriptRuntime::Object*> fired;
    std::vector<ScriptRuntime::Object*> signs;
    std::vector<ScriptRuntime::Object*> opened;
};
} // namespace MapStoryUsableTests

// The body is empty because Hear reaches the handlers through C++ member pointers, not by
// registered name.
NUVRO_SCRIPT_CLASS(MapStoryUsableTests::TriggerListener, ScriptRuntime::Object, "ScriptLoop.Tests.dll", "MapStoryUsableTests", "TriggerListener") {}

namespace
{
using MapStoryUsableTests::TriggerListener;
using Game::Story::ConversationTrigger;
using ScriptRuntime::Ref;

class MapStoryUsableTest : public MapStoryObjectFixture
{
protected:
    void SetUp() override
    {
        // Added ahead of the base SetUp, in the same way as the base adds its own image before
        // starting the script loop.
        m_MoreImages.push_back("Game.Map.dll");
        MapStoryObjectFixture::SetUp();
        m_Context = Make("context")->AddComponent<Game::Map::GameContext>();
        // This and the Hear calls must follow the base SetUp, which resets the statics of both
        // GameContext and the message registry.
        Game::Map::GameContext::SetInstance(m_Context);
        m_Listener = ScriptRuntime::New<TriggerListener>();
        Hear<Game::Map::TriggerTappedMessage>(m_Listener, &TriggerListener::OnTapped);
        Hear<Game::Abilities::ConversationTriggerEvent>(m_Listener, &TriggerListener::OnFired);
        Hear<Game::Map::SignTappedMessage>(m_Listener, &TriggerListener::OnSignTapped);
        Hear<Game::Story::OpenRequest>(m_Listener, &TriggerListener::OnOpen);
    }
    void TearDown() override
    {
        // The references are dropped first, because the base TearDown destroys the objects made by
        // the test and then ends the script loop.
        m_Trigger = nullptr;
        m_Listener = nullptr;
        m_Context = nullptr;
        MapStoryObjectFixture::TearDown();
    }
    void MakeTrigger(const char* key)
    {
        // The holder starts inactive so that the key is in place before the trigger is enabled,
        // which is when it gets listed. Tests activate it themselves.
        Ref<NuvroEngine::GameObject> holder = Make("trigger", false);
        m_Trigger = holder->AddComponent<ConversationTrigger>();
        m_Trigger->Key = System::String::New(key);
    }
    Ref<Game::Map::MapUsable> Found(const char* key) { return m_Context->FindTrigger(System::String::New(key)); }

    Ref<Game::Map::GameContext> m_Context;
    Ref<TriggerListener> m_Listener;
    Ref<ConversationTrigger> m_Trigger;
};

TEST_F(MapStoryUsableTest, AnEnabledTriggerIsListedUnderItsKey)
{
    MakeTrigger("Fountain");
    EXPECT_EQ(nullptr, Found("Fountain").Get()) << "not before it is enabled";
    m_Trigger->gameObject()->SetActive(true);
    EXPECT_EQ(m_Trigger.Get(), Found("Fountain").Get());
    // The lookup is case-sensitive.
    EXPECT_EQ(nullptr, Found("fountain").Get());
    // Disabling takes the trigger off the list, and enabling it again restores it under the same
    // key.
    m_Trigger->gameObject()->SetActive(false);
    EXPECT_EQ(nullptr, Found("Fountain").Get());
    m_Trigger->gameObject()->SetActive(true);
    EXPECT_EQ(m_Trigger.Get(), Found("Fountain").Get());
}

TEST_F(MapStoryUsableTest, UsingTheTriggerFiresItsEventOnce)
{
    MakeTrigger("Fountain");
    m_Trigger->gameObject()->SetActive(true);
    m_Trigger->Use();
    m_Trigger->Use();
    // Fire is called directly as well, to show that the once-only rule covers it and not just Use.
    m_Trigger->Fire();
    // Comparing the whole list checks the number of events and their sender together: three calls,
    // one entry.
    EXPECT_EQ(std::vector<ScriptRuntime::Object*>{m_Trigger.Get()}, m_Listener->fired);
    EXPECT_TRUE(m_Trigger->get_HasRun());
}

TEST_F(MapStoryUsableTest, ATapIsAnnouncedUnlessTheMapIsDragged)
{
    MakeTrigger("Fountain");
    m_Trigger->gameObject()->SetActive(true);
    // OnTap is called directly, so the trigger needs no touchable item here.
    m_Trigger->OnTap();
    EXPECT_EQ(std::vector<ScriptRuntime::Object*>{m_Trigger.Get()}, m_Listener->tapped) << "no camera: taken";
    // The camera is made only now, so the first tap ran with a context whose TouchCamera was
    // unset.
    Ref<Game::Map::TouchCameraController> camera = Make("camera")->AddComponent<Game::Map::TouchCameraController>();
    m_Context->TouchCamera = camera;
    camera->IsDragging = true;
    m_Trigger->OnTap();
    camera->IsDragging = false;
    m_Trigger->OnTap();
    // The first tap counts, the second falls in the drag and is dropped, and the third counts once
    // IsDragging is off again, which makes 2.
    EXPECT_EQ(2u, m_Listener->tapped.size());
    EXPECT_TRUE(m_Listener->fired.empty()) << "a tap does not fire it";
}

TEST_F(MapStoryUsableTest, ASignAnnouncesItsTapAndOpensWhatItHoldsEachTime)
{
    Ref<NuvroEngine::GameObject> holder = Make("sign", false);
    Ref<Game::Story::MapSign> sign = holder->AddComponent<Game::Story::MapSign>();
    holder->SetActive(true);
    sign->OnTap();
    EXPECT_EQ(std::vector<ScriptRuntime::Object*>{sign.Get()}, m_Listener->signs);
    EXPECT_TRUE(m_Listener->tapped.empty()) << "not a trigger's tap";
    sign->Use();
    // Data is still unset at this point, so Use sends no request.
    EXPECT_TRUE(m_Listener->opened.empty()) << "a sign that holds nothing";
    Ref<NuvroEngine::GameObject> board = Make("notice board");
    sign->set_Data(board);
    sign->Use();
    sign->Use();
    // Two uses give two requests, unlike the trigger's single event. The extra parentheses keep
    // the comma inside the braces from splitting the macro's arguments.
    EXPECT_EQ((std::vector<ScriptRuntime::Object*>{board.Get(), board.Get()}), m_Listener->opened);
}
} // namespace
