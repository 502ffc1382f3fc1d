// The rich-text hit test and input field beside plain loops:
//   FindCharacterAtPoint over 5,000 characters  vs a bare loop testing the same 5,000
//                                                 rectangles for the point
//   typing one character into a 10,000-character vs one layout of the same text by the
//   field (the label laid out again)               same grid layout
// The hit test walks the layout's character records, turns each visible one into a quad
// through the text's transform and tests the point; the bare loop tests plain min/max
// rectangles of the same characters. The point lies on the last character, so both walk
// every record. The field inserts the character through its key path, then refreshes its
// label (the text plus the caret's end character, laid out on the grid of the tests'
// monospace label); the layout alone is that label laid out once more. Every 256 typed
// characters the field's text is set back to its 10,000 characters outside the timing.
// Each pair runs in alternating rounds and stands for the median of its rounds.

#include <benchmark/benchmark.h>

#include "Tools/Benchmarks/Common/PairReporter.h"

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "ScriptApi/CoreModule/FakeEngineObjects.h"
#include "ScriptApi/RichText/Controls/RichInputField.h"
#include "ScriptApi/RichText/Controls/TestMonospaceRichText.h"
#include "ScriptApi/RichText/Fonts/RichFontAsset.h"
#include "ScriptApi/RichText/TestRichTextComponent.h"
#include "ScriptApi/RichText/TextInfo/RichTextInfo.h"
#include "ScriptApi/RichText/TextInfo/RichTextStrings.h"
#include "ScriptApi/UI/Controls/FakeTextEntry.h"
#include "ScriptApi/UI/FakeUIHost.h"

namespace
{
template<typename T>
using Ref = ScriptRuntime::Ref<T>;

constexpr int32_t kHitCharacters = 5000;
constexpr int32_t kHitColumns = 100;
constexpr int32_t kFieldCharacters = 10000;
constexpr int32_t kTypedBeforeReset = 256;

struct Rectangle
{
    float left, bottom, right, top;
};

struct InputBench
{
    std::unique_ptr<NuvroEngine::UI::FakeUIHost> host;
    std::unique_ptr<NuvroEngine::UI::FakeTextEntry> entry;
    Ref<RichText::TestRichTextComponent> hitText;
    std::vector<Rectangle> rectangles;
    NuvroEngine::Vector3 point{};
    Ref<RichText::TestMonospaceRichText> label;
    Ref<RichText::RichInputField> field;
    Ref<System::String> fieldText;
    Ref<RichText::TestMonospaceRichText> layoutOnly;
    int32_t typed = 0;
    int32_t lastHit = -1;
};

InputBench& Bench()
{
    static InputBench* bench = [] {
        ScriptRuntime::InitializeDomain("Rich text input benchmark");
        auto* made = new InputBench;
        made->host = std::make_unique<NuvroEngine::UI::FakeUIHost>();
        made->entry = std::make_unique<NuvroEngine::UI::FakeTextEntry>();
        made->entry->platform = 2;

        // 50 lines of 100 characters, 8 wide on a 10 pitch, lines 10 apart.
        Ref<NuvroEngine::GameObject> hitObject = made->host->NewRectGameObject(NuvroEngine::Rect{0, 0, 1000, 500}, NuvroEngine::Vector3{0, 0, 0});
        made->hitText = made->host->AddComponent<RichText::TestRichTextComponent>(hitObject.Get());
        Ref<RichText::RichTextInfo> info = ScriptRuntime::New<RichText::RichTextInfo>();
        info->ctor();
        RichText::RichTextInfo::Resize(info->characterInfo, kHitCharacters, true);
        for (int32_t i = 0; i < kHitCharacters; ++i)
        {
            RichText::RichCharacterInfo& c = (*info->characterInfo)[i];
            c = RichText::RichCharacterInfo{};
            const float x = 10.0f * static_cast<float>(i % kHitColumns);
            const float y = -10.0f * static_cast<float>(i / kHitColumns);
            c.bottomLeft = NuvroEngine::Vector3{x, y - 2.0f, 0.0f};
            c.topRight = NuvroEngine::Vector3{x + 8.0f, y + 8.0f, 0.0f};
            c.origin = x;
            c.ascender = y + 8.0f;
            c.descender = y - 2.0f;
            c.lineNumber = i / kHitColumns;
            c.isVisible = true;
            made->rectangles.push_back(Rectangle{x, y - 2.0f, x + 8.0f, y + 8.0f});
        }
        info->characterCount = kHitCharacters;
        made->hitText->m_textInfo = info;
        const Rectangle& last = made->rectangles.back();
        made->point = NuvroEngine::Vector3{last.left + 4.0f, last.bottom + 5.0f, 0.0f};

        std::u16string units;
        for (int32_t i = 0; i < kFieldCharacters; ++i)
            units += static_cast<char16_t>(i % 64 == 63 ? u' ' : u'a' + i % 26);
        made->fieldText = System::String::NewUtf16(units);
        Ref<RichText::RichFontAsset> font = NuvroEngine::NewFakeEngineObject<RichText::RichFontAsset>();
        Ref<NuvroEngine::GameObject> fieldObject = made->host->NewRectGameObject(NuvroEngine::Rect{0, -20, 100, 20}, NuvroEngine::Vector3{0, 0, 0});
        Ref<NuvroEngine::GameObject> labelObject = made->host->NewRectGameObject(NuvroEngine::Rect{0, -20, 100, 20}, NuvroEngine::Vector3{0, 0, 0},
                                                                                 NuvroEngine::Quaternion{0, 0, 0, 1}, fieldObject.Get());
        made->label = made->host->AddComponent<RichText::TestMonospaceRichText>(labelObject.Get());
        made->label->m_fontAsset = font;
        made->field = made->host->AddComponent<RichText::RichInputField>(fieldObject.Get());
        made->field->set_textComponent(made->label);
        made->layoutOnly = made->host->AddComponent<RichText::TestMonospaceRichText>(made->host->NewGameObject().Get());
        made->layoutOnly->m_fontAsset = font;
        made->layoutOnly->set_text(System::String::NewUtf16(units + u'x' + RichText::RichInputField::kLabelEndCharacter));
        return made;
    }();
    return *bench;
}

void ResetField(InputBench& bench)
{
    bench.field->set_text(bench.fieldText);
    bench.field->m_stringAnchorPosition = bench.field->m_stringFocusPosition = kFieldCharacters / 2;
    bench.field->m_caretAnchorPosition = bench.field->m_caretFocusPosition = kFieldCharacters / 2;
    bench.typed = 0;
}

void BM_RichFindCharacterAtPoint(benchmark::State& state)
{
    InputBench& bench = Bench();
    for (auto _ : state)
    {
        bench.lastHit = RichText::RichTextUtilities::FindCharacterAtPoint(bench.hitText.Get(), bench.point, nullptr, true);
        benchmark::DoNotOptimize(bench.lastHit);
    }
}

void BM_BareRectangleLoop(benchmark::State& state)
{
    InputBench& bench = Bench();
    for (auto _ : state)
    {
        int32_t found = -1;
        const NuvroEngine::Vector3 p = bench.point;
        for (size_t i = 0; i < bench.rectangles.size(); ++i)
        {
            const Rectangle& r = bench.rectangles[i];
            if (p.x >= r.left && p.x <= r.right && p.y >= r.bottom && p.y <= r.top)
                found = static_cast<int32_t>(i);
        }
        benchmark::DoNotOptimize(found);
    }
}

void BM_RichTypeIntoField(benchmark::State& state)
{
    InputBench& bench = Bench();
    ResetField(bench);
    for (auto _ : state)
    {
        if (bench.typed == kTypedBeforeReset)
        {
            state.PauseTiming();
            ResetField(bench);
            state.ResumeTiming();
        }
        bench.field->Append(u'x');
        bench.field->RefreshLabel();
        ++bench.typed;
        benchmark::DoNotOptimize(bench.label->textInfo()->characterCount);
    }
}

void BM_LayOutFieldText(benchmark::State& state)
{
    InputBench& bench = Bench();
    for (auto _ : state)
    {
        bench.layoutOnly->LayOut();
        benchmark::DoNotOptimize(bench.layoutOnly->textInfo()->characterCount);
    }
}
} // namespace

int main(int argc, char** argv)
{
    Bench();
    RegisterAlternatingRounds({
        {"BM_RichFindCharacterAtPoint", &BM_RichFindCharacterAtPoint},
        {"BM_BareRectangleLoop", &BM_BareRectangleLoop},
        {"BM_RichTypeIntoField", &BM_RichTypeIntoField},
        {"BM_LayOutFieldText", &BM_LayOutFieldText},
    });
    return RunBenchmarks(argc, argv, [](const PairReporter& reporter) {
        std::printf("\nhit test and input field beside the plain loop (time per pass; ratio = ours / plain)\n");
        reporter.PrintPair("BM_RichFindCharacterAtPoint", "BM_BareRectangleLoop");
        reporter.PrintPair("BM_RichTypeIntoField", "BM_LayOutFieldText");
        std::printf("FindCharacterAtPoint found character %d of %d\n", Bench().lastHit, kHitCharacters);
    });
}
