// A scene change through the default bundle's loading overlay and scenes, in the player
// loop on the engine's clock: the loader spawns the bundle's overlay, whose transition
// plays in, the engine loads the bundle's loading scene and then the target, and the
// transition's own clips fire the covered and finished texts that end the load. The
// engine's scene loads run on its preload thread; each frame first lets it finish what
// it took, so the frame count does not hang on the thread. Every wait has a frame budget.
// The battle scene, once loaded, holds its own object pool with the drop tokens made.

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "Application/Player/PlayerFirstScene.h"
#include "Game/Battle/BattleManager.h"
#include "Game/Battle/Drops/DropToken.h"
#include "Game/Battle/ScreenFader.h"
#include "Game/Core/Services/ObjectPool.h"
#include "Game/FrontEnd/SceneLoading/LoadingSceneController.h"
#include "Game/FrontEnd/SceneLoading/SceneLoader.h"
#include "Game/Toolkits/Tween/TweenHost.h"
#include "Runtime/Misc/PlayerLoopTestSupport.h"
#include "Runtime/PreloadManager/PreloadManager.h"
#include "ScriptApi/AnimationModule/Animator.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/SceneManagerScript.h"
#include "Tools/NuvroPack/GameContent/DefaultBundleTestFixture.h"

namespace
{
using Game::FrontEnd::SceneLoader;
using ScriptRuntime::Ref;

class FrontEndSceneLoadBundleTest : public DefaultBundleTest
{
protected:
    void ResetGameStatics() override
    {
        Game::Core::ObjectPool::ResetStatics();
        SceneLoader::ResetStatics();
        // The battle scene's widgets start tweens; they go with the runtime that made them.
        Tweening::TweenHost::Reset();
    }
    void SetUp() override
    {
        DefaultBundleTest::SetUp();
        // The player's scene manager with its empty first scene; the test loads the rest.
        ASSERT_TRUE(PlayerLoadFirstScene((std::string(NUVRO_DEFAULT_BUNDLE_DIR) + "/Data").c_str(), false, nullptr, [] { return true; }));
        m_EngineSlots = GetPlayerLoopCallbackSlots();
        m_Loop.Start();
    }
    void TearDown() override
    {
        m_Loop.Stop();
        RestorePlayerLoopCallbackSlots(m_EngineSlots);
        PlayerStopLoading();
        DefaultBundleTest::TearDown();
        PlayerReleaseScenes();
    }
    // One frame, after the preload thread has finished what it took.
    void Frame()
    {
        if (HasPreloadManager() && GetPreloadManager().HasPendingOperations())
            GetPreloadManager().CompleteAll();
        m_Loop.Frame(kFrameSeconds);
    }
    bool FramesUntil(const std::function<bool()>& done)
    {
        for (int frame = 0; frame < kFrameBudget; ++frame)
        {
            if (done())
                return true;
            Frame();
        }
        return done();
    }
    static std::string ActiveScene()
    {
        Ref<System::String> name = NuvroEngine::SceneManagement::SceneManager::GetActiveScene().name();
        return System::String::Utf8Of(name);
    }

    static constexpr double kFrameSeconds = 1.0 / 30.0;
    static constexpr int kFrameBudget = 300;
    PlayerLoopCallbackSlots m_EngineSlots;
    PlayerLoopDriver m_Loop;
};

TEST_F(FrontEndSceneLoadBundleTest, ALoadWithTheTransitionPassesTheLoadingSceneAndEndsOnTheBundlesFinishedEvent)
{
    SceneLoader::LoadScene("Battle", true);
    EXPECT_TRUE(SceneLoader::OverlayActive()) << "the bundle's overlay was spawned";
    EXPECT_EQ("Battle", SceneLoader::TargetScene());

    ASSERT_TRUE(FramesUntil([] { return SceneLoader::IsLoading(); }));
    EXPECT_FALSE(SceneLoader::TransitionDone());
    {
        Ref<SceneLoader> overlay = NuvroEngine::Object::FindObjectOfType<SceneLoader>();
        ASSERT_NE(overlay, nullptr);
        EXPECT_TRUE(overlay->animator->GetBool(System::String::New(SceneLoader::kStartParameter))) << "the controller has the loader's start switch";
    }
    ASSERT_TRUE(FramesUntil([] { return ActiveScene() == SceneLoader::kLoadingSceneName; })) << "the loading scene comes first";
    {
        Ref<Game::FrontEnd::LoadingSceneController> controller = NuvroEngine::Object::FindObjectOfType<Game::FrontEnd::LoadingSceneController>();
        ASSERT_NE(controller, nullptr) << "the loading scene holds its controller";
        ASSERT_NE(controller->cleanups, nullptr);
        ASSERT_EQ(1, controller->cleanups->Length());
        const Ref<Game::FrontEnd::SceneChangeCleanup>& entry = (*controller->cleanups)[0];
        EXPECT_EQ("DistrictMap", entry->fromScene->ToUtf8());
        EXPECT_EQ("Battle", entry->toScene->ToUtf8());
        ASSERT_EQ(2, entry->spriteCollections->Length());
        EXPECT_EQ("SpriteCollections/MapNightOverlay", (*entry->spriteCollections)[1]->ToUtf8());
        EXPECT_EQ(-1, controller->MatchingCleanup()) << "this load comes from no map";
    }
    ASSERT_TRUE(FramesUntil([] { return Game::FrontEnd::LoadingSceneController::Ready(); })) << "the loading scene's controller sweeps and is ready";
    ASSERT_TRUE(FramesUntil([] { return !SceneLoader::IsLoading(); }));
    EXPECT_EQ("Battle", ActiveScene());
    EXPECT_FALSE(SceneLoader::TransitionDone()) << "the screen stays covered until the transition's clips end it";
    EXPECT_EQ("", SceneLoader::CurrentScene());

    ASSERT_TRUE(FramesUntil([] { return SceneLoader::SceneReady(); })) << "the hold's covered text starts the finish";
    ASSERT_TRUE(FramesUntil([] { return SceneLoader::TransitionDone(); })) << "the transition out's finished text ends the load";
    EXPECT_EQ("Battle", SceneLoader::CurrentScene());
    EXPECT_EQ("", SceneLoader::TargetScene());
    Frame();
    EXPECT_FALSE(SceneLoader::OverlayActive()) << "the overlay destroyed itself";

    // The next load goes back home through the loading scene again.
    SceneLoader::LoadScene("Map", true);
    ASSERT_TRUE(FramesUntil([] { return SceneLoader::IsLoading(); }));
    ASSERT_TRUE(FramesUntil([] { return SceneLoader::TransitionDone(); }));
    EXPECT_EQ("Map", SceneLoader::CurrentScene());
    EXPECT_EQ("Map", ActiveScene());
    EXPECT_EQ("Battle", SceneLoader::PreviousScene());
}

TEST_F(FrontEndSceneLoadBundleTest, ALoadWithoutTheTransitionEndsOnceTheTargetIsActiveAndTheCleanupOfItsScenesApplies)
{
    SceneLoader::LoadScene("Map", false);
    ASSERT_TRUE(FramesUntil([] { return SceneLoader::IsLoading(); }));
    ASSERT_TRUE(FramesUntil([] { return SceneLoader::TransitionDone(); }));
    EXPECT_FALSE(SceneLoader::IsLoading());
    EXPECT_EQ("Map", ActiveScene());
    EXPECT_EQ("Map", SceneLoader::CurrentScene());
    EXPECT_TRUE(SceneLoader::SceneReady());

    // From the district map to the battle the loading scene's first entry applies: the light
    // placeholder scene stands for the map, whose scene this fixture does not set up.
    SceneLoader::SetCurrentScene("DistrictMap");
    SceneLoader::LoadScene("Battle", false);
    ASSERT_TRUE(FramesUntil([] { return ActiveScene() == SceneLoader::kLoadingSceneName; }));
    Ref<Game::FrontEnd::LoadingSceneController> controller = NuvroEngine::Object::FindObjectOfType<Game::FrontEnd::LoadingSceneController>();
    ASSERT_NE(controller, nullptr);
    EXPECT_EQ(0, controller->MatchingCleanup());
    ASSERT_TRUE(FramesUntil([] { return SceneLoader::CurrentScene() == "Battle"; }));
    EXPECT_EQ("Battle", ActiveScene());

    // The battle scene holds its manager, whose pause fader dims on unscaled time.
    Ref<Game::Battle::BattleManager> manager = NuvroEngine::Object::FindObjectOfType<Game::Battle::BattleManager>();
    ASSERT_NE(manager, nullptr);
    ASSERT_NE(manager->m_PauseFader, nullptr);
    EXPECT_TRUE(manager->m_PauseFader->IgnoreTimeScale());
    EXPECT_FALSE(manager->m_PauseFader->gameObject()->activeSelf()) << "clear until the battle dims";
    EXPECT_NE(manager->m_PauseFader->Sprite(), nullptr);
}

TEST_F(FrontEndSceneLoadBundleTest, TheBattleScenesPoolHoldsTheDropTokensTheSpawnerTakes)
{
    SceneLoader::LoadScene("Battle", false);
    ASSERT_TRUE(FramesUntil([] { return SceneLoader::CurrentScene() == "Battle"; }));
    Ref<Game::Battle::BattleManager> manager = NuvroEngine::Object::FindObjectOfType<Game::Battle::BattleManager>();
    ASSERT_NE(manager, nullptr);

    // The pool is the scene's own, under its root, not one made on demand.
    Ref<Game::Core::ObjectPool> pool = Game::Core::ObjectPool::Instance();
    ASSERT_NE(pool, nullptr);
    EXPECT_EQ(manager->transform().Get(), pool->transform()->parent().Get());
    ASSERT_TRUE(pool->IsInitialised());
    const std::string name = Game::Battle::DropToken::kPrefabName;
    ASSERT_TRUE(pool->HasPool(name));
    Ref<NuvroEngine::GameObject> prefab = pool->GetPrefab(name);
    ASSERT_NE(prefab, nullptr);
    EXPECT_NE(prefab->GetComponent<Game::Battle::DropToken>(), nullptr) << "the pool's template is the drops' token prefab";
    EXPECT_EQ(4u, pool->FreeObjects(name).size()) << "the manifest's count is made at the start";

    // The spawner takes a made token, a clone with its own parts, as it does in a battle.
    Ref<NuvroEngine::GameObject> token = Game::Core::ObjectPool::SpawnByName(System::String::New(name), NuvroEngine::Vector3{10.0f, 20.0f, -175.0f}, false);
    ASSERT_NE(token, nullptr);
    EXPECT_NE(token.Get(), prefab.Get());
    EXPECT_EQ(3u, pool->FreeObjects(name).size());
    Ref<Game::Battle::DropToken> spawned = token->GetComponent<Game::Battle::DropToken>();
    ASSERT_NE(spawned, nullptr);
    ASSERT_NE(spawned->animator, nullptr);
    EXPECT_EQ(token.Get(), spawned->animator->gameObject().Get());
    EXPECT_NE(spawned->animator->runtimeAnimatorController(), nullptr);
    ASSERT_NE(spawned->touchBehaviour, nullptr);
    EXPECT_EQ(token.Get(), spawned->touchBehaviour->gameObject().Get());
}
} // namespace
