/*
 * Runs the streaming manager by hand against a fake screen and a freshly reset texture streaming
 * state, and checks what a frame hands over. The fixture extends the camera tests' one, puts its
 * own manager and quality settings into the global slots and empties them afterwards. Tests of
 * views attach controllers to game objects, run one frame through FrameViews and compare the
 * result; the rest check the manager's setup, its controller list and the stored form of the bias.
 */
#include "Runtime/Streaming/StreamingController.h"

#include <gtest/gtest.h>

#include <cstring>

#include "Runtime/Camera/CameraTestFixture.h"
#include "Runtime/Interfaces/ScreenManager.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Misc/PlayerLoopCallbackSlots.h"
#include "Runtime/Misc/QualitySettings.h"
#include "Runtime/Serialization/CheckedReadTestSupport.h"
#include "Runtime/Serialization/ObjectSerialization.h"
#include "Runtime/Serialization/TypeTree.h"
#include "Runtime/Shaders/TextureStreamingData.h"
#include "Runtime/Transform/Transform.h"

namespace
{
// A fixed size makes expected heights known; the two sides differ, so a view that took the width
// for its height would fail.
class StreamingScreen : public ScreenManager
{
public:
    int32_t GetWidth() override { return 320; }
    int32_t GetHeight() override { return 240; }
};

class StreamingControllerTest : public CameraTest
{
protected:
    void RegisterMoreTestClasses() override
    {
        CameraTest::RegisterMoreTestClasses();
        RegisterStreamingClasses();
        RegisterQualitySettingsClass();
    }
    void SetUp() override
    {
        CameraTest::SetUp();
        SetScreenManager(&m_Screen);
        TextureStreamingData& data = GetTextureStreamingData();
        // The state is global, so it starts from defaults here. This has to come before the
        // manager is made, because the manager's constructor changes it.
        data = TextureStreamingData();
        data.supported = true;
        data.enabled = true;
        m_Manager = MakeObject<StreamingManager>();
        SetManagerInContext(kStreamingManager, m_Manager);
        m_Quality = MakeObject<QualitySettings>();
        m_Quality->ResetToDefaults();
        // Keeps other cameras out, so that a frame holds controllers' views alone; the all-cameras
        // test turns this on again.
        m_Quality->GetLevels()[0].streamingMipmapsAddAllCameras = false;
        SetManagerInContext(kQualitySettings, m_Quality);
    }
    void TearDown() override
    {
        SetManagerInContext(kQualitySettings, nullptr);
        SetManagerInContext(kStreamingManager, nullptr);
        CameraTest::TearDown();
        GetTextureStreamingData() = TextureStreamingData();
        // The screen is a member of the fixture and ends with it, so the global pointer must not
        // outlive this call.
        SetScreenManager(nullptr);
    }
    // The bias is set before the component is appended, so a controller that joins an active
    // object already has its final value.
    StreamingController* AddController(GameObject& gameObject, float bias)
    {
        StreamingController* controller = NewObject<StreamingController>();
        controller->ResetToDefaults();
        controller->SetStreamingMipmapBias(bias);
        gameObject.AppendComponent(controller);
        return controller;
    }
    // Runs one frame's hand-over and returns a copy of it. The list is cleared first, so views
    // from an earlier call are not counted, and pending camera changes are applied before the
    // update, so that a camera just enabled or disabled is seen as such.
    std::vector<StreamingView> FrameViews()
    {
        GetTextureStreamingData().views.clear();
        GetRenderManager()->ApplyPendingCameraChanges();
        m_Manager->Update();
        return GetTextureStreamingData().views;
    }
    // The frame's one view, field by field.
    void ExpectOnlyView(const StreamingView& expected)
    {
        std::vector<StreamingView> views = FrameViews();
        // A mismatch leaves this helper before views[0] could be read from an empty list; the
        // calling test still goes on.
        ASSERT_EQ(views.size(), 1u);
        EXPECT_EQ(views[0].orthographic, expected.orthographic);
        EXPECT_EQ(views[0].positionX, expected.positionX);
        EXPECT_EQ(views[0].positionY, expected.positionY);
        EXPECT_EQ(views[0].positionZ, expected.positionZ);
        EXPECT_EQ(views[0].fieldOfView, expected.fieldOfView);
        EXPECT_EQ(views[0].orthographicSize, expected.orthographicSize);
        EXPECT_EQ(views[0].height, expected.height);
        EXPECT_EQ(views[0].mipBias, expected.mipBias);
    }

    StreamingScreen m_Screen;
    StreamingManager* m_Manager = nullptr;
    QualitySettings* m_Quality = nullptr;
};

TEST_F(StreamingControllerTest, TheManagerTakesOverTheViewsAndRunsOnceAFrame)
{
    EXPECT_FALSE(GetTextureStreamingData().gathersAllCameras);
    EXPECT_NE(GetPlayerLoopCallbackSlots().callbacks[kPlayerLoopEarlyUpdateUpdateStreamingManager], nullptr);
    EXPECT_EQ(GetStreamingManager(), m_Manager);
}

TEST_F(StreamingControllerTest, AControllerAddsItsCamerasViewWhileTheCameraIsEnabled)
{
    Camera* camera = MakeCamera("streamed");
    camera->GetGameObject()->QueryComponent<Transform>()->SetPosition(Vector3f(1, 2, 3));
    camera->SetFov(45.0f);
    AddController(*camera->GetGameObject(), 0.5f);
    ASSERT_EQ(m_Manager->GetControllers().size(), 1u);

    // The height is cast because braces allow no narrowing from the rectangle's float to the
    // view's whole pixels.
    ExpectOnlyView({0, 1.0f, 2.0f, 3.0f, 45.0f, camera->GetOrthographicSize(), int32_t(camera->GetPixelRect().height), 0.5f});

    // A disabled camera gives no view at all: the controller does not fall back to its transform.
    camera->SetEnabled(false);
    EXPECT_TRUE(FrameViews().empty());
}

TEST_F(StreamingControllerTest, AControllerWithoutACameraAddsItsTransformsView)
{
    GameObject* gameObject = MakeGameObject("marker");
    gameObject->QueryComponent<Transform>()->SetPosition(Vector3f(4, 5, 6));
    gameObject->SetActive(true);
    AddController(*gameObject, -1.0f);
    // No camera supplies the lens here, so 60 degrees and size 1 are the fallback values, and 240
    // is the height of StreamingScreen.
    ExpectOnlyView({0, 4.0f, 5.0f, 6.0f, 60.0f, 1.0f, 240, -1.0f});
}

TEST_F(StreamingControllerTest, AllCamerasAreAddedOnceAndDestroyedControllersAreSkipped)
{
    m_Quality->GetLevels()[0].streamingMipmapsAddAllCameras = true;
    Camera* controlled = MakeCamera("controlled");
    Camera* plain = MakeCamera("plain", 1.0f);
    AddController(*controlled->GetGameObject(), 2.0f);
    std::vector<StreamingView> views = FrameViews();
    // Two, not three: the controlled camera is not added a second time. Controllers' views come
    // first, so index 1 is the plain camera, with bias 0.
    ASSERT_EQ(views.size(), 2u);
    EXPECT_EQ(views[0].mipBias, 2.0f);
    EXPECT_EQ(views[1].mipBias, 0.0f);
    EXPECT_EQ(views[1].fieldOfView, plain->GetFov());

    // A listed controller whose object is gone adds nothing.
    GameObject* marker = MakeGameObject("marker");
    marker->SetActive(true);
    StreamingController* doomed = AddController(*marker, 3.0f);
    const int32_t doomedID = doomed->GetInstanceID();
    DestroyObjectImmediate(marker, false);
    ASSERT_EQ(Object::IDToPointer(doomedID), nullptr);
    // Destroying the object made its controller leave the list, so the dead ID is put back by hand
    // to reach the skip.
    m_Manager->AddController(doomedID);
    EXPECT_EQ(FrameViews().size(), 2u);
}

TEST_F(StreamingControllerTest, NothingIsHandedOverWithoutSupportStreamingOrPlayMode)
{
    GameObject* gameObject = MakeGameObject("marker");
    gameObject->SetActive(true);
    AddController(*gameObject, 0.0f);
    // One view here shows that the setup works, so each empty result below comes from the one
    // switch that is off.
    ASSERT_EQ(FrameViews().size(), 1u);
    GetTextureStreamingData().supported = false;
    EXPECT_TRUE(FrameViews().empty());
    GetTextureStreamingData().supported = true;
    GetTextureStreamingData().enabled = false;
    EXPECT_TRUE(FrameViews().empty());
}

TEST_F(StreamingControllerTest, ControllersRegisterWithEnableAndActivation)
{
    GameObject* gameObject = MakeGameObject("marker");
    StreamingController* controller = AddController(*gameObject, 0.0f);
    EXPECT_TRUE(m_Manager->GetControllers().empty());
    gameObject->SetActive(true);
    EXPECT_EQ(m_Manager->GetControllers(), std::list<int32_t>{controller->GetInstanceID()});
    controller->SetEnabled(false);
    EXPECT_TRUE(m_Manager->GetControllers().empty());
    controller->SetEnabled(true);
    gameObject->SetActive(false);
    EXPECT_TRUE(m_Manager->GetControllers().empty());
}

TEST_F(StreamingControllerTest, TheBiasIsStoredAfterTheBehaviourFields)
{
    StreamingController* controller = NewObject<StreamingController>();
    controller->ResetToDefaults();
    EXPECT_EQ(controller->GetStreamingMipmapBias(), 0.0f);
    controller->SetStreamingMipmapBias(1.25f);
    controller->SetEnabledInternal(false);
    dynamic_array<uint8_t> bytes;
    WriteObjectToBytes(*controller, bytes, 0);
    // The enabled byte, padded to four, then the float with nothing after it.
    ASSERT_GE(bytes.size(), 8u);
    // Offsets count from the end, which leaves the size of the base fields open: in a 20-byte
    // record the flag is byte 12, its padding 13 to 15 and the float 16 to 19. 1.25 has an exact
    // binary form, so plain equality works.
    float stored = 0.0f;
    std::memcpy(&stored, bytes.data() + bytes.size() - 4, 4);
    EXPECT_EQ(stored, 1.25f);
    EXPECT_EQ(bytes[bytes.size() - 8], 0);

    TypeTree tree;
    BuildTypeTreeForObject(*controller, tree, 0);
    TypeTreeIterator bias = tree.Root().FindChildByPath("m_StreamingMipmapBias");
    ASSERT_TRUE(bias.IsValid());
    EXPECT_STREQ(bias.GetTypeName(), "float");
    EXPECT_EQ(bias.GetNode().m_ByteSize, 4);
    EXPECT_TRUE(tree.Root().FindChildByPath("m_Enabled").IsValid());
    for (bool checkedRead : {false, true})
    {
        StreamingController* copy = NewObject<StreamingController>();
        if (checkedRead)
            EXPECT_TRUE(ReadObjectChecked(*copy, tree, bytes));
        else
            ReadObjectFromBytes(*copy, bytes, 0);
        EXPECT_EQ(copy->GetStreamingMipmapBias(), 1.25f) << checkedRead;
        EXPECT_FALSE(copy->GetEnabled()) << checkedRead;
        Object::DestroyPersistentAware(copy);
    }
    controller->Reset();
    EXPECT_EQ(controller->GetStreamingMipmapBias(), 0.0f);
    Object::DestroyPersistentAware(controller);
}
} // namespace
