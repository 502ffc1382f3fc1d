/*
 * Runs the splash's scene objects against real game objects, cameras and meshes and inspects the
 * results in the scene. The fixture adds the mesh and renderer classes to the camera fixture's set
 * and fills the built-in resource registry, where a test can place a small quad mesh. Game objects
 * a test wants removed afterwards go through Keep, because the class under test may forget them.
 */
#include "Modules/XR/VR/Splash/EngineVRSplashSceneObjects.h"

#include <gtest/gtest.h>

#include <memory>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/CameraTestFixture.h"
#include "Runtime/GfxDevice/VertexFormat.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/MeshFilter.h"
#include "Runtime/Graphics/Mesh/MeshRenderer.h"
#include "Runtime/Graphics/Renderer.h"
#include "Runtime/Misc/BuiltinResourceRegistry.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Serialization/PathNamePersistentManager.h"
#include "Runtime/Transform/Transform.h"

namespace
{
class EngineVRSplashSceneObjectsTest : public CameraTest
{
protected:
    void RegisterMoreTestClasses() override
    {
        CameraTest::RegisterMoreTestClasses();
        RegisterRendererClass();
        RegisterMeshClass();
        RegisterMeshFilterClass();
        RegisterMeshRendererClass();
    }
    void SetUp() override
    {
        CameraTest::SetUp();
        InitPersistentManager();
        ResetBuiltinResourceRegistryForTests();
        GetBuiltinResourceRegistry().RegisterResources();
    }
    // Runs from the dependent to the depended-on: the splash objects free their mesh and material
    // first, then the kept game objects and the built-in quad go, and only then the registry, the
    // persistent manager and the base fixture.
    void TearDown() override
    {
        objects.reset();
        for (int32_t id : m_Made)
            DestroyObjectImmediate(Object::IDToPointer(id), true);
        if (Object* quad = Object::IDToPointer(m_BuiltinQuadID))
            Object::DestroyPersistentAware(quad);
        ResetBuiltinResourceRegistryForTests();
        CleanupPersistentManager();
        CameraTest::TearDown();
    }
    // The built-in quad, standing in the registry's place: four vertices, no colours.
    Mesh* MakeBuiltinQuad()
    {
        // Creating the mesh under the ID the registry already gave out for this name is what lets
        // BuildQuad find it as the built-in quad.
        m_BuiltinQuadID = GetBuiltinResourceRegistry().GetResourceInstanceID(Mesh::GetTypeStatic(), "Quad.fbx");
        EXPECT_NE(m_BuiltinQuadID, 0);
        Mesh* quad = static_cast<Mesh*>(Object::Produce(Mesh::GetTypeStatic(), Mesh::GetTypeStatic(), m_BuiltinQuadID, kMemBaseObject, kCreateObjectDefault));
        // Only the position channel is allocated, so any colour channel seen later was added by
        // the splash to its copy.
        quad->ResizeVertices(4, 1u << kShaderChannelVertex, 0, DefaultChannelsLayout, DefaultStreamsLayout);
        return quad;
    }
    // Each object the splash made, kept for the clean-up.
    GameObject* Keep(GameObject* gameObject)
    {
        // Stores the ID rather than the pointer, since a test may destroy the object itself before
        // the clean-up. Call it before DestroyRoot or Forget, after which the getters return null.
        if (gameObject != nullptr)
            m_Made.push_back(gameObject->GetInstanceID());
        return gameObject;
    }

    std::unique_ptr<EngineVRSplashSceneObjects> objects = std::make_unique<EngineVRSplashSceneObjects>();
    std::vector<int32_t> m_Made;
    int32_t m_BuiltinQuadID = 0;
};
} // namespace

// The grey arrives unchanged because no splash image is set in the player settings here; with one,
// the camera would clear to transparent black instead.
TEST_F(EngineVRSplashSceneObjectsTest, TheCameraClearsToTheColourAndTheRootStartsAtTheCamera)
{
    const ColorRGBAf grey(0.3019608f, 0.3019608f, 0.3019608f, 1.0f);
    objects->CreateCameraAndRoot(Vector3f(1.0f, 2.0f, 3.0f), grey);
    GameObject* cameraObject = Keep(objects->GetCameraObject());
    GameObject* root = Keep(objects->GetRootObject());
    ASSERT_NE(cameraObject, nullptr);
    ASSERT_NE(root, nullptr);
    EXPECT_STREQ(cameraObject->GetName(), "camera");
    EXPECT_STREQ(root->GetName(), "SplashRootObject");
    Camera* camera = cameraObject->QueryComponent<Camera>();
    ASSERT_NE(camera, nullptr);
    EXPECT_EQ(camera->GetClearFlags(), 2u);
    EXPECT_EQ(camera->GetBackgroundColor(), grey);
    EXPECT_EQ(cameraObject->QueryComponent<Transform>()->GetPosition(), Vector3f(1.0f, 2.0f, 3.0f));
    EXPECT_EQ(objects->GetRootPosition(), Vector3f(1.0f, 2.0f, 3.0f));
    EXPECT_TRUE(objects->HasCamera());

    objects->SetRootPose(Vector3f(1.0f, 2.0f, 5.0f), Quaternionf::identity());
    EXPECT_EQ(root->QueryComponent<Transform>()->GetPosition(), Vector3f(1.0f, 2.0f, 5.0f));
    objects->DisableCamera();
    EXPECT_FALSE(camera->GetEnabled());

    // The class under test is not told of this. It notices because HasCamera looks the ID up
    // afresh.
    DestroyObjectImmediate(cameraObject, true);
    EXPECT_FALSE(objects->HasCamera()) << "a scene change took the camera away";
}

TEST_F(EngineVRSplashSceneObjectsTest, TheQuadDrawsAGreyCopyOfTheBuiltInQuadUnderTheRoot)
{
    // Has to exist before BuildQuad, which would otherwise leave the mesh filter without a mesh.
    Mesh* builtinQuad = MakeBuiltinQuad();
    objects->CreateCameraAndRoot(Vector3f(0.0f, 0.0f, 0.0f), ColorRGBAf(0.0f, 0.0f, 0.0f, 1.0f));
    objects->SetRootPose(Vector3f(0.0f, 0.0f, 0.0f), Quaternionf::identity());
    // The texture's size is not used by BuildQuad: the caller has already turned it into the
    // scale, 2048 / 1024 = 2 giving 1 x 0.5.
    objects->BuildQuad(VRSplashTexture{nullptr, 2048, 1024}, Vector3f(0.0f, 0.0f, 2.0f), Vector3f(1.0f, 0.5f, 1.0f));
    GameObject* quad = Keep(objects->GetQuadObject());
    GameObject* root = Keep(objects->GetRootObject());
    ASSERT_NE(quad, nullptr);
    EXPECT_STREQ(quad->GetName(), "Quad");
    Transform* quadTransform = quad->QueryComponent<Transform>();
    EXPECT_EQ(quadTransform->GetParent(), root->QueryComponent<Transform>());
    EXPECT_EQ(quadTransform->GetLocalPosition(), Vector3f(0.0f, 0.0f, 2.0f));
    EXPECT_EQ(quadTransform->GetLocalScale(), Vector3f(1.0f, 0.5f, 1.0f));
    ASSERT_NE(quad->QueryComponent<MeshRenderer>(), nullptr);

    Mesh* shown = quad->QueryComponent<MeshFilter>()->GetSharedMesh();
    ASSERT_NE(shown, nullptr);
    EXPECT_NE(shown, builtinQuad) << "the built-in quad is shared and must keep its colours";
    EXPECT_EQ(builtinQuad->GetAvailableChannels() & (1u << kShaderChannelColor), 0u);
    ASSERT_EQ(shown->GetVertexCount(), 4u);
    // Fetches the channel anew on each call, so it reads the current colours after
    // SetQuadBrightness as well.
    const auto colorOf = [&](uint32_t vertex) { return *shown->GetChannel(kShaderChannelColor, kVertexFormatColor, 4).As<ColorRGBA32>(vertex); };
    const ColorRGBA32 half = ColorRGBA32::FromColorRGBAf(ColorRGBAf(0.5f, 0.5f, 0.5f, 0.5f));
    for (uint32_t vertex = 0; vertex < 4; ++vertex)
        EXPECT_EQ(colorOf(vertex), half);
    objects->SetQuadBrightness(0.0f);
    EXPECT_EQ(colorOf(3), ColorRGBA32::FromColorRGBAf(ColorRGBAf(0.0f, 0.0f, 0.0f, 0.0f)));

    // Taken while both objects live: the pointers dangle after the destruction below, whereas an
    // ID can still be looked up.
    const int32_t shownID = shown->GetInstanceID();
    const int32_t quadID = quad->GetInstanceID();
    objects->DestroyRoot();
    EXPECT_EQ(Object::IDToPointer(quadID), nullptr) << "the quad goes with its root";
    objects->SetQuadBrightness(0.25f); // nothing left to dim
    // DestroyRoot left the copied mesh alive, as it is not part of the game object; the destructor
    // run here is what frees it.
    objects.reset();
    EXPECT_EQ(Object::IDToPointer(shownID), nullptr) << "the splash frees its copy";
}

TEST_F(EngineVRSplashSceneObjectsTest, ForgottenObjectsStayInTheScene)
{
    objects->CreateCameraAndRoot(Vector3f(0.0f, 0.0f, 0.0f), ColorRGBAf(0.0f, 0.0f, 0.0f, 1.0f));
    // Kept before Forget, because afterwards the getter returns null and the clean-up could not
    // reach the camera.
    GameObject* cameraObject = Keep(objects->GetCameraObject());
    const int32_t cameraID = cameraObject->GetInstanceID();
    objects->Forget();
    EXPECT_FALSE(objects->HasCamera());
    objects.reset();
    // Looked up after the splash objects are destroyed as well, so neither Forget nor the
    // destructor took the camera away.
    EXPECT_NE(Object::IDToPointer(cameraID), nullptr);
}
