/*
 * Runs each test on real game objects and components, with the vertex buffer and GPU programs
 * replaced by test ones. SetUp extends the base fixture with the message table, the class
 * callbacks and the two factories, and TearDown undoes this after destroying the objects the test
 * made. The helpers for game objects and textures note each pointer with its instance ID, which is
 * how TearDown knows what is still alive. Components need no such note, because they go with their
 * game object.
 */
#pragma once
// Test support of the GUI module: materials and shaders on the recording device with the
// dynamic vertex buffer that records every chunk, game objects with transforms and
// cameras, the legacy GUI element classes initialised (so the service and the camera's
// GUI layer hook are installed), test textures, and readers of the recorded vertices.

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Modules/IMGUI/GUIElement.h"
#include "Modules/IMGUI/GUILayer.h"
#include "Modules/IMGUI/GUITexture.h"
#include "Modules/IMGUI/GUITextureDrawing.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/GameObjectTestSupport.h"
#include "Runtime/BaseClasses/MessageDispatchTable.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/GraphicsSettings.h"
#include "Runtime/Camera/Skybox.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/TestDynamicVBO.h"
#include "Runtime/Graphics/TextureTestFixture.h"
#include "Runtime/Logging/LogCapture.h"
#include "Runtime/Shaders/Material/MaterialTestSupport.h"
#include "Runtime/Transform/Transform.h"

namespace imgui_test
{
// Ignores its arguments and returns a plain program, so a test needs no real shader code.
inline GpuProgram* MakeGUITestProgram(int, const uint8_t*, size_t, GpuProgramCreateInfo&) { return new GpuProgram(); }

class LegacyGUITest : public material_test::MaterialTest
{
protected:
    // Base classes are registered ahead of the classes that name them: Texture before TestTexture,
    // and the GUI element before the texture element.
    void RegisterTestClasses() override
    {
        MaterialTest::RegisterTestClasses();
        RegisterGameObjectClasses();
        RegisterCameraClass();
        RegisterGraphicsSettingsClass();
        RegisterSkyboxClass();
        RegisterTextureClass();
        RegisterObjectClass({&TestTexture::s_Type, Texture::GetTypeStatic(), "TestTexture", "", "Core", 100027, sizeof(TestTexture),
                             &ProduceObjectOfType<TestTexture>});
        RegisterGUIElementClass();
        RegisterGUITextureClass();
        RegisterGUILayerClass();
    }
    void SetUp() override
    {
        MaterialTest::SetUp();
        // The class callbacks run between Initialize and Build, so whatever they add to the
        // message table is there when it is built.
        GetMessageDispatchTable().Initialize(Object::GetTypeStatic());
        GetTypeRegistry()->CallInitializeCallbacks();
        GetMessageDispatchTable().Build();
        SetDynamicVBOFactory(&TestDynamicVBO::Create);
        SetMetalGpuProgramFactory(&MakeGUITestProgram);
    }
    void TearDown() override
    {
        // A test may have destroyed an object itself. Its ID then no longer leads to the stored
        // pointer, and the pointer is compared but not followed. Game objects go first, so the
        // elements are gone before the textures they use.
        for (size_t i = 0; i < m_GameObjects.size(); ++i)
            if (Object::IDToPointer(m_GameObjectIDs[i]) == m_GameObjects[i])
                DestroyGameObjectWithComponents(m_GameObjects[i]);
        for (size_t i = 0; i < m_Objects.size(); ++i)
            if (Object::IDToPointer(m_ObjectIDs[i]) == m_Objects[i])
                Object::DestroyPersistentAware(m_Objects[i]);
        // The clean-up callbacks run once the tracked objects are destroyed and while the message
        // table is still filled.
        GetTypeRegistry()->CallCleanupCallbacks();
        GetMessageDispatchTable().Clear();
        UnregisterGameObjectMessages();
        SetDynamicVBOFactory(nullptr);
        SetMetalGpuProgramFactory(nullptr);
        MaterialTest::TearDown();
    }

    // The hidden shader the drawer and the texture elements draw with.
    Shader* MakeGUIShader(int passes = 1) { return MakeShader("Hidden/Internal-GUITexture", {{"_MainTex", material_test::kTexture, 0.0f}}, passes); }

    GameObject* MakeGameObject(const char* name, uint32_t layer = 0)
    {
        GameObject* gameObject = MakeGameObjectWithTransform();
        gameObject->SetName(name);
        gameObject->SetLayer(layer);
        m_GameObjects.push_back(gameObject);
        m_GameObjectIDs.push_back(gameObject->GetInstanceID());
        return gameObject;
    }
    // A texture element on an active game object of its own, placed by its transform.
    GUITexture* MakeElement(const Vector3f& position, const Vector3f& scale, Texture* texture, uint32_t layer = 0)
    {
        // Position is the centre and scale the size, both as fractions of the camera rect:
        // position 0.5 with scale 0.5 covers 25 to 75 of 100 pixels.
        GameObject* gameObject = MakeGameObject("element", layer);
        Transform* transform = gameObject->QueryComponent<Transform>();
        transform->SetLocalPosition(position);
        transform->SetLocalScale(scale);
        GUITexture* element = NewObject<GUITexture>();
        element->ResetToDefaults();
        element->SetTexture(texture);
        gameObject->AppendComponent(element);
        // Activation comes last, when the element is attached and has its transform and texture.
        gameObject->SetActive(true);
        return element;
    }
    Camera* MakeCamera()
    {
        GameObject* gameObject = MakeGameObject("camera");
        Camera* camera = NewObject<Camera>();
        camera->ResetToDefaults();
        gameObject->AppendComponent(camera);
        return camera;
    }
    TestTexture* MakeTexture(int width, int height)
    {
        TestTexture* texture = NewObject<TestTexture>();
        texture->width = width;
        texture->height = height;
        // The texel size is the reciprocal of the size, 0.0625 by 0.125 for a 16 x 8 texture. A
        // test that later writes width directly leaves it as it was.
        texture->SetTexelSize(1.0f / float(width), 1.0f / float(height));
        m_Objects.push_back(texture);
        m_ObjectIDs.push_back(texture->GetInstanceID());
        return texture;
    }

    TestDynamicVBO& Buffer()
    {
        // The device is asked for its buffer first and the result dropped, because Last is
        // dereferenced and needs a buffer to exist by then.
        m_Device.GetDynamicVBO();
        return *TestDynamicVBO::Last();
    }
    // The vertices of the chunk written last.
    std::vector<GUITextureVertex> Vertices()
    {
        const std::vector<uint8_t>& bytes = Buffer().vertices;
        // The division turns the byte count into whole vertices. The copy is skipped for an empty
        // buffer, whose data pointers may be null.
        std::vector<GUITextureVertex> vertices(bytes.size() / sizeof(GUITextureVertex));
        if (!vertices.empty())
            std::memcpy(vertices.data(), bytes.data(), vertices.size() * sizeof(GUITextureVertex));
        return vertices;
    }

    // Each ID vector runs parallel to its pointer vector, so both must be appended to together or
    // TearDown pairs the wrong entries.
    std::vector<GameObject*> m_GameObjects;
    std::vector<int32_t> m_GameObjectIDs;
    std::vector<Object*> m_Objects;
    std::vector<int32_t> m_ObjectIDs;
};
} // namespace imgui_test
