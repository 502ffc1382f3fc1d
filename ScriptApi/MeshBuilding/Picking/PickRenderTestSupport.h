/*
 * Lets the picking code run its whole sequence of render, read-back and clean-up without a
 * graphics device, and logs the steps as text in m_Events for a test to compare in order. A test
 * may paint an image first; the fakes then hand out a temporary target, note which texture is
 * active and which one the camera draws into, and return the painted pixels. m_Target, m_Active
 * and m_CameraTarget are the shared state: the log lines for reading, rendering and releasing are
 * worded by comparing against m_Target.
 */
#pragma once
// Test support: the colour-ID pick's render around the real components. The caller's
// camera is the overlay fixture's real one; its render with the replacement shader is faked and records what
// it sees (the pick objects by name, the render copy's settings, the shader and tag); the
// temporary target, the active texture and the texture that reads it back are faked over
// native stand-ins, and the read-back gives the image the test paints. Renderers record
// their material.

#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Math/Rect.h"
#include "ScriptApi/CoreModule/Camera.h"
#include "ScriptApi/CoreModule/RenderTexture.h"
#include "ScriptApi/CoreModule/Renderer.h"
#include "ScriptApi/MeshBuilding/Picking/ColorIdPicker.h"
#include "ScriptApi/MeshBuilding/Picking/OverlayTestSupport.h"

namespace Nuvro::MeshBuilding::TestSupport
{
class MeshBuildingPickRenderTest : public MeshBuildingOverlayTest
{
protected:
    using Object = ScriptRuntime::Object;

    void SetUp() override
    {
        MeshBuildingOverlayTest::SetUp();
        // Assignment replaces the whole set, so just these three shaders can be found unless a
        // test adds more.
        m_ShaderNames = {EditableMeshMaterials::kFaceIdShaderName, EditableMeshMaterials::kVertexIdShaderName, EditableMeshMaterials::kColorIdShaderName};
        m_Fakes->Add<void(Object*, Object*)>("NuvroEngine.Renderer::SetMaterial(NuvroEngine.Material)",
                                             [this](Object* renderer, Object* material) { m_MaterialOf[renderer] = material; });
        m_Fakes->Add<bool(int32_t)>("NuvroEngine.SystemInfo::SupportsTextureFormatNative(NuvroEngine.TextureFormat)", [](int32_t) { return true; }).Static();
        // The same answer for every format; the creation fake below ignores the format it
        // receives.
        m_Fakes->Add<int32_t(int32_t, bool)>("NuvroEngine.Experimental.Rendering.GraphicsFormatUtility::GetGraphicsFormat_Native_TextureFormat(NuvroEngine.TextureFormat,System.Boolean)",
                                             [](int32_t, bool) { return 8; })
            .Static();
        m_Fakes->Add<bool(Object*, int32_t, int32_t, int32_t, int32_t, int64_t)>(
                   "NuvroEngine.Texture2D::Internal_CreateImpl(NuvroEngine.Texture2D,System.Int32,System.Int32,NuvroEngine.Experimental.Rendering.GraphicsFormat,NuvroEngine.Experimental.Rendering.TextureCreationFlags,System.IntPtr)",
                   [this](Object* texture, int32_t width, int32_t height, int32_t, int32_t, int64_t) {
                       StandIn(texture);
                       m_TextureSize[texture] = {width, height};
                       return true;
                   })
            .Static();
        m_Fakes->Add<bool(Object*)>("NuvroEngine.Texture2D::get_isReadable()", [](Object*) { return true; });
        m_Fakes->Add<int32_t(Object*)>("NuvroEngine.Texture::GetDataWidth()", [this](Object* texture) { return m_TextureSize[texture].first; });
        m_Fakes->Add<int32_t(Object*)>("NuvroEngine.Texture::GetDataHeight()", [this](Object* texture) { return m_TextureSize[texture].second; });
        m_Fakes->Add<void(Object*, const RectT<float>*, int32_t, int32_t, bool)>(
            "NuvroEngine.Texture2D::ReadPixelsImpl_Injected(NuvroEngine.Rect&,System.Int32,System.Int32,System.Boolean)",
            [this](Object*, const RectT<float>* source, int32_t, int32_t, bool) {
                // No pixels are copied here; the log only shows the size and whether the target
                // was active at that moment. A 10 by 10 rectangle read while the target is active
                // logs "read 10x10 from the target".
                m_Events.push_back("read " + std::to_string(int(source->width)) + "x" + std::to_string(int(source->height)) + " from " +
                                   (m_Active == m_Target ? "the target" : "another texture"));
            });
        m_Fakes->Add<void(Object*, bool, bool)>("NuvroEngine.Texture2D::ApplyImpl(System.Boolean,System.Boolean)", [this](Object*, bool, bool) { m_Events.push_back("apply"); });
        m_Fakes->Add<Object*(Object*, int32_t)>("NuvroEngine.Texture2D::GetPixels32(System.Int32)", [this](Object* texture, int32_t) -> Object* {
            const auto [width, height] = m_TextureSize[texture];
            // The array has the texture's size, not the image's, so a painted image must hold at
            // least width * height pixels. With nothing painted every pixel is white, as after a
            // white clear with nothing drawn.
            ArrayRef<NuvroEngine::Color32> pixels = ScriptRuntime::NewArray<NuvroEngine::Color32>(width * height);
            for (int32_t i = 0; i < width * height; ++i)
                (*pixels.Get())[i] = m_Image.empty() ? NuvroEngine::Color32{255, 255, 255, 255} : m_Image[size_t(i)];
            // The fake returns a bare pointer, so this member holds a reference to the array after
            // the local one ends.
            m_KeptPixels = pixels;
            return pixels.Get();
        });
        m_Fakes->Add<Object*(const RenderTextureDesc*)>("NuvroEngine.RenderTexture::GetTemporary_Internal_Injected(NuvroEngine.RenderTextureDescriptor&)",
                                                        [this](const RenderTextureDesc* desc) -> Object* {
                                                            // Each request replaces m_Target, so the log's "the
                                                            // target" means the latest one handed out.
                                                            m_Target = ScriptRuntime::Ref<NuvroEngine::RenderTexture>(static_cast<NuvroEngine::RenderTexture*>(
                                                                ScriptRuntime::AllocateObject(ScriptRuntime::ClassOf<NuvroEngine::RenderTexture>())));
                                                            StandIn(m_Target.Get());
                                                            // Copied, because the descriptor belongs to the
                                                            // caller; a test can inspect it after the pick is
                                                            // over.
                                                            m_TargetDesc = *desc;
                                                            return m_Target.Get();
                                                        })
            .Static();
        m_Fakes->Add<void(Object*)>("NuvroEngine.RenderTexture::ReleaseTemporary(NuvroEngine.RenderTexture)", [this](Object* texture) {
                   m_Events.push_back(texture == m_Target.Get() ? "release the target" : "release another texture");
                   NuvroEngine::Object::DestroyImmediate(static_cast<NuvroEngine::Object*>(texture));
               })
            .Static();
        m_Fakes->Add<Object*()>("NuvroEngine.RenderTexture::GetActive()", [this]() -> Object* { return m_Active.Get(); }).Static();
        m_Fakes->Add<void(Object*)>("NuvroEngine.RenderTexture::SetActive(NuvroEngine.RenderTexture)", [this](Object* texture) {
                   m_Active = ScriptRuntime::Ref<NuvroEngine::RenderTexture>(static_cast<NuvroEngine::RenderTexture*>(texture));
               })
            .Static();
        // The camera is not recorded, so m_CameraTarget is the last texture assigned to any
        // camera, or null once a camera is detached.
        m_Fakes->Add<void(Object*, Object*)>("NuvroEngine.Camera::set_targetTexture(NuvroEngine.RenderTexture)",
                                             [this](Object*, Object* texture) { m_CameraTarget = texture; });
        // The rectangle starts at 0, 0 and is built at each call, so a test can change the
        // camera's size after SetUp.
        m_Fakes->Add<void(Object*, RectT<float>*)>("NuvroEngine.Camera::get_pixelRect_Injected(NuvroEngine.Rect&)", [this](Object*, RectT<float>* rect) {
            *rect = RectT<float>(0, 0, float(m_CameraWidth), float(m_CameraHeight));
        });
        m_Fakes->Add<void(Object*, Object*, Object*)>("NuvroEngine.Camera::RenderWithShader(NuvroEngine.Shader,System.String)",
                                                      [this](Object* camera, Object* shader, Object* tag) { Render(*static_cast<NuvroEngine::Camera*>(camera), shader, tag); });

        // Some other texture is active before the pick starts. A test can then check that m_Active
        // is m_Previous again afterwards.
        m_Previous = ScriptRuntime::Ref<NuvroEngine::RenderTexture>(static_cast<NuvroEngine::RenderTexture*>(ScriptRuntime::AllocateObject(ScriptRuntime::ClassOf<NuvroEngine::RenderTexture>())));
        StandIn(m_Previous.Get());
        m_Active = m_Previous;
    }
    void TearDown() override
    {
        m_Target = nullptr;
        m_Active = nullptr;
        m_Previous = nullptr;
        m_KeptPixels = nullptr;
        m_MaterialOf.clear();
        m_TextureSize.clear();
        MeshBuildingOverlayTest::TearDown();
    }

    // What the render sees: the pick objects by name, the copy's settings, the shader.
    void Render(NuvroEngine::Camera& camera, Object* shader, Object* tag)
    {
        // Cleared on each render, so the list describes the last one, while m_Events keeps
        // growing.
        m_PickObjectsAtRender.clear();
        dynamic_array<::Object*> objects(kMemTempAlloc);
        ::Object::FindAllDerivedObjects(::GameObject::GetTypeStatic(), objects, false);
        for (::Object* object : objects)
        {
            const std::string name = object->GetName();
            // The space before the word is part of the match: "Cube pick" is listed, "Picker" is
            // not.
            if (name.find(" pick") != std::string::npos)
                m_PickObjectsAtRender.push_back(name);
        }
        const NuvroEngine::Color background = camera.backgroundColor();
        // The shader is matched by identity with the object Shader::Find gave out, and white needs
        // all four components to be exactly 1. The enabled state and clear settings are those of
        // the camera that renders, read at that moment, so changes made after the render don't
        // show.
        m_Events.push_back("render with " + std::string(shader == m_Shaders[EditableMeshMaterials::kColorIdShaderName].Get() ? "the colour-ID shader" : "another shader") +
                           " and tag " + static_cast<System::String*>(tag)->ToUtf8() + ", clear " + std::to_string(camera.clearFlags()) +
                           (background.r == 1 && background.g == 1 && background.b == 1 && background.a == 1 ? " to white" : " to another colour") +
                           (camera.enabled() ? ", enabled" : ", disabled") + (m_CameraTarget == m_Target.Get() ? " into the target" : " into another texture"));
    }
    int32_t LiveCount(const TypeRecord* type) const
    {
        // Objects of derived types count as well. Comparing the count before and after a pick
        // shows whether it left objects behind.
        dynamic_array<::Object*> objects(kMemTempAlloc);
        ::Object::FindAllDerivedObjects(type, objects, false);
        return int32_t(objects.size());
    }
    // A width x height image of identifiers, rows from the bottom.
    void Paint(int32_t width, int32_t height, const std::function<uint32_t(int32_t x, int32_t y)>& id)
    {
        m_Image.assign(size_t(width * height), NuvroEngine::Color32{});
        // Pixels are stored row by row, the same flat order GetPixels32 returns: in an image 10
        // wide, x = 3, y = 2 lands at index 23. Use the width of the texture being read, or the
        // rows shift.
        for (int32_t y = 0; y < height; ++y)
            for (int32_t x = 0; x < width; ++x)
                m_Image[size_t(y * width + x)] = ColorIdPicker::IdToColor(id(x, y));
    }
    int32_t m_CameraWidth = 10;
    int32_t m_CameraHeight = 10;
    std::vector<NuvroEngine::Color32> m_Image;
    std::vector<std::string> m_Events;
    std::vector<std::string> m_PickObjectsAtRender;
    // The last material set on each renderer; an earlier one is overwritten.
    std::map<const Object*, const Object*> m_MaterialOf;
    std::map<const Object*, std::pair<int32_t, int32_t>> m_TextureSize;
    ScriptRuntime::Ref<NuvroEngine::RenderTexture> m_Target;
    ScriptRuntime::Ref<NuvroEngine::RenderTexture> m_Active;
    ScriptRuntime::Ref<NuvroEngine::RenderTexture> m_Previous;
    // Compared by address only and never dereferenced here.
    const Object* m_CameraTarget = nullptr;
    RenderTextureDesc m_TargetDesc;
    ArrayRef<NuvroEngine::Color32> m_KeptPixels;
};
} // namespace Nuvro::MeshBuilding::TestSupport
