// The district map scene as a player's input timeline drives it, on the default bundle in
// the player loop on the engine's clock, with the script-visible random state seeded and
// the saves in memory: the timeline's touches reach the engine's touch store as the shell
// delivers them, the map's touch camera takes them as taps and the scene controller sends
// a tap in the overview to its marker. The map starts on its start node in the later of
// its two zones with that zone's music on the second source and the introduction played
// once, its conversation shown; a tap inside a zone puts the marker on the ground point, a
// second tap within the marker's 0.4 s is dropped, and a tap outside every zone goes to
// the nearest lasting node; back in the close view, pad A beside the start node sends the
// avatar to its destination. The daily mission's button on the map's head-up display,
// tapped, opens the pop-up with the day's mission; while it shows a tap on the map sends
// the avatar nowhere, and its close button's tap gives the map its taps back. Every wait
// has a frame budget.

#include "Classes/TimelineMapSceneTestFixture.h"
#include "Game/Map/MapStoryLink.h"
#include "Game/Missions/Daily/DailyMissionPopup.h"
#include "Game/Missions/MissionRecords.h"
#include "Game/Toolkits/Sprite2D/ToolkitComponents.h"
#include "ScriptApi/CoreModule/Resources.h"

namespace
{
using namespace TimelineMapScene;
using Game::Map::GameContext;
using NuvroEngine::Vector3;
using ScriptRuntime::Ref;

TEST_F(TimelineMapSceneTest, TheMapStartsItsOverviewTapsMoveTheMarkerOnceInEachReopeningAndAPadSendsTheAvatarOn)
{
    LogCapture log;
    NuvroEngine::SceneManagement::SceneManager::LoadScene(System::String::New(GameContext::kMapSceneName));
    ASSERT_TRUE(FramesUntil([] { return GameContext::Instance() != nullptr && GameContext::Instance()->get_ZoneTracking(); })) << "the map's start ends";
    Ref<GameContext> map = GameContext::Instance();

    // Start-up: the start node, the later zone, its music on the second source, the
    // introduction's key.
    EXPECT_EQ(map->StartNode.Get(), map->PathFinder->AvatarNode().Get());
    EXPECT_EQ(2, map->get_CurrentZone());
    const std::string music = ClipOf(map->MusicSourceB);
    EXPECT_TRUE(music == "MarketDay" || music == "MarketNight") << music;
    EXPECT_TRUE(map->MusicObjectB->activeSelf());
    EXPECT_FALSE(map->MusicObjectA->activeSelf());
    EXPECT_EQ(1, Game::Figures::SaveSystem::GetInt(GameContext::kIntroSeenKey));
    EXPECT_EQ(1, log.Count(GameContext::kIntroLog));
    ASSERT_NE(nullptr, Game::Map::MapStoryLink::Installed());
    EXPECT_TRUE(Game::Map::MapStoryLink::Installed()->DialogueShown()) << "the introduction's conversation is shown";

    // The overview: the screen's middle looks at the start node, inside both zones; its
    // corner at the far ground, outside every zone.
    map->TouchCamera->ShowOverview(false);
    ASSERT_TRUE(FramesUntil([&] { return map->TouchCamera->get_IsOverview(); }));
    const Vector3 parked = map->TapMarkerObject->transform()->position();
    Play(MapTimelineOf({{0.3, 187, 406}, {0.5, 300, 700}, {1.3, 5, 5}}));

    ASSERT_TRUE(FramesUntilTime(0.45));
    const Vector3 first = map->TapMarkerObject->transform()->position();
    EXPECT_FALSE(first.x == parked.x && first.z == parked.z) << "the first tap moves the marker";
    EXPECT_TRUE(map->IsInAnyZone(first)) << first.x << " " << first.z;
    EXPECT_EQ(0.0f, first.y);
    EXPECT_FALSE(map->TapsEnabled) << "for 0.4 s after a shown marker";

    ASSERT_TRUE(FramesUntilTime(1.0));
    const Vector3 second = map->TapMarkerObject->transform()->position();
    EXPECT_TRUE(second.x == first.x && second.z == first.z) << "the tap within 0.4 s is dropped";
    EXPECT_TRUE(map->TapsEnabled);

    ASSERT_TRUE(FramesUntilTime(1.6));
    const Vector3 third = map->TapMarkerObject->transform()->position();
    EXPECT_FALSE(third.x == first.x && third.z == first.z) << "the tap after the reopening moves it";
    EXPECT_FALSE(map->IsInAnyZone(third));
    bool onNode = false;
    const Ref<GameContext::NodeList>& nodes = map->get_MapNodes();
    for (int32_t i = 0; i < nodes->Count(); ++i)
    {
        const Vector3 node = (*nodes)[i]->transform()->position();
        onNode = onNode || (node.x == third.x && node.z == third.z);
    }
    EXPECT_TRUE(onNode) << "outside every zone the tap goes to a lasting node: " << third.x << " " << third.z;

    // Back in the close view the avatar (which went off towards the taps) is teleported
    // back to the start node beside pad A and uses the pad: it goes at once, with the
    // pad's quieter sound, to the pad's destination.
    map->TouchCamera->ShowCloseView(false);
    ASSERT_TRUE(FramesUntil([&] { return !map->TouchCamera->get_IsOverview(); }));
    map->OnTeleportRequested(map->StartNode, true);
    ASSERT_TRUE(FramesUntil([&] {
        return map->PathFinder->AvatarNode().Get() == map->StartNode.Get() && map->PathFinder->AcceptsInput() &&
               Vector3::Distance(map->PathFinder->transform()->position(), map->StartNode->transform()->position()) < 0.05f;
    })) << "the requested teleport ends on the start node";
    ASSERT_NE(map->PadA, nullptr);
    ASSERT_NE(map->PadADestination, nullptr);
    EXPECT_EQ("Park", System::String::Utf8Of(map->PadADestination->gameObject()->name()));
    m_Sounds.m_Requests.clear();
    map->OnPadATapped();
    ASSERT_EQ(2u, m_Sounds.m_Requests.size());
    EXPECT_EQ(GameContext::kPadSound, m_Sounds.m_Requests[1].name);
    EXPECT_EQ(0.5f, m_Sounds.m_Requests[1].volume);
    ASSERT_TRUE(FramesUntil([&] { return map->PathFinder->AvatarNode().Get() == map->PadADestination.Get(); })) << "the teleport ends on the destination";
    const Vector3 avatar = map->PathFinder->transform()->position();
    EXPECT_EQ(-8.0f, avatar.x);
    EXPECT_EQ(4.0f, avatar.z);
    EXPECT_TRUE(GameContext::HasReturnPosition());
    EXPECT_EQ(0.0f, GameContext::ReturnPosition().x) << "the start node it left";
    EXPECT_EQ(0, log.CountOfType(kLogTypeException));
}

TEST_F(TimelineMapSceneTest, TheDailyButtonOpensThePopupWhichHoldsTheMapsTapsUntilItsCloseButtonIsTapped)
{
    using Game::Missions::Daily::DailyMissionButton;
    using Game::Missions::Daily::DailyMissionPopup;
    constexpr float kPixelsPerPoint = 3.0f;
    const auto tapAt = [](double time, Vector3 pixel) {
        return MapTap{time, static_cast<int>(pixel.x / kPixelsPerPoint), static_cast<int>((float(kMapScreenPixelsHigh) - pixel.y) / kPixelsPerPoint)};
    };
    LogCapture log;
    // A player who has seen the introduction, with today's mission drawn.
    Game::Figures::SaveSystem::SetInt(GameContext::kIntroSeenKey, 1);
    Ref<Game::Missions::DailyMission> today = ScriptRuntime::New<Game::Missions::DailyMission>();
    today->Id = Game::Missions::DailyMission::kFirstId + 1;
    today->Kind = 2;
    today->Difficulty = 2;
    today->CoinReward = 75;
    Game::Figures::PlayerData::Instance()->SetCurrentDailyMission(today);
    NuvroEngine::SceneManagement::SceneManager::LoadScene(System::String::New(GameContext::kMapSceneName));
    ASSERT_TRUE(FramesUntil([] { return GameContext::Instance() != nullptr && GameContext::Instance()->get_ZoneTracking(); })) << "the map's start ends";
    Ref<GameContext> map = GameContext::Instance();
    Ref<Game::Map::GameHud> hud = Game::Map::GameHud::Instance();
    ASSERT_NE(nullptr, hud.Get());
    Ref<NuvroEngine::Transform> buttonPlace = hud->transform()->Find(System::String::New("DailyMissionButton"));
    ASSERT_NE(nullptr, buttonPlace.Get()) << "the display carries the daily button";
    Ref<DailyMissionButton> button = buttonPlace->gameObject()->GetComponent<DailyMissionButton>();
    ASSERT_NE(nullptr, button.Get());
    EXPECT_TRUE(button->badge->activeSelf()) << "a fresh mission waits";
    const Vector3 buttonPixel = hud->hudCamera->WorldToScreenPoint(buttonPlace->position());
    ASSERT_GT(buttonPixel.x, 0.0f);
    ASSERT_LT(buttonPixel.x, float(kMapScreenPixelsWide));
    ASSERT_GT(buttonPixel.y, 0.0f);
    ASSERT_LT(buttonPixel.y, float(kMapScreenPixelsHigh));

    const Vector3 resting = map->PathFinder->transform()->position();
    Ref<DailyMissionPopup> popup;
    const auto shown = [&popup] {
        if (Ref<DailyMissionPopup> found = NuvroEngine::Object::FindObjectOfType<DailyMissionPopup>(); found != nullptr)
            popup = found;
        return popup != nullptr && popup->gameObject()->activeInHierarchy();
    };
    // The pop-up's close button takes touches on its square of the screen.
    Ref<NuvroEngine::GameObject> prefab = NuvroEngine::Resources::Load<NuvroEngine::GameObject>(System::String::New(DailyMissionPopup::kPrefabPath));
    ASSERT_NE(nullptr, prefab.Get());
    Ref<DailyMissionPopup> looks = prefab->GetComponent<DailyMissionPopup>();
    ASSERT_NE(nullptr, looks.Get());
    const NuvroEngine::Vector2 closeCorner = looks->closeButton->m_HitCorner, closeSize = looks->closeButton->m_HitSize;
    const Vector3 closePixel{closeCorner.x + 0.5f * closeSize.x, closeCorner.y + 0.5f * closeSize.y, 0.0f};
    Play(MapTimelineOf({tapAt(0.3, buttonPixel), {1.0, 300, 600}, tapAt(1.6, closePixel), {2.3, 300, 600}}));

    ASSERT_TRUE(FramesUntilTime(0.5));
    ASSERT_TRUE(shown()) << "the button's tap opens the pop-up";
    EXPECT_EQ(today.Get(), popup->get_Mission().Get());
    EXPECT_EQ(std::vector<bool>({true, true, false}), (std::vector<bool>{popup->starA->gameObject()->activeSelf(), popup->starB->gameObject()->activeSelf(),
                                                                        popup->starC->gameObject()->activeSelf()}))
        << "difficulty 2";
    EXPECT_FALSE(map->PathFinder->AcceptsInput());
    ASSERT_TRUE(FramesUntilTime(1.4));
    EXPECT_TRUE(resting.x == map->PathFinder->transform()->position().x && resting.z == map->PathFinder->transform()->position().z)
        << "the map takes no tap while the pop-up shows";
    ASSERT_TRUE(FramesUntilTime(1.9));
    EXPECT_FALSE(popup->gameObject()->activeInHierarchy()) << "the close button's tap closes it";
    EXPECT_TRUE(map->PathFinder->AcceptsInput());
    ASSERT_TRUE(FramesUntilTime(2.8));
    EXPECT_FALSE(resting.x == map->PathFinder->transform()->position().x && resting.z == map->PathFinder->transform()->position().z)
        << "the map takes taps again";
    EXPECT_EQ(0, log.CountOfType(kLogTypeException));
}
} // namespace
