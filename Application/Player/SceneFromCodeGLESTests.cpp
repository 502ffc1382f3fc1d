// A scene built from code on the OpenGL ES device, started the way a program that is not
// the shell starts the engine: InitializeEngine, the device, InitializeEngineGraphics.
// A camera renders two mesh renderers whose materials set "_Color" into a render texture,
// which is read back. Skips without an EGL device with an OpenGL ES 3 context.

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "Platform/EGL/EGLContext.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceServices.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengles/ApiGLES.h"
#include "Runtime/GfxDevice/opengles/ApiGLESExtensions.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/opengles/GraphicsCapsGLES.h"
#include "Runtime/Graphics/Image.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/MeshFilter.h"
#include "Runtime/Graphics/Mesh/MeshRenderer.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Misc/EngineInitialization.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Serialization/ObjectSerialization.h"
#include "Runtime/Shaders/Asset/Shader.h"
#include "Runtime/Shaders/Asset/ShaderProgramBlob.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/GpuPrograms/ProgramBlobWriter.h"
#include "Runtime/Shaders/GpuPrograms/SerializedShader.h"
#include "Runtime/Shaders/Material/Material.h"
#include "Runtime/Transform/Transform.h"

namespace
{
// One text serves both stages: each is compiled with VERTEX or FRAGMENT defined, which keeps only
// its own half. The "#version" line has to come first in GLSL ES 3.00, so the raw string starts
// with it directly, with no line break before it.
const char* const kSceneColorProgram = R"(#version 300 es
#ifdef VERTEX
in vec4 in_POSITION0;
uniform mat4 nuvro_MatrixVP;
uniform mat4 nuvro_ObjectToWorld;
void main() { gl_Position = nuvro_MatrixVP * (nuvro_ObjectToWorld * vec4(in_POSITION0.xyz, 1.0)); }
#endif
#ifdef FRAGMENT
precision highp float;
uniform vec4 _Color;
layout(location = 0) out vec4 SV_Target0;
void main() { SV_Target0 = _Color; }
#endif
)";

int SceneSelectedApi() { return 3; }

// A shader of one pass over the program text, with "_Color" in its properties, as written
// and read back: the shader a program gets from its data.
Shader* MakeColorShader()
{
    // The same value goes into the blob entry and into the subprogram that refers to it, so the
    // two descriptions of the program agree.
    constexpr int kProgramType = 4; // OpenGL ES 3 GLSL
    // One bit for each vertex channel the program reads. Position is the only one, and MakeQuad
    // gives its meshes just that channel, so program and mesh have to change together.
    const uint32_t sourceMap = 1u << kShaderChannelVertex;
    auto description = std::make_unique<SerializedShader>();
    description->m_Name = "Test/SceneColor";
    SerializedProperty& color = description->m_PropInfo.m_Props.emplace_back();
    color.m_Name = "_Color";
    color.m_Description = "_Color";
    color.m_Type = 0;
    // The default is white, a colour neither test expects, so a material whose SetColor had no
    // effect would fail the pixel checks.
    for (float& value : color.m_DefValue)
        value = 1.0f;
    SerializedPass pass;
    pass.m_Type = kSerializedPassNormal;
    // With the depth test always passing, no depth writes and no culling, neither draw order
    // against depth nor the quads' winding can hide a quad.
    pass.m_State.zTest = SerializedShaderFloatValue(8.0f); // always
    pass.m_State.zWrite = SerializedShaderFloatValue(0.0f);
    pass.m_State.culling = SerializedShaderFloatValue(0.0f);
    pass.m_State.stencilReadMask = SerializedShaderFloatValue(255.0f);
    pass.m_State.stencilWriteMask = SerializedShaderFloatValue(255.0f);
    SubProgramBlobEntrySource source;
    source.programType = kProgramType;
    source.code = kSceneColorProgram;
    source.sourceMap = sourceMap;
    source.bindings.emplace_back(kShaderChannelVertex, kShaderChannelVertex);
    std::vector<uint8_t> entry;
    WriteSubProgramBlobEntry(source, entry);
    SerializedSubProgram subProgram;
    // Index 0 is the place of the single entry handed to WriteProgramBlob below; further entries
    // would need indices in that same order.
    subProgram.m_BlobIndex = 0;
    subProgram.m_GpuProgramType = kProgramType;
    subProgram.m_Channels.Bind(kShaderChannelVertex, kShaderChannelVertex, 0, nullptr);
    subProgram.m_Channels.m_SourceMap = int32_t(sourceMap);
    // Both stages take the same subprogram, since its text holds both. The mask gets a bit for
    // each stage filled: 1 << 1 and 1 << 2 give 6.
    for (int stage : {1, 2})
    {
        pass.m_Programs[stage].m_SubPrograms.push_back(subProgram);
        pass.m_ProgramMask |= 1u << stage;
    }
    description->m_SubShaders.emplace_back().m_Passes.push_back(pass);

    // This first object only carries the description and the blob into bytes. It is destroyed
    // before the second is read, so the shader returned rests on the serialized data alone.
    Shader* written = NewObject<Shader>();
    written->SetName("Test/SceneColor");
    // The description is moved from here on and must not be used again in this function.
    written->SetParsedForm(std::move(description));
    written->SetProgramBlobsToWrite({{ShaderCompilerPlatformForRenderer(kGfxRendererOpenGLES3x), WriteProgramBlob({entry})}});
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    WriteObjectToBytes(*written, bytes, 0);
    Object::DestroyPersistentAware(written);
    Shader* shader = NewObject<Shader>();
    ReadObjectFromBytes(*shader, bytes, 0);
    // Reading only fills the fields; the load step has to follow before the shader is handed to a
    // material.
    shader->OnLoaded(kDefaultAwakeFromLoad);
    return shader;
}

// A quad over x in [left, right], y in [-1, 1] at z 0.
Mesh* MakeQuad(float left, float right)
{
    Mesh* mesh = NewObject<Mesh>();
    mesh->ResizeVertices(4, 1u << kShaderChannelVertex, 0, DefaultChannelsLayout, DefaultStreamsLayout);
    const StrideIterator positions = mesh->GetSharedMeshData().m_VertexData.GetChannelIterator(kShaderChannelVertex);
    // The corners run from the lower left through the lower right and upper right to the upper
    // left, so the indices below form two triangles that share the diagonal from corner 0 to
    // corner 2.
    const Vector3f corners[] = {{left, -1, 0}, {right, -1, 0}, {right, 1, 0}, {left, 1, 0}};
    for (uint32_t v = 0; v < 4; ++v)
        *positions.As<Vector3f>(v) = corners[v];
    const uint16_t indices[] = {0, 1, 2, 0, 2, 3};
    SubMesh subMesh;
    subMesh.indexCount = 6;
    subMesh.vertexCount = 4;
    mesh->SetIndexData(kMeshIndexFormat16, indices, 6, &subMesh, 1);
    // Culling works on the bounds, so they are computed once the positions are written; stale
    // bounds could drop the quad from the camera's view.
    mesh->RecalculateBounds();
    mesh->UploadMeshData(false);
    return mesh;
}

// The Transform is left as created, so the mesh's coordinates serve as world coordinates. The null
// pointer ends the variable list of component names and must stay last.
GameObject* MakeRenderer(Mesh& mesh, Material& material)
{
    GameObject* object = CreateGameObjectWithComponents("Quad", "Transform", "MeshFilter", "MeshRenderer", nullptr);
    object->QueryComponent<MeshFilter>()->SetMesh(&mesh);
    object->QueryComponent<MeshRenderer>()->SetMaterialID(material.GetInstanceID(), 0);
    return object;
}

// Starts and stops a whole engine around each test. The two members record how far SetUp came,
// because googletest runs TearDown after a skip or a failed assertion in SetUp too.
class SceneFromCodeGLESTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!HasGLDevice())
            GTEST_SKIP() << "No EGL device with an OpenGL ES 3 context on this machine; skipping the scene from code";
        ASSERT_TRUE(InitializeEngine());
        // Set before the device steps, so that a failure in one of them still leads to
        // CleanupEngine.
        m_EngineStarted = true;
        InstallGfxDeviceGLES();
        // The device type and the API choice are installed before InitializeGfxDevice, which
        // creates the device from them.
        GetGfxDeviceServices().getSelectedRenderingAPI = &SceneSelectedApi;
        m_Device = InitializeGfxDevice();
        ASSERT_NE(m_Device, nullptr);
        ASSERT_TRUE(InitializeEngineGraphics());
    }
    void TearDown() override
    {
        // The engine goes before the device, as its objects may still hold device resources. The
        // resets after that clear process-wide state, so the next test starts from the same point.
        if (m_EngineStarted)
            CleanupEngine();
        if (m_Device != nullptr)
            DestroyGfxDevice();
        SetCurrentNativeContextFunc(nullptr);
        ResetGfxDeviceServices();
        ResetGraphicsCapsGLES();
        ResetGraphicsCaps();
        ClearExtensionBits();
        ClearCurrentContext();
    }

    // An even size puts x = 0 on the border between columns 3 and 4. A pixel is 0.25 units wide,
    // so those columns have their centres at -0.125 and 0.125.
    static constexpr int kSize = 8;

    // Renders the scene's renderers through an orthographic camera over x and y in [-1, 1]
    // into a kSize x kSize texture cleared to blue; each pixel's RGBA bytes, bottom-up rows.
    std::vector<uint8_t> RenderThroughCamera()
    {
        RenderTexture* target = NewObject<RenderTexture>();
        target->ResetToDefaults();
        target->SetWidth(kSize);
        target->SetHeight(kSize);
        target->OnLoaded(kInstantiateOrCreateFromCodeAwakeFromLoad);
        EXPECT_TRUE(target->Create());
        GameObject* cameraObject = CreateGameObjectWithComponents("Camera", "Transform", "Camera", nullptr);
        // The quads at z 0 lie 5 units in front of the camera, between its near plane at 0.1 and
        // its far plane at 10.
        cameraObject->QueryComponent<Transform>()->SetPosition(Vector3f(0, 0, -5));
        Camera* camera = cameraObject->QueryComponent<Camera>();
        camera->SetOrthographic(true);
        camera->SetOrthographicSize(1.0f);
        camera->SetNear(0.1f);
        camera->SetFar(10.0f);
        camera->SetClearFlags(kCameraClearSolidColor);
        camera->SetBackgroundColor(ColorRGBAf(0, 0, 1, 1));
        camera->SetTargetTexture(target);

        GetRenderManager()->RenderOffscreenCameras();
        GetRenderManager()->RenderCameras(0);

        // The filler byte 0xCD occurs in no expected colour, whose bytes are all 0 or 255, so
        // pixels the read leaves untouched fail the comparison.
        std::vector<uint8_t> pixels(size_t(kSize) * kSize * 4, 0xCD);
        ImageReference image(kSize, kSize, kSize * 4, 4, pixels.data());
        // The read takes its pixels from the active render texture, so the target is made active
        // first and released afterwards.
        RenderTexture::SetActive(target);
        // EXPECT is used since googletest's ASSERT macros return without a value and so cannot
        // stand in a function that returns one.
        EXPECT_TRUE(m_Device->ReadPixelsIntoImage(image, 0, 0, kSize, kSize));
        RenderTexture::SetActive(nullptr);
        return pixels;
    }
    // The four bytes of one pixel, with no range check: x and y must lie in 0 to 7. For (3, 4) the
    // offset is (4 * 8 + 3) * 4 = 140, so bytes 140 to 143 are copied.
    static std::vector<uint8_t> At(const std::vector<uint8_t>& pixels, int x, int y)
    {
        return std::vector<uint8_t>(pixels.begin() + (y * kSize + x) * 4, pixels.begin() + (y * kSize + x) * 4 + 4);
    }

    GfxDevice* m_Device = nullptr;
    bool m_EngineStarted = false;
};
} // namespace

// The engine's start gives the device layer the shader property names and runs the job
// system the culling and the render loop schedule on: each quad shows its material's
// colour.
TEST_F(SceneFromCodeGLESTest, TwoRenderersDrawTheirMaterialsColours)
{
    Shader* shader = MakeColorShader();
    // Stops here if the data read back gave no usable shader, before the materials are built on
    // it.
    ASSERT_NE(shader->GetRuntimeShader(), nullptr);
    Material* red = Material::CreateMaterial(shader, 0);
    Material* green = Material::CreateMaterial(shader, 0);
    red->SetColor(GetPropertyNameID("_Color"), ColorRGBAf(1, 0, 0, 1));
    green->SetColor(GetPropertyNameID("_Color"), ColorRGBAf(0, 1, 0, 1));
    // The quads meet at x = 0 without overlapping, so each pixel centre belongs to exactly one of
    // them.
    Mesh* left = MakeQuad(-1.0f, 0.0f);
    Mesh* right = MakeQuad(0.0f, 1.0f);
    MakeRenderer(*left, *red);
    MakeRenderer(*right, *green);

    const std::vector<uint8_t> pixels = RenderThroughCamera();
    const auto at = [&](int x, int y) { return At(pixels, x, y); };
    // The bottom, a middle and the top row are sampled, at the first and last column of each quad:
    // 0 and 3 for the left one, 4 and 7 for the right.
    for (int y : {0, 4, 7})
    {
        EXPECT_EQ(at(0, y), (std::vector<uint8_t>{255, 0, 0, 255})) << y;
        EXPECT_EQ(at(3, y), (std::vector<uint8_t>{255, 0, 0, 255})) << y;
        EXPECT_EQ(at(4, y), (std::vector<uint8_t>{0, 255, 0, 255})) << y;
        EXPECT_EQ(at(7, y), (std::vector<uint8_t>{0, 255, 0, 255})) << y;
    }
}

// Two renderers sharing one material make a batchable run: the device transforms both
// quads into one dynamic chunk and draws them with one call, and both show.
TEST_F(SceneFromCodeGLESTest, RenderersSharingAMaterialAllDraw)
{
    Shader* shader = MakeColorShader();
    Material* yellow = Material::CreateMaterial(shader, 0);
    yellow->SetColor(GetPropertyNameID("_Color"), ColorRGBAf(1, 1, 0, 1));
    // The left quad covers columns 0 and 1, the right one columns 6 and 7, which leaves a gap of
    // four columns between them.
    MakeRenderer(*MakeQuad(-1.0f, -0.5f), *yellow);
    MakeRenderer(*MakeQuad(0.5f, 1.0f), *yellow);

    const std::vector<uint8_t> pixels = RenderThroughCamera();
    for (int y : {0, 4, 7})
    {
        EXPECT_EQ(At(pixels, 0, y), (std::vector<uint8_t>{255, 255, 0, 255})) << y;
        // Column 4 has its centre at x = 0.125, inside the gap, so it keeps the clear colour; a
        // batch that joined or stretched the quads would show yellow here.
        EXPECT_EQ(At(pixels, 4, y), (std::vector<uint8_t>{0, 0, 255, 255})) << y;
        EXPECT_EQ(At(pixels, 7, y), (std::vector<uint8_t>{255, 255, 0, 255})) << y;
    }
}
