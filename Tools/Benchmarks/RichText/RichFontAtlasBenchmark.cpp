// Adding 500 characters of DejaVu Sans to a dynamic rich-text font asset through the
// engine's font engine (FreeType), beside bare FreeType loops over the same glyphs at the
// same size:
//   AddCharactersToAtlas of 500 code points   vs each glyph loaded and rendered as the
//                                                asset's raster mode does (hinted,
//                                                monochrome, converted to a byte a pixel)
//                                              and vs FT_Load_Glyph + FT_Render_Glyph in
//                                                FreeType's default anti-aliased mode
// Ours also packs each glyph into the atlas and copies its pixels there, and registers it
// in the asset's tables and lookups. Every pass starts from a cleared atlas (cleared off
// the clock). Each pair runs in alternating rounds and stands for the median of its rounds.

#include <benchmark/benchmark.h>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_BITMAP_H

#include <cstdio>
#include <memory>
#include <vector>

#include "Modules/TextCore/Bindings/TextCoreBindings.h"
#include "Modules/TextCore/FontEngine.h"
#include "Modules/TextCore/TextCoreTestSupport.h"
#include "Modules/TextRendering/Font.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/RecordingGfxDevice.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Graphics/GraphicsFormat.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/Graphics/TextureFormat.h"
#include "Runtime/Scripting/NovaManager.h"
#include "Runtime/Scripting/Scripting.h"
#include "Runtime/Scripting/ScriptingRuntimeHooks.h"
#include "Runtime/Scripting/ScriptingWrapper.h"
#include "ScriptApi/RichText/FakeRichAssetWorld.h"
#include "ScriptApi/RichText/Fonts/RichFontAsset.h"
#include "ScriptApi/TextCoreModule/FontEngineCalls.h"
#include "Tools/Benchmarks/ObjectModel/BenchmarkObjectModel.h"
#include "Tools/Benchmarks/Common/PairReporter.h"

namespace
{
using RichText::RichFontAsset;
using ScriptRuntime::Ref;

constexpr int kCharacterCount = 500;
constexpr int kPointSize = 24;
constexpr int kAtlasSide = 1024;

// Filled by main before the benchmarks run and read by all of them. It lives in a global that
// outlasts main, so main must also drop its script references before the runtime shuts down.
struct AtlasBench
{
    std::vector<uint8_t> fontData;
    std::vector<uint32_t> codes;
    std::unique_ptr<RichText::FakeRichAssetWorld> world;
    Ref<RichFontAsset> asset;
    Ref<ScriptRuntime::Array<uint32_t>> request;
    Texture2D* atlas = nullptr;
};

AtlasBench s_Bench;

// Brings the asset's records back to an empty atlas so that each pass adds all 500 characters
// again. The texture's pixels are not touched here.
void Reset(RichFontAsset& asset)
{
    asset.m_GlyphTable->Clear();
    asset.m_CharacterTable->Clear();
    asset.m_OccupiedRects->Clear();
    asset.m_VacantRects->Clear();
    // One free rectangle spanning the atlas, with sides of 1024 - 1 = 1023. New glyphs are packed
    // into vacant space, so the list can't be left empty.
    asset.m_VacantRects->Add({0, 0, kAtlasSide - 1, kAtlasSide - 1});
    asset.m_PairAdjustmentTable->m_PairRecords->Clear();
    // Must come last: it rebuilds the lookups from the tables just emptied. Otherwise the
    // characters of the pass before would still be found and the next pass would have less to do.
    asset.LoadDefinition();
}

void BM_RichAddCharactersToAtlas(benchmark::State& state)
{
    for (auto _ : state)
    {
        state.PauseTiming();
        Reset(*s_Bench.asset);
        state.ResumeTiming();
        benchmark::DoNotOptimize(s_Bench.asset->AddCharactersToAtlas(s_Bench.request));
    }
    // Reset empties the table before each pass, so this counts what the last pass added. A pass
    // that left characters out would do less work and make the time look better than it is.
    if (s_Bench.asset->m_CharacterTable->Count() != kCharacterCount)
        state.SkipWithError("not every character was added");
}

// The glyph indices of the benchmark's code points on a face of their own.
struct BareFace
{
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    std::vector<FT_UInt> indices;

    BareFace()
    {
        FT_Init_FreeType(&library);
        FT_New_Memory_Face(library, s_Bench.fontData.data(), FT_Long(s_Bench.fontData.size()), 0, &face);
        // A width of 0 means the same as the height, so glyphs are 24 pixels per em, the number
        // the asset uses as its point size.
        FT_Set_Pixel_Sizes(face, 0, kPointSize);
        // Looked up here so that the timed loops don't include the character map search.
        for (uint32_t code : s_Bench.codes)
            indices.push_back(FT_Get_Char_Index(face, code));
    }
    ~BareFace()
    {
        // The face belongs to the library, so it is released first.
        FT_Done_Face(face);
        FT_Done_FreeType(library);
    }
};

void BM_BareFreeTypeLoadAndRender(benchmark::State& state)
{
    BareFace bare;
    for (auto _ : state)
    {
        int64_t covered = 0;
        for (FT_UInt index : bare.indices)
        {
            // Without FT_LOAD_RENDER this loads the glyph without rasterizing it, and the next
            // call does that as a step of its own. Both work in the face's single glyph slot, so
            // the bitmap must be read before the next load replaces it.
            FT_Load_Glyph(bare.face, index, FT_LOAD_DEFAULT);
            FT_Render_Glyph(bare.face->glyph, FT_RENDER_MODE_NORMAL);
            covered += bare.face->glyph->bitmap.rows;
        }
        benchmark::DoNotOptimize(covered);
    }
}

void BM_BareFreeTypeRasterMode(benchmark::State& state)
{
    BareFace bare;
    for (auto _ : state)
    {
        int64_t covered = 0;
        for (FT_UInt index : bare.indices)
        {
            // Loads and renders in one call; the mono target selects both the hinting and the
            // one-bit output.
            FT_Load_Glyph(bare.face, index, FT_LOAD_RENDER | FT_LOAD_TARGET_MONO);
            FT_Bitmap converted;
            FT_Bitmap_Init(&converted);
            // Unpacks one bit a pixel into one byte a pixel. The alignment of 1 adds no padding to
            // the rows: a row 13 pixels wide takes at least 2 bytes packed and 13 unpacked.
            FT_Bitmap_Convert(bare.library, &bare.face->glyph->bitmap, &converted, 1);
            covered += converted.rows;
            // The converted bitmap owns its pixels, so it is freed for each glyph. That allocation
            // and release are part of the measured time.
            FT_Bitmap_Done(bare.library, &converted);
        }
        benchmark::DoNotOptimize(covered);
    }
}

// Covers the native classes main creates with NewObject: Texture2D, Font and NovaManager, with
// Texture registered ahead of Texture2D.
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
    // Declared first, so it is destroyed after all the other locals of main.
    BenchmarkObjectModel objectModel(&RegisterClasses);
    ResetGraphicsCaps();
    Texture::InitializeClass();
    InstallGraphicsFormatServices(GetGfxDeviceServices());
    // A local object installed globally by address, so the device is set back to null before main
    // returns.
    RecordingGfxDevice device;
    SetGfxDevice(&device);

    s_Bench.fontData = TextCore::ReadSystemFont("DejaVuSans.ttf");
    Scripting::InstallRuntimeHooks();
    ScriptRuntime::InitializeDomain("Rich text atlas benchmark");
    RegisterTextCoreInternalCalls();
    NovaManager* manager = NewObject<NovaManager>();
    dynamic_array<core::string> assemblies(kMemTempAlloc);
    assemblies.push_back(core::string("NuvroEngine.CoreModule.dll", kMemString));
    assemblies.push_back(core::string("NuvroEngine.TextCoreModule.dll", kMemString));
    dynamic_array<int32_t> flags(kMemTempAlloc);
    // The flags run parallel to the assemblies: the first flag goes with the first name, the
    // second with the second, so the two arrays must stay equally long.
    flags.push_back(0);
    flags.push_back(2);
    manager->SetAssemblies(assemblies, flags);
    manager->OpenAssemblies();
    s_Bench.world = std::make_unique<RichText::FakeRichAssetWorld>();
    // Done after the fake world is made, so that no calls object set up to this point is still the
    // current one when Current() is used below.
    NuvroEngine::TextCore::LowLevel::FontEngineCalls::SetCurrent(nullptr);

    TextRendering::Font* font = NewObject<TextRendering::Font>();
    font->GetFaceSource().fontData = s_Bench.fontData;
    // Allocates the script object alone; the next line links it to the native font. The asset
    // refers to this wrapper, and the engine reaches the font data through the link.
    Ref<NuvroEngine::Font> fontWrapper(static_cast<NuvroEngine::Font*>(ScriptRuntime::AllocateObject(ScriptRuntime::ClassOf<NuvroEngine::Font>())));
    Scripting::ConnectScriptingWrapper(fontWrapper.Get(), font);
    s_Bench.atlas = NewObject<Texture2D>();
    // Alpha8 stores one byte a pixel, the same layout that the raster-mode loop converts its
    // bitmaps to.
    s_Bench.atlas->InitializeStorage(kAtlasSide, kAtlasSide, kTexFormatAlpha8, 0, 1, 1);
    Ref<NuvroEngine::Texture2D> texture = s_Bench.world->MakeWrapper<NuvroEngine::Texture2D>("Atlas");
    Scripting::ConnectScriptingWrapper(texture.Get(), s_Bench.atlas);
    // The fake world keeps its own record of a texture's size, which has to agree with the real
    // storage made above.
    s_Bench.world->textureStates[texture.Get()] = RichText::FakeRichAssetWorld::TextureState{kAtlasSide, kAtlasSide, true, 0};

    Ref<RichFontAsset> asset = s_Bench.world->Make<RichFontAsset>("DejaVu Sans");
    asset->m_Version = System::String::New(RichFontAsset::kVersion);
    // The benchmark adds characters to an existing asset, which calls for the dynamic mode.
    asset->m_AtlasFillMode = RichText::kAtlasDynamic;
    asset->m_SourceFont = fontWrapper;
    asset->m_FaceInfo.m_PointSize = kPointSize;
    asset->m_AtlasWidth = kAtlasSide;
    asset->m_AtlasHeight = kAtlasSide;
    asset->m_AtlasPadding = 1;
    asset->m_RasterMode = 4122;
    asset->m_AtlasTextures = ScriptRuntime::NewArray<Ref<NuvroEngine::Texture2D>>(1);
    (*asset->m_AtlasTextures)[0] = texture;
    // Reset clears both lists, so they must exist before the first pass. They can stay empty here
    // because Reset adds the vacant rectangle itself.
    asset->m_VacantRects = ScriptRuntime::New<RichFontAsset::RectList>();
    asset->m_OccupiedRects = ScriptRuntime::New<RichFontAsset::RectList>();
    s_Bench.asset = asset;
    // The first 500 code points from '!' on that the face holds.
    NuvroEngine::TextCore::LowLevel::FontEngineCalls& engine = NuvroEngine::TextCore::LowLevel::FontEngineCalls::Current();
    // Makes this font the engine's loaded face, which the GetGlyphIndex calls below then ask.
    engine.LoadFontFace(fontWrapper, kPointSize);
    // Glyph index 0 means the face lacks the character. The search ends at 500 hits or at 0x3000;
    // with fewer hits the request would be shorter and the check after the atlas benchmark would
    // report an error.
    for (uint32_t code = 0x21; s_Bench.codes.size() < size_t(kCharacterCount) && code < 0x3000; ++code)
        if (engine.GetGlyphIndex(code) != 0)
            s_Bench.codes.push_back(code);
    // The same codes as a script array, the form AddCharactersToAtlas takes; BareFace reads them
    // from the vector.
    s_Bench.request = ScriptRuntime::NewArray<uint32_t>(int32_t(s_Bench.codes.size()));
    std::copy(s_Bench.codes.begin(), s_Bench.codes.end(), s_Bench.request->begin());

    RegisterAlternatingRounds({
        {"BM_RichAddCharactersToAtlas", &BM_RichAddCharactersToAtlas},
        {"BM_BareFreeTypeRasterMode", &BM_BareFreeTypeRasterMode},
        {"BM_BareFreeTypeLoadAndRender", &BM_BareFreeTypeLoadAndRender},
    });
    // The result is kept rather than returned at once, so that the teardown below still runs.
    const int result = RunBenchmarks(argc, argv, [](const PairReporter& reporter) {
        std::printf("\nrich-text dynamic atlas beside bare FreeType (time per pass; ratio = ours / theirs)\n");
        reporter.PrintPair("BM_RichAddCharactersToAtlas", "BM_BareFreeTypeRasterMode");
        reporter.PrintPair("BM_RichAddCharactersToAtlas", "BM_BareFreeTypeLoadAndRender");
    });

    // From here on the order matters. Script references go first, while the runtime is still up;
    // those in the global s_Bench would otherwise be released only after main, when the runtime is
    // gone.
    s_Bench.asset = nullptr;
    s_Bench.request = nullptr;
    // Cuts the native objects' links to their wrappers before the wrappers are let go, so that
    // neither object is left pointing at a dropped one.
    s_Bench.atlas->SetScriptWrapper(nullptr);
    font->SetScriptWrapper(nullptr);
    texture = nullptr;
    asset = nullptr;
    fontWrapper = nullptr;
    // Goes after the local and global references to the objects it made.
    s_Bench.world.reset();
    NuvroEngine::TextCore::LowLevel::FontEngine::ReleaseSharedArrays();
    // The native objects are destroyed while the script runtime, the font engine and the graphics
    // device are still in place.
    Object::DestroyPersistentAware(s_Bench.atlas);
    Object::DestroyPersistentAware(font);
    Object::DestroyPersistentAware(manager);
    ScriptRuntime::Shutdown();
    Scripting::RemoveRuntimeHooks();
    TextCore::FontEngine::ShutdownFontEngine();
    // Uninstalls the device before the local object it points to goes out of scope.
    SetGfxDevice(nullptr);
    Texture::CleanupClass();
    ResetGfxDeviceServices();
    return result;
}
