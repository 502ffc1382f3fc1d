// The map scene's flows on the default bundle, in the player loop on the engine's clock:
// a day-to-night switch whose overlay plays the bundle's transition state on the engine's
// animator until the state ends, and a granting calendar run over the bundle's calendar
// configuration and controllers, from the request to the granted reward. Every wait has a
// frame budget, so a state that never ends fails the test instead of hanging it.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "Game/App/AssetRegistry.h"
#include "Game/Core/Services/PersistentAppManager.h"
#include "Game/Figures/PlayerData.h"
#include "Game/Map/DailyReward/DailyRewardPopup.h"
#include "Game/Map/DayNight/DayNightSwitcher.h"
#include "Game/Map/GameContext.h"
#include "Game/Map/GameEvents.h"
#include "Game/Map/MapHud.h"
#include "Game/Map/TestMapScene.h"
#include "Game/Missions/TestDailyMissionEvents.h"
#include "Game/Toolkits/Sprite2D/SpriteCollectionAsset.h"
#include "Game/Toolkits/Tween/TweenHost.h"
#include "Runtime/Misc/PlayerLoopTestSupport.h"
#include "ScriptApi/AnimationModule/Animator.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/Resources.h"
#include "ScriptApi/CoreModule/Texture.h"
#include "ScriptApi/RichText/RecordingRichText.h"
#include "Tools/NuvroPack/GameContent/DefaultBundleTestFixture.h"

namespace
{
using NuvroEngine::GameObject;
using ScriptRuntime::Ref;

// Builds small scenes by hand around controllers, textures and collections loaded from the bundle,
// then steps the player loop in frames of 0.1 seconds and looks at the outcome. The tests that run
// frames call StartLoop first, make their objects through Make and end with StopLoop, which
// destroys what Make recorded and gives the engine its loop back. Components are added and wired
// while their object is inactive, and activating it comes last. The later tests only load or build
// assets and need no loop.
class MapSceneBundleTest : public DefaultBundleTest
{
protected:
    // The scene's classes keep their instances in statics, which outlive a single test. A class
    // with such state that a new test brings in belongs in this list too, or one test's instance
    // reaches the next.
    void ResetGameStatics() override
    {
        Game::Core::AssetRegistry::ResetStatics();
        Game::Core::PersistentAppManager::ResetStatics();
        Game::Figures::PlayerData::ResetStatics();
        Game::Map::GameContext::ResetStatics();
        Game::Map::GameEvents::ResetStatics();
        Game::Map::MapHud::ResetStatics();
        Game::Map::DayNightSwitcher::ResetStatics();
        Game::Map::DailyRewardPopup::ResetStatics();
        Tweening::TweenHost::Reset();
    }
    // The driver empties every player-loop slot when it stops; the engine's own are put
    // back, so later tests of this program run on the engine's loop as it was.
    void StartLoop()
    {
        // Saved before Start, so the copy holds the slots as they were without the driver.
        m_EngineSlots = GetPlayerLoopCallbackSlots();
        m_Loop.Start();
    }
    void StopLoop()
    {
        // Newest first, so a child, which is made after its parent, goes before it. The check
        // skips an object that is already destroyed, for instance by the code under test.
        for (auto it = m_Made.rbegin(); it != m_Made.rend(); ++it)
            if (NuvroEngine::Object::op_Implicit(it->Get()))
                NuvroEngine::Object::DestroyImmediate(it->Get());
        m_Made.clear();
        // The manager is not made through Make, so m_Made does not hold it; if one came into being
        // during the test, its object is destroyed here.
        if (Ref<Game::Core::PersistentAppManager> manager = Game::Core::PersistentAppManager::Instance(); manager != nullptr)
            NuvroEngine::Object::DestroyImmediate(manager->gameObject().Get());
        m_Loop.Stop();
        // Has to follow Stop, which would empty the restored slots again.
        RestorePlayerLoopCallbackSlots(m_EngineSlots);
    }
    // Without a parent the object becomes a root. With one, SetParent's false keeps the local
    // placement instead of the world one. The object is recorded for StopLoop either way.
    Ref<GameObject> Make(const std::string& name, Ref<GameObject> parent = nullptr)
    {
        Ref<GameObject> made = ScriptRuntime::New<GameObject>(System::String::New(name));
        if (parent != nullptr)
            made->transform()->SetParent(parent->transform(), false);
        m_Made.push_back(made);
        return made;
    }
    // An engine animator on the object playing the bundle's controller at the path.
    static Ref<NuvroEngine::Animator> AnimatorWith(const Ref<GameObject>& object, const char* path)
    {
        Ref<NuvroEngine::Animator> animator = object->AddComponent<NuvroEngine::Animator>();
        Ref<NuvroEngine::RuntimeAnimatorController> controller = NuvroEngine::Resources::Load<NuvroEngine::RuntimeAnimatorController>(System::String::New(path));
        // A path that loads no controller leaves the animator without one instead of failing here,
        // so a test that depends on it checks runtimeAnimatorController itself.
        if (animator != nullptr && controller != nullptr)
            animator->set_runtimeAnimatorController(controller);
        return animator;
    }
    static bool InState(const Ref<NuvroEngine::Animator>& animator, const char* state)
    {
        // Layer 0 is enough, as the bundle's map controllers have one layer each.
        return animator->GetCurrentAnimatorStateInfo(0).IsName(System::String::New(state));
    }

    PlayerLoopCallbackSlots m_EngineSlots;
    PlayerLoopDriver m_Loop;
    // In the order of making, which StopLoop relies on to destroy children before their parents.
    std::vector<Ref<GameObject>> m_Made;
};

TEST_F(MapSceneBundleTest, ANightSwitchPlaysTheBundlesTransitionToItsEndAndLeavesTheMapByNight)
{
    StartLoop();
    Ref<GameObject> host = Make("Day Night");
    // Kept inactive until the animator, overlay and tint are set, so the switcher does not wake
    // with empty fields.
    host->SetActive(false);
    Ref<Game::Map::DayNightSwitcher> switcher = host->AddComponent<Game::Map::DayNightSwitcher>();
    switcher->transitionAnimator = AnimatorWith(Make("Transition"), "Map/DayNightStates");
    ASSERT_NE(switcher->transitionAnimator, nullptr);
    ASSERT_NE(switcher->transitionAnimator->runtimeAnimatorController(), nullptr) << "the bundle's day and night controller";
    Ref<GameObject> overlay = Make("Overlay", host);
    overlay->SetActive(false);
    switcher->transitionSprite = overlay->AddComponent<Sprite2DToolkit::SpriteComponent>();
    // 0.25 and 0.5 are exact in binary floating point, so the colour checks at the end can compare
    // for equality. Red and blue differ, which would show swapped channels.
    switcher->nightTint = NuvroEngine::Color{0.25f, 0.25f, 0.5f, 1.0f};
    host->SetActive(true);
    Ref<Sprite2DToolkit::SpriteComponent> figure = Make("Figure")->AddComponent<Sprite2DToolkit::SpriteComponent>();
    switcher->RegisterSprite(figure);
    m_Loop.Frame(0.1);

    switcher->SwitchToNight();
    EXPECT_TRUE(switcher->IsSwitching());
    // The animator needs frames to enter the state, so this wait allows five before the length of
    // the transition is measured.
    ASSERT_TRUE(m_Loop.FramesUntil([&] { return InState(switcher->transitionAnimator, Game::Map::DayNightSwitcher::kTransitionState); }, 5, 0.1));
    int frames = 0;
    // The counter rises only on checks that still find the switch running. A transition that never
    // ends stops the wait at the 61st such check, before the limit of 80 frames; the wait itself
    // then succeeds, and the IsSwitching check below is the one that fails.
    ASSERT_TRUE(m_Loop.FramesUntil([&] { return !switcher->IsSwitching() || ++frames > 60; }, 80, 0.1)) << "the two-second transition ends";
    EXPECT_FALSE(switcher->IsSwitching());
    // Two seconds at 0.1 a frame are 20 frames. The bound of 17 leaves room for frames the first
    // wait already used.
    EXPECT_GE(frames, 17) << "not before the state's two seconds";
    EXPECT_FALSE(switcher->IsDay());
    EXPECT_FALSE(overlay->activeSelf());
    // The figure was registered before the switch, so it must now carry the night tint.
    EXPECT_EQ(0.25f, figure->Sprite().GetColor().r);
    EXPECT_EQ(0.5f, figure->Sprite().GetColor().b);
    StopLoop();
}

TEST_F(MapSceneBundleTest, AGrantingCalendarRunFillsTheNewestDayOfTheBundlesConfigurationAndGrantsIt)
{
    Game::Map::TestMapPlayerProgress progress;
    // The checks below expect seven completed sets to leave two of the five slots filled, which is
    // the remainder of 7 by 5.
    progress.completedSets = 7;
    // It is not handed to the popup, yet its list is where the granted reward turns up, so it has
    // to stay alive until the run is over.
    Game::Missions::TestRewardPopups rewards;
    Game::Figures::PlayerData::SetInstance(ScriptRuntime::New<Game::Figures::PlayerData>());
    StartLoop();

    // The scene context stands for its HUD group only: it is never woken.
    Ref<GameObject> contextObject = Make("Scene Context");
    contextObject->SetActive(false);
    Ref<Game::Map::GameContext> context = contextObject->AddComponent<Game::Map::GameContext>();
    Game::Map::GameContext::SetInstance(context);
    // Made without a parent, so the inactive context object does not hide it and its own active
    // flag tells whether the calendar hid the HUD.
    context->HudGroup = Make("HUD Group");
    Ref<GameObject> screen = Make("Map Screen");
    screen->SetActive(false);
    Ref<Game::Map::GameEvents> hub = screen->AddComponent<Game::Map::GameEvents>();
    hub->PanelAnimator = AnimatorWith(Make("Hub Panel", screen), "Map/HubPanelStates");
    hub->BadgeText = Make("Badge", screen)->AddComponent<RichText::RecordingRichText>();
    hub->BadgeLabel = Make("Badge Label", screen)->AddComponent<RichText::RecordingRichText>();
    screen->SetActive(true);

    Ref<GameObject> host = Make("Calendar");
    host->SetActive(false);
    Ref<Game::Map::DailyRewardPopup> popup = host->AddComponent<Game::Map::DailyRewardPopup>();
    popup->PanelAnimator = AnimatorWith(Make("Calendar Panel", host), "Map/CalendarPanelStates");
    popup->GlowRoot = Make("Glow", host)->transform();
    popup->ShowButton = Make("Show Button", host)->AddComponent<Sprite2DToolkit::UIItemComponent>();
    // No field of the popup refers to this sprite; it can be reached only through the button it
    // hangs under.
    Make("Show Sprite", popup->ShowButton->gameObject())->AddComponent<Sprite2DToolkit::SpriteComponent>();
    popup->CloseButtonA = Make("Close A", host)->AddComponent<Sprite2DToolkit::UIItemComponent>();
    popup->CloseButtonB = Make("Close B", host)->AddComponent<Sprite2DToolkit::UIItemComponent>();
    popup->Slots = ScriptRuntime::NewArray<Ref<Game::Map::DailyRewardSlot>>(5);
    for (int32_t i = 0; i < 5; ++i)
    {
        Ref<Game::Map::DailyRewardSlot> slot = ScriptRuntime::New<Game::Map::DailyRewardSlot>();
        Ref<GameObject> slotObject = Make("Slot " + std::to_string(i), host);
        slot->Animator = AnimatorWith(slotObject, "Map/CalendarSlotStates");
        slot->AmountLabel = Make("Amount", slotObject)->AddComponent<Sprite2DToolkit::TextMeshComponent>();
        slot->DayLabel = Make("Day", slotObject)->AddComponent<Sprite2DToolkit::TextMeshComponent>();
        // The three names must be states of the bundle's slot controller. They repeat
        // kCalendarSlotStates in MapSceneContent.cpp, whose writer refuses a controller that lacks
        // one of them, so a renamed state has to change in both places.
        slot->IdleState = System::String::New("SlotIdle");
        slot->FilledState = System::String::New("SlotFilled");
        slot->FillState = System::String::New("SlotFill");
        (*popup->Slots)[i] = slot;
    }
    host->SetActive(true);
    m_Loop.Frame(0.1);

    popup->StartGrantRoutine();
    int frames = 0;
    // A run that grants nothing ends this wait at the 81st check, inside the limit of 100 frames,
    // and the count on the next line then fails.
    ASSERT_TRUE(m_Loop.FramesUntil([&] { return !rewards.shown.empty() || ++frames > 80; }, 100, 0.1)) << "the run grants within its budget";
    ASSERT_EQ(1u, rewards.shown.size());
    // The entry's kind is 0, an amount; any other kind would be a figure pack.
    EXPECT_FALSE(rewards.shown[0].pack);
    EXPECT_EQ(100, rewards.shown[0].amount) << "the bundle's second day";
    EXPECT_TRUE(popup->ShowButton->enabled());
    EXPECT_TRUE(InState((*popup->Slots)[1]->Animator, "SlotFilled")) << "the fill has moved on to filled";
    EXPECT_TRUE(InState((*popup->Slots)[0]->Animator, "SlotFilled"));
    // The slot after the newest day must stay untouched, though it already shows its own amount,
    // 150.
    EXPECT_TRUE(InState((*popup->Slots)[2]->Animator, "SlotIdle"));
    EXPECT_EQ("150", (*popup->Slots)[2]->AmountLabel->Text().Text());
    EXPECT_FALSE(context->HudGroup->activeSelf()) << "the HUD waits for the calendar to close";

    popup->Close();
    // Checked with no frame in between, so Close itself has to bring the HUD back.
    EXPECT_TRUE(context->HudGroup->activeSelf());
    StopLoop();
    // Drops the player data set at the start, after StopLoop has destroyed the objects that might
    // still use it.
    Game::Figures::PlayerData::ResetStatics();
}

// The swapped textures' variants load from the switcher's folder under the names it builds
// for the platform and the mode, each at its platform's size.
TEST_F(MapSceneBundleTest, TheDayAndNightVariantsLoadUnderTheSwitchersNamesForEachPlatform)
{
    using Game::Map::DayNightSwitcher;
    // The sides follow from a base size of 8, which the writer multiplies by the platform's scale:
    // 8 * 2 = 16 and 8 * 4 = 32.
    const struct
    {
        const char* platform;
        int32_t side;
    } platforms[] = {{"1x", 8}, {"2x", 16}, {"4x", 32}};
    for (const auto& platform : platforms)
        for (const bool night : {false, true})
        {
            // The order of the parts matters: base name, night marker, separator, platform.
            // WriteVariantTextures joins them the same way from the same constants, so changing a
            // constant moves both sides together, while changing the order here breaks the load.
            const std::string name = std::string("Harbour") + (night ? DayNightSwitcher::kNightMarker : "") + DayNightSwitcher::kPlatformSeparator + platform.platform;
            Ref<NuvroEngine::Texture> texture =
                NuvroEngine::Resources::Load<NuvroEngine::Texture>(System::String::New(std::string(DayNightSwitcher::kVariantFolder) + name));
            ASSERT_NE(texture, nullptr) << name;
            EXPECT_EQ(name, texture->name()->ToUtf8());
            EXPECT_EQ(platform.side, texture->width()) << name;
            // Day and night names must come down to the same base, or the two variants of a
            // texture could not be matched.
            EXPECT_EQ("Harbour", DayNightSwitcher::BaseName(name)) << "the switcher indexes it under its base name";
        }
    // The writer accepts only 1x, 2x and 4x, so an 8x name must find nothing; this shows that the
    // loads above do not succeed for just any name.
    EXPECT_EQ(nullptr, NuvroEngine::Resources::Load<NuvroEngine::Texture>(System::String::New("MapTextures/Harbour_night_8x")));
}

// The overlay collections load through the toolkit's source of the player's resources,
// each with its overlay sprite; a second ask gets the same collection.
TEST_F(MapSceneBundleTest, TheOverlayCollectionsLoadWithTheirOverlaySprites)
{
    using Game::Map::DayNightSwitcher;
    // Installed before the first load, because LoadSpriteCollection looks collections up through
    // this source.
    Sprite2DToolkit::SetSpriteCollectionSource(&Sprite2DToolkit::PlayerSpriteCollections());
    const struct
    {
        const char* path;
        const char* sprite;
    } overlays[] = {{"SpriteCollections/MapDayOverlay", DayNightSwitcher::kDayOverlaySprite},
                    {"SpriteCollections/MapNightOverlay", DayNightSwitcher::kNightOverlaySprite}};
    for (const auto& overlay : overlays)
    {
        // A borrowed pointer: the source keeps the collection and hands out the same one again, as
        // the last check in the loop shows. It must not be used after the Clear at the end.
        const Sprite2D::SpriteCollection* collection = Sprite2DToolkit::LoadSpriteCollection(overlay.path);
        ASSERT_NE(collection, nullptr) << overlay.path;
        const int id = collection->FindId(overlay.sprite);
        // Stops the test on a missing sprite, so that Definition is not asked for a negative id.
        ASSERT_GE(id, 0) << overlay.sprite;
        EXPECT_EQ(256.0f, collection->Definition(id)->pixelSize.x);
        EXPECT_EQ(1, collection->TextureCount());
        EXPECT_EQ(collection, Sprite2DToolkit::LoadSpriteCollection(overlay.path));
    }
    EXPECT_EQ(nullptr, Sprite2DToolkit::LoadSpriteCollection("SpriteCollections/None"));
    // The source is taken out before its collections are cleared, so nothing can load through it
    // afterwards and the next test starts without one.
    Sprite2DToolkit::SetSpriteCollectionSource(nullptr);
    Sprite2DToolkit::PlayerSpriteCollections().Clear();
}

// A stored sprite that names no texture of its collection, or has no name, is left out of
// the built collection; the others keep their place and parts.
TEST_F(MapSceneBundleTest, AStoredSpriteOfNoTextureOrNameIsLeftOut)
{
    Ref<Sprite2DToolkit::SpriteCollectionAsset> asset = NuvroEngine::ScriptableObject::CreateInstance<Sprite2DToolkit::SpriteCollectionAsset>();
    ASSERT_NE(asset, nullptr);
    asset->TextureNames = ScriptRuntime::NewArray<Ref<System::String>>(1);
    (*asset->TextureNames)[0] = System::String::New("atlas0");
    // With a single texture only index 0 is valid, so 1 and -1 are the nearest misses on either
    // side. The unnamed sprite has a valid texture, so only its name can be the reason to drop it.
    // A good sprite stands at each end, with the bad ones between.
    const struct
    {
        const char* name;
        int32_t texture;
    } stored[] = {{"Kept", 0}, {"Beyond", 1}, {"Before", -1}, {"", 0}, {"AlsoKept", 0}};
    asset->Sprites = ScriptRuntime::NewArray<Ref<Sprite2DToolkit::SpriteCollectionAssetSprite>>(std::size(stored));
    for (size_t i = 0; i < std::size(stored); ++i)
    {
        Ref<Sprite2DToolkit::SpriteCollectionAssetSprite> sprite = ScriptRuntime::New<Sprite2DToolkit::SpriteCollectionAssetSprite>();
        sprite->Name = System::String::New(stored[i].name);
        sprite->Texture = stored[i].texture;
        sprite->Width = 0.5f;
        sprite->PixelWidth = 32.0f;
        (*asset->Sprites)[int32_t(i)] = sprite;
    }
    const std::unique_ptr<Sprite2D::SpriteCollection> built = asset->Build("Test");
    ASSERT_EQ(2, built->Count());
    EXPECT_EQ(0, built->FindId("Kept"));
    // Ids count the kept sprites, not the stored ones: AlsoKept is stored at index 4 and gets id
    // 1, straight after Kept.
    EXPECT_EQ(1, built->FindId("AlsoKept"));
    EXPECT_EQ(0.5f, built->Definition(1)->uv.width);
    EXPECT_EQ(100.0f, built->PixelsPerUnit()) << "the asset's default";
    // The asset was not made through Make and this test never calls StopLoop, so it is destroyed
    // by hand.
    NuvroEngine::Object::DestroyImmediate(asset.Get());
}
} // namespace
