// A canvas of two images drawn with the default bundle's "UI/Default" shader on a real OpenGL
// ES 3 device (Mesa's software rasteriser without a display): the player's start-up over the
// bundle the build writes, with graphics; two canvas renderers with a red and a blue texture,
// the canvas frame with the real batch jobs, the overlay drawing into a render texture, which
// is read back, written as a PNG beside the test and compared. Skips without an EGL device.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Modules/UI/Canvas.h"
#include "Modules/UI/CanvasBatchDrawing.h"
#include "Modules/UI/CanvasManager.h"
#include "Modules/UI/CanvasRenderer.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/Image.h"
#include "Runtime/Graphics/ImageConversion.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Interfaces/TestScreenManager.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/SceneManager/RuntimeSceneManager.h"
#include "Runtime/Transform/RectTransform.h"
#include "Tools/NuvroPack/BundleGraphicsTestFixture.h"

namespace
{
constexpr int kCanvasScreenSize = 16;

class UIDefaultShaderGLESTest : public BundleGraphicsTest
{
protected:
    void SetUp() override
    {
        BundleGraphicsTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        m_PreviousScreen = GetScreenManagerPtr();
        SetScreenManager(&m_Screen);
        m_ScreenSet = true;
    }
    void ReleaseBeforeEngineCleanup() override
    {
        if (m_ScreenSet)
            SetScreenManager(m_PreviousScreen);
        // Game objects go with their components and children, as the engine destroys them,
        // so that no canvas renderer outlives its canvas.
        for (auto it = m_Objects.rbegin(); it != m_Objects.rend(); ++it)
            if (Object* object = Object::IDToPointer(*it))
            {
                if (object->Is<GameObject>())
                    DestroyObjectImmediate(object);
                else
                    Object::DestroyPersistentAware(object);
            }
        if (GetRuntimeSceneManager() == &m_Scenes)
            SetRuntimeSceneManager(nullptr);
    }

    template<typename T>
    T* Keep(T* object)
    {
        m_Objects.push_back(object->GetInstanceID());
        return object;
    }
    // An inactive game object with a rect transform under the parent.
    GameObject* MakeUIObject(const char* name, GameObject* parent)
    {
        GameObject* gameObject = Keep(NewObject<GameObject>());
        gameObject->ResetToDefaults();
        gameObject->SetName(name);
        gameObject->OnLoaded(kInstantiateOrCreateFromCodeAwakeFromLoad);
        UI::RectTransform* transform = NewObject<UI::RectTransform>();
        transform->ResetToDefaults();
        gameObject->InsertComponentFirst(transform);
        if (parent != nullptr)
            transform->SetParent(parent->QueryComponent<Transform>());
        return gameObject;
    }
    template<typename T>
    T* AddComponent(GameObject* gameObject)
    {
        T* component = NewObject<T>();
        component->ResetToDefaults();
        gameObject->AppendComponent(component);
        return component;
    }
    // A 2 x 2 texture of one colour.
    Texture2D* MakeTexture(uint8_t r, uint8_t g, uint8_t b)
    {
        Texture2D* texture = Keep(CreateTexture2DObject(kInstantiateOrCreateFromCodeAwakeFromLoad, kMemTexture));
        texture->SetIsReadable(true);
        EXPECT_TRUE(texture->InitializeStorage(2, 2, kTexFormatRGBA32, 0u, 1, 1));
        const ColorRGBAf colour(r / 255.0f, g / 255.0f, b / 255.0f, 1.0f);
        const ColorRGBAf colours[4] = {colour, colour, colour, colour};
        texture->SetPixels(0, 0, 2, 2, 4, colours, 0, 0);
        texture->Apply(false, false);
        return texture;
    }
    // A white quad from (x0, y0) to (x1, y1) in the renderer's pixels, with
    // the texture's whole rectangle.
    Mesh* MakeQuad(float x0, float y0, float x1, float y1)
    {
        Mesh* mesh = Keep(NewObject<Mesh>());
        const uint32_t channels = 1u << kShaderChannelVertex | 1u << kShaderChannelColor | 1u << kShaderChannelTexCoord0;
        mesh->ResizeVertices(4, channels, 0, DefaultChannelsLayout, DefaultStreamsLayout);
        VertexData& vertices = mesh->GetSharedMeshData().m_VertexData;
        const StrideIterator position = vertices.GetChannelIterator(kShaderChannelVertex);
        const StrideIterator color = vertices.GetChannelIterator(kShaderChannelColor);
        const StrideIterator uv = vertices.GetChannelIterator(kShaderChannelTexCoord0);
        for (uint32_t v = 0; v < 4; ++v)
        {
            const bool right = (v & 1) != 0, top = (v >> 1) != 0;
            *position.As<Vector3f>(v) = Vector3f(right ? x1 : x0, top ? y1 : y0, 0.0f);
            *color.As<ColorRGBA32>(v) = ColorRGBA32(255, 255, 255, 255);
            *uv.As<Vector2f>(v) = Vector2f(right ? 1.0f : 0.0f, top ? 1.0f : 0.0f);
        }
        const uint16_t indices[] = {0, 1, 2, 2, 1, 3};
        SubMesh subMesh;
        subMesh.indexCount = 6;
        subMesh.topology = kMeshTopologyTriangles;
        mesh->SetIndexData(kMeshIndexFormat16, indices, 6, &subMesh, 1);
        mesh->RecalculateSubMeshVertexRange(0);
        mesh->RecalculateBounds();
        return mesh;
    }
    void AddImage(GameObject* canvas, const char* name, Mesh* mesh, Texture2D* texture)
    {
        GameObject* gameObject = MakeUIObject(name, canvas);
        UI::CanvasRenderer* renderer = AddComponent<UI::CanvasRenderer>(gameObject);
        gameObject->Activate();
        renderer->SetMesh(mesh);
        renderer->SetMaterialCount(1);
        renderer->SetMaterial(UI::GetDefaultCanvasMaterial(), 0);
        renderer->SetTexture(texture);
    }
    RenderTexture* MakeTarget()
    {
        RenderTexture* target = Keep(NewObject<RenderTexture>());
        target->ResetToDefaults();
        target->SetWidth(kCanvasScreenSize);
        target->SetHeight(kCanvasScreenSize);
        target->OnLoaded(kInstantiateOrCreateFromCodeAwakeFromLoad);
        EXPECT_TRUE(target->Create());
        return target;
    }

    TestScreenManager m_Screen{kCanvasScreenSize, kCanvasScreenSize};
    ScreenManager* m_PreviousScreen = nullptr;
    bool m_ScreenSet = false;
    RuntimeSceneManager m_Scenes;
    std::vector<int32_t> m_Objects;
};

TEST_F(UIDefaultShaderGLESTest, TwoImagesDrawTheirTexturesSideBySide)
{
    ASSERT_NE(nullptr, UI::GetCanvasManagerPtr()) << "the UI module runs with the engine";
    // Overlays draw the canvases of the scenes the cameras see by default: the canvas's
    // objects join an active scene as the player's would.
    SetRuntimeSceneManager(&m_Scenes);
    m_Scenes.CreateAndActivateEmptyScene();
    GameObject* root = MakeUIObject("canvas", nullptr);
    UI::Canvas* canvas = AddComponent<UI::Canvas>(root);
    canvas->SetRenderMode(UI::kScreenSpaceOverlay);
    root->Activate();
    // The overlay canvas covers the screen and its new children sit at its lower left corner:
    // the left half red, the right half blue, the top row left uncovered.
    const float size = kCanvasScreenSize;
    AddImage(root, "red", MakeQuad(0.0f, 0.0f, size / 2.0f, size - 1.0f), MakeTexture(255, 0, 0));
    AddImage(root, "blue", MakeQuad(size / 2.0f, 0.0f, size, size - 1.0f), MakeTexture(0, 0, 255));

    UI::CanvasManager& manager = *UI::GetCanvasManagerPtr();
    manager.UpdateCanvasRectTransforms();
    manager.PlaceCameraCanvases();
    manager.UpdateCanvases();
    RenderTexture* target = MakeTarget();
    RenderTexture::SetActive(target);
    m_Device->Clear(kGfxClearColor | kGfxClearDepth | kGfxClearStencil, ColorRGBAf(0, 0, 0, 1), 1.0f, 0);
    UI::DrawCanvasOverlays(manager, 0);

    std::vector<uint8_t> pixels(size_t(kCanvasScreenSize) * kCanvasScreenSize * 4, 0xCD);
    ImageReference image(kCanvasScreenSize, kCanvasScreenSize, kCanvasScreenSize * 4, kTexFormatRGBA32, pixels.data());
    ASSERT_TRUE(m_Device->ReadPixelsIntoImage(image, 0, 0, kCanvasScreenSize, kCanvasScreenSize));
    RenderTexture::SetActive(nullptr);
    const std::string png = ::testing::TempDir() + "ui-default-two-images.png";
    EXPECT_TRUE(WriteImageToPNGFile(image, png.c_str())) << png;

    // Rows from the bottom: every covered pixel holds its image's texture, the top row the
    // clear colour.
    int wrong = 0;
    std::string first;
    for (int y = 0; y < kCanvasScreenSize; ++y)
        for (int x = 0; x < kCanvasScreenSize; ++x)
        {
            const uint8_t* p = pixels.data() + (size_t(y) * kCanvasScreenSize + size_t(x)) * 4;
            const bool covered = y < kCanvasScreenSize - 1;
            const uint8_t want[3] = {uint8_t(covered && x < kCanvasScreenSize / 2 ? 255 : 0), 0, uint8_t(covered && x >= kCanvasScreenSize / 2 ? 255 : 0)};
            if (p[0] != want[0] || p[1] != want[1] || p[2] != want[2])
                if (wrong++ == 0)
                    first = std::to_string(x) + "," + std::to_string(y) + ": " + std::to_string(p[0]) + " " + std::to_string(p[1]) + " " + std::to_string(p[2]);
        }
    EXPECT_EQ(0, wrong) << "first wrong pixel " << first << " (see " << png << ")";
}
} // namespace
