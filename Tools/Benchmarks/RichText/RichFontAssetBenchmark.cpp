// The rich-text font asset's lookups beside plain hash maps, on the scripted engine:
//   LoadDefinition of 10,000 characters        vs filling std::unordered_map with the same
//                                                 glyphs and characters
//   FindCharacter through a chain of 8 fallbacks vs one std::unordered_map look-up per asset
// LoadDefinition rebuilds the glyph, character and pair lookups from the stored tables and
// adds the control characters; the search empties its visited set and asks each asset's
// lookup in turn. Each pair runs in alternating rounds and stands for the median of its rounds.

#include <benchmark/benchmark.h>

#include "Tools/Benchmarks/Common/PairReporter.h"

#include <cstdint>
#include <cstdio>
#include <memory>
#include <unordered_map>
#include <vector>

#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "ScriptApi/RichText/FakeRichAssetWorld.h"
#include "ScriptApi/RichText/Fonts/RichFontAsset.h"
#include "ScriptApi/RichText/Fonts/RichFontAssetSearch.h"

namespace
{
using RichText::RichCharacterEntry;
using RichText::RichFontAsset;
using ScriptRuntime::New;
using ScriptRuntime::Ref;

constexpr int kCharacterCount = 10000;
constexpr int kChainLength = 8;

// The state the four benchmarks share. chainMaps[i] holds the same character codes as chain[i], so
// both searches miss and hit at the same step.
struct FontBench
{
    std::unique_ptr<RichText::FakeRichAssetWorld> world;
    Ref<RichFontAsset> large;
    std::vector<Ref<RichFontAsset>> chain;
    std::vector<std::unordered_map<uint32_t, const void*>> chainMaps;
};

// Fills just the stored tables with count consecutive characters; a caller that wants to look
// characters up must run LoadDefinition afterwards. Glyph indices start at 1 and pair off with the
// codes: firstCode 0x100 with a count of 64 gives the codes 0x100 to 0x13F on glyphs 1 to 64.
Ref<RichFontAsset> MakeFont(RichText::FakeRichAssetWorld& world, uint32_t firstCode, int count)
{
    Ref<RichFontAsset> font = world.Make<RichFontAsset>("Bench font");
    font->m_Version = System::String::New(RichFontAsset::kVersion);
    for (int i = 0; i < count; ++i)
    {
        Ref<NuvroEngine::TextCore::Glyph> glyph = New<NuvroEngine::TextCore::Glyph>();
        glyph->ctor(uint32_t(i + 1), {8, 8, 0, 7, 9}, {0, 0, 8, 8}, 1.0f, 0);
        font->m_GlyphTable->Add(glyph);
        font->m_CharacterTable->Add(New<RichCharacterEntry>(firstCode + uint32_t(i), uint32_t(i + 1)));
    }
    return font;
}

// Builds the fonts on the first call and returns the same object from then on. It is never
// deleted, so its script references are not released during static destruction.
FontBench& Bench()
{
    static FontBench* bench = [] {
        // The script domain must be up before the world and the fonts are made, since they are
        // script objects.
        ScriptRuntime::InitializeDomain("Rich text font asset benchmark");
        auto* made = new FontBench;
        made->world = std::make_unique<RichText::FakeRichAssetWorld>();
        // Covers the codes 0x4E00 to 0x750F. It is not loaded here, because loading it is what the
        // first benchmark measures; the map fill reads just its stored tables.
        made->large = MakeFont(*made->world, 0x4E00, kCharacterCount);
        // The source, then eight fallbacks each naming the next; only the last holds the code.
        for (int i = 0; i <= kChainLength; ++i)
        {
            // Nine fonts with ranges that don't overlap: font 0 has 0x100 to 0x13F, font 1 has
            // 0x200 to 0x23F, and font 8 has 0x900 to 0x93F.
            made->chain.push_back(MakeFont(*made->world, 0x100u * uint32_t(i + 1), 64));
            made->chain.back()->LoadDefinition();
            made->chainMaps.emplace_back();
            // The stored pointer is only a non-null marker; the look-up benchmark needs the key
            // and never follows the value.
            for (int c = 0; c < 64; ++c)
                made->chainMaps.back()[0x100u * uint32_t(i + 1) + uint32_t(c)] = made;
        }
        // Stops one short of the last font: fonts 0 to 7 each get a list naming the next one, and
        // font 8 is given none, which ends the chain.
        for (int i = 0; i < kChainLength; ++i)
        {
            made->chain[size_t(i)]->m_FallbackFonts = New<RichFontAsset::FontList>();
            made->chain[size_t(i)]->m_FallbackFonts->Add(made->chain[size_t(i + 1)]);
        }
        return made;
    }();
    return *bench;
}

void BM_RichLoadDefinition(benchmark::State& state)
{
    FontBench& bench = Bench();
    for (auto _ : state)
    {
        // The tables don't change between passes, so each pass rebuilds the lookups from the same
        // 10,000 characters.
        bench.large->LoadDefinition();
        benchmark::DoNotOptimize(bench.large->m_CharacterLookup.Get());
    }
}

void BM_UnorderedMapFill(benchmark::State& state)
{
    FontBench& bench = Bench();
    RichFontAsset& font = *bench.large;
    // Kept outside the loop so that the maps are reused. clear() usually keeps the bucket array,
    // so growth falls mainly on the first pass, while the entries are allocated again each time.
    std::unordered_map<uint32_t, const void*> glyphs;
    std::unordered_map<uint32_t, const void*> characters;
    for (auto _ : state)
    {
        glyphs.clear();
        characters.clear();
        for (int32_t i = 0; i < font.m_GlyphTable->Count(); ++i)
            glyphs.emplace((*font.m_GlyphTable)[i]->index(), (*font.m_GlyphTable)[i].Get());
        for (int32_t i = 0; i < font.m_CharacterTable->Count(); ++i)
            characters.emplace((*font.m_CharacterTable)[i]->unicode(), (*font.m_CharacterTable)[i].Get());
        benchmark::DoNotOptimize(characters.size());
    }
}

void BM_RichFindThroughFallbacks(benchmark::State& state)
{
    FontBench& bench = Bench();
    // 0x100 * 9 + 7 = 0x907, a code that only the last font holds, so the search has to go through
    // the whole chain.
    const uint32_t code = 0x100u * uint32_t(kChainLength + 1) + 7u;
    bool alternative = false;
    Ref<RichFontAsset> found;
    for (auto _ : state)
    {
        // Starts at chain[0], which lacks the code, as do the next seven fonts; the entry comes
        // from the ninth.
        Ref<RichCharacterEntry> entry = RichText::RichFontAssetSearch::FindCharacter(code, bench.chain[0], true, 0, 400, &alternative, &found);
        benchmark::DoNotOptimize(entry.Get());
    }
}

void BM_HashLookupPerAsset(benchmark::State& state)
{
    FontBench& bench = Bench();
    const uint32_t code = 0x100u * uint32_t(kChainLength + 1) + 7u;
    for (auto _ : state)
    {
        const void* found = nullptr;
        // Visits the maps in chain order and stops at the first hit: eight misses, then the find
        // in the ninth.
        for (const auto& map : bench.chainMaps)
        {
            auto hit = map.find(code);
            if (hit != map.end())
            {
                found = hit->second;
                break;
            }
        }
        benchmark::DoNotOptimize(found);
    }
}
} // namespace

int main(int argc, char** argv)
{
    // Builds the shared state up front, so that no benchmark's first run pays for it.
    Bench();
    // PrintPair looks the results up by name, so these strings and those in the summary below must
    // stay the same.
    RegisterAlternatingRounds({
        {"BM_RichLoadDefinition", &BM_RichLoadDefinition},
        {"BM_UnorderedMapFill", &BM_UnorderedMapFill},
        {"BM_RichFindThroughFallbacks", &BM_RichFindThroughFallbacks},
        {"BM_HashLookupPerAsset", &BM_HashLookupPerAsset},
    });
    return RunBenchmarks(argc, argv, [](const PairReporter& reporter) {
        std::printf("\nrich-text font asset beside plain hash maps (time per pass; ratio = package / plain)\n");
        reporter.PrintPair("BM_RichLoadDefinition", "BM_UnorderedMapFill");
        reporter.PrintPair("BM_RichFindThroughFallbacks", "BM_HashLookupPerAsset");
    });
}
