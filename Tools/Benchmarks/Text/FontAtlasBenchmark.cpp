// Dynamic font atlas rebuild, beside its anchor from the same run:
//   one rebuild of a DejaVu Sans dynamic font's atlas (size 16, rendering mode 0) followed
//   by the request of 500 different characters, each rasterised, packed and written into
//   the 8-bit atlas, and the atlas applied;
//   vs bare FreeType loading and rendering the same 500 glyphs of the same face at the
//   same size in the same mode (no hinting, 8-bit grey).
// After the usual table, a summary prints the pair's times and their ratio.

#include <benchmark/benchmark.h>

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstdio>
#include <fstream>
#include <iterator>
#include <vector>

#include "Modules/TextRendering/Font.h"
#include "Modules/TextRendering/FontEngine.h"
#include "Runtime/BaseClasses/CoreTypeRegistration.h"
#include "Runtime/GfxDevice/GfxDeviceServices.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/NullGfxDevice.h"
#include "Runtime/Graphics/GraphicsFormat.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Tools/Benchmarks/Common/PairReporter.h"

namespace
{
constexpr const char* kFontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr int kGlyphCount = 500;
constexpr int kFontSize = 16;

std::vector<uint8_t> s_FontData;
// The first 500 codes from '!' up that the face has a glyph for.
std::vector<uint16_t> s_Codes;

bool LoadFontData()
{
    std::ifstream file(kFontPath, std::ios::binary);
    s_FontData.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    return !s_FontData.empty();
}

void BM_FontAtlasRebuild(benchmark::State& state)
{
    TextRendering::Font* font = NewObject<TextRendering::Font>();
    font->ResetToDefaults();
    font->SetName("Benchmark");
    font->m_ConvertCase = TextRendering::kFontDynamic;
    font->m_FontSize = kFontSize;
    font->GetFaceSource().fontData = s_FontData;
    font->GetFaceSource().names = {"DejaVu Sans"};
    Texture2D* atlas = NewObject<Texture2D>();
    font->m_Texture = PPtr<Texture>(atlas);
    font->OnLoaded(1);
    // The first request grows the atlas to its size for these glyphs; every rebuild after
    // it starts from that size.
    if (!font->RequestCharacters(s_Codes.data(), kGlyphCount, 0, 0, nullptr, 0, 1.0f) || font->m_CharacterRects.size() != size_t(kGlyphCount))
        state.SkipWithError("the glyphs did not enter the atlas");
    for (auto _ : state)
    {
        font->RebuildAtlas();
        font->RequestCharacters(s_Codes.data(), kGlyphCount, 0, 0, nullptr, 0, 1.0f);
        benchmark::DoNotOptimize(font->m_CharacterRects.data());
    }
    if (font->m_CharacterRects.size() != size_t(kGlyphCount))
        state.SkipWithError("a rebuild lost glyphs");
    state.SetItemsProcessed(state.iterations() * kGlyphCount);
    Object::DestroyPersistentAware(font);
    Object::DestroyPersistentAware(atlas);
}

void BM_BareFreeTypeRender(benchmark::State& state)
{
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    if (FT_Init_FreeType(&library) != 0 ||
        FT_New_Memory_Face(library, s_FontData.data(), static_cast<FT_Long>(s_FontData.size()), 0, &face) != 0)
    {
        state.SkipWithError("FreeType could not open the face");
        return;
    }
    for (auto _ : state)
    {
        FT_Set_Char_Size(face, 0, kFontSize * 64, 72, 72);
        for (uint16_t code : s_Codes)
        {
            FT_Load_Glyph(face, FT_Get_Char_Index(face, code), FT_LOAD_NO_HINTING);
            FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL);
            benchmark::DoNotOptimize(face->glyph->bitmap.buffer);
        }
    }
    state.SetItemsProcessed(state.iterations() * kGlyphCount);
    FT_Done_Face(face);
    FT_Done_FreeType(library);
}

bool ChooseCodes()
{
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    if (FT_Init_FreeType(&library) != 0 ||
        FT_New_Memory_Face(library, s_FontData.data(), static_cast<FT_Long>(s_FontData.size()), 0, &face) != 0)
        return false;
    for (uint32_t code = 33; code < 0xFFFF && s_Codes.size() < size_t(kGlyphCount); ++code)
        if (FT_Get_Char_Index(face, code) != 0)
            s_Codes.push_back(static_cast<uint16_t>(code));
    FT_Done_Face(face);
    FT_Done_FreeType(library);
    return s_Codes.size() == size_t(kGlyphCount);
}
} // namespace

int main(int argc, char** argv)
{
    if (!LoadFontData() || !ChooseCodes())
    {
        std::fprintf(stderr, "%s is missing or has fewer than %d glyphs\n", kFontPath, kGlyphCount);
        return 1;
    }
    InitializeObjectModel();
    RegisterCoreClasses();
    RegisterTextureClass();
    RegisterTexture2DClass();
    TextRendering::RegisterFontClass();
    GetTypeRegistry()->AssignRuntimeTypeIndices();
    Texture::InitializeClass();
    ResetGraphicsCaps();
    GetGraphicsCaps().maxTextureSize = 4096;
    InstallGraphicsFormatServices(GetGfxDeviceServices());
    NullGfxDevice device;
    SetGfxDevice(&device);
    TextRendering::StartFontEngine();

    RegisterAlternatingRounds({{"Engine/FontAtlasRebuild500", &BM_FontAtlasRebuild}, {"FreeType/LoadAndRender500", &BM_BareFreeTypeRender}});
    const int result = RunBenchmarks(argc, argv, [&](const PairReporter& reporter) {
        PairReporter::PrintPairHeading();
        reporter.PrintPair("Engine/FontAtlasRebuild500", "FreeType/LoadAndRender500");
    });

    TextRendering::StopFontEngine();
    SetGfxDevice(nullptr);
    Texture::CleanupClass();
    ResetGfxDeviceServices();
    CleanupObjectModel();
    return result;
}
