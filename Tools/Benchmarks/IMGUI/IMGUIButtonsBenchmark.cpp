// One OnGUI pass of 500 buttons as the GUI driver runs it for a repaint (a layout pass,
// then the repaint): each button takes its control ID and, on the repaint, draws its
// style's background (no label) as a clipped GUI texture quad on the recording device;
// beside the same 500 quads written into the device's dynamic buffer and drawn with the
// same material straight away.

#include <cstdint>
#include <cstring>

#include <benchmark/benchmark.h>

#include "Modules/IMGUI/GUIClipMaterials.h"
#include "Modules/IMGUI/GUIStyleDrawing.h"
#include "Modules/IMGUI/GUITextureDrawing.h"
#include "Modules/IMGUI/IMGUIModule.h"
#include "Modules/IMGUI/TestGUIBehaviourAccess.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/ObjectModelFuzzSupport.h"
#include "Runtime/GfxDevice/DynamicVBO.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/RecordingGfxDevice.h"
#include "Runtime/GfxDevice/TestDynamicVBO.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Graphics/TextureFormat.h"
#include "Runtime/Shaders/Asset/ScriptMapper.h"
#include "Runtime/Shaders/Asset/Shader.h"
#include "Runtime/Shaders/GpuPrograms/SerializedShader.h"
#include "Runtime/Shaders/Material/Material.h"
#include "Runtime/Shaders/ShaderGfxDeviceServices.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Runtime/Shaders/ShaderTags.h"
#include "Tools/Benchmarks/Common/PairReporter.h"

namespace
{
// Fills the grid of ButtonRect exactly: 20 rows of 25.
constexpr int kButtons = 500;
constexpr int32_t kButtonHint = 0x42544E;
constexpr int32_t kPassiveFocus = 2;

// Ignores its arguments, since the variants built by MakeGUIShader carry no program code to load.
GpuProgram* MakeBenchProgram(int, const uint8_t*, size_t, GpuProgramCreateInfo&) { return new GpuProgram(); }

// Passed as a callback to the object model's initialisation, so these classes are known before the
// first NewObject call below.
void RegisterBenchClasses()
{
    RegisterShaderClasses();
    RegisterScriptMapperClass();
    RegisterMaterialClass();
    RegisterTextureClass();
    RegisterTexture2DClass();
}

// Lays the buttons out in cells of 40 by 24, leaving gaps of 4. Index 27 is column 2, row 1, so x
// is 84 and y is 28; the last one, 499, starts at 964, 460.
Rectf ButtonRect(int index) { return Rectf(4.0f + float(index % 25) * 40.0f, 4.0f + float(index / 25) * 24.0f, 36.0f, 20.0f); }

// A hidden GUI shader of one pass with a vertex and a fragment variant.
Shader* MakeGUIShader(ScriptMapper& mapper, const char* name)
{
    Shader* shader = NewObject<Shader>();
    shader->SetName(name);
    SerializedShader& description = *shader->GetParsedForm();
    description.m_Name = name;
    SerializedPass& pass = description.m_SubShaders.emplace_back().m_Passes.emplace_back();
    for (int stage = 1; stage <= 2; ++stage)
    {
        // Stages 1 and 2 set bits 1 and 2, so the mask ends as 6. A stage's bit and its m_Programs
        // entry must be set together.
        pass.m_ProgramMask |= 1u << stage;
        SerializedSubProgram& variant = pass.m_Programs[stage].m_SubPrograms.emplace_back();
        variant.m_GpuProgramType = stage == 1 ? kGpuProgramMetalVertex : kGpuProgramMetalFragment;
        variant.m_ShaderHardwareTier = 3;
    }
    SerializedProperty& texture = description.m_PropInfo.m_Props.emplace_back();
    texture.m_Name = "_MainTex";
    texture.m_Type = 4;
    texture.m_DefTexture.m_TexDim = 2;
    // The description has to be complete by now: the runtime shader is built from it in the next
    // step.
    shader->SetNeedsParse();
    shader->EnsureRuntimeShader();
    // Adding the shader to the mapper is what makes it available by name to the GUI code.
    mapper.AddShader(*shader);
    return shader;
}

// Sets up the global state both benchmarks share: device, shaders, style and GUI module. The
// device is the first member, so it is constructed before the others and destroyed after them.
struct GUIBenchSetup
{
    RecordingGfxDevice device;
    Texture2D* background = nullptr;
    GUIStyle style;
    // Left empty, so a button draws only its background.
    GUIContent label;
    std::unique_ptr<imgui_test::TestGUIBehaviourAccess> access;

    GUIBenchSetup()
    {
        InitializeObjectModelForFuzzing(&RegisterBenchClasses);
        ShaderKeywordRegistry::Create();
        ShaderTag::InitializeRegistry();
        InstallShaderGfxDeviceServices();
        // Has to agree with the Metal program types in MakeGUIShader and with the Metal program
        // factory installed below.
        device.SetRenderer(kGfxRendererMetal);
        SetGfxDevice(&device);
        SetRealGfxDevice(&device);
        // BM_OnGUI500Buttons casts the device's dynamic buffer to TestDynamicVBO, so this factory
        // must be in place before the buffer is first created.
        SetDynamicVBOFactory(&TestDynamicVBO::Create);
        SetMetalGpuProgramFactory(&MakeBenchProgram);
        ShaderPassContext::CreateGlobal();
        ScriptMapper* mapper = NewObject<ScriptMapper>();
        SetManagerInContext(kScriptMapper, mapper);
        MakeGUIShader(*mapper, "Hidden/Internal-GUITextureClip");
        MakeGUIShader(*mapper, "Hidden/Internal-GUITexture");
        background = CreateTexture2DObject(kInstantiateOrCreateFromCodeAwakeFromLoad, kMemBaseObject);
        background->InitializeStorage(16, 16, kTexFormatRGBA32, 0u, 1);
        // The style refers to the texture by instance ID, not by pointer.
        style.m_Normal.m_Background = background->GetInstanceID();
        style.m_Border = RectOffset{4, 4, 4, 4};

        LoadIMGUIModule();
        IMGUIModule& module = *GetIMGUIModule();
        access = std::make_unique<imgui_test::TestGUIBehaviourAccess>(module);
        // The manager is given a bare pointer; the unique_ptr member keeps ownership, so it must
        // not be reset while the manager is in use.
        module.GetManager().SetBehaviourAccess(access.get());
        // The body runs once for the layout pass and once for the repaint. Capturing this is sound
        // because the setup is a static object that is never moved.
        access->Add(1, [this](GUIState& state) {
            for (int i = 0; i < kButtons; ++i)
            {
                const Rectf rect = ButtonRect(i);
                // Taken in both passes, not just when drawing, so that layout and repaint ask for
                // the same sequence of IDs.
                const int32_t id = state.GetControlID(kButtonHint, kPassiveFocus, &rect);
                if (state.currentEvent->type == kGUIRepaint)
                    DrawGUIStyleWithControlID(state, style, rect, label, id, false);
            }
            return false;
        });
        GUIBehaviourHooks hooks;
        // Captures nothing and finds the setup through Bench(), so it must not be invoked until
        // the constructor has finished.
        hooks.invokeOnGUI = [](ScriptingMethodPtr, int32_t instanceID) -> ScriptingExceptionPtr {
            Bench().RunBody(instanceID);
            return nullptr;
        };
        module.SetHooks(hooks);
    }

    void RunBody(int32_t instanceID)
    {
        // An ID without a registered behaviour is ignored.
        if (imgui_test::FakeGUIBehaviour* behaviour = access->Find(instanceID))
            behaviour->body(GetGUIState());
    }

    static GUIBenchSetup& Bench();
};

GUIBenchSetup& GUIBenchSetup::Bench()
{
    static GUIBenchSetup setup;
    return setup;
}

void BM_OnGUI500Buttons(benchmark::State& state)
{
    // Called for its effect: the first call loads the GUI module that the next line uses.
    GUIBenchSetup::Bench();
    GUIManager& manager = GetIMGUIModule()->GetManager();
    // One pass first, to show that every button drew its quad.
    TestDynamicVBO& buffer = static_cast<TestDynamicVBO&>(GetGfxDevice().GetDynamicVBO());
    // The buffer's draw count keeps growing, so the pass is measured as a difference; 500 means
    // one draw per button. This pass also keeps first-use work out of the timed loop.
    const int drawsBefore = buffer.draws;
    manager.RepaintDisplay(0);
    state.counters["drawsPerPass"] = double(buffer.draws - drawsBefore);
    for (auto _ : state)
        manager.RepaintDisplay(0);
}
BENCHMARK(BM_OnGUI500Buttons);

// The buttons' quads straight into the device's dynamic buffer, one chunk and one pass
// of the same material each.
void BM_Device500Quads(benchmark::State& state)
{
    GUIBenchSetup& setup = GUIBenchSetup::Bench();
    // Fetched after the setup exists, since the material depends on the shaders registered there.
    Material* material = GetGUIBlendMaterial();
    ShaderPassContext& context = *GetGlobalShaderPassContext();
    GfxDevice& device = setup.device;
    DynamicVBO& buffer = device.GetDynamicVBO();
    VertexDeclaration* declaration = device.GetVertexDeclaration(GetGUITextureVertexLayout());
    const ColorRGBA32 white(0xFF, 0xFF, 0xFF, 0xFF);
    // Two triangles, 0-1-2 and 2-3-0, sharing the diagonal between corners 0 and 2.
    static const uint16_t kQuadIndices[6] = {0, 1, 2, 2, 3, 0};
    for (auto _ : state)
    {
        for (int i = 0; i < kButtons; ++i)
        {
            const Rectf rect = ButtonRect(i);
            void* vertexMemory = nullptr;
            void* indexMemory = nullptr;
            // Without a chunk there is no memory to write to, so this quad is skipped and the loop
            // goes on.
            if (!buffer.GetChunk(sizeof(GUITextureVertex), 4, 6, kPrimitiveTriangles, &vertexMemory, &indexMemory))
                continue;
            GUITextureVertex* vertices = static_cast<GUITextureVertex*>(vertexMemory);
            // The corners run from top left to top right, bottom right and bottom left. GUI y
            // grows downwards while v grows upwards, so the top edge gets v = 1.
            vertices[0] = {rect.x, rect.y, 0.0f, white, 0.0f, 1.0f};
            vertices[1] = {rect.x + rect.width, rect.y, 0.0f, white, 1.0f, 1.0f};
            vertices[2] = {rect.x + rect.width, rect.y + rect.height, 0.0f, white, 1.0f, 0.0f};
            vertices[3] = {rect.x, rect.y + rect.height, 0.0f, white, 0.0f, 0.0f};
            std::memcpy(indexMemory, kQuadIndices, sizeof(kQuadIndices));
            // Ends the writing with the counts actually filled in, which has to happen before the
            // chunk is drawn.
            buffer.ReleaseChunk(4, 6);
            // The pass is set again for each quad, so the baseline pays for material set-up per
            // draw. A null material or a result of 0xFFFFFFFF leaves the quad written but not
            // drawn.
            if (material != nullptr && material->SetPass(0, context, 0) != 0xFFFFFFFFu)
                buffer.DrawChunkWithDeclaration(declaration);
        }
    }
}
BENCHMARK(BM_Device500Quads);
} // namespace

int main(int argc, char** argv)
{
    return RunBenchmarks(argc, argv, [&](const PairReporter& reporter) {
        PairReporter::PrintPairHeading();
        // The names must match the functions registered with BENCHMARK, since the results are
        // looked up by them.
        reporter.PrintPair("BM_OnGUI500Buttons", "BM_Device500Quads");
    });
}
