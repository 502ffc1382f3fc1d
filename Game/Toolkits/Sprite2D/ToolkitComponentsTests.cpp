// A stored sprite's collection and a stored animator's clips, taken when their components
// wake on the real player loop: the collection at the resource path, none for a sprite
// that has one or names none, an error for a path without a collection; the animator's
// clips played by name over the collection's sprites; a stored UI item's hit area and
// click message, taken on waking, and its touches only while its object is active; an
// item whose area lies in a camera's world, projected anew after each frame's moves.
// The scrollbar's thumb placed along its bar by its value.

#include "Game/Toolkits/Sprite2D/ToolkitComponents.h"

#include <limits>

#include "Game/Toolkits/Sprite2D/Sprite2DHost.h"
#include "Game/Toolkits/Sprite2D/TestSpriteCollectionSource.h"
#include "Game/Toolkits/Sprite2D/ToolkitPartComponents.h"
#include "Runtime/Camera/Bindings/CameraBindings.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Logging/LogCapture.h"
#include "Runtime/ScriptBindings/ScriptLoopTestFixture.h"
#include "ScriptApi/CoreModule/Transform.h"

namespace
{
using ScriptRuntime::Ref;

class ToolkitComponentsTest : public ScriptLoopTest
{
protected:
    void RegisterMoreTestClasses() override
    {
        ScriptLoopTest::RegisterMoreTestClasses();
        RegisterCameraClass();
    }
    void SetUp() override
    {
        m_MoreImages.push_back("Game.Toolkits.dll");
        ScriptLoopTest::SetUp();
        Sprite2DToolkit::Sprite2DHost::Install();
        m_Collections.Add("Sprites/Meter", {"Idle", "HasteA", "HasteB"});
    }
    void TearDown() override
    {
        DestroyCreatedGameObjects();
        Sprite2DToolkit::Sprite2DHost::Reset();
        ScriptLoopTest::TearDown();
    }
    // A sprite component on an inactive object, woken once its fields are set.
    Ref<Sprite2DToolkit::SpriteComponent> StoredSprite(const char* path)
    {
        GameObject* object = MakeGameObject("sprite");
        Ref<Sprite2DToolkit::SpriteComponent> sprite = AddScriptOn<Sprite2DToolkit::SpriteComponent>(object);
        sprite->m_CollectionPath = path != nullptr ? System::String::New(path) : nullptr;
        m_Objects.push_back(object);
        return sprite;
    }

    Sprite2DToolkit::TestSpriteCollectionSource m_Collections;
    std::vector<GameObject*> m_Objects;
};

TEST_F(ToolkitComponentsTest, AWakingSpriteTakesTheCollectionAtItsPathOnlyWhenItHasNone)
{
    LogCapture log;
    Ref<Sprite2DToolkit::SpriteComponent> stored = StoredSprite("Sprites/Meter");
    Ref<Sprite2DToolkit::SpriteComponent> unnamed = StoredSprite(nullptr);
    Ref<Sprite2DToolkit::SpriteComponent> empty = StoredSprite("");
    Ref<Sprite2DToolkit::SpriteComponent> missing = StoredSprite("Sprites/Nowhere");
    Ref<Sprite2DToolkit::SpriteComponent> own = StoredSprite("Sprites/Nowhere");
    Sprite2D::SpriteCollection& other = m_Collections.Add("Sprites/Other", {"Only"});
    own->Sprite().SetSprite(&other, 0);
    // A sliced sprite (a speech box's background, say) names its collection the same way.
    auto storedSliced = [this](const char* path) {
        GameObject* object = MakeGameObject("sliced");
        Ref<Sprite2DToolkit::SlicedSpriteComponent> sliced = AddScriptOn<Sprite2DToolkit::SlicedSpriteComponent>(object);
        sliced->m_CollectionPath = System::String::New(path);
        m_Objects.push_back(object);
        return sliced;
    };
    Ref<Sprite2DToolkit::SlicedSpriteComponent> sliced = storedSliced("Sprites/Meter");
    Ref<Sprite2DToolkit::SlicedSpriteComponent> slicedMissing = storedSliced("Sprites/Elsewhere");
    // And a clipped sprite (a gauge's fill).
    GameObject* clippedObject = MakeGameObject("clipped");
    Ref<Sprite2DToolkit::ClippedSpriteComponent> clipped = AddScriptOn<Sprite2DToolkit::ClippedSpriteComponent>(clippedObject);
    clipped->m_CollectionPath = System::String::New("Sprites/Meter");
    m_Objects.push_back(clippedObject);
    for (GameObject* object : m_Objects)
        object->Activate();

    const Sprite2D::SpriteCollection* meter = Sprite2DToolkit::LoadSpriteCollection("Sprites/Meter");
    EXPECT_EQ(meter, stored->Sprite().Collection());
    EXPECT_TRUE(stored->Sprite().SetSprite("HasteA")) << "names are found in the collection taken";
    EXPECT_EQ(nullptr, unnamed->Sprite().Collection());
    EXPECT_EQ(nullptr, empty->Sprite().Collection());
    EXPECT_EQ(nullptr, missing->Sprite().Collection());
    EXPECT_EQ(&other, own->Sprite().Collection()) << "a sprite with a collection keeps it";
    EXPECT_EQ(1, log.Count("SpriteComponent: no sprite collection at Sprites/Nowhere"));
    EXPECT_EQ(meter, sliced->Sprite().Collection());
    EXPECT_TRUE(sliced->Sprite().SetSprite("Idle"));
    EXPECT_EQ(nullptr, slicedMissing->Sprite().Collection());
    EXPECT_EQ(1, log.Count("SlicedSpriteComponent: no sprite collection at Sprites/Elsewhere"));
    EXPECT_EQ(meter, clipped->Sprite().Collection());
}

// An overlay stored clear wakes clear; a sprite that stores no colour keeps its white,
// whatever colour field it carries.
TEST_F(ToolkitComponentsTest, AWakingSpriteTakesItsStoredColourOnlyWhenItStoresOne)
{
    Ref<Sprite2DToolkit::SpriteComponent> clear = StoredSprite("Sprites/Meter");
    clear->m_StoresColour = true;
    clear->m_StoredColour = NuvroEngine::Color{0.0f, 0.0f, 0.0f, 0.0f};
    Ref<Sprite2DToolkit::SpriteComponent> plain = StoredSprite("Sprites/Meter");
    plain->m_StoredColour = NuvroEngine::Color{0.5f, 0.25f, 0.0f, 0.0f};
    for (GameObject* object : m_Objects)
        object->Activate();

    const Sprite2D::Color clearColour = clear->Sprite().GetColor();
    EXPECT_EQ(0.0f, clearColour.a);
    EXPECT_EQ(0.0f, clearColour.r);
    const Sprite2D::Color plainColour = plain->Sprite().GetColor();
    EXPECT_EQ(1.0f, plainColour.a);
    EXPECT_EQ(1.0f, plainColour.g);
}

TEST_F(ToolkitComponentsTest, AWakingAnimatorTakesItsCollectionAndPlaysItsStoredClipsByName)
{
    using Sprite2DToolkit::SpriteClipRecord;
    GameObject* object = MakeGameObject("animator");
    Ref<Sprite2DToolkit::SpriteAnimatorComponent> animator = AddScriptOn<Sprite2DToolkit::SpriteAnimatorComponent>(object);
    animator->m_CollectionPath = System::String::New("Sprites/Meter");
    animator->m_Clips = ScriptRuntime::New<Sprite2DToolkit::SpriteAnimatorComponent::ClipList>();
    struct Clip
    {
        const char* name;
        std::vector<int32_t> frames;
        int32_t wrap;
    };
    for (const Clip& clip : {Clip{"MeterIdle", {0}, 0}, Clip{"MeterHaste", {1, 2}, 1}, Clip{"Odd", {2, 1}, 7}})
    {
        Ref<SpriteClipRecord> record = ScriptRuntime::New<SpriteClipRecord>();
        record->m_Name = System::String::New(clip.name);
        record->m_Frames = ScriptRuntime::NewArray<int32_t>(static_cast<int32_t>(clip.frames.size()));
        for (size_t i = 0; i < clip.frames.size(); ++i)
            (*record->m_Frames.Get())[static_cast<int32_t>(i)] = clip.frames[i];
        record->m_Fps = 10.0f;
        record->m_Wrap = clip.wrap;
        animator->m_Clips->Add(record);
    }
    object->Activate();

    EXPECT_EQ(Sprite2DToolkit::LoadSpriteCollection("Sprites/Meter"), animator->Sprite().Collection());
    ASSERT_TRUE(animator->Play("MeterHaste"));
    EXPECT_EQ(1, animator->Sprite().SpriteId()) << "a clip shows its first frame";
    ASSERT_TRUE(animator->Play("Odd")) << "a wrap outside the modes loops";
    EXPECT_EQ(2, animator->Sprite().SpriteId());
    ASSERT_TRUE(animator->Play("MeterIdle"));
    EXPECT_EQ(0, animator->Sprite().SpriteId());
    LogCapture log;
    EXPECT_FALSE(animator->Play("MeterSlow"));
    EXPECT_EQ(1, log.CountOfType(kLogTypeError)) << "a clip it was not given";
}
// A tap (down, then up) at the screen pixel; true when the item heard a click.
bool TapClicks(Sprite2D::UIItem& item, float x, float y)
{
    int clicks = 0;
    const int handler = item.OnClick.Add([&clicks] { ++clicks; });
    Sprite2DToolkit::Sprite2DHost::UI().ProcessTouches({{0, {x, y}, Sprite2D::TouchPhase::kBegan}});
    Sprite2DToolkit::Sprite2DHost::UI().ProcessTouches({{0, {x, y}, Sprite2D::TouchPhase::kEnded}});
    item.OnClick.Remove(handler);
    return clicks == 1;
}

TEST_F(ToolkitComponentsTest, AStoredItemTakesItsHitAreaAndClickMessageOnWakingAndTouchesOnlyWhileActive)
{
    Ref<NuvroEngine::GameObject> target = AddScriptOn<Sprite2DToolkit::SpriteComponent>(MakeGameObject("target"))->gameObject();
    GameObject* object = MakeGameObject("button");
    Ref<Sprite2DToolkit::UIItemComponent> button = AddScriptOn<Sprite2DToolkit::UIItemComponent>(object);
    button->m_HitCorner = NuvroEngine::Vector2{100.0f, 200.0f};
    button->m_HitSize = NuvroEngine::Vector2{50.0f, 40.0f};
    button->m_HitOrder = 3;
    button->m_MessageTarget = target;
    button->m_ClickMethod = System::String::New("StartPlay");
    // An item the game lays out itself: no stored area.
    GameObject* plainObject = MakeGameObject("plain");
    Ref<Sprite2DToolkit::UIItemComponent> plain = AddScriptOn<Sprite2DToolkit::UIItemComponent>(plainObject);
    object->Activate();
    plainObject->Activate();

    Sprite2D::UIItem& item = button->Item();
    EXPECT_EQ(100.0f, item.HitRect().x);
    EXPECT_EQ(240.0f, item.HitRect().y + item.HitRect().height);
    EXPECT_EQ(3, item.Order());
    EXPECT_EQ(static_cast<const void*>(target.Get()), item.MessageTarget());
    EXPECT_EQ("StartPlay", item.clickMethod);
    EXPECT_TRUE(TapClicks(item, 120.0f, 220.0f));
    EXPECT_FALSE(TapClicks(item, 160.0f, 220.0f)) << "beside the area";

    object->SetActive(false);
    EXPECT_FALSE(TapClicks(item, 120.0f, 220.0f)) << "a hidden button takes no touches";
    object->SetActive(true);
    EXPECT_TRUE(TapClicks(item, 120.0f, 220.0f)) << "shown again";
    // Its owner locks it while it shows; showing it again does not unlock it.
    item.SetEnabled(false);
    object->SetActive(false);
    object->SetActive(true);
    EXPECT_FALSE(item.Enabled());
    EXPECT_FALSE(TapClicks(item, 120.0f, 220.0f)) << "locked by its owner";

    plain->Item().SetEnabled(false);
    plainObject->SetActive(false);
    plainObject->SetActive(true);
    EXPECT_FALSE(plain->Item().Enabled()) << "an item without a stored area is left to its owner";
    EXPECT_EQ(nullptr, plain->Item().MessageTarget());
}

// A 200 x 100 screen: an orthographic camera 10 units high shows 10 pixels a unit.
Vector2f HitCameraScreen()
{
    return Vector2f(200.0f, 100.0f);
}

TEST_F(ToolkitComponentsTest, AnItemWithAHitCameraTakesTouchesWhereItsTransformShowsAfterEachFrame)
{
    RegisterCameraInternalCalls();
    SetCameraScreenSizeFunction(&HitCameraScreen);
    GameObject* cameraObject = MakeGameObject("hud camera");
    Ref<NuvroEngine::GameObject> cameraRef = AddScriptOn<Sprite2DToolkit::SpriteComponent>(cameraObject)->gameObject();
    Ref<NuvroEngine::Camera> camera = cameraRef->AddComponent<NuvroEngine::Camera>();
    camera->set_orthographic(true);
    camera->set_orthographicSize(5.0f);
    camera->transform()->set_position(NuvroEngine::Vector3{0.0f, 0.0f, -10.0f});
    cameraObject->Activate();
    GameObject* object = MakeGameObject("marker");
    Ref<Sprite2DToolkit::UIItemComponent> marker = AddScriptOn<Sprite2DToolkit::UIItemComponent>(object);
    marker->m_HitCamera = camera;
    marker->m_HitCorner = NuvroEngine::Vector2{-1.0f, -1.0f};
    marker->m_HitSize = NuvroEngine::Vector2{2.0f, 2.0f};
    marker->transform()->set_position(NuvroEngine::Vector3{2.0f, 3.0f, 0.0f});
    object->Activate();

    // Units 1 to 3 across and 2 to 4 up from the middle (100, 50).
    Sprite2D::UIItem& item = marker->Item();
    EXPECT_NEAR(110.0f, item.HitRect().x, 0.01f);
    EXPECT_NEAR(70.0f, item.HitRect().y, 0.01f);
    EXPECT_NEAR(20.0f, item.HitRect().width, 0.01f);
    EXPECT_NEAR(20.0f, item.HitRect().height, 0.01f);
    EXPECT_TRUE(TapClicks(item, 120.0f, 80.0f));
    marker->transform()->set_position(NuvroEngine::Vector3{-2.0f, 3.0f, 0.0f});
    EXPECT_TRUE(TapClicks(item, 120.0f, 80.0f)) << "the area moves with the frame's end";
    m_Loop.Frame(0.125);
    EXPECT_FALSE(TapClicks(item, 120.0f, 80.0f)) << "moved away";
    EXPECT_TRUE(TapClicks(item, 80.0f, 80.0f)) << "where the item shows now";
    object->SetActive(false);
    EXPECT_FALSE(TapClicks(item, 80.0f, 80.0f)) << "a hidden item takes no touches";
    object->SetActive(true);
    EXPECT_TRUE(TapClicks(item, 80.0f, 80.0f));
    marker->set_enabled(false);
    EXPECT_FALSE(TapClicks(item, 80.0f, 80.0f)) << "nor one whose behaviour is off";
    marker->set_enabled(true);
    NuvroEngine::Object::DestroyImmediate(camera.Get());
    m_Loop.Frame(0.125);
    EXPECT_FALSE(TapClicks(item, 80.0f, 80.0f)) << "nothing hits once the camera is gone";
    SetCameraScreenSizeFunction(nullptr);
}

// While its camera shows no pixels (no screen yet) an anchor keeps its place and logs
// nothing, where the camera's projection would fail every frame.
TEST_F(ToolkitComponentsTest, ACameraAnchorKeepsItsPlaceWhileTheCameraShowsNoPixels)
{
    RegisterCameraInternalCalls();
    LogCapture log;
    GameObject* cameraObject = MakeGameObject("hud camera");
    Ref<NuvroEngine::GameObject> cameraRef = AddScriptOn<Sprite2DToolkit::SpriteComponent>(cameraObject)->gameObject();
    Ref<NuvroEngine::Camera> camera = cameraRef->AddComponent<NuvroEngine::Camera>();
    camera->set_orthographic(true);
    camera->set_orthographicSize(5.0f);
    camera->transform()->set_position(NuvroEngine::Vector3{0.0f, 0.0f, -10.0f});
    cameraObject->Activate();
    GameObject* edgeObject = MakeGameObject("edge");
    Ref<Sprite2DToolkit::CameraAnchorComponent> edge = AddScriptOn<Sprite2DToolkit::CameraAnchorComponent>(edgeObject);
    edge->SetAnchorPoint(Sprite2D::Anchor::kMiddleRight);
    edge->SetAnchorCamera(camera);
    edge->transform()->set_position(NuvroEngine::Vector3{1.0f, 2.0f, 3.0f});
    edgeObject->Activate();

    m_Loop.Frame(0.125);
    EXPECT_EQ(1.0f, edge->transform()->position().x) << "no screen, no move";
    EXPECT_EQ(2.0f, edge->transform()->position().y);
    EXPECT_EQ(0u, log.Records().size()) << log.Records().front().message;
}

// A stored item switched off takes no touches until its owner switches it on.
TEST_F(ToolkitComponentsTest, AStoredItemSwitchedOffWakesWithoutItsHitArea)
{
    GameObject* object = MakeGameObject("card");
    Ref<Sprite2DToolkit::UIItemComponent> card = AddScriptOn<Sprite2DToolkit::UIItemComponent>(object);
    card->m_HitCorner = NuvroEngine::Vector2{100.0f, 200.0f};
    card->m_HitSize = NuvroEngine::Vector2{50.0f, 40.0f};
    card->set_enabled(false);
    object->Activate();
    EXPECT_FALSE(TapClicks(card->Item(), 120.0f, 220.0f));
    card->set_enabled(true);
    EXPECT_TRUE(TapClicks(card->Item(), 120.0f, 220.0f));
}
// The scrollbar's value places its thumb's top along the bar: 0 at the top, 1 where the
// thumb ends at the bottom, values outside (and NaN) clamped; the same value set again
// after the thumb changed height places it for its new height.
TEST_F(ToolkitComponentsTest, TheScrollbarsValuePlacesItsThumbAlongTheBarForTheThumbsHeight)
{
    GameObject* barObject = MakeGameObject("bar");
    Ref<Sprite2DToolkit::ScrollbarComponent> bar = AddScriptOn<Sprite2DToolkit::ScrollbarComponent>(barObject);
    GameObject* thumbObject = MakeGameObject("thumb");
    Ref<Sprite2DToolkit::SlicedSpriteComponent> thumb = AddScriptOn<Sprite2DToolkit::SlicedSpriteComponent>(thumbObject);
    thumb->transform()->set_localPosition(NuvroEngine::Vector3{4.0f, 7.0f, 2.0f});
    thumb->Sprite().SetDimensions({12.0f, 50.0f});
    bar->m_BarLength = 200.0f;
    bar->m_Thumb = thumb;
    const struct
    {
        float value;
        float stored;
        float thumbY;
    } cases[] = {
        {0.0f, 0.0f, 0.0f},
        {0.5f, 0.5f, -75.0f},
        {1.0f, 1.0f, -150.0f},
        {1.5f, 1.0f, -150.0f},
        {-0.2f, 0.0f, 0.0f},
        {std::numeric_limits<float>::quiet_NaN(), 0.0f, 0.0f},
    };
    for (const auto& c : cases)
    {
        bar->SetValue(c.value);
        EXPECT_EQ(c.stored, bar->Value()) << c.value;
        EXPECT_EQ(c.thumbY, thumb->transform()->localPosition().y) << c.value;
        EXPECT_EQ(4.0f, thumb->transform()->localPosition().x) << c.value;
        EXPECT_EQ(2.0f, thumb->transform()->localPosition().z) << c.value;
    }
    bar->SetValue(1.0f);
    thumb->Sprite().SetDimensions({12.0f, 80.0f});
    bar->SetValue(bar->Value());
    EXPECT_EQ(-120.0f, thumb->transform()->localPosition().y);
    // A bar without a thumb keeps its value all the same.
    bar->m_Thumb = nullptr;
    bar->SetValue(0.25f);
    EXPECT_EQ(0.25f, bar->Value());
}
} // namespace
