// A copy blit of one 256 x 256 render texture into another (Graphics.Blit's path: the
// built-in copy material, matrices, wireframe and stereo scopes, the target, keywords,
// the temporary property sheet, the quad and the pass) beside the device's bare quad draw:
// the same target made active, the same material's pass applied with the source bound and
// the same four vertices written into the dynamic buffer and drawn. Both run on the
// recording device, so the figures are the engine's CPU side of a blit.

#include <cstdint>
#include <cstdio>

#include <benchmark/benchmark.h>

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/ObjectModelFuzzSupport.h"
#include "Runtime/GfxDevice/DynamicVBO.h"
#include "Runtime/GfxDevice/GfxDeviceResources.h"
#include "Runtime/GfxDevice/GfxDeviceServices.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/RecordingGfxDevice.h"
#include "Runtime/GfxDevice/TestDynamicVBO.h"
#include "Runtime/Graphics/Builtin/GraphicsBlitting.h"
#include "Runtime/Graphics/GraphicsFormat.h"
#include "Runtime/Graphics/RenderTargetClear.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Graphics/TextureShaderSource.h"
#include "Runtime/Shaders/Asset/ScriptMapper.h"
#include "Runtime/Shaders/Asset/Shader.h"
#include "Runtime/Shaders/GpuPrograms/SerializedShader.h"
#include "Runtime/Shaders/Material/Material.h"
#include "Runtime/Shaders/ShaderGfxDeviceServices.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Shaders/TextureProperty.h"
#include "Runtime/Shaders/ShaderTags.h"
#include "Tools/Benchmarks/Common/PairReporter.h"

namespace
{
constexpr int kTargetSize = 256;

// Ignores its arguments and hands out an empty program, so the shader below needs no real program
// code.
GpuProgram* MakeBenchProgram(int, const uint8_t*, size_t, GpuProgramCreateInfo&) { return new GpuProgram(); }

// Handed to the object model's initialization as a callback, so these types are known before
// NewObject is asked for one.
void RegisterBenchClasses()
{
    RegisterShaderClasses();
    RegisterScriptMapperClass();
    RegisterMaterialClass();
    RegisterTextureClass();
    RegisterTexture2DClass();
    RegisterRenderTextureClass();
}

// The copy shader: one pass with a vertex and a fragment variant, and the source property.
Shader* MakeCopyShader(ScriptMapper& mapper)
{
    Shader* shader = NewObject<Shader>();
    shader->SetName("Hidden/BlitCopy");
    SerializedShader& description = *shader->GetParsedForm();
    description.m_Name = "Hidden/BlitCopy";
    SerializedPass& pass = description.m_SubShaders.emplace_back().m_Passes.emplace_back();
    // Stage 1 is the vertex program and stage 2 the fragment program. The mask gathers 1 << 1 = 2
    // and 1 << 2 = 4, so the pass ends with 6 and one variant in each of the two slots.
    for (int stage = 1; stage <= 2; ++stage)
    {
        pass.m_ProgramMask |= 1u << stage;
        SerializedSubProgram& variant = pass.m_Programs[stage].m_SubPrograms.emplace_back();
        variant.m_GpuProgramType = stage == 1 ? kGpuProgramMetalVertex : kGpuProgramMetalFragment;
        variant.m_ShaderHardwareTier = 3;
    }
    SerializedProperty& texture = description.m_PropInfo.m_Props.emplace_back();
    texture.m_Name = "_MainTex";
    texture.m_Type = 4;
    texture.m_DefTexture.m_TexDim = 2;
    // The description has to be complete by here, since the runtime shader is built from it on the
    // next line.
    shader->SetNeedsParse();
    shader->EnsureRuntimeShader();
    mapper.AddShader(*shader);
    return shader;
}

RenderTexture* MakeTarget()
{
    // The size is set before Create, which makes the surface from it. Source and destination both
    // come from here, so they match in size and the blit copies without scaling.
    RenderTexture* texture = NewObject<RenderTexture>();
    texture->OnLoaded(kInstantiateOrCreateFromCodeAwakeFromLoad);
    texture->SetWidth(kTargetSize);
    texture->SetHeight(kTargetSize);
    texture->Create();
    return texture;
}

// Everything both rows share. The device is a member by value and its address is handed to the
// engine's globals, so the scene must stay in place for as long as anything draws.
struct BlitScene
{
    RecordingGfxDevice device;
    RenderTexture* source = nullptr;
    RenderTexture* destination = nullptr;
    Material* material = nullptr;

    // The order matters: the object model and registries come first, then the services,
    // capabilities and device, and only then the shader and textures that rely on them.
    BlitScene()
    {
        InitializeObjectModelForFuzzing(&RegisterBenchClasses);
        ShaderKeywordRegistry::Create();
        ShaderTag::InitializeRegistry();
        InstallShaderGfxDeviceServices();
        InstallGraphicsFormatServices(GetGfxDeviceServices());
        GraphicsCaps& caps = GetGraphicsCaps();
        caps.maxRenderTextureSize = 4096;
        // Gives each format the sample, linear and render usages, so that the render textures'
        // format is accepted whichever one they take.
        for (uint32_t& word : caps.formatUsage)
            word = (1u << kUsageSample) | (1u << kUsageLinear) | (1u << kUsageRender);
        device.SetRenderer(kGfxRendererMetal);
        // The device only has to take the calls here; with recording off, the timed loops do not
        // also log them.
        device.SetRecording(false);
        SetGfxDevice(&device);
        SetRealGfxDevice(&device);
        // Installed before the device is first asked for its dynamic buffer, because BothSidesDraw
        // counts draws on a TestDynamicVBO.
        SetDynamicVBOFactory(&TestDynamicVBO::Create);
        SetMetalGpuProgramFactory(&MakeBenchProgram);
        ShaderPassContext::CreateGlobal();
        Texture::InitializeClass();
        // A colour and a depth surface of 640 x 480 stand in as the back buffer, apart from the
        // two 256 x 256 targets.
        RenderSurfaceBase* backColor = device.AllocRenderSurface(true);
        RenderSurfaceBase* backDepth = device.AllocRenderSurface(false);
        backColor->width = backDepth->width = 640;
        backColor->height = backDepth->height = 480;
        device.SetBackBufferColorDepthSurface(backColor, backDepth);
        ScriptMapper* mapper = NewObject<ScriptMapper>();
        SetManagerInContext(kScriptMapper, mapper);
        MakeCopyShader(*mapper);
        source = MakeTarget();
        destination = MakeTarget();
        // Comes last, as the copy shader must already be in the mapper. The result may be null,
        // which BothSidesDraw tests before drawing.
        material = GetBuiltinBlitMaterial(kBlitMaterialCopy);
    }
};

BlitScene& Scene()
{
    // Built on the first call and deliberately not deleted, so the device does not disappear at
    // exit while the globals still point to it. The first call comes from BothSidesDraw, which
    // keeps the construction out of the timing.
    static BlitScene* s_Scene = new BlitScene();
    return *s_Scene;
}

void BM_Blit(benchmark::State& state)
{
    BlitScene& scene = Scene();
    ShaderPassContext& context = *GetGlobalShaderPassContext();
    // A scale of (1, 1) and an offset of (0, 0) copy the whole source, the same area the bare quad
    // covers.
    for (auto _ : state)
        benchmark::DoNotOptimize(BlitTexture(context, scene.source, scene.destination, 0, Vector2f(1, 1), Vector2f(0, 0), kBlitSetRenderTarget));
}

// The target, the pass with the source bound, the quad.
void DrawBareQuad(BlitScene& scene, ShaderPassContext& context, const TexturePropertyName& mainTex)
{
    RenderTexture::SetActive(scene.destination);
    // A new sheet for each draw, because the engine's blit also fills a temporary one; the bare
    // side would otherwise skip a cost that belongs to both.
    ShaderPropertySheet sheet(kMemTempAlloc);
    const TextureShaderSource source(*scene.source);
    sheet.SetTexture(mainTex, &source);
    // SetPass returns all bits set when the pass cannot be applied. Nothing is drawn then, which
    // the draw count in BothSidesDraw reveals.
    if (scene.material->SetPass(0, context, 0) == 0xFFFFFFFFu)
        return;
    // The source is bound after the pass is applied and before the quad is drawn, so the draw sees
    // it.
    scene.device.SetShaderPropertiesCopied(sheet);
    if (FillBlitQuad(scene.device, false, 0, 0, 1, 1))
        DrawBlitQuad(scene.device);
}

void BM_BareQuadDraw(benchmark::State& state)
{
    BlitScene& scene = Scene();
    ShaderPassContext& context = *GetGlobalShaderPassContext();
    // The name is looked up once outside the loop, so the string lookup is not part of the bare
    // draw's time.
    const TexturePropertyName mainTex(GetPropertyNameID("_MainTex"));
    for (auto _ : state)
        DrawBareQuad(scene, context, mainTex);
}

// Each side must draw its one quad for the times to compare.
bool BothSidesDraw()
{
    BlitScene& scene = Scene();
    if (scene.material == nullptr)
        return false;
    ShaderPassContext& context = *GetGlobalShaderPassContext();
    // Asking for the buffer makes the device create it, so that Last has one to return on the next
    // line.
    scene.device.GetDynamicVBO();
    const TestDynamicVBO& buffer = *TestDynamicVBO::Last();
    const int before = buffer.draws;
    BlitTexture(context, scene.source, scene.destination, 0, Vector2f(1, 1), Vector2f(0, 0), kBlitSetRenderTarget);
    const int blitDraws = buffer.draws - before;
    DrawBareQuad(scene, context, TexturePropertyName(GetPropertyNameID("_MainTex")));
    // Both tests are needed. Starting from 0 draws, the blit must bring the count to 1 and the
    // bare quad to 2; a blit that drew twice beside a bare side that drew nothing would also reach
    // 2, but fails the first test.
    return blitDraws == 1 && buffer.draws - before == 2;
}
} // namespace

int main(int argc, char** argv)
{
    // Runs before any row is registered, so a side that draws nothing ends the program with status
    // 1 instead of printing a meaningless ratio.
    if (!BothSidesDraw())
    {
        std::fprintf(stderr, "The blit or the bare quad did not draw once\n");
        return 1;
    }
    RegisterAlternatingRounds({{"Engine/Blit256", &BM_Blit}, {"BareQuad/Blit256", &BM_BareQuadDraw}});
    return RunBenchmarks(argc, argv, [](const PairReporter& reporter) {
        PairReporter::PrintPairHeading();
        reporter.PrintPair("Engine/Blit256", "BareQuad/Blit256");
    });
}
