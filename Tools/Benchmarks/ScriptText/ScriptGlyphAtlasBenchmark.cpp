// 256 glyphs of DejaVu Sans added to an atlas through the script font engine beside the
// engine's own call with the same glyphs, atlas and modes:
//   FontEngine.TryAddGlyphsToTexture (script lists in, glyph objects out)
//                                          vs TextCore::FontEngine::TryAddGlyphsToTexture
// Both sides load, render, pack and write the same glyphs and upload the atlas once; the
// script side adds its marshalling: the index and rectangle lists copied into the shared
// arrays, the checked counts, the rectangle lists rewritten and a glyph object made per
// glyph. Every pass starts from an empty atlas and the whole atlas free (set off the
// clock). Each pair runs in alternating rounds and stands for the median of its rounds.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <vector>

#include "Modules/TextCore/Bindings/TextCoreBindings.h"
#include "Modules/TextCore/FontEngine.h"
#include "Modules/TextCore/TextCoreTestSupport.h"
#include "Modules/TextRendering/Font.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/RecordingGfxDevice.h"
#include "Runtime/Graphics/GraphicsFormat.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Graphics/TextureFormat.h"
#include "Runtime/Scripting/NovaManager.h"
#include "Runtime/Scripting/Scripting.h"
#include "Runtime/Scripting/ScriptingRuntimeHooks.h"
#include "Runtime/Scripting/ScriptingWrapper.h"
#include "ScriptApi/CoreModule/Texture.h"
#include "ScriptApi/TextCoreModule/FontEngine.h"
#include "ScriptApi/TextRenderingModule/Font.h"
#include "Tools/Benchmarks/ObjectModel/BenchmarkObjectModel.h"
#include "Tools/Benchmarks/Common/PairReporter.h"

namespace
{
using ScriptFontEngine = NuvroEngine::TextCore::LowLevel::FontEngine;
using ScriptRect = NuvroEngine::TextCore::GlyphRect;
using ScriptRuntime::Ref;

// The summary heading in main spells this number out in its text, so a change here needs that
// string changed with it.
constexpr int kGlyphCount = 256;
constexpr int kPointSize = 16;
constexpr int kAtlasSide = 1024;
constexpr int kPadding = 2;
// Both modes are kept as plain integers: the engine call takes them as they are and the script
// call casts them to its own enums, so the two sides always ask for the same packing and
// rendering.
constexpr int32_t kPackingMode = TextCore::kGlyphPackingBestShortSideFit;
constexpr int32_t kRenderMode = TextCore::kGlyphRenderAntialiasedHinted;

// State shared by both passes, filled by main once the font has loaded. The one instance is a
// global whose destructor runs after main returns, so main has to null the script references
// itself while the script runtime is still up.
struct GlyphAtlasBench
{
    // A raw pointer: main creates the texture and destroys it again. Both passes write into this
    // one texture, so each has to reset it first.
    Texture2D* atlas = nullptr;
    // The script handle connected to the atlas above, which lets the script call reach the same
    // texture.
    Ref<NuvroEngine::Texture2D> texture;
    // Holds the same values in the same order as indexList, one container for each side's call.
    std::vector<uint32_t> indexes;
    Ref<System::Collections::Generic::List<uint32_t>> indexList;
    // The script call rewrites both rectangle lists, so they are put back to their starting state
    // before every pass.
    Ref<System::Collections::Generic::List<ScriptRect>> freeRects;
    Ref<System::Collections::Generic::List<ScriptRect>> usedRects;
};

GlyphAtlasBench s_Bench;

// Times the script call alone. The glyph array is declared outside the loop, so the result of the
// last pass is released only when the next one replaces it or the function ends.
void BM_ScriptTryAddGlyphsToTexture(benchmark::State& state)
{
    Ref<ScriptRuntime::Array<Ref<NuvroEngine::TextCore::Glyph>>> glyphs;
    bool all = true;
    for (auto _ : state)
    {
        state.PauseTiming();
        TextCore::FontEngine::ResetAtlasTexture(s_Bench.atlas);
        s_Bench.freeRects->Clear();
        // With a side of 1024 this is the rectangle {0, 0, 1023, 1023}. The native pass starts
        // from the same numbers; a different start here would let the two sides pack differently
        // and spoil the ratio.
        s_Bench.freeRects->Add(ScriptRect{0, 0, kAtlasSide - 1, kAtlasSide - 1});
        s_Bench.usedRects->Clear();
        state.ResumeTiming();
        // The call stands to the left of the && so that it runs in every pass. With the operands
        // swapped, one failure would make all later passes skip the call and time an empty loop.
        all = ScriptFontEngine::TryAddGlyphsToTexture(s_Bench.indexList, kPadding, NuvroEngine::TextCore::LowLevel::GlyphPackingMode(kPackingMode),
                                                      s_Bench.freeRects, s_Bench.usedRects,
                                                      NuvroEngine::TextCore::LowLevel::GlyphRenderMode(kRenderMode), s_Bench.texture, &glyphs) &&
              all;
        benchmark::DoNotOptimize(glyphs.Get());
    }
    // The flag covers every pass, while the list only shows what the last one left behind. A
    // failure is reported as an error, so the time of a partly filled atlas is not taken for a
    // result.
    if (!all || s_Bench.usedRects->Count() == 0)
        state.SkipWithError("not every glyph was added");
}

// The engine's side of the pair, with the same reset off the clock. Its vectors live across passes
// and keep their capacity through assign and clear, so after the first passes the rectangle lists
// seldom need to allocate.
void BM_NativeTryAddGlyphsToTexture(benchmark::State& state)
{
    std::vector<TextCore::GlyphRect> freeRects;
    std::vector<TextCore::GlyphRect> usedRects;
    std::vector<TextCore::GlyphMarshallingStruct> glyphs;
    bool all = true;
    for (auto _ : state)
    {
        state.PauseTiming();
        TextCore::FontEngine::ResetAtlasTexture(s_Bench.atlas);
        freeRects.assign(1, TextCore::GlyphRect{0, 0, kAtlasSide - 1, kAtlasSide - 1});
        usedRects.clear();
        state.ResumeTiming();
        all = TextCore::FontEngine::TryAddGlyphsToTexture(s_Bench.indexes, kPadding, kPackingMode, freeRects, usedRects, kRenderMode, s_Bench.atlas,
                                                          glyphs) &&
              all;
        benchmark::DoNotOptimize(glyphs.data());
    }
    // Only the last pass's glyph count is compared with 256; earlier passes are covered by the
    // flag.
    if (!all || glyphs.size() != size_t(kGlyphCount))
        state.SkipWithError("not every glyph was added");
}

void RegisterClasses()
{
    RegisterTextureClass();
    RegisterTexture2DClass();
    TextRendering::RegisterFontClass();
    RegisterNovaManagerClass();
}
} // namespace

int main(int argc, char** argv)
{
    // Declared first and so destroyed last: everything below, including the whole teardown, runs
    // while the object model exists.
    BenchmarkObjectModel objectModel(&RegisterClasses);
    ResetGraphicsCaps();
    Texture::InitializeClass();
    InstallGraphicsFormatServices(GetGfxDeviceServices());
    // A local that the engine knows only by pointer, so the pointer is cleared at the end of main
    // before this object goes out of scope.
    RecordingGfxDevice device;
    SetGfxDevice(&device);

    // The hooks go in before the domain is set up and come out after it is shut down.
    Scripting::InstallRuntimeHooks();
    ScriptRuntime::InitializeDomain("Script glyph atlas benchmark");
    RegisterTextCoreInternalCalls();
    NovaManager* manager = NewObject<NovaManager>();
    dynamic_array<core::string> assemblies(kMemTempAlloc);
    assemblies.push_back(core::string("NuvroEngine.CoreModule.dll", kMemString));
    assemblies.push_back(core::string("NuvroEngine.TextCoreModule.dll", kMemString));
    // One entry per assembly name in the same order: 0 for the core module, 2 for the text module.
    // A name added above needs its entry here.
    dynamic_array<int32_t> flags(kMemTempAlloc);
    flags.push_back(0);
    flags.push_back(2);
    manager->SetAssemblies(assemblies, flags);
    manager->OpenAssemblies();

    TextRendering::Font* font = NewObject<TextRendering::Font>();
    // The font bytes have to be in place before LoadFontFace is called on the wrapper below.
    font->GetFaceSource().fontData = TextCore::ReadSystemFont("DejaVuSans.ttf");
    // The script object is allocated for an engine font that already exists, then tied to it.
    Ref<NuvroEngine::Font> fontWrapper(static_cast<NuvroEngine::Font*>(ScriptRuntime::AllocateObject(ScriptRuntime::ClassOf<NuvroEngine::Font>())));
    Scripting::ConnectScriptingWrapper(fontWrapper.Get(), font);
    s_Bench.atlas = NewObject<Texture2D>();
    // Alpha8 takes one byte per pixel, so the 1024 by 1024 atlas holds 1 MiB of pixels.
    s_Bench.atlas->InitializeStorage(kAtlasSide, kAtlasSide, kTexFormatAlpha8, 0, 1, 1);
    s_Bench.texture = Ref<NuvroEngine::Texture2D>(
        static_cast<NuvroEngine::Texture2D*>(ScriptRuntime::AllocateObject(ScriptRuntime::ClassOf<NuvroEngine::Texture2D>())));
    Scripting::ConnectScriptingWrapper(s_Bench.texture.Get(), s_Bench.atlas);

    // Stays the exit code when the font cannot be loaded; the teardown below runs in both cases.
    int result = 1;
    // Zero means success. The native pass loads no face of its own, so this one call sets the face
    // and the size of 16 for both sides.
    if (ScriptFontEngine::LoadFontFace(fontWrapper, kPointSize) == 0)
    {
        // The first 256 glyphs after the missing-glyph box.
        s_Bench.indexList = ScriptRuntime::New<System::Collections::Generic::List<uint32_t>>();
        // Runs from 1 to 256 inclusive; index 0 is the missing-glyph box.
        for (uint32_t index = 1; index <= uint32_t(kGlyphCount); ++index)
        {
            s_Bench.indexes.push_back(index);
            s_Bench.indexList->Add(index);
        }
        s_Bench.freeRects = ScriptRuntime::New<System::Collections::Generic::List<ScriptRect>>();
        s_Bench.usedRects = ScriptRuntime::New<System::Collections::Generic::List<ScriptRect>>();

        RegisterAlternatingRounds({
            {"BM_ScriptTryAddGlyphsToTexture", &BM_ScriptTryAddGlyphsToTexture},
            {"BM_NativeTryAddGlyphsToTexture", &BM_NativeTryAddGlyphsToTexture},
        });
        result = RunBenchmarks(argc, argv, [](const PairReporter& reporter) {
            std::printf("\n256 glyphs through the script font engine beside the engine's call (time per pass; ratio = script / engine)\n");
            reporter.PrintPair("BM_ScriptTryAddGlyphsToTexture", "BM_NativeTryAddGlyphsToTexture");
        });
    }
    else
    {
        std::fprintf(stderr, "DejaVu Sans could not be loaded\n");
    }

    // The script references are dropped before the runtime shuts down. After a failed load the
    // three lists are still null and these lines change nothing.
    s_Bench.indexList = nullptr;
    s_Bench.freeRects = nullptr;
    s_Bench.usedRects = nullptr;
    // The engine objects let go of their wrappers before the wrappers are released and before the
    // objects themselves are destroyed.
    s_Bench.atlas->SetScriptWrapper(nullptr);
    font->SetScriptWrapper(nullptr);
    s_Bench.texture = nullptr;
    fontWrapper = nullptr;
    ScriptFontEngine::ReleaseSharedArrays();
    Object::DestroyPersistentAware(s_Bench.atlas);
    Object::DestroyPersistentAware(font);
    Object::DestroyPersistentAware(manager);
    // The script runtime goes first, then its hooks, and the device pointer is cleared while the
    // local device still exists.
    ScriptRuntime::Shutdown();
    Scripting::RemoveRuntimeHooks();
    TextCore::FontEngine::ShutdownFontEngine();
    SetGfxDevice(nullptr);
    Texture::CleanupClass();
    ResetGfxDeviceServices();
    return result;
}
