// The script GUI's own cost on its two busiest paths:
//   200 GUILayout buttons, one layout and one repaint pass, vs the same 200 GUI buttons at
//                              fixed rectangles in the same two passes
//   TextEditor.TryKeyBinding   over 10,000 key events (bound and unbound keys, half with
//                              caps lock), vs looking the same keys up in a bare hash map
// Both sides of the first pair take control IDs, read the event and draw through the
// engine's GUI state and style records; the styles' drawing and text measuring are plain
// functions registered under their calls' names, so the first pair's ratio is what the
// recording, measuring, placing and replaying of the layout cost. The second pair's
// anchor is a floor: it neither reads the events' records nor runs the bound operations.

#include <cstdint>
#include <cstdio>
#include <memory>
#include <unordered_map>
#include <vector>

#include <benchmark/benchmark.h>

#include "Modules/IMGUI/GUIState.h"
#include "Modules/IMGUI/IMGUIModule.h"
#include "Platform/ScriptRuntime/FakeInternalCalls.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "PlatformBindings/Core/MathBindings.h"
#include "PlatformBindings/IMGUI/GUIEventBindings.h"
#include "PlatformBindings/IMGUI/GUIStyleBindings.h"
#include "PlatformBindings/IMGUI/GUIUtilityBindings.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/RecordingGfxDevice.h"
#include "Runtime/Misc/InputEvent.h"
#include "ScriptApi/IMGUIModule/Event.h"
#include "ScriptApi/IMGUIModule/GUI.h"
#include "ScriptApi/IMGUIModule/GUIContent.h"
#include "ScriptApi/IMGUIModule/GUILayout.h"
#include "ScriptApi/IMGUIModule/GUILayoutUtility.h"
#include "ScriptApi/IMGUIModule/GUIStyle.h"
#include "ScriptApi/IMGUIModule/GUIUtility.h"
#include "ScriptApi/IMGUIModule/TextEditor.h"
#include "Tools/Benchmarks/Common/PairReporter.h"

namespace
{
using ScriptRuntime::Object;
using ScriptRuntime::Ref;

constexpr int kButtons = 200;
constexpr int kKeyEvents = 10000;
constexpr int32_t kRootInstanceID = 1;

int64_t g_Draws = 0;

void NativeDraw(Object*, const Rectf*, Object*, bool, bool, bool, bool) { ++g_Draws; }
void NativeDrawWithID(Object*, const Rectf*, Object*, int32_t, bool) { ++g_Draws; }
void NativeCalcSize(Object*, Object*, const Vector2f*, Vector2f* size) { *size = Vector2f(60.0f, 20.0f); }
int32_t NativeScreenWidth() { return 800; }
int32_t NativeScreenHeight() { return 6000; }
int32_t NativeSystemFamily() { return 0; }

struct GUIBenchState
{
    std::unique_ptr<ScriptRuntime::FakeInternalCalls> fakes;
    // The GUI sets its clip on the device in every pass.
    RecordingGfxDevice device;
    ObjectGUIState controls;
    Ref<NuvroEngine::GUIStyle> style;
    Ref<NuvroEngine::GUIContent> content;
    Ref<NuvroEngine::TextEditor> editor;
    std::vector<Ref<NuvroEngine::Event>> keys;
    std::vector<uint64_t> plainKeys;
    std::unordered_map<uint64_t, int32_t> plainBindings;

    GUIBenchState()
    {
        ScriptRuntime::InitializeDomain("IMGUI script API benchmark");
        SetGfxDevice(&device);
        LoadIMGUIModule();
        RegisterGUIEventInternalCalls();
        RegisterGUIStyleInternalCalls();
        RegisterGUIUtilityInternalCalls();
        RegisterRectOffsetInternalCalls();
        fakes = std::make_unique<ScriptRuntime::FakeInternalCalls>();
        fakes->AddFunction("NuvroEngine.GUIStyle::Internal_Draw_Injected", &NativeDraw);
        fakes->AddFunction("NuvroEngine.GUIStyle::Internal_Draw2_Injected", &NativeDrawWithID);
        fakes->AddFunction("NuvroEngine.GUIStyle::Internal_CalcSizeWithConstraints_Injected", &NativeCalcSize);
        fakes->AddFunction("NuvroEngine.Screen::get_width()", &NativeScreenWidth);
        fakes->AddFunction("NuvroEngine.Screen::get_height()", &NativeScreenHeight);
        fakes->AddFunction("NuvroEngine.SystemInfo::GetOperatingSystemFamily()", &NativeSystemFamily);
        NuvroEngine::Event::Internal_MakeMasterEventCurrent(0);
        style = ScriptRuntime::New<NuvroEngine::GUIStyle>();
        content = ScriptRuntime::New<NuvroEngine::GUIContent>(System::String::New("Go"));

        // Keys the editor binds (moves and selection that leave the text as it is) and
        // keys it does not; every other event has caps lock on.
        const char* const names[] = {"left", "right", "#left", "#right", "^a", "x", "#y", "f5"};
        editor = ScriptRuntime::New<NuvroEngine::TextEditor>();
        editor->m_Style = style;
        editor->set_text(System::String::New("hello world"));
        for (int i = 0; i < kKeyEvents; ++i)
        {
            Ref<NuvroEngine::Event> key = NuvroEngine::Event::ParseKeyString(System::String::New(names[i % 8]));
            if (i % 2 == 1)
                key->set_modifiers(key->modifiers() | 0x20);
            plainKeys.push_back((uint64_t(uint32_t(key->keyCode())) << 32) | uint32_t(key->modifiers()));
            keys.push_back(key);
        }
        for (int i = 0; i < 5; ++i)
            plainBindings.emplace(plainKeys[size_t(i)] & ~uint64_t(0x20), i);
    }

    // One GUI pass of the master event, as the engine's GUI manager runs it.
    template<typename Body>
    void Pass(int64_t type, int32_t layoutType, Body&& body)
    {
        GUIState& state = *GetGUIStateForDisplay(0);
        InputEvent& event = *static_cast<InputEvent*>(NuvroEngine::Event::current()->m_Ptr);
        event.type = type;
        event.mousePosition = Vector2f(-100.0f, -100.0f);
        state.clipState.BeginOnGUI(event);
        state.BeginGUICode(controls);
        if (layoutType != 0)
            NuvroEngine::GUILayoutUtility::Begin(kRootInstanceID);
        body();
        NuvroEngine::GUIUtility::EndGUI(layoutType);
        state.EndGUICode();
        state.clipState.EndOnGUI(event);
    }
};

GUIBenchState& Bench()
{
    static GUIBenchState bench;
    return bench;
}

void BM_LayoutButtons200(benchmark::State& state)
{
    GUIBenchState& bench = Bench();
    auto buttons = [&bench] {
        for (int i = 0; i < kButtons; ++i)
            benchmark::DoNotOptimize(NuvroEngine::GUILayout::Button(bench.content, bench.style, nullptr));
    };
    for (auto _ : state)
    {
        bench.Pass(kGUILayout, 1, buttons);
        bench.Pass(kGUIRepaint, 1, buttons);
    }
}

void BM_FixedButtons200(benchmark::State& state)
{
    GUIBenchState& bench = Bench();
    auto buttons = [&bench] {
        for (int i = 0; i < kButtons; ++i)
        {
            const NuvroEngine::Rect position{0.0f, float(i) * 20.0f, 60.0f, 20.0f};
            benchmark::DoNotOptimize(NuvroEngine::GUI::Button(position, bench.content, bench.style));
        }
    };
    for (auto _ : state)
    {
        bench.Pass(kGUILayout, 0, buttons);
        bench.Pass(kGUIRepaint, 0, buttons);
    }
}

void BM_TryKeyBinding10000(benchmark::State& state)
{
    GUIBenchState& bench = Bench();
    NuvroEngine::TextEditor& editor = *bench.editor;
    for (auto _ : state)
    {
        int32_t handled = 0;
        for (const Ref<NuvroEngine::Event>& key : bench.keys)
            handled += editor.TryKeyBinding(key) ? 1 : 0;
        benchmark::DoNotOptimize(handled);
    }
}

void BM_HashMapLookup10000(benchmark::State& state)
{
    GUIBenchState& bench = Bench();
    for (auto _ : state)
    {
        int32_t handled = 0;
        for (uint64_t key : bench.plainKeys)
            handled += bench.plainBindings.count(key & ~uint64_t(0x20)) != 0 ? 1 : 0;
        benchmark::DoNotOptimize(handled);
    }
}
} // namespace

int main(int argc, char** argv)
{
    Bench();
    RegisterAlternatingRounds({
        {"BM_LayoutButtons200", &BM_LayoutButtons200},
        {"BM_FixedButtons200", &BM_FixedButtons200},
        {"BM_TryKeyBinding10000", &BM_TryKeyBinding10000},
        {"BM_HashMapLookup10000", &BM_HashMapLookup10000},
    });
    return RunBenchmarks(argc, argv, [](const PairReporter& reporter) {
        std::printf("\nscript GUI beside its anchor (time per iteration; ratio = ours / anchor)\n");
        reporter.PrintPair("BM_LayoutButtons200", "BM_FixedButtons200");
        reporter.PrintPair("BM_TryKeyBinding10000", "BM_HashMapLookup10000");
    });
}
