// The text component's parsing and measuring beside plain loops:
//   ParseTag over 10,000 mixed tags          vs the bare name hash of the same tag texts
//   StringToCodePoints of 64 KiB with escapes vs a plain copy of the UTF-16 units, and vs
//                                              the units written as plain elements
//   MeasurePreferredSize of a 2,000-character line, auto-sizing 10..40 with the
//   characters allowed to narrow by 10 %: its passes and its time (no competitor).
//   FillGlyphQuad for 16,383 characters      vs std::fill of the same four vertices per
//                                              character into a vector of vertex records
//   the update manager's pass over 1,000     vs calling the same texts' per-frame update
//   texts registered for updates, nothing        from a plain vector
//   queued
// The parser scans each tag into its buffer and attribute records and applies it; the
// hash loop only walks the same units. The conversion writes a code point, source index
// and length per element into the component's reused buffer; the copy writes the units
// into a reused vector.
// Each pair runs in alternating rounds and stands for the median of its rounds.

#include <benchmark/benchmark.h>

#include "Tools/Benchmarks/Common/PairReporter.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "ScriptApi/RichText/FakeRichAssetWorld.h"
#include "ScriptApi/RichText/Fonts/RichTextSettings.h"
#include "ScriptApi/RichText/RichTagHashes.h"
#include "ScriptApi/RichText/RichTextBase.h"
#include "ScriptApi/RichText/RichUpdateManager.h"

namespace RichText
{
// A component whose character storage holds the font's element for each code point
// outside the tags, as a drawing component sizes it. It is on no canvas, so marks go nowhere.
class BenchmarkRichText : public RichTextBase
{
public:
    void FlagVerticesDirty() override {}
    void FlagLayoutDirty() override {}
    void FlagMaterialDirty() override {}
    int32_t SizeCharacterStorage(ScriptRuntime::Ref<ParsingBuffer> buffer) override
    {
        if (m_textInfo.Get() == nullptr)
        {
            m_textInfo = ScriptRuntime::New<RichTextInfo>();
            m_textInfo->ctor();
        }
        ResetTagLayoutState();
        int32_t count = 0;
        for (int32_t i = 0; i < buffer->Length() && (*buffer)[i].unicode != 0; ++i)
        {
            int32_t end = 0;
            if ((*buffer)[i].unicode == '<' && ParseTag(*buffer, i + 1, end))
            {
                i = end;
                continue;
            }
            if (m_textInfo->characterInfo.Get() == nullptr || count >= m_textInfo->characterInfo->Length())
                RichTextInfo::Resize(m_textInfo->characterInfo, count + 1, true);
            RichCharacterInfo& record = (*m_textInfo->characterInfo)[count++];
            record = RichCharacterInfo{};
            record.fontAsset = m_fontAsset;
            ScriptRuntime::Ref<RichCharacterEntry> entry;
            m_fontAsset->characterLookup()->TryGetValue(static_cast<uint32_t>((*buffer)[i].unicode), &entry);
            record.textElement = entry;
        }
        m_textInfo->characterCount = count;
        return count;
    }
    NuvroEngine::Vector2 MeasurePreferredSize(float defaultFontSize, NuvroEngine::Vector2 marginSize, bool ignoreTextAutoSizing) override
    {
        ++passes;
        return RichTextBase::MeasurePreferredSize(defaultFontSize, marginSize, ignoreTextAutoSizing);
    }

    int32_t passes = 0;
};
} // namespace RichText

NUVRO_SCRIPT_CLASS(RichText::BenchmarkRichText, RichText::RichTextBase, "Benchmarks.dll", "RichText.Benchmarks", "BenchmarkRichText") {}

namespace
{
using RichText::RichParsedChar;
template<typename T>
using Ref = ScriptRuntime::Ref<T>;

constexpr int kTagCount = 10000;
constexpr int32_t kConvertedUnits = 32768; // 64 KiB of UTF-16
constexpr int kMeasuredCharacters = 2000;
// The most characters one flat mesh buffer holds.
constexpr int32_t kQuadCharacters = 16383;
constexpr int kUpdatedTexts = 1000;

struct LayoutBench
{
    std::unique_ptr<RichText::FakeRichAssetWorld> world;
    Ref<RichText::BenchmarkRichText> text;
    // Each tag as a parsing buffer starting with '<', and its text without the brackets.
    std::vector<Ref<ScriptRuntime::Array<RichParsedChar>>> tags;
    std::vector<std::u16string> tagTexts;
    Ref<System::String> escaped;
    std::vector<char16_t> copy;
    Ref<RichText::BenchmarkRichText> measured;
    int32_t lastPasses = 0;
    Ref<RichText::BenchmarkRichText> quads;
    std::vector<RichText::RichVertex> filled;
    std::vector<Ref<RichText::BenchmarkRichText>> updated;
    std::vector<RichText::RichTextBase*> plainUpdated;
};

LayoutBench& Bench()
{
    static LayoutBench* bench = [] {
        ScriptRuntime::InitializeDomain("Rich text layout benchmark");
        auto* made = new LayoutBench;
        made->world = std::make_unique<RichText::FakeRichAssetWorld>();
        RichText::FakeRichAssetWorld& world = *made->world;

        const char16_t* kinds[] = {u"b", u"/b", u"color=#FF8000", u"size=120%", u"/size", u"i", u"align=center", u"margin left=10 right=20",
                                   u"cspace=2em", u"/color", u"font-weight=700", u"mark=#FFFF0080", u"voffset=5px", u"u color=red"};
        for (int i = 0; i < kTagCount; ++i)
        {
            const std::u16string tag = kinds[i % 14];
            made->tagTexts.push_back(tag);
            const std::u16string source = u"<" + tag + u">";
            auto buffer = ScriptRuntime::NewArray<RichParsedChar>(static_cast<int32_t>(source.size()) + 1);
            for (size_t k = 0; k < source.size(); ++k)
                (*buffer)[static_cast<int32_t>(k)] = RichParsedChar{source[k], static_cast<int32_t>(k), 1};
            made->tags.push_back(buffer);
        }

        std::u16string escaped;
        const char16_t* pieces[] = {u"Score ", u"\\n", u"\\u00C9t\\u00E9 ", u"<br>", u"\xD83D\xDE00 ", u"\\t", u"plain words here "};
        for (int i = 0; escaped.size() < static_cast<size_t>(kConvertedUnits); ++i)
            escaped += pieces[i % 7];
        escaped.resize(kConvertedUnits);
        made->escaped = System::String::NewUtf16(escaped);
        made->copy.resize(kConvertedUnits + 1);

        auto settings = world.Make<RichText::RichTextSettings>("Settings");
        world.resources[RichText::RichTextSettings::kResourcePath] = Ref<ScriptRuntime::Object>(settings.Get());
        auto font = world.Make<RichText::RichFontAsset>("Measure");
        font->m_Version = System::String::New(RichText::RichFontAsset::kVersion);
        for (uint32_t code = 32; code < 127; ++code)
        {
            auto glyph = ScriptRuntime::New<NuvroEngine::TextCore::Glyph>();
            glyph->ctor(code, {8, 10, 0, 8, 10}, {0, 0, 8, 10}, 1.0f, 0);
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

        made->text = world.Make<RichText::BenchmarkRichText>("Parser");
        made->text->m_inputSource = RichText::TextInputSource::TextField;

        made->measured = world.Make<RichText::BenchmarkRichText>("Measured");
        made->measured->set_font(font);
        made->measured->set_isOrthographic(true);
        made->measured->set_enableAutoSizing(true);
        made->measured->set_fontSizeMin(10.0f);
        made->measured->set_fontSizeMax(40.0f);
        made->measured->set_characterWidthAdjustment(10.0f);
        std::string line;
        for (int i = 0; i < kMeasuredCharacters; ++i)
            line += static_cast<char>('a' + i % 26);
        made->measured->set_text(System::String::New(line));
        made->measured->ConvertInputText();

        // Characters placed on a grid, each drawing glyph 'a' of a 256 x 256 atlas.
        font->m_AtlasWidth = 256;
        font->m_AtlasHeight = 256;
        made->quads = world.Make<RichText::BenchmarkRichText>("Quads");
        made->quads->m_fontAsset = font;
        made->quads->currentFontAsset = font;
        made->quads->ResetTagLayoutState();
        made->quads->m_textInfo = ScriptRuntime::New<RichText::RichTextInfo>();
        made->quads->m_textInfo->ctor();
        RichText::RichTextInfo::Resize(made->quads->m_textInfo->characterInfo, kQuadCharacters, true);
        for (int32_t i = 0; i < kQuadCharacters; ++i)
        {
            RichText::RichCharacterInfo& c = (*made->quads->m_textInfo->characterInfo)[i];
            const float x = static_cast<float>(i % 128) * 10.0f;
            const float y = -static_cast<float>(i / 128) * 12.0f;
            c.bottomLeft = NuvroEngine::Vector3{x, y - 2.0f, 0.0f};
            c.topLeft = NuvroEngine::Vector3{x, y + 8.0f, 0.0f};
            c.topRight = NuvroEngine::Vector3{x + 8.0f, y + 8.0f, 0.0f};
            c.bottomRight = NuvroEngine::Vector3{x + 8.0f, y - 2.0f, 0.0f};
        }
        Ref<RichText::RichCharacterEntry> entry;
        font->characterLookup()->TryGetValue('a', &entry);
        made->quads->currentTextElement = entry.Get();
        made->filled.resize(static_cast<size_t>(kQuadCharacters) * 4);

        for (int i = 0; i < kUpdatedTexts; ++i)
        {
            Ref<RichText::BenchmarkRichText> updated = world.Make<RichText::BenchmarkRichText>("Updated");
            RichText::RichUpdateManager::QueueTextUpdate(updated.Get());
            made->plainUpdated.push_back(updated.Get());
            made->updated.push_back(updated);
        }
        return made;
    }();
    return *bench;
}

void BM_RichParseTag(benchmark::State& state)
{
    LayoutBench& bench = Bench();
    for (auto _ : state)
    {
        bench.text->ResetTagLayoutState();
        int32_t valid = 0;
        for (const auto& tag : bench.tags)
        {
            int32_t end = 0;
            valid += bench.text->ParseTag(*tag, 1, end) ? 1 : 0;
            // Keep the stacks from filling, as the closing tags of a text would.
            if ((valid & 7) == 0)
                bench.text->ResetTagLayoutState();
        }
        benchmark::DoNotOptimize(valid);
    }
}

void BM_BareTagNameHash(benchmark::State& state)
{
    LayoutBench& bench = Bench();
    for (auto _ : state)
    {
        int32_t sum = 0;
        for (const std::u16string& tag : bench.tagTexts)
            sum ^= RichText::Tags::TagNameHash(tag);
        benchmark::DoNotOptimize(sum);
    }
}

void BM_RichStringToCodePoints(benchmark::State& state)
{
    LayoutBench& bench = Bench();
    for (auto _ : state)
    {
        bench.text->StringToCodePoints(bench.escaped, bench.text->m_InternalParsingBuffer);
        benchmark::DoNotOptimize(bench.text->m_InternalParsingBuffer.Get());
    }
}

void BM_PlainUtf16Copy(benchmark::State& state)
{
    LayoutBench& bench = Bench();
    for (auto _ : state)
    {
        const char16_t* units = bench.escaped->Chars();
        for (int32_t i = 0; i < kConvertedUnits; ++i)
            bench.copy[static_cast<size_t>(i)] = units[i];
        bench.copy[kConvertedUnits] = 0;
        benchmark::DoNotOptimize(bench.copy.data());
    }
}

// The same units written as elements of the component's layout (unit, source index, length 1).
void BM_PlainElementCopy(benchmark::State& state)
{
    LayoutBench& bench = Bench();
    std::vector<RichParsedChar> elements(kConvertedUnits + 1);
    for (auto _ : state)
    {
        const char16_t* units = bench.escaped->Chars();
        for (int32_t i = 0; i < kConvertedUnits; ++i)
            elements[static_cast<size_t>(i)] = RichParsedChar{units[i], i, 1};
        elements[kConvertedUnits].unicode = 0;
        benchmark::DoNotOptimize(elements.data());
    }
}

void BM_RichMeasureAutoSized(benchmark::State& state)
{
    LayoutBench& bench = Bench();
    for (auto _ : state)
    {
        bench.measured->marginWidth = 30000.0f;
        bench.measured->passes = 0;
        const float height = bench.measured->GetPreferredHeight();
        benchmark::DoNotOptimize(height);
    }
    bench.lastPasses = bench.measured->passes;
}
void BM_RichFillGlyphQuads(benchmark::State& state)
{
    LayoutBench& bench = Bench();
    RichText::BenchmarkRichText& text = *bench.quads;
    for (auto _ : state)
    {
        for (int32_t i = 0; i < kQuadCharacters; ++i)
        {
            text.passCharacterCount = i;
            text.FillGlyphQuad(1.5f, 0.5f, NuvroEngine::Color32{255, 240, 200, 255});
        }
        benchmark::DoNotOptimize(text.m_textInfo->characterInfo.Get());
    }
}

void BM_StdFillQuadVertices(benchmark::State& state)
{
    LayoutBench& bench = Bench();
    const RichText::RichVertex vertex{{1, 2, 0}, {0.1f, 0.2f}, {0, 0}, {255, 240, 200, 255}};
    for (auto _ : state)
    {
        std::fill(bench.filled.begin(), bench.filled.end(), vertex);
        benchmark::DoNotOptimize(bench.filled.data());
    }
}
void BM_RichRunQueues(benchmark::State& state)
{
    Ref<RichText::RichUpdateManager> manager = RichText::RichUpdateManager::instance();
    for (auto _ : state)
        manager->DoRebuilds();
}

// The update is called through a member pointer the compiler cannot see through: called
// directly, the compiler compares each text's update with the base's empty one and skips
// the call, so the loop would time no calls at all.
void BM_PlainUpdateLoop(benchmark::State& state)
{
    LayoutBench& bench = Bench();
    void (RichText::RichTextBase::*volatile updateSlot)() = &RichText::RichTextBase::InternalUpdate;
    for (auto _ : state)
    {
        void (RichText::RichTextBase::*const update)() = updateSlot;
        for (RichText::RichTextBase* text : bench.plainUpdated)
            (text->*update)();
        benchmark::DoNotOptimize(bench.plainUpdated.data());
    }
}
} // namespace

int main(int argc, char** argv)
{
    Bench();
    RegisterAlternatingRounds({
        {"BM_RichParseTag", &BM_RichParseTag},
        {"BM_BareTagNameHash", &BM_BareTagNameHash},
        {"BM_RichStringToCodePoints", &BM_RichStringToCodePoints},
        {"BM_PlainUtf16Copy", &BM_PlainUtf16Copy},
        {"BM_PlainElementCopy", &BM_PlainElementCopy},
        {"BM_RichMeasureAutoSized", &BM_RichMeasureAutoSized},
        {"BM_RichFillGlyphQuads", &BM_RichFillGlyphQuads},
        {"BM_StdFillQuadVertices", &BM_StdFillQuadVertices},
        {"BM_RichRunQueues", &BM_RichRunQueues},
        {"BM_PlainUpdateLoop", &BM_PlainUpdateLoop},
    });
    return RunBenchmarks(argc, argv, [](const PairReporter& reporter) {
        std::printf("\ntext component beside the plain loop (time per pass; ratio = component / plain)\n");
        reporter.PrintPair("BM_RichParseTag", "BM_BareTagNameHash");
        reporter.PrintPair("BM_RichStringToCodePoints", "BM_PlainUtf16Copy");
        reporter.PrintPair("BM_RichStringToCodePoints", "BM_PlainElementCopy");
        reporter.PrintPair("BM_RichFillGlyphQuads", "BM_StdFillQuadVertices");
        reporter.PrintPair("BM_RichRunQueues", "BM_PlainUpdateLoop");
        LayoutBench& bench = Bench();
        std::printf("MeasurePreferredSize, 2,000 characters, auto-size 10..40, narrowing up to 10 %%: %.1f us per measure, "
                    "%d passes per measure, final size %.2f, width narrowed by %.2f\n",
                    reporter.Time("BM_RichMeasureAutoSized") / 1000.0, bench.lastPasses, bench.measured->currentFontSize,
                    bench.measured->characterWidthDelta());
    });
}
