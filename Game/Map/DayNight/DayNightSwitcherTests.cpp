// The day and night switch: the materials indexed by base name, the tints, the renderer's
// colour and the texture swap of a mode, the fader's suspension and restore, the member
// registrations, and the switch routine from the request to the overlay's end with the
// collections released and the unused assets swept.

#include "Game/Map/DayNight/DayNightSwitcher.h"

#include <gtest/gtest.h>

#include <memory>

#include "Game/Core/SpriteAnimation/SpriteAnimationTestSupport.h"
#include "Game/Map/DayNight/DayNightMembers.h"
#include "Game/Map/DayNight/TestTextureWorld.h"
#include "Game/Map/MapTestSupport.h"
#include "Game/Toolkits/Sprite2D/TestSpriteCollectionSource.h"
#include "Platform/ScriptRuntime/ScriptExceptionTestSupport.h"
#include "ScriptApi/RichText/RecordingRichText.h"
#include "Runtime/Logging/LogCapture.h"

namespace
{
using Game::Map::DayNightSwitcher;
using NuvroEngine::Color;
using ScriptRuntime::Ref;

// Each path is given both to the test collection source and to the switcher, so the switcher's
// load by path finds the fake collection.
constexpr const char* kDayOverlays = "Overlays/Day";
constexpr const char* kNightOverlays = "Overlays/Night";
// Differs from white in red, green and blue, so a sprite that was never tinted cannot pass for a
// tinted one.
const Color kNightTint{0.3f, 0.3f, 0.6f, 1.0f};
const Color kWhite{1.0f, 1.0f, 1.0f, 1.0f};

bool Same(Color a, Color b)
{
    // Exact comparison of floats works here because the switcher copies colours from component to
    // component without arithmetic.
    return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
}

// Surrounds the switcher with a map scene, fake textures, fake overlay collections and a context
// that holds a fader and a path finder. Tests build the switcher through MakeSwitcher, then drive
// it directly or through frames of m_Loop.
class DayNightSwitcherTest : public Game::Map::MapSceneTest
{
protected:
    void SetUp() override
    {
        MapSceneTest::SetUp();
        // PlatformName turns this into "2x", which is why the variants expected in the tests end
        // in "_2x".
        Sprite2D::SetPlatformSuffix("@2x");
        m_Fakes = std::make_unique<ScriptRuntime::FakeInternalCalls>();
        // The texture world is built over the fake calls, so it has to be made after them and
        // reset before them.
        m_World = std::make_unique<Game::Map::TestTextureWorld>(*m_Fakes);
        m_Collections.Add(kDayOverlays, {DayNightSwitcher::kDayOverlaySprite});
        m_Collections.Add(kNightOverlays, {DayNightSwitcher::kNightOverlaySprite});
        m_Context = MakeContext();
        m_Fader = Make("Fader")->AddComponent<Game::Map::TestOccluderFader>();
        m_PathFinder = Make("Path Finder")->AddComponent<Game::Map::TestMapPathfinderBase>();
        // Both are reached by the switcher only through the context, so a test can take them away
        // together by clearing its instance.
        m_Context->Fader = m_Fader;
        m_Context->PathFinder = m_PathFinder;
    }
    void TearDown() override
    {
        m_Switcher = nullptr;
        m_Fader = nullptr;
        m_PathFinder = nullptr;
        m_Context = nullptr;
        MapSceneTest::TearDown();
        // Runs after the scene is torn down and leaves no switcher or current controller for the
        // next test.
        DayNightSwitcher::ResetStatics();
        m_World.reset();
        m_Fakes.reset();
        // Undoes the platform suffix set in SetUp, which is static and would otherwise carry over.
        Sprite2D::ResetStatics();
    }
    // A switcher over the materials, awake.
    Ref<DayNightSwitcher> MakeSwitcher(std::vector<Ref<NuvroEngine::Material>> materials)
    {
        Ref<NuvroEngine::GameObject> host = Make("Day Night");
        // Awake indexes swappedMaterials once, so the host stays inactive until every field is
        // filled. Activating it at the end is what wakes the switcher.
        host->SetActive(false);
        Ref<DayNightSwitcher> switcher = host->AddComponent<DayNightSwitcher>();
        // The animator reports time 0 in the transition state, so the overlay stays unfinished
        // until a test moves the time.
        switcher->transitionAnimator = AnimatorIn(DayNightSwitcher::kTransitionState, 0.0f);
        Ref<NuvroEngine::GameObject> overlay = Make("Overlay", host);
        // Starts hidden, so a test that finds it active knows that the switch routine showed it.
        overlay->SetActive(false);
        switcher->transitionSprite = overlay->AddComponent<Sprite2DToolkit::SpriteComponent>();
        switcher->nightTint = kNightTint;
        switcher->dayMaterialColor = Color{1.0f, 0.9f, 0.8f, 1.0f};
        switcher->nightMaterialColor = Color{0.1f, 0.2f, 0.3f, 1.0f};
        switcher->daySpriteCollection = System::String::New(kDayOverlays);
        switcher->nightSpriteCollection = System::String::New(kNightOverlays);
        switcher->swappedMaterials = ScriptRuntime::NewArray<Ref<NuvroEngine::Material>>(static_cast<int32_t>(materials.size()));
        for (size_t i = 0; i < materials.size(); ++i)
            (*switcher->swappedMaterials)[static_cast<int32_t>(i)] = materials[i];
        host->SetActive(true);
        m_Switcher = switcher;
        return switcher;
    }
    // A sprite animation player with a state of its own, never woken.
    Ref<Game::Core::SpriteAnimationPlayer> MakePlayer()
    {
        Ref<NuvroEngine::GameObject> host = Make("Figure");
        // The inactive host keeps the player from waking. The state is therefore set by hand, as
        // tinting goes through State() and needs one.
        host->SetActive(false);
        Ref<Game::Core::SpriteAnimationPlayer> player = host->AddComponent<Game::Core::SpriteAnimationPlayer>();
        player->m_State = host->AddComponent<Game::Core::TestPartsAnimationState>();
        return player;
    }
    Ref<Sprite2DToolkit::SpriteComponent> MakeSprite() { return Make("Sprite")->AddComponent<Sprite2DToolkit::SpriteComponent>(); }
    static Color ColorOf(const Ref<Sprite2DToolkit::SpriteComponent>& sprite)
    {
        // Converts the toolkit's colour to the engine's type so that Same can compare both kinds
        // of target.
        const Sprite2D::Color color = sprite->Sprite().GetColor();
        return Color{color.r, color.g, color.b, color.a};
    }
    // Texture 0 stands for the whole collection in these checks.
    bool CollectionLoaded(const char* path) { return m_Collections.m_Collections[path]->TextureLoaded(0); }
    // Makes both collections count as loaded first; otherwise a later "not loaded" could mean that
    // they never were, and would not prove the release.
    void MarkCollectionsLoaded()
    {
        for (const char* path : {kDayOverlays, kNightOverlays})
            m_Collections.m_Collections[path]->MarkTextureUsed(0);
    }

    // Declared before m_World, so that members destroyed in reverse order keep the same sequence
    // as TearDown.
    std::unique_ptr<ScriptRuntime::FakeInternalCalls> m_Fakes;
    std::unique_ptr<Game::Map::TestTextureWorld> m_World;
    Sprite2DToolkit::TestSpriteCollectionSource m_Collections;
    Ref<Game::Map::GameContext> m_Context;
    Ref<Game::Map::TestOccluderFader> m_Fader;
    Ref<Game::Map::TestMapPathfinderBase> m_PathFinder;
    Ref<DayNightSwitcher> m_Switcher;
};

// Five entries give two keys: the null one is logged, the one without a texture is passed over in
// silence, and the two ground materials share a key.
TEST_F(DayNightSwitcherTest, MaterialsAreIndexedByBaseNameSkippingEmptyEntriesAndUntexturedOnes)
{
    EXPECT_EQ("Ground", DayNightSwitcher::BaseName("Ground_night_2x"));
    EXPECT_EQ("Sea", DayNightSwitcher::BaseName("Sea_1x"));
    // Only "_4x" is a marker; the "_4" inside the name has no x after it and stays.
    EXPECT_EQ("Hill_4", DayNightSwitcher::BaseName("Hill_4_4x"));

    Ref<NuvroEngine::Material> dayGround = m_World->MakeMaterial(m_World->MakeTexture("Ground_2x"));
    // Has the night name at wake, to show that the night marker is removed for the key just as the
    // platform marker is.
    Ref<NuvroEngine::Material> nightGround = m_World->MakeMaterial(m_World->MakeTexture("Ground_night_2x"));
    Ref<NuvroEngine::Material> bare = m_World->MakeMaterial(nullptr);
    Ref<NuvroEngine::Material> sea = m_World->MakeMaterial(m_World->MakeTexture("Sea_1x"));
    LogCapture log;
    Ref<DayNightSwitcher> switcher = MakeSwitcher({nullptr, dayGround, bare, nightGround, sea});
    // The message ends with the index of the empty entry, here 0.
    EXPECT_EQ(1, log.Count(std::string(DayNightSwitcher::kEmptyMaterialError) + "0")) << "the empty entry is named and passed over";
    EXPECT_EQ(switcher.Get(), DayNightSwitcher::Instance().Get());

    const DayNightSwitcher::TextureIndex& index = switcher->MaterialsByTexture();
    ASSERT_EQ(2u, index.size());
    EXPECT_EQ("Ground", index[0].first);
    // The order within a key matters, because SwapTextures decides by the first material of the
    // list.
    ASSERT_EQ(2, index[0].second->Count());
    EXPECT_EQ(dayGround.Get(), (*index[0].second)[0].Get());
    EXPECT_EQ(nightGround.Get(), (*index[0].second)[1].Get());
    EXPECT_EQ("Sea", index[1].first);
    EXPECT_EQ(1, index[1].second->Count());
}

// Three modes are applied in a row, night, night and day, to separate textures that are swapped,
// already right or missing.
TEST_F(DayNightSwitcherTest, ApplyingAModeTintsRecoloursAndSwapsOnlyTexturesThatDiffer)
{
    Ref<NuvroEngine::Texture> dayGroundTexture = m_World->MakeTexture("Ground_2x");
    Ref<NuvroEngine::Material> dayGround = m_World->MakeMaterial(dayGroundTexture);
    Ref<NuvroEngine::Material> otherGround = m_World->MakeMaterial(m_World->MakeTexture("Ground_night_2x"));
    Ref<NuvroEngine::Material> sea = m_World->MakeMaterial(m_World->MakeTexture("Sea_2x"));
    Ref<NuvroEngine::Material> bare = m_World->MakeMaterial(nullptr);
    // Only the ground has a night variant among the resources; the sea's load will fail.
    Ref<NuvroEngine::Texture> nightGroundTexture = m_World->AddResource("MapTextures/Ground_night_2x");
    Ref<DayNightSwitcher> switcher = MakeSwitcher({dayGround, otherGround, sea, bare});
    Ref<NuvroEngine::Material> ownMaterial = m_World->MakeMaterial(nullptr);
    switcher->tintedRenderer = NuvroEngine::NewFakeEngineObject<NuvroEngine::Renderer>();
    // The renderer's material() answers with this object, so the colours set on it are recorded
    // under its own key.
    m_World->ownMaterialOf[switcher->tintedRenderer.Get()] = ownMaterial;
    Ref<Game::Core::SpriteAnimationPlayer> player = MakePlayer();
    Ref<Sprite2DToolkit::SpriteComponent> sprite = MakeSprite();
    // AddAnimation and AddSprite do not tint, unlike the Register pair, so the colours checked
    // below can come only from ApplyMode.
    switcher->AddAnimation(player);
    switcher->AddSprite(sprite);
    // Puts the fader in the state that a night request leaves it in, so the test can see whether
    // the restore comes before the suspension ends.
    m_Fader->SetSuspended(true);

    switcher->ApplyMode(false);
    EXPECT_FALSE(switcher->IsDay());
    EXPECT_TRUE(Same(kNightTint, player->State()->Color()));
    EXPECT_TRUE(Same(kNightTint, ColorOf(sprite)));
    ASSERT_EQ(1u, m_World->colorsOf[ownMaterial.Get()].size());
    EXPECT_TRUE(Same(switcher->nightMaterialColor, m_World->colorsOf[ownMaterial.Get()][0]));
    // One load per key, in index order. The bare material has no key and asks for nothing.
    EXPECT_EQ((std::vector<std::string>{"MapTextures/Ground_night_2x", "MapTextures/Sea_night_2x"}), m_World->loads);
    EXPECT_EQ("Ground_night_2x", m_World->TextureNameOf(dayGround));
    EXPECT_EQ("Ground_night_2x", m_World->TextureNameOf(otherGround)) << "materials of one base share the loaded texture";
    EXPECT_EQ("Sea_2x", m_World->TextureNameOf(sea)) << "a missing variant keeps the texture";
    // otherGround's first texture is replaced without being unloaded, as only the texture of the
    // first material in the list is.
    EXPECT_EQ(std::vector<const ScriptRuntime::Object*>{dayGroundTexture.Get()}, m_World->unloaded) << "only the first material's texture goes";
    EXPECT_EQ(std::vector<bool>{true}, m_Fader->suspendedAtRestore);
    EXPECT_FALSE(m_Fader->IsSuspended());

    m_World->loads.clear();
    // The ground now carries the night name and is skipped before any load. The sea still shows
    // "Sea_2x", so its missing variant is tried again.
    switcher->ApplyMode(false);
    EXPECT_EQ(std::vector<std::string>{"MapTextures/Sea_night_2x"}, m_World->loads) << "a texture already carrying the name loads nothing";

    m_World->AddResource("MapTextures/Ground_2x");
    // By day the sea's texture already has the wanted name, and only the ground needs its variant.
    switcher->ApplyMode(true);
    EXPECT_TRUE(Same(kWhite, player->State()->Color()));
    EXPECT_TRUE(Same(kWhite, ColorOf(sprite)));
    EXPECT_TRUE(Same(switcher->dayMaterialColor, m_World->colorsOf[ownMaterial.Get()].back()));
    EXPECT_EQ("Ground_2x", m_World->TextureNameOf(otherGround));
    // One restore for each of the three ApplyMode calls, including the second, which swapped
    // nothing.
    EXPECT_EQ(3, m_Fader->restores);
    EXPECT_FALSE(m_Fader->IsSuspended());
}

TEST_F(DayNightSwitcherTest, RegisteringTintsForTheCurrentModeAndKeepsOneEntry)
{
    Ref<DayNightSwitcher> switcher = MakeSwitcher({});
    Ref<Game::Core::SpriteAnimationPlayer> player = MakePlayer();
    Ref<Sprite2DToolkit::SpriteComponent> sprite = MakeSprite();
    switcher->RegisterAnimation(player);
    // The second call finds the same object in the list and only tints it again, so the count
    // stays 1.
    switcher->RegisterAnimation(player);
    switcher->RegisterSprite(sprite);
    EXPECT_EQ(1, switcher->animations->Count());
    EXPECT_EQ(1, switcher->sprites->Count());
    EXPECT_TRUE(Same(kWhite, ColorOf(sprite)));

    // Setting the field directly changes the mode without ApplyMode, so only objects registered
    // from here on take the night tint.
    switcher->isDay = false;
    Ref<Sprite2DToolkit::SpriteComponent> late = MakeSprite();
    switcher->RegisterSprite(late);
    EXPECT_TRUE(Same(kNightTint, ColorOf(late)));
    // Already listed from the day, yet tinted again: registering always brings the colour up to
    // date.
    switcher->RegisterAnimation(player);
    EXPECT_TRUE(Same(kNightTint, player->State()->Color()));

    switcher->UnregisterAnimation(player);
    switcher->UnregisterSprite(sprite);
    // The second call finds nothing to remove and must leave the other sprite in the list.
    switcher->UnregisterSprite(sprite);
    EXPECT_EQ(0, switcher->animations->Count());
    // Removing an entry sets the capacity to the remaining count, here 0.
    EXPECT_EQ(0, switcher->animations->Capacity()) << "trimmed";
    EXPECT_EQ(1, switcher->sprites->Count());
    // The exception comes from AddSprite, before the null sprite could be tinted.
    EXPECT_EQ("System.NullReferenceException", ScriptRuntime::ScriptExceptionRaisedBy([&] { switcher->RegisterSprite(nullptr); }));
}

// The same member is enabled twice, first with no switcher in the scene and then with one.
TEST_F(DayNightSwitcherTest, MembersRegisterWhileEnabledAndOnlyWithASwitcher)
{
    Ref<Sprite2DToolkit::SpriteComponent> sprite = MakeSprite();
    Ref<NuvroEngine::GameObject> holder = Make("Member");
    // OnEnable registers at once, so the target has to be in place before the holder becomes
    // active.
    holder->SetActive(false);
    Ref<Game::Map::DayNightSpriteMember> member = holder->AddComponent<Game::Map::DayNightSpriteMember>();
    member->target = sprite;
    holder->SetActive(true);
    // The frame gives Start its turn, so enabling, starting and disabling all run against a null
    // Instance.
    m_Loop.Frame(0.1);
    holder->SetActive(false);

    Ref<DayNightSwitcher> switcher = MakeSwitcher({});
    // Night is set before the member is enabled, so the tint found on the sprite proves that
    // registration applied it.
    switcher->isDay = false;
    holder->SetActive(true);
    m_Loop.Frame(0.1);
    EXPECT_EQ(1, switcher->sprites->Count()) << "enable and start register one entry";
    EXPECT_TRUE(Same(kNightTint, ColorOf(sprite)));
    holder->SetActive(false);
    EXPECT_EQ(0, switcher->sprites->Count());
}

// Follows one switch through its stages: the request, the half-second delay, the open-ended wait
// for the overlay, and the clean-up.
TEST_F(DayNightSwitcherTest, ASwitchToNightRunsFromTheRequestToTheEndOfTheOverlay)
{
    Ref<NuvroEngine::Material> ground = m_World->MakeMaterial(m_World->MakeTexture("Ground_2x"));
    m_World->AddResource("MapTextures/Ground_night_2x");
    Ref<DayNightSwitcher> switcher = MakeSwitcher({ground});
    Ref<Sprite2DToolkit::SpriteComponent> sprite = MakeSprite();
    switcher->RegisterSprite(sprite);
    MarkCollectionsLoaded();

    // The coroutine runs to its first wait within this call, so the stopped walk, the played state
    // and the visible overlay can be checked before any frame passes.
    switcher->SwitchToNight();
    EXPECT_TRUE(switcher->IsSwitching());
    EXPECT_FALSE(switcher->IsDay()) << "the target mode is set at once";
    EXPECT_TRUE(m_Fader->IsSuspended());
    EXPECT_TRUE(switcher->transitionSprite->gameObject()->activeSelf());
    EXPECT_EQ(DayNightSwitcher::kNightOverlaySprite, switcher->transitionSprite->Sprite().CurrentDefinition()->name);
    ASSERT_EQ(1u, m_PathFinder->stops.size());
    EXPECT_EQ(std::make_pair(true, true), m_PathFinder->stops[0]);
    ASSERT_EQ(1u, PlaysOf(switcher->transitionAnimator).size());
    EXPECT_EQ(DayNightSwitcher::kTransitionState, PlaysOf(switcher->transitionAnimator)[0].stateName);
    EXPECT_EQ(0.0f, PlaysOf(switcher->transitionAnimator)[0].normalizedTime);
    // A sprite registered earlier keeps its day colour until ApplyMode runs; only the target mode
    // has changed so far.
    EXPECT_TRUE(Same(kWhite, ColorOf(sprite)));

    // A member registering before the mode is applied takes the target mode at once.
    Ref<Sprite2DToolkit::SpriteComponent> late = MakeSprite();
    switcher->RegisterSprite(late);
    EXPECT_TRUE(Same(kNightTint, ColorOf(late)));

    // Four frames of 0.1 make 0.4 seconds, short of the 0.5 second delay.
    for (int frame = 0; frame < 4; ++frame)
        m_Loop.Frame(0.1);
    EXPECT_TRUE(Same(kWhite, ColorOf(sprite))) << "not before half a second";
    // Two more frames reach 0.6 seconds, so the check does not depend on whether the fifth lands
    // exactly on 0.5.
    m_Loop.Frame(0.1);
    m_Loop.Frame(0.1);
    EXPECT_TRUE(Same(kNightTint, ColorOf(sprite)));
    EXPECT_EQ("Ground_night_2x", m_World->TextureNameOf(ground));
    EXPECT_FALSE(m_Fader->IsSuspended());

    // The animator still reports time 0, below the end time of 0.99, so the routine keeps waiting
    // however many frames go by.
    for (int frame = 0; frame < 20; ++frame)
        m_Loop.Frame(0.1);
    EXPECT_TRUE(switcher->IsSwitching()) << "an overlay that never ends keeps the switch running";
    EXPECT_TRUE(switcher->transitionSprite->gameObject()->activeSelf());

    // Exactly the end time: the routine waits only while the time is below it, so an equal value
    // ends the wait.
    m_Animators->SetCurrent(switcher->transitionAnimator.Get(), DayNightSwitcher::kTransitionState, 0.99f);
    m_Loop.Frame(0.1);
    EXPECT_FALSE(switcher->IsSwitching());
    EXPECT_FALSE(switcher->transitionSprite->gameObject()->activeSelf());
    // The day collection is released too, although this switch showed only the night overlay.
    EXPECT_FALSE(CollectionLoaded(kDayOverlays));
    EXPECT_FALSE(CollectionLoaded(kNightOverlays));
    EXPECT_EQ(0, m_World->sweeps) << "the sweep waits a frame";
    // The sweep must come after the routine's extra wait, within three frames.
    ASSERT_TRUE(m_Loop.FramesUntil([&] { return m_World->sweeps == 1; }, 3));
}

// Runs two switches: to day with a context, then to night without one.
TEST_F(DayNightSwitcherTest, ASwitchToDayLeavesTheFaderRunningAndEndsOnANotANumberTime)
{
    Ref<DayNightSwitcher> switcher = MakeSwitcher({});
    // Starts from night, so that IsDay turning true below comes from the request.
    switcher->isDay = false;
    switcher->SwitchToDay();
    EXPECT_TRUE(switcher->IsDay());
    // Only a request for night suspends the fader.
    EXPECT_FALSE(m_Fader->IsSuspended());
    EXPECT_EQ(DayNightSwitcher::kDayOverlaySprite, switcher->transitionSprite->Sprite().CurrentDefinition()->name);
    // Any comparison with a value that is not a number is false, so the overlay wait ends at its
    // first test.
    m_Animators->SetCurrent(switcher->transitionAnimator.Get(), DayNightSwitcher::kTransitionState, std::nanf(""));
    ASSERT_TRUE(m_Loop.FramesUntil([&] { return !switcher->IsSwitching(); }, 10));
    // The single restore comes from the one ApplyMode of this switch.
    EXPECT_EQ(1, m_Fader->restores);
    EXPECT_FALSE(switcher->transitionSprite->gameObject()->activeSelf());

    // Without a scene context the fader and the walk are left out, the rest runs.
    Game::Map::GameContext::SetInstance(nullptr);
    switcher->SwitchToNight();
    ASSERT_TRUE(m_Loop.FramesUntil([&] { return !switcher->IsSwitching(); }, 10));
    // Both counts are still those of the switch to day, so the second switch touched neither the
    // path finder nor the fader.
    EXPECT_EQ(1u, m_PathFinder->stops.size());
    EXPECT_EQ(1, m_Fader->restores);
}

TEST_F(DayNightSwitcherTest, DestroyReleasesTheSwappedTexturesAndForgetsTheSwitcher)
{
    Ref<NuvroEngine::Texture> texture = m_World->MakeTexture("Ground_2x");
    // The second material has no texture, so destroying the switcher must unload one texture and
    // pass over the other entry.
    Ref<DayNightSwitcher> switcher = MakeSwitcher({m_World->MakeMaterial(texture), m_World->MakeMaterial(nullptr)});
    switcher->AddSprite(MakeSprite());
    EXPECT_EQ(switcher.Get(), Game::Map::DayPhaseController::Current().Get()) << "the scene's day-phase controller from its wake";
    // OnDestroy runs inside this call, so its effects are checked without a frame.
    NuvroEngine::Object::DestroyImmediate(switcher->gameObject().Get());
    EXPECT_EQ(nullptr, DayNightSwitcher::Instance().Get());
    EXPECT_EQ(nullptr, Game::Map::DayPhaseController::Current().Get());
    EXPECT_EQ(std::vector<const ScriptRuntime::Object*>{texture.Get()}, m_World->unloaded);
    // The local reference keeps the script object readable after its destruction, which shows that
    // the list was emptied.
    EXPECT_EQ(0, switcher->sprites->Count());
}
// The hub's day cycle switches the scene's switcher: to night as the cycle passes its
// half, tinting the registered sprite half a second later, and to day at the cycle's end.
TEST_F(DayNightSwitcherTest, TheHubsCycleSwitchesToNightAtItsHalfAndToDayAtItsEnd)
{
    Ref<DayNightSwitcher> switcher = MakeSwitcher({});
    Ref<Sprite2DToolkit::SpriteComponent> sprite = MakeSprite();
    switcher->RegisterSprite(sprite);
    Ref<NuvroEngine::GameObject> screen = Make("Map Screen");
    // Inactive until its texts and day length are set, so that the hub wakes with them in place.
    screen->SetActive(false);
    Ref<Game::Map::GameEvents> hub = screen->AddComponent<Game::Map::GameEvents>();
    hub->BadgeText = Make("Badge", screen)->AddComponent<RichText::RecordingRichText>();
    hub->BadgeLabel = Make("Badge Label", screen)->AddComponent<RichText::RecordingRichText>();
    // A short day lets each half come round within the 20 frames of 0.3 seconds allowed below.
    hub->DayLength = 2.0f;
    hub->IsFirstHalf = true;
    screen->SetActive(true);

    ASSERT_TRUE(m_Loop.FramesUntil([&] { return !hub->IsFirstHalf; }, 20, 0.3));
    EXPECT_FALSE(switcher->IsDay());
    EXPECT_TRUE(switcher->IsSwitching());
    EXPECT_TRUE(m_Fader->IsSuspended()) << "the night's switch";
    // The 0.5 second delay is passed after two frames of 0.3; the third is a margin.
    ASSERT_TRUE(m_Loop.FramesUntil([&] { return Same(kNightTint, ColorOf(sprite)); }, 3, 0.3));
    // Past the end time of 0.99, so the night switch can finish before the day begins.
    m_Animators->SetCurrent(switcher->transitionAnimator.Get(), DayNightSwitcher::kTransitionState, 1.0f);
    ASSERT_TRUE(m_Loop.FramesUntil([&] { return !switcher->IsSwitching(); }, 3, 0.3));

    // Set back to 0 so that the overlay of the coming day switch is unfinished and IsSwitching is
    // still true when it is checked.
    m_Animators->SetCurrent(switcher->transitionAnimator.Get(), DayNightSwitcher::kTransitionState, 0.0f);
    ASSERT_TRUE(m_Loop.FramesUntil([&] { return hub->IsFirstHalf; }, 20, 0.3));
    EXPECT_EQ(1, hub->DayCounter());
    EXPECT_TRUE(switcher->IsDay());
    EXPECT_TRUE(switcher->IsSwitching());
    // White returns only with ApplyMode, again within three frames of the request.
    ASSERT_TRUE(m_Loop.FramesUntil([&] { return Same(kWhite, ColorOf(sprite)); }, 3, 0.3));
}
} // namespace
