// The default bundle's battle scene as the battle manager's start, intro and end look it
// up, loaded by name in the player loop on the engine's clock: the cameras with their
// rigs and the split view over their view cameras, both sides' action managers with their
// meters and markers (side two's object tagged as the top meter), the rosters, gauges,
// heal button and announcer, the intro camera's controller, the default teams' figures,
// the arenas and the sounds the start and intro read; the markers' looks, the cards'
// badges and the meters' clips found by name in their collections. Every wait has a
// frame budget.

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <functional>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "Application/Player/PlayerFirstScene.h"
#include "Game/Abilities/AbilityBar.h"
#include "Game/Collection/InfoPopup/AbilityInfoPanel.h"
#include "Game/AbilityEffects/DamageStatuses/SpeedStatuses.h"
#include "Game/App/AssetRegistry.h"
#include "Game/App/GameSettings.h"
#include "Game/Battle/AccessoryGauge.h"
#include "Game/Battle/ActionManager.h"
#include "Game/Battle/Arenas/ArenaCatalog.h"
#include "Game/Battle/BatteryPickup.h"
#include "Game/Battle/BoostPickup.h"
#include "Game/Battle/CoinPickup.h"
#include "Game/Battle/DropSpawner.h"
#include "Game/Battle/HealPickup.h"
#include "Game/Battle/StatusKind4Effect.h"
#include "Game/Battle/BattleButtonRow.h"
#include "Game/Battle/BattleManager.h"
#include "Game/Battle/BattleStage.h"
#include "Game/Battle/BattleVisualTexts.h"
#include "Game/Battle/HealItemButton.h"
#include "Game/Battle/Drops/DropCapsule.h"
#include "Game/Battle/Drops/DropToken.h"
#include "Game/Battle/ScreenFader.h"
#include "Game/Battle/TeamRoster.h"
#include "Game/Battle/TokenSpawner.h"
#include "Game/Core/Services/ObjectPool.h"
#include "Game/Core/Services/PauseButton.h"
#include "Game/Core/Services/PersistentAppManager.h"
#include "Game/Figures/PlayerData.h"
#include "Game/FrontEnd/PauseMenu/PauseMenu.h"
#include "Game/FrontEnd/SceneLoading/SceneLoader.h"
#include "Game/Items/AccessoryInfoPanel.h"
#include "Game/Missions/VictoryScreen.h"
#include "Game/Toolkits/Tween/TweenHost.h"
#include "Game/Toolkits/Sprite2D/Sprite2DHost.h"
#include "Game/Story/Tutorial/TutorialOverlay.h"
#include "Game/Toolkits/Sprite2D/SpriteDrawer.h"
#include "Game/Toolkits/Sprite2D/ToolkitPartComponents.h"
#include "Game/Toolkits/Startup/ToolkitStartup.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/Logging/LogCapture.h"
#include "Runtime/Misc/PlayerLoopTestSupport.h"
#include "Runtime/PreloadManager/PreloadManager.h"
#include "ScriptApi/AnimationModule/Animator.h"
#include "ScriptApi/AudioModule/AudioClip.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/Renderer.h"
#include "ScriptApi/CoreModule/Material.h"
#include "ScriptApi/CoreModule/Resources.h"
#include "ScriptApi/CoreModule/SceneManagerScript.h"
#include "ScriptApi/RichText/Fonts/RichFontAsset.h"
#include "ScriptApi/RichText/Fonts/RichTextSettings.h"
#include "ScriptApi/RichText/Materials/RichMaterialManager.h"
#include "ScriptApi/RichText/Materials/RichShaderUtilities.h"
#include "ScriptApi/RichText/RichTextBase.h"
#include "ScriptApi/RichText/RichTextMesh.h"
#include "Tools/NuvroPack/GameContent/ContentManifest.h"
#include "Tools/NuvroPack/GameContent/DefaultBundleTestFixture.h"

namespace
{
using Game::Battle::BattleManager;
using ScriptRuntime::Ref;

class BattleSceneBundleTest : public DefaultBundleTest
{
protected:
    void ResetGameStatics() override
    {
        Game::Core::AssetRegistry::ResetStatics();
        Game::Core::ObjectPool::ResetStatics();
        Game::Core::PersistentAppManager::ResetStatics();
        Game::Figures::PlayerData::ResetStatics();
        Game::FrontEnd::SceneLoader::ResetStatics();
        BattleManager::ResetStatics();
        Game::Battle::TokenSpawner::ResetStatics();
        Game::Battle::DropSpawner::ResetStatics();
        RichText::RichTextSettings::ResetStatics();
        RichText::RichMaterialManager::ResetStatics();
        RichText::RichShaderUtilities::Reset();
        Tweening::TweenHost::Reset();
        Sprite2DToolkit::Sprite2DHost::Reset();
    }
    void SetUp() override
    {
        DefaultBundleTest::SetUp();
        // Side two's meter is found by its tag, which the tag manager names.
        ASSERT_STREQ(LoadGlobalManagers("globalgamemanagers", "globalgamemanagers.assets", 1u << kTagManager).c_str(), "");
        ASSERT_TRUE(PlayerLoadFirstScene((std::string(NUVRO_DEFAULT_BUNDLE_DIR) + "/Data").c_str(), false, nullptr, [] { return true; }));
        ASSERT_TRUE(m_Manifest.Parse(ReadManifest(), m_Error)) << m_Error;
        // The toolkits as the bundle's start-up method starts them: the sprites' collections
        // load from the bundle's resources.
        GameToolkits::ToolkitStartup::StartToolkits();
        m_EngineSlots = GetPlayerLoopCallbackSlots();
        m_Loop.Start();
    }
    void TearDown() override
    {
        if (Ref<Game::Core::PersistentAppManager> manager = Game::Core::PersistentAppManager::Instance(); manager != nullptr)
            NuvroEngine::Object::DestroyImmediate(manager->gameObject().Get());
        m_Loop.Stop();
        RestorePlayerLoopCallbackSlots(m_EngineSlots);
        PlayerStopLoading();
        DefaultBundleTest::TearDown();
        PlayerReleaseScenes();
    }
    // The manifest the bundle was written from.
    static std::string ReadManifest();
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
    // The scene loaded by name and its manager.
    Ref<BattleManager> LoadBattle()
    {
        NuvroEngine::SceneManagement::SceneManager::LoadScene(System::String::New(BattleManager::kBattleSceneName));
        EXPECT_TRUE(FramesUntil([] { return NuvroEngine::Object::FindObjectOfType<BattleManager>() != nullptr; }));
        return NuvroEngine::Object::FindObjectOfType<BattleManager>();
    }
    static std::vector<std::string> Names(const BattleManager::TeamList& team)
    {
        std::vector<std::string> names;
        for (int32_t i = 0; team != nullptr && i < team->Count(); ++i)
            names.push_back(System::String::Utf8Of((*team.Get())[i]->Definition->Name));
        return names;
    }
    static std::vector<std::string> Names(const BattleManager::DefinitionList& definitions)
    {
        std::vector<std::string> names;
        for (int32_t i = 0; definitions != nullptr && i < definitions->Count(); ++i)
            names.push_back(System::String::Utf8Of((*definitions.Get())[i]->Name));
        return names;
    }

    static constexpr double kFrameSeconds = 1.0 / 30.0;
    static constexpr int kFrameBudget = 300;
    ContentManifest m_Manifest;
    std::string m_Error;
    PlayerLoopCallbackSlots m_EngineSlots;
    PlayerLoopDriver m_Loop;
};

std::string BattleSceneBundleTest::ReadManifest()
{
    std::ifstream file(NUVRO_CONTENT_MANIFEST, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

TEST_F(BattleSceneBundleTest, TheSceneHoldsEveryPartTheBattlesStartAndIntroLookUp)
{
    Ref<BattleManager> battle = LoadBattle();
    ASSERT_NE(battle, nullptr);

    // The cameras: each battle camera has its animator, event helper and rig holding its
    // view camera, which the split view shows; the intro and the shots have controllers.
    ASSERT_NE(battle->m_HudCamera, nullptr);
    ASSERT_NE(battle->m_SplitView, nullptr);
    for (const Ref<Game::Battle::BattleCamera>& camera : {battle->m_FirstCamera, battle->m_SecondCamera})
    {
        ASSERT_NE(camera, nullptr);
        EXPECT_NE(camera->m_Animator, nullptr);
        EXPECT_NE(camera->m_AnimatorHelper, nullptr);
        ASSERT_NE(camera->m_Rig, nullptr);
        ASSERT_NE(camera->m_ViewCamera, nullptr);
        EXPECT_EQ(camera->m_Rig.Get(), camera->m_ViewCamera->transform()->parent().Get());
        EXPECT_EQ(battle->m_SplitView.Get(), camera->m_SplitView.Get());
    }
    EXPECT_TRUE(battle->m_FirstCamera->IsFirstSide());
    EXPECT_FALSE(battle->m_SecondCamera->IsFirstSide());
    EXPECT_EQ(battle->m_FirstCamera->m_ViewCamera.Get(), battle->m_SplitView->m_CameraA.Get());
    EXPECT_EQ(battle->m_SecondCamera->m_ViewCamera.Get(), battle->m_SplitView->m_CameraB.Get());
    for (const Ref<NuvroEngine::Object>& controller : {battle->m_IntroCameraController, battle->m_ResultCameraController, battle->m_AccessoryCameraController})
        EXPECT_NE(NuvroEngine::AsCast<NuvroEngine::RuntimeAnimatorController>(controller.Get()), nullptr);

    // Both sides: the meter bar, its sprites and clip players, the touch item and the
    // markers, side two's object tagged as the top meter.
    const int32_t markers = std::stoi(m_Manifest.Text("battle-scene.markers"));
    const auto topTag = System::String::New(Game::AbilityEffects::SpeedLooks::kTopMeterTag);
    for (const Ref<Game::Battle::ActionManager>& side : {battle->m_FirstActions, battle->m_SecondActions})
    {
        ASSERT_NE(side, nullptr);
        const bool first = side == battle->m_FirstActions;
        ASSERT_NE(side->m_MeterBar, nullptr);
        EXPECT_NE(side->m_MeterBar->gameObject()->GetComponent<Sprite2DToolkit::SpriteAnimatorComponent>(), nullptr);
        ASSERT_NE(side->m_FrameSprite, nullptr);
        EXPECT_NE(side->m_FrameSprite->gameObject()->GetComponent<Sprite2DToolkit::SpriteAnimatorComponent>(), nullptr);
        EXPECT_NE(side->m_MeterSprite, nullptr);
        EXPECT_NE(side->m_InputBehaviour, nullptr);
        EXPECT_EQ(Game::Battle::ActionManager::kFixedMeterWidth, side->MeterCapacity());
        ASSERT_NE(side->m_Markers, nullptr);
        ASSERT_EQ(markers, side->m_Markers->Count());
        for (int32_t i = 0; i < markers; ++i)
        {
            const Ref<Game::Abilities::AbilityBar>& marker = (*side->m_Markers.Get())[i];
            ASSERT_NE(marker, nullptr) << i;
            EXPECT_NE(marker->m_TouchItem, nullptr) << i;
            EXPECT_NE(marker->m_ScaleRoot, nullptr) << i;
            EXPECT_NE(marker->m_Icon, nullptr) << i;
        }
        EXPECT_EQ(!first, side->gameObject()->CompareTag(topTag)) << (first ? "side one" : "side two");
    }

    // The rosters with two cards for each figure of the largest team, the gauges of their
    // sides, the heal button, the announcer's animator and label, and the stage.
    // (The roster keeps the cards its team does not show in its pool.)
    const int32_t cards = std::stoi(m_Manifest.Text("battle-figures.roster-cards"));
    for (const Ref<Game::Battle::TeamRoster>& roster : {battle->m_FirstRoster, battle->m_SecondRoster})
    {
        ASSERT_NE(roster, nullptr);
        ASSERT_NE(roster->m_Cards, nullptr);
        ASSERT_NE(roster->m_CardPool, nullptr);
        EXPECT_EQ(cards, roster->m_Cards->Count() + roster->m_CardPool->Count());
    }
    ASSERT_NE(battle->m_FirstGauge, nullptr);
    ASSERT_NE(battle->m_SecondGauge, nullptr);
    EXPECT_TRUE(battle->m_FirstGauge->IsFirstSide());
    EXPECT_FALSE(battle->m_SecondGauge->IsFirstSide());
    ASSERT_NE(battle->m_HealItemButton, nullptr);
    EXPECT_NE(battle->m_HealItemButton->m_InputBehaviour, nullptr);
    ASSERT_NE(battle->m_Announcer, nullptr);
    ASSERT_NE(battle->m_Announcer->m_Animator, nullptr);
    EXPECT_NE(battle->m_Announcer->m_Animator->runtimeAnimatorController(), nullptr);
    EXPECT_NE(battle->m_Announcer->m_Label, nullptr);
    EXPECT_NE(battle->m_StageRoot, nullptr);
    EXPECT_NE(battle->m_PauseFader, nullptr);

    // The default teams are the manifest's figures, in team order.
    EXPECT_EQ(m_Manifest.List("battle-scene.first-team").size(), Names(battle->m_DefaultFirstFigures).size());
    EXPECT_EQ((std::vector<std::string>{"Spark", "Moss"}), Names(battle->m_DefaultFirstFigures));
    EXPECT_EQ((std::vector<std::string>{"Drift", "Solo"}), Names(battle->m_DefaultSecondFigures));
}

// What the scene gives the HUD as it loads: the edge anchors keep their points (side one's
// gauge at the left edge, side two's and the heal button at the right), each gauge its
// panel, touch area, icons and bar; the rosters dim through the pause fader, which starts
// clear and takes touches; side one carries the manifest's accessory when the scene opens
// first.
TEST_F(BattleSceneBundleTest, TheHudsAnchorsGaugesAndFaderKeepWhatTheSceneGivesThem)
{
    Ref<BattleManager> battle = LoadBattle();
    ASSERT_NE(battle, nullptr);
    auto anchorOf = [](const Ref<NuvroEngine::Component>& part) -> Ref<Sprite2DToolkit::CameraAnchorComponent> {
        for (Ref<NuvroEngine::Transform> at = part->transform(); at != nullptr; at = at->parent())
            if (Ref<Sprite2DToolkit::CameraAnchorComponent> anchor = at->gameObject()->GetComponent<Sprite2DToolkit::CameraAnchorComponent>())
                return anchor;
        return nullptr;
    };
    const struct
    {
        const char* what;
        Ref<NuvroEngine::Component> part;
        Sprite2D::Anchor point;
    } anchors[] = {
        {"the heal button", battle->m_HealItemButton, Sprite2D::Anchor::kMiddleRight},
        {"side one's gauge", battle->m_FirstGauge, Sprite2D::Anchor::kMiddleLeft},
        {"side two's gauge", battle->m_SecondGauge, Sprite2D::Anchor::kMiddleRight},
    };
    for (const auto& c : anchors)
    {
        Ref<Sprite2DToolkit::CameraAnchorComponent> anchor = anchorOf(c.part);
        ASSERT_NE(anchor, nullptr) << c.what;
        EXPECT_EQ(c.point, anchor->AnchorPoint()) << c.what;
        EXPECT_EQ(battle->m_HudCamera.Get(), anchor->AnchorCamera().Get()) << c.what;
    }
    for (const Ref<Game::Battle::AccessoryGauge>& gauge : {battle->m_FirstGauge, battle->m_SecondGauge})
    {
        ASSERT_NE(gauge->m_Panel, nullptr);
        EXPECT_EQ(gauge->transform().Get(), gauge->m_Panel->transform()->parent().Get()) << "the panel slides under the gauge";
        EXPECT_NE(gauge->m_Button, nullptr);
        EXPECT_NE(gauge->m_IconBackground, nullptr);
        EXPECT_NE(gauge->m_IconFill, nullptr);
        EXPECT_NE(gauge->m_FillBar, nullptr);
    }
    ASSERT_NE(battle->m_PauseFader, nullptr);
    EXPECT_NE(battle->m_PauseFader->TouchArea(), nullptr);
    EXPECT_TRUE(battle->m_PauseFader->m_Sprite->m_StoresColour);
    EXPECT_EQ(0.0f, battle->m_PauseFader->m_Sprite->m_StoredColour.a) << "the fader starts clear";
    EXPECT_EQ(battle->m_PauseFader.Get(), battle->m_FirstRoster->m_Fader.Get());
    EXPECT_EQ(battle->m_PauseFader.Get(), battle->m_SecondRoster->m_Fader.Get());
    EXPECT_EQ(std::stoi(m_Manifest.Text("battle-scene.first-accessory")), battle->m_TestFirstAccessory);
}

// The pickups the HUD draws: the battery's, the heal's, the boost's, the coin's and the
// drop token's prefabs each hold a body on the UI layer, drawn by the toolkit's drawer through a
// renderer of the HUD's material, which their launch tints; the body's sprite stores the
// colour that shows.
TEST_F(BattleSceneBundleTest, ThePickupsAndTheDropTokenCarryADrawnBodyTheirLaunchTints)
{
    const struct
    {
        const char* key;
        Ref<NuvroEngine::Renderer> (*tinted)(const Ref<GameObject>&);
    } prefabs[] = {
        {"battle.battery-prefab", [](const Ref<GameObject>& root) { return root->GetComponent<Game::Battle::BatteryPickup>()->Body; }},
        {"battle.heal-prefab", [](const Ref<GameObject>& root) { return root->GetComponent<Game::Battle::HealPickup>()->Body; }},
        {"battle.boost-prefab", [](const Ref<GameObject>& root) { return root->GetComponent<Game::Battle::BoostPickup>()->Body; }},
        {"battle.coin-prefab", [](const Ref<GameObject>& root) { return root->GetComponent<Game::Battle::CoinPickup>()->Body; }},
        {"drops.token-prefab", [](const Ref<GameObject>& root) { return root->GetComponent<Game::Battle::DropToken>()->tokenRenderer; }},
        {"drops.bonus-prefab", [](const Ref<GameObject>& root) { return root->GetComponent<Game::Battle::DropToken>()->tokenRenderer; }},
    };
    for (const auto& c : prefabs)
    {
        Ref<GameObject> root = NuvroEngine::Resources::Load<GameObject>(System::String::New(m_Manifest.Text(c.key)));
        ASSERT_NE(root, nullptr) << c.key;
        Ref<NuvroEngine::Renderer> body = c.tinted(root);
        ASSERT_NE(body, nullptr) << c.key;
        Ref<GameObject> object = body->gameObject();
        EXPECT_EQ(5, object->layer()) << c.key;
        EXPECT_NE(object->GetComponent<Sprite2DToolkit::SpriteDrawer>(), nullptr) << c.key;
        Ref<Sprite2DToolkit::SpriteComponent> sprite = object->GetComponent<Sprite2DToolkit::SpriteComponent>();
        ASSERT_NE(sprite, nullptr) << c.key;
        EXPECT_TRUE(sprite->m_StoresColour) << c.key;
        EXPECT_EQ(1.0f, sprite->m_StoredColour.a) << c.key;
    }
}

// The scene holds the battle's drop spawner, on the game settings' chances, and its pool
// makes the pickups the battle spawns as it starts: the batteries (the drop roll's
// extras), the heal and boost pickups at the paths the abilities' finds spawn them from,
// the drop roll's coins and its bonus, a drop token, each with the pickup of its kind.
TEST_F(BattleSceneBundleTest, TheSceneHoldsTheDropSpawnerAndPoolsEveryPickupTheBattleSpawns)
{
    Ref<BattleManager> battle = LoadBattle();
    ASSERT_NE(battle, nullptr);
    Ref<Game::Battle::DropSpawner> spawner = Game::Battle::DropSpawner::Existing();
    ASSERT_NE(spawner, nullptr) << "the scene's spawner woke";
    EXPECT_EQ(battle->transform().Get(), spawner->transform()->parent().Get());
    EXPECT_EQ(Game::Battle::DropSpawner::kObjectName, System::String::Utf8Of(spawner->gameObject()->name()));
    EXPECT_EQ(spawner.Get(), Game::Battle::DropSpawner::Instance().Get()) << "the drops go through the scene's spawner";
    Ref<Game::Core::GameSettings> settings = NuvroEngine::Resources::Load<Game::Core::GameSettings>(System::String::New(Game::Core::AssetRegistry::kGameSettingsPath));
    ASSERT_NE(settings, nullptr);
    EXPECT_EQ(settings->DropChanceB(), spawner->BonusChance());
    EXPECT_EQ(settings->DropChanceA(), spawner->CoinChance());
    EXPECT_EQ(settings->DropChanceC(), spawner->ExtraChance());

    Ref<Game::Core::ObjectPool> pool = NuvroEngine::Object::FindObjectOfType<Game::Core::ObjectPool>();
    ASSERT_NE(pool, nullptr);
    ASSERT_NE(pool->startupPools, nullptr);
    const struct
    {
        const char* path;
        const char* countKey;
        bool (*holds)(const Ref<GameObject>&);
    } pooled[] = {
        {Game::Battle::StatusKind4Effect::kSharePickupPath, "battle.field-pickup-pool",
         [](const Ref<GameObject>& prefab) { return prefab->GetComponent<Game::Battle::HealPickup>() != nullptr; }},
        {Game::Battle::StatusKind4Effect::kPlainPickupPath, "battle.field-pickup-pool",
         [](const Ref<GameObject>& prefab) { return prefab->GetComponent<Game::Battle::BoostPickup>() != nullptr; }},
        // The drop roll's extras are the batteries.
        {Game::Battle::DropSpawner::kExtraPickupPath, "battle.battery-pool",
         [](const Ref<GameObject>& prefab) { return prefab->GetComponent<Game::Battle::BatteryPickup>() != nullptr; }},
        {Game::Battle::DropSpawner::kCoinPickupPath, "battle.coin-pool",
         [](const Ref<GameObject>& prefab) { return prefab->GetComponent<Game::Battle::CoinPickup>() != nullptr; }},
        // The drop roll's bonus is a drop token of its own.
        {Game::Battle::DropSpawner::kBonusPickupPath, "battle.token-pool",
         [](const Ref<GameObject>& prefab) { return prefab->GetComponent<Game::Battle::DropToken>() != nullptr; }},
    };
    for (const auto& c : pooled)
    {
        Ref<GameObject> prefab = NuvroEngine::Resources::Load<GameObject>(System::String::New(c.path));
        ASSERT_NE(prefab, nullptr) << c.path;
        EXPECT_TRUE(c.holds(prefab)) << c.path;
        int32_t count = 0;
        for (const Ref<Game::Core::PoolEntry>& entry : *pool->startupPools.Get())
            if (entry != nullptr && entry->prefab.Get() == prefab.Get())
                count += entry->count;
        EXPECT_EQ(std::stoi(m_Manifest.Text(c.countKey)), count) << c.path;
    }
}

// The pause button waits at the HUD camera's upper right corner with its touch item and
// drawn sprite beside it; the pause menu waits inactive with its backdrop and its quit,
// resume and settings buttons (no title button), which take touches before the backdrop,
// itself before everything else of the HUD; the detail panels of the information pauses
// are prefabs at the paths the pauses spawn from, each with its component and a drawn body.
TEST_F(BattleSceneBundleTest, ThePauseButtonTheMenuAndTheDetailPanelsWaitInTheirPlaces)
{
    Ref<BattleManager> battle = LoadBattle();
    ASSERT_NE(battle, nullptr);
    Ref<Game::Core::PauseButton> button = NuvroEngine::Object::FindObjectOfType<Game::Core::PauseButton>();
    ASSERT_NE(button, nullptr);
    Ref<Sprite2DToolkit::CameraAnchorComponent> corner = button->transform()->parent()->gameObject()->GetComponent<Sprite2DToolkit::CameraAnchorComponent>();
    ASSERT_NE(corner, nullptr);
    EXPECT_EQ(Sprite2D::Anchor::kUpperRight, corner->AnchorPoint());
    EXPECT_EQ(battle->m_HudCamera.Get(), corner->AnchorCamera().Get());
    Ref<Sprite2DToolkit::UIItemComponent> buttonTouch = button->gameObject()->GetComponent<Sprite2DToolkit::UIItemComponent>();
    ASSERT_NE(buttonTouch, nullptr);
    EXPECT_EQ(&buttonTouch->Item(), button->m_UIItem) << "the button takes the item beside it";
    EXPECT_NE(button->gameObject()->GetComponent<Sprite2DToolkit::SpriteDrawer>(), nullptr);

    Ref<Game::FrontEnd::PauseMenu> menu = battle->m_PauseMenu;
    ASSERT_NE(menu, nullptr);
    EXPECT_FALSE(menu->gameObject()->activeSelf());
    ASSERT_NE(menu->backdrop, nullptr);
    Ref<Sprite2DToolkit::UIItemComponent> backdropTouch = menu->backdrop->gameObject()->GetComponent<Sprite2DToolkit::UIItemComponent>();
    ASSERT_NE(backdropTouch, nullptr);
    EXPECT_GT(backdropTouch->m_HitOrder, battle->m_PauseFader->TouchArea()->m_HitOrder);
    EXPECT_EQ(nullptr, menu->titleButton);
    for (const auto& menuButton : {menu->quitButton, menu->resumeButton, menu->settingsButton})
    {
        ASSERT_NE(menuButton, nullptr);
        EXPECT_GT(menuButton->m_HitOrder, backdropTouch->m_HitOrder);
        EXPECT_EQ(battle->m_HudCamera.Get(), menuButton->m_HitCamera.Get());
        EXPECT_NE(menuButton->gameObject()->GetComponent<Sprite2DToolkit::SpriteDrawer>(), nullptr);
    }
    EXPECT_LT(menu->transform()->position().z, battle->m_PauseFader->transform()->position().z - 100.0f)
        << "the menu stands before the held roster";

    for (const char* path : {BattleManager::kAccessoryInfoPanelPath, BattleManager::kAbilityInfoPanelPath})
    {
        Ref<GameObject> root = NuvroEngine::Resources::Load<GameObject>(System::String::New(path));
        ASSERT_NE(root, nullptr) << path;
        EXPECT_TRUE(root->GetComponent<Game::Items::AccessoryInfoPanel>() != nullptr || root->GetComponent<Game::Abilities::AbilityInfoPanel>() != nullptr)
            << path;
        ASSERT_EQ(1, root->transform()->childCount()) << path;
        Ref<GameObject> body = root->transform()->GetChild(0)->gameObject();
        EXPECT_EQ(5, body->layer()) << path;
        EXPECT_NE(body->GetComponent<Sprite2DToolkit::SpriteDrawer>(), nullptr) << path;
    }
    // The accessory's panel shows its name above its description, both HUD texts on its body.
    Ref<GameObject> accessoryRoot = NuvroEngine::Resources::Load<GameObject>(System::String::New(BattleManager::kAccessoryInfoPanelPath));
    Ref<Game::Items::AccessoryInfoPanel> accessoryPanel = accessoryRoot->GetComponent<Game::Items::AccessoryInfoPanel>();
    ASSERT_NE(accessoryPanel, nullptr);
    Ref<NuvroEngine::Transform> accessoryBody = accessoryRoot->transform()->GetChild(0);
    for (const Ref<RichText::RichTextBase>& label : {accessoryPanel->m_NameLabel, accessoryPanel->m_DescriptionLabel})
    {
        ASSERT_NE(label, nullptr);
        EXPECT_NE(nullptr, NuvroEngine::AsCast<RichText::RichTextMesh>(label.Get()).Get()) << System::String::Utf8Of(label->name());
        EXPECT_EQ(5, label->gameObject()->layer()) << System::String::Utf8Of(label->name());
        EXPECT_EQ(accessoryBody.Get(), label->transform()->parent().Get()) << System::String::Utf8Of(label->name());
    }
    EXPECT_GT(accessoryPanel->m_NameLabel->transform()->localPosition().y, accessoryPanel->m_DescriptionLabel->transform()->localPosition().y);
    // The ability's panel has its name, description, second and upgrade texts on its body.
    Ref<GameObject> abilityRoot = NuvroEngine::Resources::Load<GameObject>(System::String::New(BattleManager::kAbilityInfoPanelPath));
    Ref<Game::Abilities::AbilityInfoPanel> abilityPanel = abilityRoot->GetComponent<Game::Abilities::AbilityInfoPanel>();
    ASSERT_NE(abilityPanel, nullptr);
    Ref<NuvroEngine::Transform> abilityBody = abilityRoot->transform()->GetChild(0);
    for (const Ref<RichText::RichTextBase>& label : {abilityPanel->NameText, abilityPanel->DescriptionText, abilityPanel->SubtitleText, abilityPanel->UpgradeText})
    {
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(abilityBody.Get(), label->transform()->parent().Get()) << System::String::Utf8Of(label->name());
    }
    EXPECT_FLOAT_EQ(37.0f, abilityPanel->SubtitleY);
    EXPECT_FLOAT_EQ(31.0f, abilityPanel->SubtitleYWithUpgrade);
}

// The end's screens wait inactive with their texts; the button row has its first button,
// the countdown labels wait hidden for a rule battle and the opponent's label for a session
// battle.
TEST_F(BattleSceneBundleTest, TheEndsScreensAndTheRuleBattlesLabelsWaitHidden)
{
    Ref<BattleManager> battle = LoadBattle();
    ASSERT_NE(battle, nullptr);
    ASSERT_NE(battle->m_VictoryScreen, nullptr);
    ASSERT_NE(battle->m_DefeatScreen, nullptr);
    EXPECT_FALSE(battle->m_VictoryScreen->gameObject()->activeSelf());
    EXPECT_FALSE(battle->m_DefeatScreen->gameObject()->activeSelf());
    Ref<RichText::RichTextBase> victory = battle->m_VictoryScreen->gameObject()->GetComponentInChildren<RichText::RichTextBase>(true);
    Ref<RichText::RichTextBase> defeat = NuvroEngine::AsCast<RichText::RichTextBase>(battle->m_DefeatScreen.Get());
    ASSERT_NE(victory, nullptr);
    ASSERT_NE(defeat, nullptr);
    EXPECT_EQ(m_Manifest.Text("battle-scene.victory-text"), System::String::Utf8Of(victory->text()));
    EXPECT_EQ(m_Manifest.Text("battle-scene.defeat-text"), System::String::Utf8Of(defeat->text()));
    ASSERT_NE(battle->m_ButtonRow, nullptr);
    EXPECT_TRUE(battle->m_ButtonRow->FirstShown());
    for (const Ref<RichText::RichTextBase>& countdown : {battle->m_FirstCountdownText, battle->m_SecondCountdownText})
    {
        ASSERT_NE(countdown, nullptr);
        EXPECT_FALSE(countdown->gameObject()->activeSelf());
    }
    ASSERT_NE(battle->m_OpponentNameLabel, nullptr) << "a session battle names the opponent";
    EXPECT_FALSE(battle->m_OpponentNameLabel->gameObject()->activeSelf());
}

// The HUD's labels are world-space texts on the HUD camera's layer, naming no font: they draw
// in the settings' primary font, which the bundle holds as a dynamic font asset over the
// default font's face, its face metrics and its atlas's free space back as written and its
// material drawing the package's distance field over its atlas (the player's frame checks
// show the glyphs drawn).
TEST_F(BattleSceneBundleTest, TheHudsLabelsDrawInTheSettingsFontOverTheDefaultFace)
{
    Ref<BattleManager> battle = LoadBattle();
    ASSERT_NE(battle, nullptr);
    Ref<RichText::RichFontAsset> font = RichText::RichTextSettings::primaryFontAsset();
    ASSERT_NE(font, nullptr) << "the settings name the default font asset";
    EXPECT_TRUE(font->isDynamic());
    ASSERT_NE(font->m_SourceFont, nullptr);
    EXPECT_EQ(90, font->faceInfo().m_PointSize);
    EXPECT_GT(font->faceInfo().m_Numbers[RichText::kFaceLineHeight], 90.0f) << "the face's metrics are stored";
    EXPECT_GT(font->faceInfo().m_Numbers[RichText::kFaceAscentLine], 0.0f);
    ASSERT_NE(font->m_VacantRects, nullptr);
    ASSERT_EQ(1, font->m_VacantRects->Count());
    EXPECT_EQ(1023, (*font->m_VacantRects)[0].m_Width) << "the whole atlas is free";
    ASSERT_NE(font->material(), nullptr);
    ASSERT_NE(font->material()->shader(), nullptr);
    EXPECT_EQ(RichText::RichShaderUtilities::kDistanceFieldShaderName, System::String::Utf8Of(font->material()->shader()->name()));
    ASSERT_NE(font->atlasTexture(), nullptr);
    EXPECT_EQ(font->atlasTexture().Get(), font->material()->GetTexture(System::String::New("_MainTex")).Get());

    for (const Ref<RichText::RichTextBase>& label :
         {battle->m_FirstGauge->m_PercentLabel, battle->m_SecondGauge->m_PercentLabel, battle->m_Announcer->m_Label, battle->m_FirstCountdownText,
          battle->m_SecondCountdownText, battle->m_OpponentNameLabel, NuvroEngine::AsCast<RichText::RichTextBase>(battle->m_DefeatScreen.Get())})
    {
        ASSERT_NE(label, nullptr);
        EXPECT_NE(nullptr, NuvroEngine::AsCast<RichText::RichTextMesh>(label.Get()).Get()) << System::String::Utf8Of(label->name());
        EXPECT_EQ(5, label->gameObject()->layer()) << "only the HUD camera draws " << System::String::Utf8Of(label->name());
    }
}

// Once the battle starts, every marker shows its ability's icon: the sprite of the icons'
// collection named by the ability, a cell of its own of the icons' texture, which the
// marker icon's material samples; the two abilities of each side's figure show two
// different icons.
TEST_F(BattleSceneBundleTest, EachMarkerShowsItsAbilitysIconInACellOfItsOwn)
{
    Ref<BattleManager> battle = LoadBattle();
    ASSERT_NE(battle, nullptr);
    ASSERT_TRUE(FramesUntil([&] { return battle->IsStarted(); })) << "the intro ends";
    std::istringstream textureLine(m_Manifest.Text("battle-scene.icon-texture"));
    std::string texturePath;
    textureLine >> texturePath;
    Ref<NuvroEngine::Texture2D> icons = NuvroEngine::Resources::Load<NuvroEngine::Texture2D>(System::String::New(texturePath));
    ASSERT_NE(icons, nullptr) << texturePath;
    for (const Ref<Game::Battle::ActionManager>& actions : {battle->FirstSideActions(), battle->SecondSideActions()})
    {
        std::set<std::string> shown;
        std::set<float> cells;
        size_t used = 0;
        for (const Ref<Game::Abilities::AbilityBar>& marker : *actions->m_Markers.Get())
        {
            // The markers beyond the figure's abilities show none.
            if (marker->Definition() == nullptr)
                continue;
            ++used;
            const std::string icon = System::String::Utf8Of(marker->Definition()->IconName());
            EXPECT_FALSE(icon.empty()) << "the content gives the ability an icon";
            const Sprite2D::SpriteDefinition* drawn = marker->m_Icon->Sprite().CurrentDefinition();
            ASSERT_NE(drawn, nullptr) << icon;
            EXPECT_EQ(icon, drawn->name);
            EXPECT_GT(drawn->uv.width, 0.0f) << icon;
            EXPECT_LT(drawn->uv.width, 0.5f) << icon << ": a cell, not the whole texture";
            shown.insert(icon);
            cells.insert(drawn->uv.x);
            Ref<NuvroEngine::Renderer> renderer = marker->m_Icon->gameObject()->GetComponent<NuvroEngine::Renderer>();
            ASSERT_NE(renderer, nullptr);
            EXPECT_EQ(icons.Get(), renderer->sharedMaterial()->mainTexture().Get()) << icon;
        }
        EXPECT_EQ(2u, used) << "each figure of the default teams has two abilities";
        EXPECT_EQ(used, shown.size()) << "one icon an ability";
        EXPECT_EQ(shown.size(), cells.size()) << "one cell an icon";
    }
}

// The drop capsule shows each drop type in a look of its own: the type icon's sprite of the
// type's name is a cell of the drop icons' texture, which the icon's material samples, and
// no two types' cells hold the same shape.
TEST_F(BattleSceneBundleTest, EachDropTypeShowsAnIconOfItsOwnOnTheCapsule)
{
    Ref<BattleManager> battle = LoadBattle();
    ASSERT_NE(battle, nullptr);
    std::istringstream textureLine(m_Manifest.Text("drops.icon-texture"));
    std::string texturePath;
    textureLine >> texturePath;
    Ref<NuvroEngine::Texture2D> icons = NuvroEngine::Resources::Load<NuvroEngine::Texture2D>(System::String::New(texturePath));
    ASSERT_NE(icons, nullptr) << texturePath;
    Ref<GameObject> prefab = NuvroEngine::Resources::Load<GameObject>(System::String::New(m_Manifest.Text("drops.capsule-prefab")));
    ASSERT_NE(prefab, nullptr);
    Ref<GameObject> clone = NuvroEngine::Object::Instantiate(prefab);
    Ref<Game::Battle::DropCapsule> capsule = clone->GetComponent<Game::Battle::DropCapsule>();
    ASSERT_TRUE(capsule != nullptr && capsule->typeIcon != nullptr);
    Ref<NuvroEngine::Renderer> renderer = capsule->typeIcon->gameObject()->GetComponent<NuvroEngine::Renderer>();
    ASSERT_NE(renderer, nullptr);
    EXPECT_EQ(icons.Get(), renderer->sharedMaterial()->mainTexture().Get()) << "the icon's material samples the drop icons";
    std::set<std::string> shapes;
    for (const char* name : Game::Battle::DropCapsule::kTypeIconNames)
    {
        ASSERT_TRUE(capsule->typeIcon->Sprite().SetSprite(name)) << name;
        const Sprite2D::SpriteDefinition* drawn = capsule->typeIcon->Sprite().CurrentDefinition();
        ASSERT_NE(drawn, nullptr) << name;
        EXPECT_LT(drawn->uv.width, 0.5f) << name << ": a cell, not the whole texture";
        // The cell's texels, drawn or not.
        const int32_t left = static_cast<int32_t>(std::floor(drawn->uv.x * static_cast<float>(icons->width())));
        const int32_t bottom = static_cast<int32_t>(std::floor(drawn->uv.y * static_cast<float>(icons->height())));
        const int32_t side = static_cast<int32_t>(std::lround(drawn->uv.width * static_cast<float>(icons->width()))) + 1;
        std::string shape;
        for (int32_t y = 0; y < side; ++y)
            for (int32_t x = 0; x < side; ++x)
                shape += icons->GetPixel(left + x, bottom + y).a > 0.5f ? '1' : '0';
        EXPECT_NE(std::string::npos, shape.find('1')) << name << " draws something";
        shapes.insert(shape);
    }
    EXPECT_EQ(std::size(Game::Battle::DropCapsule::kTypeIconNames), shapes.size()) << "no two types look alike";
    NuvroEngine::Object::DestroyImmediate(clone.Get());
}

TEST_F(BattleSceneBundleTest, TheArenasAndSoundsTheStartAndIntroReadAreInTheBundle)
{
    // Every arena of the catalog has its stage prefab.
    Ref<Game::Battle::ArenaCatalog> catalog = NuvroEngine::Resources::Load<Game::Battle::ArenaCatalog>(
        System::String::New(Game::Core::AssetRegistry::kArenaCatalogPath));
    ASSERT_NE(catalog, nullptr);
    ASSERT_NE(catalog->Arenas(), nullptr);
    ASSERT_GT(catalog->Arenas()->Count(), 0);
    for (int32_t i = 0; i < catalog->Arenas()->Count(); ++i)
    {
        const Ref<Game::Battle::ArenaEntry>& arena = (*catalog->Arenas().Get())[i];
        Ref<NuvroEngine::GameObject> stage = NuvroEngine::Resources::Load<NuvroEngine::GameObject>(arena->PrefabPath());
        ASSERT_NE(stage, nullptr) << System::String::Utf8Of(arena->PrefabPath());
        EXPECT_NE(stage->GetComponent<Game::Battle::BattleStage>(), nullptr);
    }
    // The music the intro plays (the arenas' and the default), the intro's, the entrances'
    // and the end's sounds, and those a fight plays by name: a hit, a dodge, a knock-out, a
    // ready ability and a dropped token.
    std::vector<std::string> sounds{Game::Battle::BattleSetup::kDefaultMusic, BattleManager::kIntroSound, BattleManager::kEntranceSound,
                                    BattleManager::kLastEntranceSound, BattleManager::kVictorySting, BattleManager::kVictoryMusic,
                                    BattleManager::kInfoSound, Game::Battle::VisualTexts::kDefaultHitSound,
                                    Game::Battle::VisualTexts::kAvoidSound, Game::Battle::VisualTexts::kVanishSound,
                                    Game::Abilities::AbilityBar::kReadySound, Game::Battle::DropToken::kDropSound};
    for (int32_t i = 0; i < catalog->Arenas()->Count(); ++i)
        if (const std::string music = System::String::Utf8Of((*catalog->Arenas().Get())[i]->SoundName()); !music.empty())
            sounds.push_back(music);
    for (const std::string& sound : sounds)
        EXPECT_NE(NuvroEngine::Resources::Load<NuvroEngine::AudioClip>(System::String::New(sound)), nullptr) << sound;
}

TEST_F(BattleSceneBundleTest, TheBattleStartsFromTheDefaultTeamsAndBothSidesAreEnabledAfterTheIntro)
{
    LogCapture log;
    Ref<BattleManager> battle = LoadBattle();
    ASSERT_NE(battle, nullptr);
    // The intro camera's cues run the intro to its hand-over.
    ASSERT_TRUE(FramesUntil([&] { return battle->IsStarted(); })) << "the intro ends";
    EXPECT_EQ((std::vector<std::string>{"Spark", "Moss"}), Names(battle->FirstTeam()));
    EXPECT_EQ((std::vector<std::string>{"Drift", "Solo"}), Names(battle->SecondTeam()));
    ASSERT_NE(battle->FirstFigure(), nullptr);
    ASSERT_NE(battle->SecondFigure(), nullptr);
    EXPECT_EQ((*battle->FirstTeam().Get())[0].Get(), battle->FirstFigure()->Stats().Get());
    EXPECT_EQ((*battle->SecondTeam().Get())[0].Get(), battle->SecondFigure()->Stats().Get());
    EXPECT_FALSE(battle->FirstSideActions()->IsDisabled());
    EXPECT_FALSE(battle->SecondSideActions()->IsDisabled());
    EXPECT_TRUE(battle->FirstSideActions()->gameObject()->activeSelf());
    EXPECT_TRUE(battle->SecondSideActions()->gameObject()->activeSelf());
    // The arena the start placed is the catalog's first of id 4 for a new player.
    ASSERT_NE(battle->Arena(), nullptr);
    EXPECT_EQ(4, battle->Arena()->Id());
    // The markers' looks and the cards' badges were set by name from their collections.
    EXPECT_EQ(0, log.CountOfType(kLogTypeError));
    EXPECT_EQ(0, log.Count("not found in collection"));
}

TEST_F(BattleSceneBundleTest, EachSidesMeterAndFramePlayTheSpeedStatusesClipsByName)
{
    using Game::AbilityEffects::SpeedLooks;
    Ref<BattleManager> battle = LoadBattle();
    ASSERT_NE(battle, nullptr);
    LogCapture log;
    for (const Ref<Game::Battle::ActionManager>& side : {battle->m_FirstActions, battle->m_SecondActions})
    {
        Ref<Sprite2DToolkit::SpriteAnimatorComponent> meter = side->m_MeterBar->gameObject()->GetComponent<Sprite2DToolkit::SpriteAnimatorComponent>();
        Ref<Sprite2DToolkit::SpriteAnimatorComponent> frame = side->m_FrameSprite->gameObject()->GetComponent<Sprite2DToolkit::SpriteAnimatorComponent>();
        ASSERT_NE(meter, nullptr);
        ASSERT_NE(frame, nullptr);
        ASSERT_NE(meter->Sprite().Collection(), nullptr) << "the meter collection is taken on waking";
        for (const char* clip : {SpeedLooks::kMeterHasteClip, SpeedLooks::kMeterSlowClip, SpeedLooks::kMeterIdleClip, SpeedLooks::kMeterOtherIdleClip})
            EXPECT_TRUE(meter->Play(clip)) << clip;
        for (const char* clip : {SpeedLooks::kFrameHasteClip, SpeedLooks::kFrameSlowClip, SpeedLooks::kFrameIdleClip})
            EXPECT_TRUE(frame->Play(clip)) << clip;
    }
    EXPECT_EQ(0, log.CountOfType(kLogTypeError));
}

// The battle carries the tutorial's overlay, whose cameras draw after the battle's HUD
// camera, each only its own layer, and whose caption is the bundle's.
TEST_F(BattleSceneBundleTest, TheBattlesTutorialOverlayDrawsAboveTheHudAndShowsTheBundlesCaption)
{
    using Game::Story::TutorialOverlay;
    Ref<BattleManager> battle = LoadBattle();
    ASSERT_NE(battle, nullptr);
    Ref<TutorialOverlay> overlay = TutorialOverlay::Instance();
    ASSERT_NE(nullptr, overlay.Get());
    ASSERT_NE(nullptr, overlay->dimmer.Get());
    EXPECT_FALSE(overlay->dimmer->gameObject()->activeSelf());
    EXPECT_TRUE(overlay->dimmer->IgnoreTimeScale()) << "lessons stop the battle's time";
    for (const auto& [camera, layer] : {std::pair{overlay->cameraA, TutorialOverlay::kLayerA}, std::pair{overlay->cameraB, TutorialOverlay::kLayerB}})
    {
        ASSERT_NE(nullptr, camera.Get()) << layer;
        EXPECT_GT(camera->ViewCamera()->depth(), battle->m_HudCamera->depth()) << layer;
        EXPECT_EQ(1 << NuvroEngine::LayerMask::NameToLayer(System::String::New(layer)), camera->ViewCamera()->cullingMask()) << layer;
    }
    for (const Ref<Game::Battle::BattleCamera>& view : {battle->m_FirstCamera, battle->m_SecondCamera})
        EXPECT_EQ(0, view->m_ViewCamera->cullingMask() & (overlay->cameraA->ViewCamera()->cullingMask() | overlay->cameraB->ViewCamera()->cullingMask()))
            << "the battle cameras draw none of the overlay";
    TutorialOverlay::ShowCaption(System::String::New("Swipe to swap"), 234.0f);
    ASSERT_NE(nullptr, overlay->caption.Get());
    ASSERT_NE(nullptr, overlay->caption->Text.Get()) << "the bundle's caption";
    EXPECT_EQ("Swipe to swap", System::String::Utf8Of(overlay->caption->Text->text()));
    TutorialOverlay::HideCaption();
    EXPECT_EQ(nullptr, overlay->caption.Get());
}
} // namespace
