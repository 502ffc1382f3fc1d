// The HUD's small widgets: the scale limiter's rules over a table of scales and its pinned
// depth; the type match-up icons of the six-type cycle; the skybox clear of a camera; the
// tab selector's tab for each toggle name and its follow of a hub object through two
// cameras.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Game/Map/Hud/ScaleLimiter.h"
#include "Game/Map/Hud/SkyboxClearCamera.h"
#include "Game/Map/Hud/TabSelector.h"
#include "Game/Map/Hud/TypeMatchupIcons.h"
#include "Game/Core/Ui/GameCamera.h"
#include "Game/Figures/Hub/LoadoutHubScreen.h"
#include "Platform/ScriptRuntime/FakeInternalCalls.h"
#include "Runtime/Camera/Camera.h"
#include "ScriptApi/Calls/CoreModule/CameraCalls.h"
#include "Game/Figures/TypeIconSprites.h"
#include "Game/Toolkits/Sprite2D/TestSpriteCollectionSource.h"
#include "Game/Map/MapTestSupport.h"
#include "ScriptApi/CoreModule/FakeEngineObjects.h"
#include "ScriptApi/CoreModule/Transform.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/RichText/RecordingRichText.h"

namespace
{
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
// The icons show the next and the previous type of the cycle: type 5 shows types 0 and 4,
// type 0 types 1 and 5; no type (6) keeps the icons; the same figure again changes
// nothing. The table names its seven types in its fixed order.
TEST_F(HudWidgetsTest, TheTypeIconsShowTheNextAndPreviousTypeOfTheCycle)
{
    using Game::Map::TypeMatchupIcons;
    Ref<NuvroEngine::GameObject> object = Make("Type Icons");
    Sprite2DToolkit::TestSpriteCollectionSource sprites;
    std::vector<std::string> names;
    for (const auto& entry : Game::Figures::TypeIconSprites::kEntries)
        names.push_back(entry.second);
    const Sprite2D::SpriteCollection& collection = sprites.Add("types", names);
    Ref<TypeMatchupIcons> icons = object->AddComponent<TypeMatchupIcons>();
    icons->NextTypeIcon = Make("Next", object)->AddComponent<Sprite2DToolkit::SpriteComponent>();
    icons->PreviousTypeIcon = Make("Previous", object)->AddComponent<Sprite2DToolkit::SpriteComponent>();
    icons->NextTypeIcon->m_Sprite = Sprite2D::Sprite(&collection, 0);
    icons->PreviousTypeIcon->m_Sprite = Sprite2D::Sprite(&collection, 0);
    const auto shown = [](const Ref<Sprite2DToolkit::SpriteComponent>& sprite) { return std::string(sprite->Sprite().CurrentDefinition()->name); };
    std::vector<int32_t> order;
    for (const auto& entry : TypeMatchupIcons::SpriteNames()->Entries())
        order.push_back(entry.key);
    EXPECT_EQ((std::vector<int32_t>{5, 0, 1, 4, 2, 3, 6}), order);

    struct Case
    {
        int32_t type;
        const char* next;
        const char* previous;
    };
    const Case cases[] = {{5, "TypeIconFire", "TypeIconAir"}, {0, "TypeIconWater", "TypeIconLight"}, {6, "TypeIconWater", "TypeIconLight"}};
    for (const Case& c : cases)
    {
        Ref<Game::Figures::FigureInstance> figure = ScriptRuntime::New<Game::Figures::FigureInstance>();
        figure->Definition = ScriptRuntime::New<Game::Figures::FigureDefinition>();
        figure->Definition->Element = c.type;
        icons->set_Figure(figure);
        EXPECT_EQ(c.next, shown(icons->NextTypeIcon)) << c.type;
        EXPECT_EQ(c.previous, shown(icons->PreviousTypeIcon)) << c.type;
        figure->Definition->Element = 2;
        icons->set_Figure(figure);
        EXPECT_EQ(c.next, shown(icons->NextTypeIcon)) << "the same figure again: " << c.type;
    }
}
// Each render of the camera clears it with the skybox, depth included; without a camera on
// its object nothing is cleared.
struct SkyboxClear
{
    bool clearDepth;
    ScriptRuntime::Object* camera;
};
std::vector<SkyboxClear> s_SkyboxClears;
void RecordSkyboxClear(bool clearDepth, ScriptRuntime::Object* camera)
{
    s_SkyboxClears.push_back({clearDepth, camera});
}

TEST_F(HudWidgetsTest, EachRenderClearsTheCameraWithTheSkybox)
{
    s_SkyboxClears.clear();
    ScriptRuntime::AddInternalCall("NuvroEngine.GL::ClearWithSkybox(System.Boolean,NuvroEngine.Camera)", &RecordSkyboxClear);
    Ref<Game::Map::SkyboxClearCamera> clear = Make("Dial Camera")->AddComponent<Game::Map::SkyboxClearCamera>();
    EXPECT_EQ(nullptr, clear->ClearedCamera.Get()) << "no camera on its object";
    clear->OnPreRender();
    EXPECT_TRUE(s_SkyboxClears.empty());

    Ref<NuvroEngine::Camera> camera = NuvroEngine::NewFakeEngineObject<NuvroEngine::Camera>();
    clear->ClearedCamera = camera;
    clear->OnPreRender();
    clear->OnPreRender();
    ASSERT_EQ(2u, s_SkyboxClears.size());
    EXPECT_TRUE(s_SkyboxClears[0].clearDepth);
    EXPECT_EQ(camera.Get(), s_SkyboxClears[1].camera);
}

// The selected toggle's name gives the tab: the six names their tabs, any other name and
// no selection tab 4; a change raises TabChanged once, the current tab raises nothing
// (so another name while the tab is 4 is silent). A disabled selector no longer hears
// the group.
class TabListener : public ScriptRuntime::Object
{
public:
    void Changed(int32_t tab) { tabs.push_back(tab); }
    std::vector<int32_t> tabs;
};

TEST_F(HudWidgetsTest, TheTabSelectorTurnsTheSelectedTogglesNameIntoItsTab)
{
    Ref<NuvroEngine::GameObject> groupObject = Make("Tabs");
    groupObject->SetActive(false);
    Ref<Sprite2DToolkit::ToggleGroupComponent> group = groupObject->AddComponent<Sprite2DToolkit::ToggleGroupComponent>();
    const char* names[] = {"FiguresTab", "ItemsTab", "TeamTab", "ShopTab", "MapTab", "OptionsTab", "AnotherTab"};
    group->m_Toggles = ScriptRuntime::NewArray<Ref<Sprite2DToolkit::ToggleButtonComponent>>(7);
    for (int32_t i = 0; i < 7; ++i)
        (*group->m_Toggles)[i] = Make(names[i], groupObject)->AddComponent<Sprite2DToolkit::ToggleButtonComponent>();
    Ref<Game::Map::TabSelector> selector = Make("Selector", groupObject)->AddComponent<Game::Map::TabSelector>();
    selector->ToggleGroup = group;
    groupObject->SetActive(true);
    Ref<TabListener> listener = ScriptRuntime::New<TabListener>();
    selector->add_TabChanged(Game::Map::TabSelector::TabHandler(listener.Get(), &TabListener::Changed));
    EXPECT_EQ(4, selector->get_CurrentTab());

    const struct
    {
        int32_t toggle;  // -1: none selected
        int32_t tab;
        std::vector<int32_t> raised;
    } steps[] = {
        {6, 4, {}},
        {0, 1, {1}},
        {1, 2, {1, 2}},
        {2, 5, {1, 2, 5}},
        {3, 3, {1, 2, 5, 3}},
        {4, 0, {1, 2, 5, 3, 0}},
        {5, 4, {1, 2, 5, 3, 0, 4}},
        {6, 4, {1, 2, 5, 3, 0, 4}},
        {0, 1, {1, 2, 5, 3, 0, 4, 1}},
        {-1, 4, {1, 2, 5, 3, 0, 4, 1, 4}},
    };
    for (const auto& step : steps)
    {
        SCOPED_TRACE(step.toggle);
        group->Select(step.toggle);
        EXPECT_EQ(step.tab, selector->get_CurrentTab());
        EXPECT_EQ(step.raised, listener->tabs);
    }
    selector->set_enabled(false);
    group->Select(2);
    EXPECT_EQ(4, selector->get_CurrentTab());
    selector->remove_TabChanged(Game::Map::TabSelector::TabHandler(listener.Get(), &TabListener::Changed));
}

// The widgets' tests with real camera components.
class HudCameraWidgetsTest : public HudWidgetsTest
{
protected:
    void RegisterMoreTestClasses() override
    {
        HudWidgetsTest::RegisterMoreTestClasses();
        RegisterCameraClass();
    }
};

// Each frame the selector stands at its target's x as the hub's camera shows the target and
// the game camera places that point; its y and z stay its own. Without the hub it stays.
TEST_F(HudCameraWidgetsTest, TheTabSelectorFollowsItsTargetAlongXFromTheHubsCameraIntoTheGameCamera)
{
    ScriptRuntime::FakeInternalCalls fakes;
    Ref<NuvroEngine::GameObject> hubCameraObject = Make("Hub Camera");
    Ref<NuvroEngine::Camera> hubCamera = hubCameraObject->AddComponent<NuvroEngine::Camera>();
    Ref<NuvroEngine::GameObject> gameCameraObject = Make("Game Camera");
    Ref<NuvroEngine::Camera> gameCamera = gameCameraObject->AddComponent<NuvroEngine::Camera>();
    // The hub's camera shows a world unit as 100 pixels from 500; the game camera's world
    // unit is 50 pixels from 0. A call on the wrong camera puts the point far away.
    fakes.Add<CameraCalls::WorldToScreenPoint_Injected::Signature>(
        CameraCalls::WorldToScreenPoint_Injected::kScriptName, [hub = hubCamera.Get()](ScriptRuntime::Object* self, const Vector3f* world, int32_t, Vector3f* screen) {
            *screen = self == hub ? Vector3f(500.0f + 100.0f * world->x, 500.0f + 100.0f * world->y, world->z) : Vector3f(-1e6f, -1e6f, 0.0f);
        });
    fakes.Add<CameraCalls::ScreenToWorldPoint_Injected::Signature>(
        CameraCalls::ScreenToWorldPoint_Injected::kScriptName, [game = gameCamera.Get()](ScriptRuntime::Object* self, const Vector3f* screen, int32_t, Vector3f* world) {
            *world = self == game ? Vector3f(screen->x / 50.0f, screen->y / 50.0f, screen->z) : Vector3f(1e6f, 1e6f, 0.0f);
        });

    Ref<Game::Map::TabSelector> selector = Make("Selector")->AddComponent<Game::Map::TabSelector>();
    selector->Target = Make("Hub Object")->transform();
    selector->Target->set_position({2.0f, 7.0f, 1.0f});
    selector->transform()->set_position({0.0f, 3.0f, 4.0f});
    m_Loop.Frame(0.1);
    EXPECT_EQ((Vector3{0.0f, 3.0f, 4.0f}), selector->transform()->position()) << "no hub, no game camera";

    gameCameraObject->AddComponent<Game::Core::GameCamera>();
    Ref<NuvroEngine::GameObject> hubObject = Make("Loadout Hub");
    Ref<Game::Collection::LoadoutHubScreen> hub = hubObject->AddComponent<Game::Collection::LoadoutHubScreen>();
    hub->UiCamera = hubCameraObject->AddComponent<Sprite2DToolkit::ToolkitCameraComponent>();
    for (const float x : {2.0f, -1.5f})
    {
        SCOPED_TRACE(x);
        selector->Target->set_position({x, 7.0f, 1.0f});
        m_Loop.Frame(0.1);
        const Vector3 place = selector->transform()->position();
        EXPECT_FLOAT_EQ((500.0f + 100.0f * x) / 50.0f, place.x);
        EXPECT_FLOAT_EQ(3.0f, place.y);
        EXPECT_FLOAT_EQ(4.0f, place.z);
    }
}
} // namespace

NUVRO_SCRIPT_CLASS(TabListener, ScriptRuntime::Object, "ScriptLoop.Tests.dll", "Game.Map.Tests", "TabListener")
{
    c.Method("Changed", &TabListener::Changed);
}
