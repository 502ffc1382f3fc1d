// The canvas text's regeneration: 100 labels of 20 to 30 characters under one canvas,
// each given a new text and rebuilt once per frame (preparation, layout, upload to its
// canvas renderer), printing the time per label.

#include <benchmark/benchmark.h>

#include "Tools/Benchmarks/Common/PairReporter.h"

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "Platform/ScriptRuntime/FakeInternalCalls.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "ScriptApi/CoreModule/FakeCoreCalls.h"
#include "ScriptApi/RichText/FakeRichAssetWorld.h"
#include "ScriptApi/RichText/Fonts/RichTextSettings.h"
#include "ScriptApi/RichText/RichTextUI.h"
#include "ScriptApi/UI/FakeUIHost.h"

// Times how long canvas labels take to take in a new text and regenerate, using a fake asset world
// and a fake UI host in place of the engine. One bench object is built on first use and shared by
// the timed loop and the summary printer, so setup stays out of the measurement. Each timed
// iteration is one frame: every label gets the other of its two texts and is rebuilt directly,
// without a canvas update loop. The engine calls registered in the setup do almost nothing, which
// leaves mostly the component's own work in the time.
struct ColorRGBAf;

namespace
{
template<typename T>
using Ref = ScriptRuntime::Ref<T>;
using HostObject = ScriptRuntime::Object;

constexpr int kLabels = 100;

struct LabelBench
{
    // The worlds and fakes are owned here because the labels call into them throughout the run.
    std::unique_ptr<RichText::FakeRichAssetWorld> world;
    std::unique_ptr<NuvroEngine::UI::FakeUIHost> host;
    std::unique_ptr<ScriptRuntime::FakeInternalCalls> fakes;
    // Filled through a pointer given to the recording mesh calls, so the bench object must stay at
    // one address.
    std::vector<std::string> meshCalls;
    // Backs the canvas's shader channel getter and setter, so a value the component writes is the
    // one it reads back.
    int32_t channels = 2;
    Ref<RichText::RichFontAsset> font;
    Ref<NuvroEngine::GameObject> root;
    std::vector<Ref<NuvroEngine::GameObject>> objects;
    std::vector<Ref<RichText::RichTextUI>> labels;
    // Two texts per label, both indexed by label number; the frame's parity picks the set.
    std::vector<Ref<System::String>> texts[2];
    int64_t characters = 0;
};

// Builds a monospaced font covering codes 32 to 126, which includes every character the label
// texts use. Each glyph's index equals its character code, so the two tables pair up without a
// map.
Ref<RichText::RichFontAsset> MakeFont(RichText::FakeRichAssetWorld& world)
{
    auto font = world.Make<RichText::RichFontAsset>("Mono");
    font->m_Version = System::String::New(RichText::RichFontAsset::kVersion);
    font->m_AtlasWidth = 256;
    font->m_AtlasHeight = 256;
    font->m_Material = world.Make<NuvroEngine::Material>("Mono Material");
    font->m_FallbackFonts = ScriptRuntime::New<RichText::RichFontAsset::FontList>();
    for (uint32_t code = 32; code <= 126; ++code)
    {
        auto glyph = ScriptRuntime::New<NuvroEngine::TextCore::Glyph>();
        // The advance is 10 at a point size of 10, so at font size 10 a character takes about 10
        // units and a 200-unit label wraps after roughly 20.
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
    // Runs last because it works from the tables and face values filled in above.
    font->LoadDefinition();
    return font;
}

LabelBench& Bench()
{
    // Built once and never deleted, so the script objects it holds and the lambdas that captured
    // its pointer stay valid until the process ends.
    static LabelBench* bench = [] {
        // The script runtime must be up before the first script object is made below.
        ScriptRuntime::InitializeDomain("Rich text label benchmark");
        auto* made = new LabelBench;
        made->world = std::make_unique<RichText::FakeRichAssetWorld>();
        RichText::FakeRichAssetWorld& world = *made->world;
        NuvroEngine::AddRecordingMeshCalls(world.fakes, &made->meshCalls);
        auto settings = world.Make<RichText::RichTextSettings>("Settings");
        world.resources[RichText::RichTextSettings::kResourcePath] = Ref<ScriptRuntime::Object>(settings.Get());
        made->host = std::make_unique<NuvroEngine::UI::FakeUIHost>();
        made->fakes = std::make_unique<ScriptRuntime::FakeInternalCalls>();
        ScriptRuntime::FakeInternalCalls& fakes = *made->fakes;
        fakes.Add<void(HostObject*, HostObject*)>("NuvroEngine.CanvasRenderer::SetMesh(NuvroEngine.Mesh)", [](HostObject*, HostObject*) {});
        fakes.Add<void(HostObject*)>("NuvroEngine.CanvasRenderer::Clear()", [](HostObject*) {});
        fakes.Add<int32_t(HostObject*)>("NuvroEngine.Object::get_hideFlags()", [](HostObject*) { return 0; });
        fakes.Add<void(HostObject*, int32_t)>("NuvroEngine.Object::set_hideFlags(NuvroEngine.HideFlags)", [](HostObject*, int32_t) {});
        fakes.Add<void(HostObject*)>("NuvroEngine.Mesh::MarkDynamicImpl()", [](HostObject*) {});
        fakes.Add<void(HostObject*, HostObject*, int32_t)>("NuvroEngine.CanvasRenderer::SetMaterial(NuvroEngine.Material,System.Int32)",
                                                           [](HostObject*, HostObject*, int32_t) {});
        // The colour is passed only by pointer and never read, so the forward declaration of its
        // type is enough.
        fakes.Add<void(HostObject*, int32_t, const ColorRGBAf*)>("NuvroEngine.Material::SetColorImpl_Injected(System.Int32,NuvroEngine.Color&)",
                                                                 [](HostObject*, int32_t, const ColorRGBAf*) {});
        fakes.Add<int32_t(HostObject*)>("NuvroEngine.Canvas::get_renderMode()", [](HostObject*) { return 0; });
        fakes.Add<float(HostObject*)>("NuvroEngine.Canvas::get_scaleFactor()", [](HostObject*) { return 1.0f; });
        fakes.Add<int32_t(HostObject*)>("NuvroEngine.Canvas::get_additionalShaderChannels()", [made](HostObject*) { return made->channels; });
        fakes.Add<void(HostObject*, int32_t)>("NuvroEngine.Canvas::set_additionalShaderChannels(NuvroEngine.AdditionalCanvasShaderChannels)",
                                              [made](HostObject*, int32_t value) { made->channels = value; });
        made->font = MakeFont(world);

        made->root = made->host->NewRectGameObject(NuvroEngine::Rect{-500, -500, 1000, 1000}, NuvroEngine::Vector3{0, 0, 0});
        made->host->AddComponent<NuvroEngine::Canvas>(made->root.Get());
        for (int i = 0; i < kLabels; ++i)
        {
            Ref<NuvroEngine::GameObject> object = made->host->NewRectGameObject(NuvroEngine::Rect{-100, -15, 200, 30}, NuvroEngine::Vector3{0, 0, 0},
                                                                                NuvroEngine::Quaternion{0, 0, 0, 1}, made->root.Get());
            made->host->AddComponent<NuvroEngine::CanvasRenderer>(object.Get());
            Ref<RichText::RichTextUI> label = made->host->AddComponent<RichText::RichTextUI>(object.Get());
            // Font and material go straight into the fields before Awake is called by hand, so it
            // finds them in place; the property setters follow it.
            label->m_fontAsset = made->font;
            label->m_sharedMaterial = made->font->m_Material;
            label->Awake();
            label->set_fontSize(10.0f);
            label->set_enableWordWrapping(true);
            made->objects.push_back(object);
            made->labels.push_back(label);
            // Scores and names as a screen shows them: a tag or two and 20 to 30 characters.
            const std::string score = std::to_string(1000 + i * 37);
            // For label 2 the score is 1000 + 2 * 37 = 1074, giving "Player 2 score 1074" here and
            // "Player 2 1074 points" in the other set, tags aside.
            made->texts[0].push_back(System::String::New("<b>Player " + std::to_string(i) + "</b> score " + score));
            made->texts[1].push_back(System::String::New("Player " + std::to_string(i) + " <color=#FFCC00>" + score + " points</color>"));
        }
        return made;
    }();
    return *bench;
}

void BM_RichTextUIRegenerateLabels(benchmark::State& state)
{
    LabelBench& bench = Bench();
    int frame = 0;
    for (auto _ : state)
    {
        // Frames 0, 2, 4 use the first set and 1, 3, 5 the second, so consecutive frames of a run
        // never set the same text twice.
        const std::vector<Ref<System::String>>& texts = bench.texts[frame++ & 1];
        for (int i = 0; i < kLabels; ++i)
        {
            RichText::RichTextUI& label = *bench.labels[static_cast<size_t>(i)];
            label.set_text(texts[static_cast<size_t>(i)]);
            label.Rebuild(NuvroEngine::UI::CanvasUpdate::PreRender);
        }
        // Without this the recorded calls would pile up over the frames and their growth would
        // enter the time.
        bench.meshCalls.clear();
    }
    // Read after the timed loop, so it describes the last frame's text: the first set after an odd
    // number of frames, the second after an even one.
    bench.characters = bench.labels[0]->textInfo()->characterCount;
}
} // namespace

int main(int argc, char** argv)
{
    // Forces the setup before any round is timed; later calls return the same object.
    Bench();
    RegisterAlternatingRounds({
        {"BM_RichTextUIRegenerateLabels", &BM_RichTextUIRegenerateLabels},
    });
    return RunBenchmarks(argc, argv, [](const PairReporter& reporter) {
        // The reported time covers a whole frame, so it is turned from nanoseconds into
        // microseconds and split over the labels: 250,000 ns per frame prints as 2.50 us per
        // label.
        std::printf("\ncanvas text regeneration, %d labels per frame: %.2f us per label (first label %lld characters)\n", kLabels,
                    reporter.Time("BM_RichTextUIRegenerateLabels") / 1000.0 / kLabels, static_cast<long long>(Bench().characters));
    });
}
