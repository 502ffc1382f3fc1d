// The text component's character preparation and layout pass beside simpler work:
//   the layout pass of a 2,000-character text wrapped in a 400-unit rectangle (prepared
//   once)                                      vs preparing the same text alone
//   the auto-size chain of ten characters that fit only below 22.3 between 10 and 40
//   (13 passes)                                vs 13 single passes at the chain's sizes
//   preparing 2,000 characters over the font and two fallback fonts (3 materials)
//                                              vs a bare FindCharacter loop over the
//                                                same codes in the same fonts
// Each pair runs in alternating rounds and stands for the median of its rounds.

#include <benchmark/benchmark.h>

#include "Tools/Benchmarks/Common/PairReporter.h"

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "ScriptApi/CoreModule/FakeCoreCalls.h"
#include "ScriptApi/RichText/FakeRichAssetWorld.h"
#include "ScriptApi/RichText/Fonts/RichFontAssetSearch.h"
#include "ScriptApi/RichText/Fonts/RichTextSettings.h"
#include "ScriptApi/RichText/RichTextBase.h"

namespace RichText
{
// A component that prepares its characters as the drawing components do; it is on no
// canvas and has no meshes of its own, so marks and uploads go nowhere.
class BenchmarkPreparedText : public RichTextBase
{
public:
    void FlagVerticesDirty() override {}
    void FlagLayoutDirty() override {}
    void FlagMaterialDirty() override {}
    int32_t SizeCharacterStorage(ScriptRuntime::Ref<ParsingBuffer> buffer) override { return PrepareCharacters(std::move(buffer)); }
    void BuildTextMesh() override
    {
        ++passes;
        RichTextBase::BuildTextMesh();
    }
    int32_t passes = 0;
};
} // namespace RichText

NUVRO_SCRIPT_CLASS(RichText::BenchmarkPreparedText, RichText::RichTextBase, "Benchmarks.dll", "RichText.Benchmarks", "BenchmarkPreparedText") {}

namespace
{
template<typename T>
using Ref = ScriptRuntime::Ref<T>;

constexpr int kWrappedCharacters = 2000;
const float kChainSizes[] = {40.0f, 25.0f, 17.5f, 21.25f, 23.15f, 22.2f, 22.7f, 22.45f, 22.35f, 22.3f, 22.25f, 22.3f, 22.25f};

struct GeometryBench
{
    std::unique_ptr<RichText::FakeRichAssetWorld> world;
    std::vector<std::string> meshCalls;
    Ref<RichText::RichFontAsset> font;
    Ref<RichText::RichFontAsset> fallback;
    Ref<RichText::RichFontAsset> greek;
    Ref<RichText::BenchmarkPreparedText> wrapped;
    Ref<RichText::BenchmarkPreparedText> chain;
    Ref<RichText::BenchmarkPreparedText> single;
    Ref<RichText::BenchmarkPreparedText> materials;
    std::vector<uint32_t> codes;
    int32_t chainPasses = 0;
};

Ref<RichText::RichFontAsset> MakeFont(RichText::FakeRichAssetWorld& world, const std::string& name, uint32_t first, uint32_t last)
{
    auto font = world.Make<RichText::RichFontAsset>(name);
    font->m_Version = System::String::New(RichText::RichFontAsset::kVersion);
    font->m_AtlasWidth = 256;
    font->m_AtlasHeight = 256;
    font->m_Material = world.Make<NuvroEngine::Material>(name + " Material");
    font->m_FallbackFonts = ScriptRuntime::New<RichText::RichFontAsset::FontList>();
    for (uint32_t code = first; code <= last; ++code)
    {
        auto glyph = ScriptRuntime::New<NuvroEngine::TextCore::Glyph>();
        glyph->ctor(code, {10, 10, 0, 8, 10}, {0, 0, 10, 10}, 1.0f, 0);
        font->m_GlyphTable->Add(glyph);
        font->m_CharacterTable->Add(ScriptRuntime::New<RichText::RichCharacterEntry>(code, code));
    }
    NuvroEngine::TextCore::FaceInfo face{};
    face.m_PointSize = 10;
    face.m_Numbers[RichText::kFaceScale] = 1.0f;
    face.m_Numbers[RichText::kFaceLineHeight] = 10.0f;
    face.m_Numbers[RichText::kFaceAscentLine] = 8.0f;
    face.m_Numbers[RichText::kFaceDescentLine] = -2.0f;
    font->m_FaceInfo = face;
    font->LoadDefinition();
    return font;
}

Ref<RichText::BenchmarkPreparedText> MakeText(GeometryBench& bench, const char* name, const std::u16string& source, float width, float height)
{
    auto text = bench.world->Make<RichText::BenchmarkPreparedText>(name);
    text->set_font(bench.font);
    text->set_fontSharedMaterial(bench.font->m_Material);
    text->set_isOrthographic(true);
    text->set_fontSize(10.0f);
    text->set_rectSize(NuvroEngine::Vector2{width, height});
    text->marginWidth = width;
    text->m_marginHeight = height;
    text->set_text(System::String::NewUtf16(source));
    text->ConvertInputText();
    return text;
}

GeometryBench& Bench()
{
    static GeometryBench* bench = [] {
        ScriptRuntime::InitializeDomain("Rich text geometry benchmark");
        auto* made = new GeometryBench;
        made->world = std::make_unique<RichText::FakeRichAssetWorld>();
        RichText::FakeRichAssetWorld& world = *made->world;
        NuvroEngine::AddRecordingMeshCalls(world.fakes, &made->meshCalls);
        auto settings = world.Make<RichText::RichTextSettings>("Settings");
        world.resources[RichText::RichTextSettings::kResourcePath] = Ref<ScriptRuntime::Object>(settings.Get());
        made->font = MakeFont(world, "Mono", 32, 126);
        made->fallback = MakeFont(world, "Accents", 0xC0, 0xFF);
        made->font->m_FallbackFonts->Add(made->fallback);

        std::u16string words;
        for (int i = 0; static_cast<int>(words.size()) < kWrappedCharacters; ++i)
            words += (i % 7 == 6) ? u' ' : static_cast<char16_t>(u'a' + i % 26);
        words.resize(kWrappedCharacters);
        made->wrapped = MakeText(*made, "Wrapped", words, 400.0f, 1.0e6f);
        made->wrapped->set_enableWordWrapping(true);

        made->chain = MakeText(*made, "Chain", u"abcdefghij", 222.7f, 100.0f);
        made->chain->set_fontSize(40.0f);
        made->chain->set_enableAutoSizing(true);
        made->chain->set_fontSizeMin(10.0f);
        made->chain->set_fontSizeMax(40.0f);
        made->single = MakeText(*made, "Single", u"abcdefghij", 222.7f, 100.0f);

        // Three materials: the font's and those of two fallbacks (accented and Greek letters).
        made->greek = MakeFont(world, "Greek", 0x391, 0x3A9);
        made->font->m_FallbackFonts->Add(made->greek);
        std::u16string mixed;
        for (int i = 0; static_cast<int>(mixed.size()) < kWrappedCharacters; ++i)
            mixed += i % 9 == 4 ? static_cast<char16_t>(0xC0 + i % 60) : i % 13 == 7 ? static_cast<char16_t>(0x391 + i % 24) : static_cast<char16_t>(u'a' + i % 26);
        made->materials = MakeText(*made, "Materials", mixed, 400.0f, 1.0e6f);
        for (char16_t c : mixed)
            made->codes.push_back(c);
        return made;
    }();
    return *bench;
}

void BM_RichBuildTextGeometry(benchmark::State& state)
{
    GeometryBench& bench = Bench();
    for (auto _ : state)
    {
        bench.wrapped->RichTextBase::BuildTextMesh();
        benchmark::DoNotOptimize(bench.wrapped->textInfo()->lineCount);
    }
}

void BM_RichPrepareWrappedText(benchmark::State& state)
{
    GeometryBench& bench = Bench();
    for (auto _ : state)
        benchmark::DoNotOptimize(bench.wrapped->PrepareCharacters(bench.wrapped->parsingBuffer()));
}

void BM_RichAutoSizeChain(benchmark::State& state)
{
    GeometryBench& bench = Bench();
    for (auto _ : state)
    {
        bench.chain->passes = 0;
        bench.chain->set_fontSize(40.0f);
        bench.chain->RegenerateLayout();
        benchmark::DoNotOptimize(bench.chain->fontSize());
    }
    bench.chainPasses = bench.chain->passes;
}

void BM_RichThirteenSinglePasses(benchmark::State& state)
{
    GeometryBench& bench = Bench();
    for (auto _ : state)
    {
        for (const float size : kChainSizes)
        {
            bench.single->m_fontSize = size;
            bench.single->RegenerateLayout();
        }
        benchmark::DoNotOptimize(bench.single->textInfo()->characterCount);
    }
}

void BM_RichPrepareThreeMaterials(benchmark::State& state)
{
    GeometryBench& bench = Bench();
    for (auto _ : state)
        benchmark::DoNotOptimize(bench.materials->PrepareCharacters(bench.materials->parsingBuffer()));
}

// The same codes looked up in the font and else in its fallbacks.
void BM_BareFindCharacterLoop(benchmark::State& state)
{
    GeometryBench& bench = Bench();
    for (auto _ : state)
    {
        int32_t found = 0;
        for (uint32_t code : bench.codes)
        {
            bool alternative = false;
            Ref<RichText::RichFontAsset> in;
            Ref<RichText::RichCharacterEntry> entry = RichText::RichFontAssetSearch::FindCharacter(code, bench.font, false, 0, 400, &alternative, &in);
            if (entry.Get() == nullptr)
                entry = RichText::RichFontAssetSearch::FindCharacterInList(code, bench.font->m_FallbackFonts, true, 0, 400, &alternative, &in);
            found += entry.Get() != nullptr ? 1 : 0;
        }
        benchmark::DoNotOptimize(found);
    }
}
} // namespace

int main(int argc, char** argv)
{
    Bench();
    RegisterAlternatingRounds({
        {"BM_RichBuildTextGeometry", &BM_RichBuildTextGeometry},
        {"BM_RichPrepareWrappedText", &BM_RichPrepareWrappedText},
        {"BM_RichAutoSizeChain", &BM_RichAutoSizeChain},
        {"BM_RichThirteenSinglePasses", &BM_RichThirteenSinglePasses},
        {"BM_RichPrepareThreeMaterials", &BM_RichPrepareThreeMaterials},
        {"BM_BareFindCharacterLoop", &BM_BareFindCharacterLoop},
    });
    return RunBenchmarks(argc, argv, [](const PairReporter& reporter) {
        std::printf("\npreparation and layout beside simpler work (time per pass; ratio = first / second)\n");
        reporter.PrintPair("BM_RichBuildTextGeometry", "BM_RichPrepareWrappedText");
        reporter.PrintPair("BM_RichAutoSizeChain", "BM_RichThirteenSinglePasses");
        reporter.PrintPair("BM_RichPrepareThreeMaterials", "BM_BareFindCharacterLoop");
        GeometryBench& bench = Bench();
        std::printf("auto-size chain: %d passes, final size %.2f; wrapped text: %d lines; three-material text: %d materials\n", bench.chainPasses,
                    bench.chain->fontSize(), bench.wrapped->textInfo()->lineCount, bench.materials->textInfo()->materialCount);
    });
}
