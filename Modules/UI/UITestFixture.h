#pragma once
// Test support of the canvas classes: game objects with rect transforms, the UI classes
// registered and initialised with both transform dispatches, a screen of 800 × 600
// pixels, a tag manager, and the recording batch builder in place of the batch jobs;
// UICameraTest adds cameras that render at the screen's size.

#include <gtest/gtest.h>

#include <memory>

#include "Modules/UI/Canvas.h"
#include "Modules/UI/CanvasGroup.h"
#include "Modules/UI/CanvasManager.h"
#include "Modules/UI/CanvasRenderer.h"
#include "Modules/UI/RecordingCanvasBatchBuilder.h"
#include "Modules/UI/UIRegistration.h"
#include "Runtime/BaseClasses/GameObjectTestFixture.h"
#include "Runtime/BaseClasses/TagManager/TagManager.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/GraphicsSettings.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"
#include "Runtime/Interfaces/TestScreenManager.h"
#include "Runtime/Transform/RectTransform.h"
#include "Runtime/Transform/RectTransformRegistration.h"
#include "Runtime/Transform/TransformRegistration.h"
#include "Runtime/Transform/TransformTestSupport.h"

class UITest : public GameObjectTest
{
protected:
    void RegisterMoreTestClasses() override { UI::RegisterUIClasses(); }

    void SetUp() override
    {
        GameObjectTest::SetUp();
        SetScreenManager(&m_Screen);
        UI::SetCanvasBatchBuilder(&m_Builder);
        m_Tags = NewObject<TagManager>();
        SetManagerInContext(kTagManager, m_Tags);
    }
    void TearDown() override
    {
        Object::DestroyPersistentAware(m_Tags);
        GameObjectTest::TearDown();
        UI::SetCanvasBatchBuilder(nullptr);
        SetScreenManager(nullptr);
        UI::UnregisterUIMessages();
        UnregisterRectTransformMessages();
        UnregisterTransformMessages();
    }

    // An inactive game object with a rect transform under the parent; Activate makes it
    // and its subtree live.
    GameObject* MakeUIObject(const char* name, GameObject* parent = nullptr)
    {
        GameObject* gameObject = NewObject<GameObject>();
        gameObject->ResetToDefaults();
        gameObject->SetName(name);
        gameObject->OnLoaded(kInstantiateOrCreateFromCodeAwakeFromLoad);
        UI::RectTransform* transform = NewObject<UI::RectTransform>();
        transform->ResetToDefaults();
        gameObject->InsertComponentFirst(transform);
        if (parent != nullptr)
            transform->SetParent(TransformOf(parent));
        m_Created.push_back(gameObject);
        m_CreatedIDs.push_back(gameObject->GetInstanceID());
        return gameObject;
    }
    static UI::RectTransform* RectOf(GameObject* gameObject) { return static_cast<UI::RectTransform*>(TransformOf(gameObject)); }

    // An active game object with a canvas of the render mode.
    UI::Canvas* MakeCanvas(const char* name, int32_t renderMode = UI::kScreenSpaceOverlay, GameObject* parent = nullptr)
    {
        GameObject* gameObject = MakeUIObject(name, parent);
        UI::Canvas* canvas = Add<UI::Canvas>(gameObject);
        canvas->SetRenderMode(renderMode);
        gameObject->Activate();
        return canvas;
    }
    // An active game object with a canvas renderer under the parent. The renderer is
    // announced to the game object's components as the engine's add-component path does,
    // so that its transform takes the interests tied to the renderer's type.
    UI::CanvasRenderer* MakeRenderer(const char* name, GameObject* parent)
    {
        GameObject* gameObject = MakeUIObject(name, parent);
        UI::CanvasRenderer* renderer = Add<UI::CanvasRenderer>(gameObject);
        gameObject->SendMessageToComponents(GetDidAddComponentMessage(), renderer);
        gameObject->Activate();
        return renderer;
    }

    static UI::CanvasManager& Manager() { return *UI::GetCanvasManagerPtr(); }
    // The canvas part of one frame, in player-loop order.
    static void RunCanvasFrame()
    {
        Manager().UpdateCanvasRectTransforms();
        Manager().PlaceCameraCanvases();
        Manager().UpdateCanvases();
    }

    TestScreenManager m_Screen{800, 600};
    UI::RecordingCanvasBatchBuilder m_Builder;
    TagManager* m_Tags = nullptr;
    ScopedTransformDispatches m_Dispatches;
};

class UICameraTest : public UITest
{
protected:
    void RegisterMoreTestClasses() override
    {
        UITest::RegisterMoreTestClasses();
        RegisterCameraClass();
        RegisterGraphicsSettingsClass();
    }
    void SetUp() override
    {
        UITest::SetUp();
        SetCameraScreenSizeFunction([] { return Vector2f(800, 600); });
    }
    void TearDown() override
    {
        UITest::TearDown();
        SetCameraScreenSizeFunction(nullptr);
    }
    // An active camera at the position, looking along +z.
    Camera* MakeCamera(const Vector3f& position)
    {
        GameObject* gameObject = MakeGameObject("camera");
        Camera* camera = NewObject<Camera>();
        camera->ResetToDefaults();
        gameObject->AppendComponent(camera);
        TransformOf(gameObject)->SetPosition(position);
        gameObject->SetActive(true);
        return camera;
    }
};
