// Text throughput, each figure beside its anchor from the same run:
//   a best-fit Populate (sizes 10 .. 40) of a 10,000-character wrapped text, vs one layout
//   run of it (best fit costs at most log2(range) + 2 runs);
//   a text generation cache hit on the last of 1,000 entries, vs a plain search comparing
//   the same 1,000 texts;
//   packing 1,000 glyph rectangles by maximal free rectangles, vs a shelf packer and vs
//   the same method taken step by step (erasing and pruning pair by pair, same lists);
//   the upsampled distance-field writer at 32 times (padding 5) and the anti-aliased writer
//   on a 64 x 64 glyph, vs a naive loop taking every output pixel's distance to every
//   source pixel (for the upsampled writer the naive loop runs at 4 times: at 32 times it
//   would take minutes).
// After the usual table, a summary prints each pair's times and their ratio (for the pairs
// run in alternating rounds, the medians of their rounds).

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "Modules/TextCore/DistanceFieldWriters.h"
#include "Modules/TextCore/GlyphPacker.h"
#include "Modules/TextCore/GlyphPackerReference.h"
#include "Modules/TextRendering/Font.h"
#include "Modules/TextRendering/TextGenerationCache.h"
#include "Modules/TextRendering/TextGenerator.h"
#include "Modules/TextRendering/TextLayout.h"
#include "Modules/TextRendering/TextLayoutTestSupport.h"
#include "Tools/Benchmarks/ObjectModel/BenchmarkObjectModel.h"
#include "Tools/Benchmarks/Common/PairReporter.h"

namespace
{
TextRendering::Font* s_Font = nullptr;

std::vector<uint16_t> LongText()
{
    std::string text;
    while (text.size() < 10000)
        text += "Some words of the long text AV ";
    text.resize(10000);
    return TextRendering::ToUtf16(text);
}

void BM_BestFitPopulate(benchmark::State& state)
{
    const std::vector<uint16_t> text = LongText();
    TextRendering::TextGenerationSettings settings;
    settings.text = text.data();
    settings.length = int32_t(text.size());
    settings.font = s_Font;
    settings.extents = Vector2f(800.0f, 2000.0f);
    settings.bestFit = true;
    settings.bestFitMinSize = 10;
    settings.bestFitMaxSize = 40;
    settings.fontSize = 40;
    TextRendering::TextGenerator generator;
    uint32_t errors = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(generator.Populate(settings, errors));
}

void BM_OneLayoutRun(benchmark::State& state)
{
    const std::vector<uint16_t> text = LongText();
    TextRendering::TextLayoutSettings settings;
    settings.text = text.data();
    settings.length = int32_t(text.size());
    settings.font = s_Font;
    settings.wrapWidth = 800.0f;
    settings.heightLimit = 2000.0f;
    std::vector<TextRendering::TextLayoutVertex> vertices;
    for (auto _ : state)
    {
        TextRendering::TextLayoutState layout(settings, vertices);
        layout.Prepare();
        benchmark::DoNotOptimize(layout.Layout());
    }
}

constexpr int kCacheEntries = 1000;

std::vector<std::vector<uint16_t>> CacheTexts()
{
    std::vector<std::vector<uint16_t>> texts;
    for (int i = 0; i < kCacheEntries; ++i)
        texts.push_back(TextRendering::ToUtf16("Label number " + std::to_string(i)));
    return texts;
}

void BM_CacheHitAfterThousandEntries(benchmark::State& state)
{
    const std::vector<std::vector<uint16_t>> texts = CacheTexts();
    TextRendering::TextGenerationRequest request;
    request.font = s_Font;
    for (const std::vector<uint16_t>& text : texts)
    {
        request.text = text.data();
        request.length = int32_t(text.size());
        TextRendering::GetTextGenerator(request);
    }
    request.text = texts.back().data();
    request.length = int32_t(texts.back().size());
    for (auto _ : state)
        benchmark::DoNotOptimize(TextRendering::GetTextGenerator(request));
    TextRendering::ClearTextGenerationCache();
}
BENCHMARK(BM_CacheHitAfterThousandEntries);

void BM_PlainTextSearch(benchmark::State& state)
{
    const std::vector<std::vector<uint16_t>> texts = CacheTexts();
    const std::vector<uint16_t> wanted = texts.back();
    for (auto _ : state)
    {
        size_t found = 0;
        for (size_t i = 0; i < texts.size(); ++i)
            if (texts[i].size() == wanted.size() && std::memcmp(texts[i].data(), wanted.data(), wanted.size() * 2) == 0)
            {
                found = i;
                break;
            }
        benchmark::DoNotOptimize(found);
    }
}
BENCHMARK(BM_PlainTextSearch);

constexpr int kPackedGlyphs = 1000;

void BM_PackThousandGlyphs(benchmark::State& state)
{
    for (auto _ : state)
    {
        std::vector<TextCore::GlyphRect> freeRects{{0, 0, 1024, 1024}}, usedRects;
        for (int i = 0; i < kPackedGlyphs; ++i)
        {
            TextCore::GlyphMarshallingStruct glyph;
            glyph.glyphRect = TextCore::GlyphRect{0, 0, 8 + i % 17, 10 + i % 13};
            TextCore::PackGlyph(glyph, 2, TextCore::kGlyphPackingBestShortSideFit, TextCore::kGlyphRenderAntialiasedHinted, 1024, 1024, freeRects, usedRects);
        }
        benchmark::DoNotOptimize(usedRects.data());
    }
}

// The same placements by the maximal-rectangles method taken step by step (the packer
// tests' reference split and prune). It leaves the same lists as the packer.
void StepByStepPlace(std::vector<TextCore::GlyphRect>& freeRects, std::vector<TextCore::GlyphRect>& usedRects, int32_t w, int32_t h)
{
    using TextCore::GlyphRect;
    GlyphRect best{0, 0, 0, 0};
    int32_t bestShort = INT32_MAX, bestLong = INT32_MAX;
    for (const GlyphRect& f : freeRects)
        if (f.width >= w && f.height >= h)
        {
            const int32_t shortSide = std::min(f.width - w, f.height - h), longSide = std::max(f.width - w, f.height - h);
            if (shortSide < bestShort || (shortSide == bestShort && longSide < bestLong))
            {
                best = GlyphRect{f.x, f.y, w, h};
                bestShort = shortSide;
                bestLong = longSide;
            }
        }
    if (best.height == 0)
        return;
    TextCore::StepByStepSplitAndPrune(freeRects, best);
    usedRects.push_back(best);
}

void BM_StepByStepPackThousandGlyphs(benchmark::State& state)
{
    for (auto _ : state)
    {
        std::vector<TextCore::GlyphRect> freeRects{{0, 0, 1024, 1024}}, usedRects;
        for (int i = 0; i < kPackedGlyphs; ++i)
            StepByStepPlace(freeRects, usedRects, 8 + i % 17 + 4, 10 + i % 13 + 4);
        benchmark::DoNotOptimize(usedRects.data());
    }
}
BENCHMARK(BM_StepByStepPackThousandGlyphs)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_ShelfPackThousandGlyphs(benchmark::State& state)
{
    for (auto _ : state)
    {
        int32_t x = 0, y = 0, shelf = 0;
        std::vector<TextCore::GlyphRect> used;
        for (int i = 0; i < kPackedGlyphs; ++i)
        {
            const int32_t w = 12 + i % 17, h = 14 + i % 13;
            if (x + w > 1024)
            {
                x = 0;
                y += shelf;
                shelf = 0;
            }
            used.push_back(TextCore::GlyphRect{x, y, w, h});
            x += w;
            shelf = std::max(shelf, h);
        }
        benchmark::DoNotOptimize(used.data());
    }
}

constexpr int kGlyphSide = 64;
constexpr int kFieldPadding = 5;

// A ring: the kind of outline a glyph has, with inside and outside on both sides.
std::vector<uint8_t> RingBitmap(int side, bool binary)
{
    std::vector<uint8_t> bitmap(size_t(side) * size_t(side), 0);
    const float centre = float(side) / 2.0f;
    for (int r = 0; r < side; ++r)
        for (int c = 0; c < side; ++c)
        {
            const float d = std::hypot(float(r) + 0.5f - centre, float(c) + 0.5f - centre);
            const float coverage = std::fmin(std::fmax(std::fmin(d - 0.3f * float(side), 0.45f * float(side) - d) + 0.5f, 0.0f), 1.0f);
            bitmap[size_t(r) * size_t(side) + size_t(c)] = binary ? uint8_t(coverage > 0.5f) : uint8_t(coverage * 255.0f);
        }
    return bitmap;
}

void BM_UpsampledFieldX32(benchmark::State& state)
{
    const std::vector<uint8_t> source = RingBitmap(kGlyphSide * 32, true);
    std::vector<uint8_t> atlas(128 * 128, 0);
    TextCore::AtlasImage image{atlas.data(), 128, 128};
    for (auto _ : state)
        TextCore::WriteUpsampledDistanceField(image, TextCore::GlyphRect{8, 8, kGlyphSide, kGlyphSide}, kFieldPadding, source.data(), kGlyphSide * 32,
                                              kGlyphSide * 32, 32);
    benchmark::DoNotOptimize(atlas.data());
}
BENCHMARK(BM_UpsampledFieldX32)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_AntialiasedField(benchmark::State& state)
{
    const std::vector<uint8_t> source = RingBitmap(kGlyphSide, false);
    std::vector<uint8_t> atlas(128 * 128, 0);
    TextCore::AtlasImage image{atlas.data(), 128, 128};
    for (auto _ : state)
        TextCore::WriteAntialiasedDistanceField(image, TextCore::GlyphRect{8, 8, kGlyphSide, kGlyphSide}, kFieldPadding, source.data(), kGlyphSide,
                                                kGlyphSide);
    benchmark::DoNotOptimize(atlas.data());
}
BENCHMARK(BM_AntialiasedField)->Unit(benchmark::kMillisecond);

// Every output pixel of the padded block against every source pixel of the glyph.
void BM_NaiveDistanceLoop(benchmark::State& state)
{
    const int sampling = int(state.range(0));
    const int side = kGlyphSide * sampling;
    const std::vector<uint8_t> source = RingBitmap(side, true);
    std::vector<uint8_t> block(size_t(kGlyphSide + 2 * kFieldPadding) * size_t(kGlyphSide + 2 * kFieldPadding), 0);
    for (auto _ : state)
    {
        for (int i = -kFieldPadding; i < kGlyphSide + kFieldPadding; ++i)
            for (int j = -kFieldPadding; j < kGlyphSide + kFieldPadding; ++j)
            {
                const float cy = float(sampling) * (float(i) + 0.5f), cx = float(sampling) * (float(j) + 0.5f);
                float nearest = FLT_MAX;
                for (int k = 0; k < side; ++k)
                    for (int l = 0; l < side; ++l)
                        if (source[size_t(k) * size_t(side) + size_t(l)] != 0)
                            nearest = std::fmin(nearest, (cy - float(k)) * (cy - float(k)) + (cx - float(l)) * (cx - float(l)));
                block[size_t(i + kFieldPadding) * size_t(kGlyphSide + 2 * kFieldPadding) + size_t(j + kFieldPadding)] = uint8_t(std::fmin(std::sqrt(nearest), 255.0f));
            }
        benchmark::DoNotOptimize(block.data());
    }
}
BENCHMARK(BM_NaiveDistanceLoop)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NaiveDistanceLoop)->Arg(4)->Unit(benchmark::kMillisecond)->Iterations(1);

void RegisterTextClasses()
{
    TextRendering::RegisterFontClass();
}
} // namespace

int main(int argc, char** argv)
{
    BenchmarkObjectModel objectModel(&RegisterTextClasses);
    s_Font = NewObject<TextRendering::Font>();
    TextRendering::FillFixedTestFont(*s_Font);

    // The pairs whose sides see the load of the moment run in turns.
    RegisterAlternatingRounds({
        {"BM_BestFitPopulate", &BM_BestFitPopulate},
        {"BM_OneLayoutRun", &BM_OneLayoutRun},
        {"BM_PackThousandGlyphs", &BM_PackThousandGlyphs},
        {"BM_ShelfPackThousandGlyphs", &BM_ShelfPackThousandGlyphs},
    });
    const int result = RunBenchmarks(argc, argv, [&](const PairReporter& reporter) {
        std::printf("\nours beside the anchor (time per pass; ratio = ours / theirs)\n");
        reporter.PrintPair("BM_BestFitPopulate", "BM_OneLayoutRun");
        reporter.PrintPair("BM_CacheHitAfterThousandEntries", "BM_PlainTextSearch");
        reporter.PrintPair("BM_PackThousandGlyphs", "BM_ShelfPackThousandGlyphs");
        reporter.PrintPair("BM_PackThousandGlyphs", "BM_StepByStepPackThousandGlyphs/iterations:2");
        reporter.PrintPair("BM_UpsampledFieldX32/iterations:1", "BM_NaiveDistanceLoop/4/iterations:1");
        reporter.PrintPair("BM_AntialiasedField", "BM_NaiveDistanceLoop/1");
    });

    Object::DestroyPersistentAware(s_Font);
    return result;
}
