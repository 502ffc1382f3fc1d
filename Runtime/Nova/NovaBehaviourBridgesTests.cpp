// The engine bridges of script behaviours and the internal calls scripts reach them by.

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "Platform/ScriptRuntime/InternalCalls.h"
#include "Platform/ScriptRuntime/ScriptCoroutine.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Runtime/BaseClasses/GenericAnimationBinding.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"
#include "Runtime/Logging/LogCapture.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Nova/NovaBehaviourTestSupport.h"
#include "Runtime/Nova/NovaBindings.h"
#include "Runtime/Scripting/Scripting.h"

namespace NovaBridgeTestClasses
{
using NovaBehaviourTestClasses::Note;

// The attribute classes need no members: GetImageFilterEntry finds them by name and asks only
// whether a method carries them.
class ImageEffectOpaque : public ScriptRuntime::Object
{
};
class ImageEffectAfterScale : public ScriptRuntime::Object
{
};
class ImageEffectTransformsToLDR : public ScriptRuntime::Object
{
};

// Has OnGUI but no Start, so every note it could leave would come from OnGUI itself.
class GUIUser : public NovaTestClasses::NovaBehaviourScript
{
public:
    void OnGUI() { Note("OnGUI"); }
};
// Adds Start, which makes the order of Start and the GUI call visible in the notes.
class GUIStarter : public GUIUser
{
public:
    void Start() { Note("Start"); }
};
class AudioFilterUser : public NovaTestClasses::NovaBehaviourScript
{
public:
    // Doubles the block and notes the channel count.
    void OnAudioFilterRead(ScriptRuntime::Ref<ScriptRuntime::Array<float>> data, int32_t channels)
    {
        // The loop takes references and so writes into the caller's array, which is where
        // CallAudioFilterRead's caller finds the result.
        for (float& sample : *data)
            sample *= 2.0f;
        Note("OnAudioFilterRead " + std::to_string(channels));
    }
};
// Throws from the callback, the case in which CallAudioFilterRead must return false.
class FailingAudioFilter : public NovaTestClasses::NovaBehaviourScript
{
public:
    void OnAudioFilterRead(ScriptRuntime::Ref<ScriptRuntime::Array<float>>, int32_t)
    {
        ScriptRuntime::RaiseCorlibException("System", "InvalidOperationException", "no samples today");
    }
};
// Has OnRenderObject but no OnGUI, OnAudioFilterRead or OnRenderImage, so other tests also use it
// as the behaviour that must be left out of their bridge.
class RenderTarget : public NovaTestClasses::NovaBehaviourScript
{
public:
    void Start() { Note("Start"); }
    void OnRenderObject() { Note("OnRenderObject"); }
};
// OnRenderImage with the attributes its name says.
class PlainEffect : public NovaTestClasses::NovaBehaviourScript
{
public:
    void Start() { Note("Start"); }
    void OnRenderImage(ScriptRuntime::Ref<NovaTestClasses::RenderTexture> source, ScriptRuntime::Ref<NovaTestClasses::RenderTexture> destination)
    {
        // Spells out which textures arrived, so two null textures give "OnRenderImage null null".
        Note(std::string("OnRenderImage ") + (source.Get() != nullptr ? "source" : "null") + " " + (destination.Get() != nullptr ? "destination" : "null"));
    }
};
// The override only forwards. It exists so that a method of this class can be registered with
// attributes of its own, leaving PlainEffect's method without any.
class OpaqueAfterScaleEffect : public PlainEffect
{
public:
    void OnRenderImage(ScriptRuntime::Ref<NovaTestClasses::RenderTexture> source, ScriptRuntime::Ref<NovaTestClasses::RenderTexture> destination)
    {
        PlainEffect::OnRenderImage(source, destination);
    }
};
// Forwards for the same reason, with another pair of attributes.
class AfterScaleLDREffect : public PlainEffect
{
public:
    void OnRenderImage(ScriptRuntime::Ref<NovaTestClasses::RenderTexture> source, ScriptRuntime::Ref<NovaTestClasses::RenderTexture> destination)
    {
        PlainEffect::OnRenderImage(source, destination);
    }
};
// Offers an endless coroutine and a method to be invoked by name, so both ways of scheduling can
// be watched side by side.
class Counter : public NovaTestClasses::NovaBehaviourScript
{
public:
    ScriptRuntime::IEnumerator Count()
    {
        // The loop has no end of its own, so the notes stop only when the coroutine is stopped or
        // its behaviour goes away.
        for (;;)
        {
            Note("count");
            // Yielding null waits for the next frame, which gives one "count" at the start and one
            // per frame after it.
            co_yield nullptr;
        }
    }
    void Tick() { Note("Tick"); }
};
} // namespace NovaBridgeTestClasses

using namespace NovaBridgeTestClasses;
using NovaTestClasses::kCoreImage;
using NovaTestClasses::kGameImage;

// Image, namespace and name must be those the bridge looks up. Registered elsewhere, the attribute
// would not be found and the effect would count as not having it.
NUVRO_SCRIPT_CLASS(ImageEffectOpaque, ScriptRuntime::Object, kCoreImage, "NuvroEngine", "ImageEffectOpaque") {}
NUVRO_SCRIPT_CLASS(ImageEffectAfterScale, ScriptRuntime::Object, kCoreImage, "NuvroEngine", "ImageEffectAfterScale") {}
NUVRO_SCRIPT_CLASS(ImageEffectTransformsToLDR, ScriptRuntime::Object, kCoreImage, "NuvroEngine", "ImageEffectTransformsToLDR") {}
NUVRO_SCRIPT_CLASS(GUIUser, NovaTestClasses::NovaBehaviourScript, kGameImage, "Game", "GUIUser")
{
    c.Method("OnGUI", &GUIUser::OnGUI);
}
// Only Start is registered here; OnGUI is found through the base class GUIUser.
NUVRO_SCRIPT_CLASS(GUIStarter, GUIUser, kGameImage, "Game", "GUIStarter")
{
    c.Method("Start", &GUIStarter::Start);
}
NUVRO_SCRIPT_CLASS(AudioFilterUser, NovaTestClasses::NovaBehaviourScript, kGameImage, "Game", "AudioFilterUser")
{
    c.Method("OnAudioFilterRead", &AudioFilterUser::OnAudioFilterRead);
}
NUVRO_SCRIPT_CLASS(FailingAudioFilter, NovaTestClasses::NovaBehaviourScript, kGameImage, "Game", "FailingAudioFilter")
{
    c.Method("OnAudioFilterRead", &FailingAudioFilter::OnAudioFilterRead);
}
NUVRO_SCRIPT_CLASS(RenderTarget, NovaTestClasses::NovaBehaviourScript, kGameImage, "Game", "RenderTarget")
{
    c.Method("Start", &RenderTarget::Start);
    c.Method("OnRenderObject", &RenderTarget::OnRenderObject);
}
NUVRO_SCRIPT_CLASS(PlainEffect, NovaTestClasses::NovaBehaviourScript, kGameImage, "Game", "PlainEffect")
{
    c.Method("Start", &PlainEffect::Start);
    c.Method("OnRenderImage", &PlainEffect::OnRenderImage);
}
// Start is inherited from PlainEffect's registration, while OnRenderImage is registered anew to
// carry the attributes.
NUVRO_SCRIPT_CLASS(OpaqueAfterScaleEffect, PlainEffect, kGameImage, "Game", "OpaqueAfterScaleEffect")
{
    // Carries both placement attributes on purpose, to show that opaque takes precedence.
    c.Method("OnRenderImage", &OpaqueAfterScaleEffect::OnRenderImage)
        .Attribute(ScriptRuntime::ClassOf<ImageEffectOpaque>())
        .Attribute(ScriptRuntime::ClassOf<ImageEffectAfterScale>());
}
NUVRO_SCRIPT_CLASS(AfterScaleLDREffect, PlainEffect, kGameImage, "Game", "AfterScaleLDREffect")
{
    // One attribute decides the kind and the other the LDR flag, so this method shows that the two
    // are read independently.
    c.Method("OnRenderImage", &AfterScaleLDREffect::OnRenderImage)
        .Attribute(ScriptRuntime::ClassOf<ImageEffectAfterScale>())
        .Attribute(ScriptRuntime::ClassOf<ImageEffectTransformsToLDR>());
}
NUVRO_SCRIPT_CLASS(Counter, NovaTestClasses::NovaBehaviourScript, kGameImage, "Game", "Counter")
{
    c.Method("Count", &Counter::Count);
    // Registration is what lets the delayed invoke find Tick by its name.
    c.Method("Tick", &Counter::Tick);
}

namespace
{
// The notes a test expects, in the order the calls were made.
typedef std::vector<std::string> BridgeCalls;

// Adds nothing to the base fixture, but gives these tests their own suite name and the render
// fixture below something to build on.
class NovaBridgeTest : public NovaBehaviourTest
{
};

// The immediate-mode GUI module as far as behaviours reach it: it keeps their nodes and
// records what it is asked.
class RecordingGUIModule final : public IIMGUI
{
public:
    // The answer 6 differs from the mask of 1 that a behaviour without OnGUI shows, so finding 6
    // proves that the module was asked.
    int32_t GetGUITargetDisplays(ScriptRuntime::Class* klass) override
    {
        askedClass = klass;
        return 6;
    }
    // Links the behaviour's own node into the list, so the behaviour can leave by unlinking it,
    // without a call to the module.
    void AddOnGUIBehaviour(ListNode<Behaviour>& node) override { behaviours.push_back(node); }
    // Records the request without invoking the method, so "OnGUI" itself is not noted. The note
    // puts the numbers back in DoGUI's order: 3, 1, 2 is written as "1 2 3".
    bool CallOnGUI(int32_t c, BehaviourGUIState& state, int32_t a, int32_t b, const ScriptRuntime::Method* method, int32_t instanceID) override
    {
        NovaBehaviourTestClasses::Note("CallOnGUI " + std::to_string(a) + " " + std::to_string(b) + " " + std::to_string(c));
        lastState = &state;
        lastMethod = method;
        lastInstanceID = instanceID;
        return true;
    }

    List<Behaviour> behaviours;
    ScriptRuntime::Class* askedClass = nullptr;
    BehaviourGUIState* lastState = nullptr;
    const ScriptRuntime::Method* lastMethod = nullptr;
    int32_t lastInstanceID = 0;
};

// The audio module's filters as plain records: a filter is its behaviour and the DSP it
// made; the DSP's bypass flag is kept per filter.
class RecordingAudioModule final : public IAudio
{
public:
    struct Filter
    {
        Behaviour* behaviour;
        bool hasDSP;
        bool bypassed;
    };
    // Each record is a separate allocation because its address is handed out as the filter handle.
    // Records stored directly in the vector would move when it grows.
    AudioCustomFilter* CreateAudioCustomFilter(Behaviour& behaviour) override
    {
        filters.push_back(std::make_unique<Filter>(Filter{&behaviour, false, false}));
        return reinterpret_cast<AudioCustomFilter*>(filters.back().get());
    }
    // Notes the handle and frees nothing, so the records can still be read after their behaviours
    // are destroyed. Null is noted like any other handle.
    void DestroyAudioCustomFilter(AudioCustomFilter* filter) override { destroyed.push_back(filter); }
    // Filter and DSP share one address, which lets SetDSPBypass get from the DSP back to the
    // record.
    FMOD::DSP* GetOrCreateFilterDSP(AudioCustomFilter& filter) override
    {
        Of(filter).hasDSP = true;
        return reinterpret_cast<FMOD::DSP*>(&filter);
    }
    // Null until the DSP has been made, so a filter alone is told apart from a filter with its
    // DSP.
    FMOD::DSP* GetFilterDSP(AudioCustomFilter& filter) override { return Of(filter).hasDSP ? reinterpret_cast<FMOD::DSP*>(&filter) : nullptr; }
    void SetDSPBypass(FMOD::DSP& dsp, bool bypass) override { reinterpret_cast<Filter&>(dsp).bypassed = bypass; }
    static Filter& Of(AudioCustomFilter& filter) { return reinterpret_cast<Filter&>(filter); }

    std::vector<std::unique_ptr<Filter>> filters;
    std::vector<AudioCustomFilter*> destroyed;
};

// What the bridges hand the render manager and cameras, recorded.
struct RenderHookRecord
{
    // The hooks are plain function pointers without a context argument, so the records must be
    // static. They outlive a single test and are cleared by the fixture.
    static inline List<Behaviour> onRenderObject;
    static inline std::vector<std::string> calls;
    static inline std::vector<NovaBehaviour::ImageFilterEntry> added;

    static void AddOnRenderObject(ListNode<Behaviour>& node) { onRenderObject.push_back(node); }
    static void AddImageFilter(GameObject& gameObject, const NovaBehaviour::ImageFilterEntry& entry)
    {
        calls.push_back(std::string("add ") + gameObject.GetName());
        added.push_back(entry);
    }
    // Notes whether the callback is the expected one, since that is half of the key a removal is
    // matched by. The kind and the LDR flag are not looked at.
    static void RemoveImageFilter(GameObject& gameObject, const NovaBehaviour::ImageFilterEntry& entry)
    {
        calls.push_back(std::string("remove ") + gameObject.GetName() + (entry.callback == &NovaBehaviour::RenderImageCallback ? " by its callback" : ""));
    }
};

class NovaRenderBridgeTest : public NovaBridgeTest
{
protected:
    // The hooks have to be in place before a test adds a script, because registration reads them
    // when the behaviour is enabled. The records are emptied too, as they may hold entries of the
    // test before.
    void SetUp() override
    {
        NovaBridgeTest::SetUp();
        NovaBehaviourRenderHooks& hooks = GetNovaBehaviourRenderHooks();
        hooks.addOnRenderObject = &RenderHookRecord::AddOnRenderObject;
        hooks.addImageFilter = &RenderHookRecord::AddImageFilter;
        hooks.removeImageFilter = &RenderHookRecord::RemoveImageFilter;
        RenderHookRecord::calls.clear();
        RenderHookRecord::added.clear();
    }
    // Unlinks the nodes and resets the hooks before the base fixture is torn down, so nothing done
    // there reaches the static records any more.
    void TearDown() override
    {
        RenderHookRecord::onRenderObject.clear();
        ResetNovaBehaviourRenderHooks();
        NovaBridgeTest::TearDown();
    }
};

TEST_F(NovaBridgeTest, OnGUIWithoutTheGUIModuleIsReportedAtEveryEnabling)
{
    // The test depends on no module being installed; one left behind by another test would
    // suppress the report.
    ASSERT_EQ(nullptr, GetIIMGUI());
    const char* report = "OnGUI function detected on NovaBehaviour, but not called, because IMGUI module is stripped.\n";
    // The capture starts before the script is added, because adding it already prints the first
    // report.
    LogCapture log;
    NovaBehaviour* behaviour = AddScript<GUIUser>(MakeActiveGameObject("gui"));
    behaviour->SetEnabled(false);
    behaviour->SetEnabled(true);
    Frame();
    size_t reports = 0;
    // Each search resumes one character after the last hit, so every report is counted once.
    for (size_t at = log.ConsoleText().find(report); at != std::string::npos; at = log.ConsoleText().find(report, at + 1))
        ++reports;
    // One report comes from adding the script and one from enabling it again. Disabling and the
    // frame print none.
    EXPECT_EQ(2u, reports);
    EXPECT_EQ(BridgeCalls{}, TakeCalls()) << "OnGUI never runs";
}

// No frame has passed when RenderObject is first called, so the call itself has to run Start. The
// second call finds it done, and so does the frame that follows.
TEST_F(NovaBridgeTest, OnRenderObjectFollowsStart)
{
    NovaBehaviour* behaviour = AddScript<RenderTarget>(MakeActiveGameObject("rendered"));
    behaviour->RenderObject();
    behaviour->RenderObject();
    EXPECT_EQ((BridgeCalls{"Start", "OnRenderObject", "OnRenderObject"}), TakeCalls()) << "before the deferred start was due";
    EXPECT_EQ(BridgeCalls{}, Frame()) << "the deferred start finds Start done";
}

TEST_F(NovaBridgeTest, ImageEffectKindsFollowTheAttributes)
{
    struct Row
    {
        // The script class is a template argument and cannot be chosen at run time, so each row
        // holds a pointer to the matching AddScript instance.
        NovaBehaviour* (NovaBridgeTest::*add)(GameObject*);
        int32_t kind;
        bool transformsToLDR;
    };
    // The second row has both placement attributes and expects 0. The third expects 2 together
    // with the LDR flag.
    const Row rows[] = {
        {&NovaBridgeTest::AddScript<PlainEffect>, 1, false},
        {&NovaBridgeTest::AddScript<OpaqueAfterScaleEffect>, 0, false},
        {&NovaBridgeTest::AddScript<AfterScaleLDREffect>, 2, true},
    };
    for (const Row& row : rows)
    {
        NovaBehaviour* behaviour = (this->*row.add)(MakeActiveGameObject("effect"));
        // The entry is asked for directly, so no render hooks need to be installed.
        const NovaBehaviour::ImageFilterEntry entry = behaviour->GetImageFilterEntry();
        EXPECT_EQ(behaviour, entry.behaviour);
        EXPECT_EQ(row.kind, entry.kind);
        EXPECT_EQ(row.transformsToLDR, entry.transformsToLDR);
    }
}

// Follows one behaviour through the GUI bridge: joining the list, the call with Start ahead of it,
// leaving and rejoining, then the two cases in which DoGUI refuses.
TEST_F(NovaBridgeTest, WithTheGUIModuleOnGUIJoinsItsListAndRunsAfterStart)
{
    RecordingGUIModule gui;
    // Must come before the script is added, since registration looks for the module at that
    // moment.
    SetIIMGUI(&gui);
    LogCapture log;
    NovaBehaviour* behaviour = AddScript<GUIStarter>(MakeActiveGameObject("gui"));
    EXPECT_EQ(std::string::npos, log.ConsoleText().find("OnGUI function detected")) << "no report with the module";
    EXPECT_EQ(1u, gui.behaviours.size());
    EXPECT_EQ(ScriptRuntime::ClassOf<GUIStarter>(), gui.askedClass);
    EXPECT_EQ(6, behaviour->GetGUIDisplayMask());

    // No frame has passed yet, so Start is still due and has to run inside this call.
    EXPECT_TRUE(behaviour->DoGUI(1, 2, 3));
    EXPECT_EQ((BridgeCalls{"Start", "CallOnGUI 1 2 3"}), TakeCalls()) << "Start first, the values passed on in the module's order";
    // DoGUI made the state at its first use, and asking again must give that same object.
    EXPECT_EQ(&behaviour->GetGUIState(), gui.lastState);
    EXPECT_EQ(behaviour->GetInstanceID(), gui.lastInstanceID);
    EXPECT_NE(nullptr, gui.lastMethod);
    const BehaviourGUIState& state = behaviour->GetGUIState();
    // The combined value is zero only if both words and the tail are zero, so one check covers all
    // three.
    EXPECT_EQ(0u, state.words[0] | state.words[1] | state.tail);
    EXPECT_EQ(0, state.first);
    // Unlike the other fields, the two ids start at -1 and not at 0.
    EXPECT_EQ(-1, state.ids[0]);
    EXPECT_EQ(-1, state.ids[1]);
    EXPECT_EQ(0, state.last);
    EXPECT_TRUE(state.entries.empty());
    EXPECT_TRUE(behaviour->DoGUI(4, 5, 6));
    EXPECT_EQ((BridgeCalls{"CallOnGUI 4 5 6"}), TakeCalls()) << "Start once";

    behaviour->SetEnabled(false);
    // The module has no call for removal; the list is empty because the behaviour unlinked its own
    // node.
    EXPECT_TRUE(gui.behaviours.empty()) << "disabling leaves the module's list";
    behaviour->SetEnabled(true);
    EXPECT_EQ(1u, gui.behaviours.size());

    NovaBehaviour* silent = AddScript<RenderTarget>(MakeActiveGameObject("no gui"));
    // Refused for want of the method, before Start is considered.
    EXPECT_FALSE(silent->DoGUI(1, 2, 3)) << "without OnGUI";
    EXPECT_EQ(1u, gui.behaviours.size());
    // The module was not asked about this class, so the mask keeps its initial value.
    EXPECT_EQ(1, silent->GetGUIDisplayMask());
    TakeCalls();
    // The module is a local object, so the pointer to it has to be withdrawn before the test ends.
    // The last check uses that state.
    SetIIMGUI(nullptr);
    EXPECT_FALSE(behaviour->DoGUI(1, 2, 3)) << "without the module";
}

// Follows the filter from enabling through bypass, reading a block and destruction. The order
// matters towards the end, where positions in the recorded lists are compared.
TEST_F(NovaBridgeTest, TheAudioFilterIsMadeOnceAndBypassedWhileDisabled)
{
    RecordingAudioModule audio;
    SetIAudio(&audio);
    NovaBehaviour* behaviour = AddScript<AudioFilterUser>(MakeActiveGameObject("filtered"));
    // Asserted, not just expected, because the next line takes the first element.
    ASSERT_EQ(1u, audio.filters.size()) << "enabling made the filter and its DSP";
    const RecordingAudioModule::Filter& filter = *audio.filters[0];
    EXPECT_EQ(behaviour, filter.behaviour);
    EXPECT_TRUE(filter.hasDSP);
    EXPECT_FALSE(filter.bypassed);
    EXPECT_NE(nullptr, behaviour->GetAudioFilterDSP());

    const struct
    {
        bool enabled;
        // The behaviour starts enabled, so each of the three steps is a real change and the flag
        // has to follow every time.
        bool bypassed;
    } steps[] = {{false, true}, {true, false}, {false, true}};
    for (const auto& step : steps)
    {
        behaviour->SetEnabled(step.enabled);
        EXPECT_EQ(step.bypassed, filter.bypassed) << step.enabled;
        EXPECT_EQ(1u, audio.filters.size()) << "the filter is kept";
    }
    // Both ways must lead to the same DSP: the creating call finds the filter already there.
    EXPECT_EQ(behaviour->GetAudioFilterDSP(), behaviour->GetOrCreateAudioFilterDSP());

    // Without OnAudioFilterRead there is never a filter.
    NovaBehaviour* plain = AddScript<RenderTarget>(MakeActiveGameObject("plain"));
    // Refused because the method is missing, although the audio module is installed and the game
    // object is active.
    EXPECT_EQ(nullptr, plain->GetOrCreateAudioFilterDSP());
    EXPECT_EQ(nullptr, plain->GetAudioFilterDSP());
    EXPECT_EQ(1u, audio.filters.size());

    // The filter's read of a block: the script's samples come back unless it throws.
    ScriptRuntime::Ref<ScriptRuntime::Array<float>> block = ScriptRuntime::NewArray<float>(4);
    // Fills the block with 0, 1, 2, 3, which the script doubles in place to 0, 2, 4, 6.
    for (int32_t i = 0; i < 4; ++i)
        (*block)[i] = float(i);
    TakeCalls();
    EXPECT_TRUE(behaviour->CallAudioFilterRead(block.Get(), 2));
    EXPECT_EQ((std::vector<float>{0, 2, 4, 6}), std::vector<float>(block->begin(), block->end()));
    EXPECT_EQ((BridgeCalls{"OnAudioFilterRead 2"}), TakeCalls());
    EXPECT_FALSE(plain->CallAudioFilterRead(block.Get(), 2)) << "without OnAudioFilterRead";
    // Enabling this one makes a second filter, so the filter of the first behaviour stays at index
    // 0.
    NovaBehaviour* failing = AddScript<FailingAudioFilter>(MakeActiveGameObject("failing"));
    {
        // The capture has a scope of its own, so it takes in the expected exception and nothing
        // logged later.
        LogCapture log;
        EXPECT_FALSE(failing->CallAudioFilterRead(block.Get(), 2));
        EXPECT_TRUE(log.Contains("no samples today")) << "the exception is logged";
    }

    // The handle is rebuilt from the record just as the module made it, for comparison with what
    // destruction hands back.
    AudioCustomFilter* made = reinterpret_cast<AudioCustomFilter*>(audio.filters[0].get());
    DestroyObjectImmediate(behaviour->GetGameObject());
    DestroyObjectImmediate(plain->GetGameObject());
    // The behaviour without a filter still makes the call, with null. The failing one is not
    // destroyed yet, so there are exactly two entries.
    EXPECT_EQ((std::vector<AudioCustomFilter*>{made, nullptr}), audio.destroyed) << "destruction hands over the filter, null included";
    // Destroyed while the module is still installed; only then is the pointer to the local module
    // withdrawn.
    DestroyObjectImmediate(failing->GetGameObject());
    SetIAudio(nullptr);
}

TEST_F(NovaRenderBridgeTest, OnRenderObjectJoinsTheRenderManagersListWhileRegistered)
{
    NovaBehaviour* behaviour = AddScript<RenderTarget>(MakeActiveGameObject("rendered"));
    // A second behaviour without OnRenderObject, so a list that took in everyone would hold two
    // nodes.
    AddScript<GUIUser>(MakeActiveGameObject("other"));
    ASSERT_EQ(1u, RenderHookRecord::onRenderObject.size()) << "only behaviours with OnRenderObject";
    EXPECT_EQ(behaviour, RenderHookRecord::onRenderObject.first()->GetData());
    behaviour->SetEnabled(false);
    // There is no hook for leaving this list. Disabling unlinks the node, and enabling hands it to
    // the hook again.
    EXPECT_TRUE(RenderHookRecord::onRenderObject.empty());
    behaviour->SetEnabled(true);
    EXPECT_EQ(1u, RenderHookRecord::onRenderObject.size());
    DestroyObjectImmediate(behaviour->GetGameObject());
    EXPECT_TRUE(RenderHookRecord::onRenderObject.empty()) << "destruction unlinks the node";
}

TEST_F(NovaRenderBridgeTest, ImageEffectsFollowRegistrationAndRunAfterStart)
{
    GameObject* gameObject = MakeActiveGameObject("effect");
    NovaBehaviour* behaviour = AddScript<AfterScaleLDREffect>(gameObject);
    ASSERT_EQ((BridgeCalls{"add effect"}), RenderHookRecord::calls);
    // A reference into the recorded vector: it may be used only up to the next enabling, which
    // appends an entry and can move the others.
    const NovaBehaviour::ImageFilterEntry& entry = RenderHookRecord::added[0];
    EXPECT_EQ(behaviour, entry.behaviour);
    EXPECT_EQ(&NovaBehaviour::RenderImageCallback, entry.callback);
    EXPECT_EQ(2, entry.kind);
    EXPECT_TRUE(entry.transformsToLDR);
    behaviour->SetEnabled(false);
    EXPECT_EQ((BridgeCalls{"add effect", "remove effect by its callback"}), RenderHookRecord::calls);

    // The camera calls back (here without textures); Start comes first, once.
    behaviour->SetEnabled(true);
    // Called directly in the camera's place. No frame has passed, so the first of the two calls
    // has to run Start.
    NovaBehaviour::RenderImageCallback(*behaviour, nullptr, nullptr);
    NovaBehaviour::RenderImageCallback(*behaviour, nullptr, nullptr);
    EXPECT_EQ((BridgeCalls{"Start", "OnRenderImage null null", "OnRenderImage null null"}), TakeCalls());

    RenderHookRecord::calls.clear();
    // Adding and then disabling covers both directions, add and remove, on a game object that does
    // have another image effect.
    AddScript<RenderTarget>(gameObject)->SetEnabled(false);
    EXPECT_TRUE(RenderHookRecord::calls.empty()) << "without OnRenderImage nothing is added or removed";
}

// Implements nothing, because creating the binding only asks whether an animation module is
// present.
class AnimationPresent final : public IAnimation
{
};

TEST_F(NovaBridgeTest, AnimatedEnabledBindsOnlyItsExactName)
{
    AnimationPresent animation;
    // Without a module, the create call would return early and there would be no binding to
    // examine.
    SetIAnimation(&animation);
    CreateNovaBehaviourPropertyBinding();
    const KolvexAnimation::IGenericBinding* binding = GetNovaBehaviourPropertyBinding();
    ASSERT_NE(nullptr, binding);
    KolvexAnimation::BoundCurveRecord record;
    EXPECT_TRUE(binding->GenerateBinding("m_Enabled", false, record));
    // Differs from the accepted name only in the case of one letter.
    EXPECT_FALSE(binding->GenerateBinding("m_enabled", false, record));
    // The right name, but asked for as an object reference, which an on/off value cannot be.
    EXPECT_FALSE(binding->GenerateBinding("m_Enabled", true, record));
    int32_t index = -1;
    // Passes no object, since the type is the same for every behaviour.
    EXPECT_EQ(GetCoreValueType("bool"), binding->GetBoundValue(nullptr, record, index));

    NovaBehaviour* behaviour = AddScript<RenderTarget>(MakeActiveGameObject("animated"));
    record.target = behaviour;
    const struct
    {
        float value;
        // Starting from an enabled behaviour, every row reverses the state left by the row before,
        // so a setter that did nothing would fail at each one. NaN comes after 1.0 for that
        // reason.
        bool enabled;
    } rows[] = {{0.0005f, false}, {-0.5f, true}, {0.0f, false}, {1.0f, true}, {std::nanf(""), false}};
    for (const auto& row : rows)
    {
        binding->SetFloatValue(record, row.value);
        EXPECT_EQ(row.enabled, behaviour->GetEnabled()) << row.value;
        EXPECT_EQ(row.enabled ? 1.0f : 0.0f, binding->GetFloatValue(record));
    }
    DestroyNovaBehaviourPropertyBinding();
    EXPECT_EQ(nullptr, GetNovaBehaviourPropertyBinding());
    SetIAnimation(nullptr);
}

TEST_F(NovaBridgeTest, ScriptsReachCoroutinesAndInvokeThroughInternalCalls)
{
    // The calls below are found by name, so they have to be registered first.
    RegisterNovaInternalCalls();
    using ScriptRuntime::Ref;
    ScriptRuntime::InternalCall<Ref<ScriptRuntime::Object>(ScriptingObjectPtr, ScriptingObjectPtr)> startCoroutine("NuvroEngine.NovaBehaviour::StartCoroutineManaged2");
    ScriptRuntime::InternalCall<void(ScriptingObjectPtr, ScriptingObjectPtr)> stopCoroutine("NuvroEngine.NovaBehaviour::StopCoroutineManaged");
    ScriptRuntime::InternalCall<void(ScriptingObjectPtr, ScriptingStringPtr, float, float)> invoke("NuvroEngine.NovaBehaviour::InvokeDelayed");
    ScriptRuntime::InternalCall<bool(ScriptingObjectPtr, ScriptingStringPtr)> isInvoking("NuvroEngine.NovaBehaviour::IsInvoking");

    NovaBehaviour* behaviour = AddScript<Counter>(MakeActiveGameObject("counter"));
    Frame();
    ScriptingObjectPtr instance = behaviour->GetInstance();
    // Starting the coroutine runs it to its first yield at once, which is why "count" is noted
    // before any frame.
    Ref<ScriptRuntime::Object> coroutine = startCoroutine(instance, static_cast<Counter*>(instance)->Count().Get());
    ASSERT_NE(nullptr, coroutine.Get());
    invoke(instance, Scripting::NewString("Tick"), 0.0f, 0.0f);
    // Even with a delay of zero the method waits for the next frame, so it is still pending here.
    EXPECT_TRUE(isInvoking(instance, Scripting::NewString("Tick")));
    EXPECT_EQ((BridgeCalls{"count"}), TakeCalls());
    // In a frame, the due invoke runs before the coroutine resumes.
    EXPECT_EQ((BridgeCalls{"Tick", "count"}), Frame());
    stopCoroutine(instance, coroutine.Get());
    // Nothing is left to run: the coroutine was stopped, and an invoke with a repeat rate of zero
    // ran just once.
    EXPECT_EQ(BridgeCalls{}, Frame());

    // A script object whose native behaviour is gone.
    Ref<ScriptRuntime::Object> instanceHeld(instance);
    DestroyObjectImmediate(behaviour->GetGameObject());
    ScriptingExceptionPtr exception = nullptr;
    try
    {
        startCoroutine(instanceHeld.Get(), nullptr);
    }
    catch (const ScriptRuntime::ScriptException& thrown)
    {
        exception = thrown.GetException();
        EXPECT_EQ(std::string("NullReferenceException"), Scripting::GetClassName(Scripting::GetObjectClass(exception)));
    }
    // Checked outside the try block, so a call that throws nothing fails the test as well.
    EXPECT_NE(nullptr, exception);
}
} // namespace
