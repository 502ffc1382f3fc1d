#pragma once
// Test support of the camera module: game objects with the camera and graphics settings
// classes registered, the render manager created by the settings class's
// initialisation, a settable screen size, and a test texture to target.

#include "Runtime/BaseClasses/GameObjectTestFixture.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/GraphicsSettings.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/Skybox.h"
#include "Runtime/Graphics/TextureTestFixture.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"

class CameraTest : public GameObjectTest
{
protected:
    void RegisterMoreTestClasses() override
    {
        RegisterCameraClass();
        RegisterGraphicsSettingsClass();
        RegisterSkyboxClass();
        RegisterTextureClass();
        RegisterObjectClass({&TestTexture::s_Type, Texture::GetTypeStatic(), "TestTexture", "", "Core", 100027, sizeof(TestTexture),
                             &ProduceObjectOfType<TestTexture>});
    }
    void SetUp() override
    {
        GameObjectTest::SetUp();
        s_ScreenSize = Vector2f(100, 100);
        SetCameraScreenSizeFunction([] { return s_ScreenSize; });
    }
    void TearDown() override
    {
        for (size_t i = 0; i < m_Objects.size(); ++i)
            if (Object::IDToPointer(m_ObjectIDs[i]) == m_Objects[i])
                Object::DestroyPersistentAware(m_Objects[i]);
        m_Objects.clear();
        m_ObjectIDs.clear();
        GameObjectTest::TearDown();
        SetCameraScreenSizeFunction(nullptr);
    }

    // An object that is not a component, destroyed when the test ends.
    template<typename T>
    T* MakeObject()
    {
        T* object = NewObject<T>();
        m_Objects.push_back(object);
        m_ObjectIDs.push_back(object->GetInstanceID());
        return object;
    }

    // A camera after reset on an active game object of its own.
    Camera* MakeCamera(const char* name, float depth = 0.0f, bool active = true)
    {
        GameObject* gameObject = MakeGameObject(name);
        Camera* camera = NewObject<Camera>();
        camera->ResetToDefaults();
        camera->SetDepth(depth);
        gameObject->AppendComponent(camera);
        if (active)
            gameObject->SetActive(true);
        return camera;
    }
    TestTexture* MakeTexture(int width, int height)
    {
        TestTexture* texture = MakeObject<TestTexture>();
        texture->width = width;
        texture->height = height;
        return texture;
    }

    static inline Vector2f s_ScreenSize = Vector2f(100, 100);
    std::vector<Object*> m_Objects;
    std::vector<int32_t> m_ObjectIDs;
};
