// The core script classes' cost over the engine calls they reach:
//   Input.GetKey                      vs InputManager::GetKey
//   Input.GetAxis("Horizontal")       vs InputManager::GetAxis
//   Material.SetFloat(id)             vs Material::SetFloat
//   Texture2D.SetPixel over 256 x 256 vs the engine's Texture2D::SetPixel loop
// The script side adds its resolved internal call, the argument conversions (the axis
// name becomes an engine string on each call) and the readable check of the pixel write.
// Each pair runs in alternating rounds and stands for the median of its rounds.

#include <benchmark/benchmark.h>

#include "Tools/Benchmarks/Common/PairReporter.h"

#include <cstdio>
#include <string>
#include <utility>

#include "Platform/ScriptRuntime/ScriptCorlib.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "Runtime/BaseClasses/ObjectModelFuzzSupport.h"
#include "Runtime/GfxDevice/GfxDeviceServices.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/RecordingGfxDevice.h"
#include "Runtime/Graphics/Bindings/TextureBindings.h"
#include "Runtime/Graphics/GraphicsFormat.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Math/Color.h"
#include "PlatformBindings/Input/InputBindings.h"
#include "Runtime/Scripting/Scripting.h"
#include "Runtime/Scripting/ScriptingRuntimeHooks.h"
#include "Runtime/Shaders/Asset/Shader.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/GpuPrograms/SerializedShader.h"
#include "Runtime/Shaders/Material/Bindings/MaterialBindings.h"
#include "Runtime/Shaders/Material/Material.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Runtime/Shaders/ShaderTags.h"
#include "ScriptApi/CoreModule/Input.h"
#include "ScriptApi/CoreModule/Material.h"
#include "ScriptApi/CoreModule/Texture.h"

namespace
{
// One fill is 256 x 256 = 65,536 SetPixel calls, and one benchmark iteration is one whole fill.
constexpr int kFillSize = 256;
// The engine-side key number: the set-up marks this key as held and BM_EngineGetKey asks for the
// same one.
constexpr int32_t kSpaceKey = 32;

void RegisterScriptApiBenchClasses()
{
    RegisterInputManagerClass();
    RegisterShaderClasses();
    RegisterMaterialClass();
    RegisterTextureClass();
    RegisterTexture2DClass();
}

// The engine objects and their script handles, made once.
struct ScriptApiBench
{
    // The device is a member because its address is handed to the graphics globals below; it has
    // to live as long as they may be used, which the static in Bench() provides.
    RecordingGfxDevice device;
    InputManager* input = nullptr;
    ::Material* material = nullptr;
    ::Texture2D* texture = nullptr;
    int32_t property = 0;
    ScriptRuntime::Ref<NuvroEngine::Material> scriptMaterial;
    ScriptRuntime::Ref<NuvroEngine::Texture2D> scriptTexture;
    ScriptRuntime::Ref<System::String> horizontal;

    ScriptApiBench()
    {
        // The order of the set-up matters: the class registration function is handed over before
        // NewObject is first used, and the script domain is initialized before any script object
        // or string is made.
        InitializeObjectModelForFuzzing(&RegisterScriptApiBenchClasses);
        Scripting::InstallRuntimeHooks();
        ScriptRuntime::InitializeDomain("Core script API benchmark");
        RegisterInputInternalCalls();
        RegisterMaterialInternalCalls();
        RegisterTextureInternalCalls();

        input = NewObject<InputManager>();
        input->ResetToDefaults();
        // Puts the manager where GetInputManagerPtr finds it; BM_EngineGetKey has no other way to
        // reach it.
        SetManagerInContext(kInputManager, input);
        input->SetKeyState(kSpaceKey, true);

        ShaderKeywordRegistry::Create();
        ShaderTag::InitializeRegistry();
        device.SetRenderer(kGfxRendererNull);
        SetGfxDevice(&device);
        SetRealGfxDevice(&device);
        ShaderPassContext::CreateGlobal();
        // The shader is described in memory instead of being loaded: one sub-shader with one pass,
        // and one property for SetFloat to write.
        Shader* shader = NewObject<Shader>();
        SerializedShader& description = *shader->GetParsedForm();
        description.m_Name = "Bench/ScriptMaterial";
        description.m_SubShaders.emplace_back().m_Passes.emplace_back();
        SerializedProperty& glow = description.m_PropInfo.m_Props.emplace_back();
        glow.m_Name = "_Glow";
        glow.m_Type = 2;
        // Called once the description is complete and before the material is created from the
        // shader.
        shader->EnsureRuntimeShader();
        material = ::Material::CreateMaterial(shader, 0);
        // The same name as the property declared above, so both SetFloat benchmarks write a
        // property the shader has.
        property = GetPropertyNameID("_Glow");
        scriptMaterial = ScriptRuntime::New<NuvroEngine::Material>();
        // Connects the script object to the engine material made above, so both sides of the pair
        // write to the same material.
        Scripting::ConnectScriptingWrapper(scriptMaterial.Get(), material);

        Texture::InitializeClass();
        InstallGraphicsFormatServices(GetGfxDeviceServices());
        texture = NewObject<::Texture2D>();
        texture->InitializeStorage(kFillSize, kFillSize, 4, 0);
        scriptTexture = ScriptRuntime::New<NuvroEngine::Texture2D>();
        // As with the material, script and engine fills work on one shared texture of the same
        // size and storage.
        Scripting::ConnectScriptingWrapper(scriptTexture.Get(), texture);

        // Made once, so the script benchmark times the conversion of the name on each call but not
        // the creation of the script string.
        horizontal = System::String::New("Horizontal");
    }
};

ScriptApiBench& Bench()
{
    // Built on the first call and kept until the program exits; later calls return the same
    // objects.
    static ScriptApiBench bench;
    return bench;
}

void BM_ScriptGetKey(benchmark::State& state)
{
    bool held = false;
    for (auto _ : state)
        benchmark::DoNotOptimize(held = NuvroEngine::Input::GetKey(NuvroEngine::KeyCode::Space));
}

// Engine code reading a key finds the input manager in its slot, as the binding does.
void BM_EngineGetKey(benchmark::State& state)
{
    bool held = false;
    for (auto _ : state)
    {
        // Fetched inside the loop so that finding the manager counts towards the engine's time, as
        // it does for the script call.
        const InputManager* input = GetInputManagerPtr();
        benchmark::DoNotOptimize(input);
        benchmark::DoNotOptimize(held = input->GetKey(kSpaceKey));
    }
}

void BM_ScriptGetAxis(benchmark::State& state)
{
    // Bound before the loop so that the check on the static in Bench() is not timed.
    const ScriptRuntime::Ref<System::String>& name = Bench().horizontal;
    for (auto _ : state)
        benchmark::DoNotOptimize(NuvroEngine::Input::GetAxis(name));
}

// The engine call with the engine string the binding makes of the script string.
void BM_EngineGetAxis(benchmark::State& state)
{
    const InputManager& input = *Bench().input;
    for (auto _ : state)
    {
        // Converted anew in each iteration to match the work of the binding. Moved out of the
        // loop, the conversion would count against the script side alone and raise the ratio.
        const std::string name = Bench().horizontal->ToUtf8();
        benchmark::DoNotOptimize(input.GetAxis(name));
    }
}

void BM_ScriptSetFloat(benchmark::State& state)
{
    // The material and the property id are looked up ahead of the loop, leaving the setter and one
    // float addition to be timed.
    NuvroEngine::Material& material = *Bench().scriptMaterial;
    const int32_t property = Bench().property;
    float value = 0.0f;
    for (auto _ : state)
        material.SetFloat(property, value += 1.0f);
}

void BM_EngineSetFloat(benchmark::State& state)
{
    ::Material& material = *Bench().material;
    const int32_t property = Bench().property;
    // Starts from the same value and steps the same way as the script side, so both write the
    // sequence 1, 2, 3 and so on.
    float value = 0.0f;
    for (auto _ : state)
        material.SetFloat(property, value += 1.0f);
}

void BM_ScriptSetPixelFill(benchmark::State& state)
{
    NuvroEngine::Texture2D& texture = *Bench().scriptTexture;
    // The colour is built once outside the loop; both fills use the same red and walk the rows in
    // the same order, so the difference lies in the call itself.
    const NuvroEngine::Color red{1.0f, 0.0f, 0.0f, 1.0f};
    for (auto _ : state)
        for (int y = 0; y < kFillSize; ++y)
            for (int x = 0; x < kFillSize; ++x)
                texture.SetPixel(x, y, red);
}

// Mirrors the script fill pixel for pixel, through the engine overload that takes one more leading
// argument.
void BM_EngineSetPixelFill(benchmark::State& state)
{
    ::Texture2D& texture = *Bench().texture;
    const ColorRGBAf red(1.0f, 0.0f, 0.0f, 1.0f);
    for (auto _ : state)
        for (int y = 0; y < kFillSize; ++y)
            for (int x = 0; x < kFillSize; ++x)
                texture.SetPixel(0, x, y, red);
}
} // namespace

int main(int argc, char** argv)
{
    // The set-up has to run before any benchmark: neither GetKey benchmark calls Bench(), so with
    // a filter that selects just those two nothing else would create the input manager or register
    // the input calls.
    Bench();
    // The default of 7 rounds applies, so the eight entries make 56 runs. Each round runs every
    // entry once, which gives a pair the alternating order that RoundRatio needs to take the
    // median of the per-round quotients.
    RegisterAlternatingRounds({
        {"BM_ScriptGetKey", &BM_ScriptGetKey},           {"BM_EngineGetKey", &BM_EngineGetKey},
        {"BM_ScriptGetAxis", &BM_ScriptGetAxis},         {"BM_EngineGetAxis", &BM_EngineGetAxis},
        {"BM_ScriptSetFloat", &BM_ScriptSetFloat},       {"BM_EngineSetFloat", &BM_EngineSetFloat},
        {"BM_ScriptSetPixelFill", &BM_ScriptSetPixelFill}, {"BM_EngineSetPixelFill", &BM_EngineSetPixelFill},
    });
    // The names carry no "<side>/<case>" form, so each pair is listed by hand. The strings must
    // equal the registered names exactly; a pair whose name is not found prints no line.
    return RunBenchmarks(argc, argv, [](const PairReporter& reporter) {
        std::printf("\nscript class beside the engine call (time per operation; ratio = script / engine)\n");
        reporter.PrintPair("BM_ScriptGetKey", "BM_EngineGetKey");
        reporter.PrintPair("BM_ScriptGetAxis", "BM_EngineGetAxis");
        reporter.PrintPair("BM_ScriptSetFloat", "BM_EngineSetFloat");
        // The times on this line are for a whole fill; divide by 65,536 for the cost of one pixel.
        // The ratio needs no such correction, as both sides write the same number of pixels.
        reporter.PrintPair("BM_ScriptSetPixelFill", "BM_EngineSetPixelFill");
    });
}
