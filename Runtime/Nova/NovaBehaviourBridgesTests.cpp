// The engine bridges of script behaviours and the internal calls scripts reach them by.

#include <cmath>

#include "Platform/ScriptRuntime/InternalCalls.h"
#include "Platform/ScriptRuntime/ScriptCoroutine.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Runtime/Animation/GenericAnimationBinding.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"
#include "Runtime/Logging/LogCapture.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Nova/NovaBehaviourTestSupport.h"
#include "Runtime/Nova/NovaBindings.h"
#include "Runtime/Scripting/Scripting.h"

namespace NovaBridgeTestClasses
{
using NovaBehaviourTestClasses::Note;

class ImageEffectOpaque : public ScriptRuntime::Object
{
};
class ImageEffectAfterScale : public ScriptRuntime::Object
{
};
class ImageEffectTransformsToLDR : public ScriptRuntime::Object
{
};

class GUIUser : public NovaTestClasses::NovaBehaviourScript
{
public:
    void OnGUI() { Note("OnGUI"); }
};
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
    void OnRenderImage(ScriptRuntime::Ref<NovaTestClasses::RenderTexture>, ScriptRuntime::Ref<NovaTestClasses::RenderTexture>) {}
};
class OpaqueAfterScaleEffect : public PlainEffect
{
public:
    void OnRenderImage(ScriptRuntime::Ref<NovaTestClasses::RenderTexture>, ScriptRuntime::Ref<NovaTestClasses::RenderTexture>) {}
};
class AfterScaleLDREffect : public PlainEffect
{
public:
    void OnRenderImage(ScriptRuntime::Ref<NovaTestClasses::RenderTexture>, ScriptRuntime::Ref<NovaTestClasses::RenderTexture>) {}
};
class Counter : public NovaTestClasses::NovaBehaviourScript
{
public:
    ScriptRuntime::IEnumerator Count()
    {
        for (;;)
        {
            Note("count");
            co_yield nullptr;
        }
    }
    void Tick() { Note("Tick"); }
};
} // namespace NovaBridgeTestClasses

using namespace NovaBridgeTestClasses;
using NovaTestClasses::kCoreImage;
using NovaTestClasses::kGameImage;

NUVRO_SCRIPT_CLASS(ImageEffectOpaque, ScriptRuntime::Object, kCoreImage, "NuvroEngine", "ImageEffectOpaque") {}
NUVRO_SCRIPT_CLASS(ImageEffectAfterScale, ScriptRuntime::Object, kCoreImage, "NuvroEngine", "ImageEffectAfterScale") {}
NUVRO_SCRIPT_CLASS(ImageEffectTransformsToLDR, ScriptRuntime::Object, kCoreImage, "NuvroEngine", "ImageEffectTransformsToLDR") {}
NUVRO_SCRIPT_CLASS(GUIUser, NovaTestClasses::NovaBehaviourScript, kGameImage, "Game", "GUIUser")
{
    c.Method("OnGUI", &GUIUser::OnGUI);
}
NUVRO_SCRIPT_CLASS(RenderTarget, NovaTestClasses::NovaBehaviourScript, kGameImage, "Game", "RenderTarget")
{
    c.Method("Start", &RenderTarget::Start);
    c.Method("OnRenderObject", &RenderTarget::OnRenderObject);
}
NUVRO_SCRIPT_CLASS(PlainEffect, NovaTestClasses::NovaBehaviourScript, kGameImage, "Game", "PlainEffect")
{
    c.Method("OnRenderImage", &PlainEffect::OnRenderImage);
}
NUVRO_SCRIPT_CLASS(OpaqueAfterScaleEffect, PlainEffect, kGameImage, "Game", "OpaqueAfterScaleEffect")
{
    c.Method("OnRenderImage", &OpaqueAfterScaleEffect::OnRenderImage)
        .Attribute(ScriptRuntime::ClassOf<ImageEffectOpaque>())
        .Attribute(ScriptRuntime::ClassOf<ImageEffectAfterScale>());
}
NUVRO_SCRIPT_CLASS(AfterScaleLDREffect, PlainEffect, kGameImage, "Game", "AfterScaleLDREffect")
{
    c.Method("OnRenderImage", &AfterScaleLDREffect::OnRenderImage)
        .Attribute(ScriptRuntime::ClassOf<ImageEffectAfterScale>())
        .Attribute(ScriptRuntime::ClassOf<ImageEffectTransformsToLDR>());
}
NUVRO_SCRIPT_CLASS(Counter, NovaTestClasses::NovaBehaviourScript, kGameImage, "Game", "Counter")
{
    c.Method("Count", &Counter::Count);
    c.Method("Tick", &Counter::Tick);
}

namespace
{
typedef std::vector<std::string> BridgeCalls;

class NovaBridgeTest : public NovaBehaviourTest
{
};

TEST_F(NovaBridgeTest, OnGUIWithoutTheGUIModuleIsReportedAtEveryEnabling)
{
    ASSERT_EQ(nullptr, GetIIMGUI());
    const char* report = "OnGUI function detected on NovaBehaviour, but not called, because IMGUI module is stripped.\n";
    LogCapture log;
    NovaBehaviour* behaviour = AddScript<GUIUser>(MakeActiveGameObject("gui"));
    behaviour->SetEnabled(false);
    behaviour->SetEnabled(true);
    Frame();
    size_t reports = 0;
    for (size_t at = log.ConsoleText().find(report); at != std::string::npos; at = log.ConsoleText().find(report, at + 1))
        ++reports;
    EXPECT_EQ(2u, reports);
    EXPECT_EQ(BridgeCalls{}, TakeCalls()) << "OnGUI never runs";
}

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
        NovaBehaviour* (NovaBridgeTest::*add)(GameObject*);
        int32_t kind;
        bool transformsToLDR;
    };
    const Row rows[] = {
        {&NovaBridgeTest::AddScript<PlainEffect>, 1, false},
        {&NovaBridgeTest::AddScript<OpaqueAfterScaleEffect>, 0, false},
        {&NovaBridgeTest::AddScript<AfterScaleLDREffect>, 2, true},
    };
    for (const Row& row : rows)
    {
        NovaBehaviour* behaviour = (this->*row.add)(MakeActiveGameObject("effect"));
        const NovaBehaviour::ImageFilterEntry entry = behaviour->GetImageFilterEntry();
        EXPECT_EQ(behaviour, entry.behaviour);
        EXPECT_EQ(row.kind, entry.kind);
        EXPECT_EQ(row.transformsToLDR, entry.transformsToLDR);
    }
}

class AnimationPresent final : public IAnimation
{
};

TEST_F(NovaBridgeTest, AnimatedEnabledBindsOnlyItsExactName)
{
    AnimationPresent animation;
    SetIAnimation(&animation);
    CreateNovaBehaviourPropertyBinding();
    const KolvexAnimation::IGenericBinding* binding = GetNovaBehaviourPropertyBinding();
    ASSERT_NE(nullptr, binding);
    KolvexAnimation::BoundCurveRecord record;
    EXPECT_TRUE(binding->GenerateBinding("m_Enabled", false, record));
    EXPECT_FALSE(binding->GenerateBinding("m_enabled", false, record));
    EXPECT_FALSE(binding->GenerateBinding("m_Enabled", true, record));
    int32_t index = -1;
    EXPECT_EQ(GetCoreValueType("bool"), binding->GetBoundValue(nullptr, record, index));

    NovaBehaviour* behaviour = AddScript<RenderTarget>(MakeActiveGameObject("animated"));
    record.target = behaviour;
    const struct
    {
        float value;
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
    RegisterNovaInternalCalls();
    using ScriptRuntime::Ref;
    ScriptRuntime::InternalCall<Ref<ScriptRuntime::Object>(ScriptingObjectPtr, ScriptingObjectPtr)> startCoroutine("NuvroEngine.NovaBehaviour::StartCoroutineManaged2");
    ScriptRuntime::InternalCall<void(ScriptingObjectPtr, ScriptingObjectPtr)> stopCoroutine("NuvroEngine.NovaBehaviour::StopCoroutineManaged");
    ScriptRuntime::InternalCall<void(ScriptingObjectPtr, ScriptingStringPtr, float, float)> invoke("NuvroEngine.NovaBehaviour::InvokeDelayed");
    ScriptRuntime::InternalCall<bool(ScriptingObjectPtr, ScriptingStringPtr)> isInvoking("NuvroEngine.NovaBehaviour::IsInvoking");

    NovaBehaviour* behaviour = AddScript<Counter>(MakeActiveGameObject("counter"));
    Frame();
    ScriptingObjectPtr instance = behaviour->GetInstance();
    Ref<ScriptRuntime::Object> coroutine = startCoroutine(instance, static_cast<Counter*>(instance)->Count().Get());
    ASSERT_NE(nullptr, coroutine.Get());
    invoke(instance, Scripting::NewString("Tick"), 0.0f, 0.0f);
    EXPECT_TRUE(isInvoking(instance, Scripting::NewString("Tick")));
    EXPECT_EQ((BridgeCalls{"count"}), TakeCalls());
    EXPECT_EQ((BridgeCalls{"Tick", "count"}), Frame());
    stopCoroutine(instance, coroutine.Get());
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
    EXPECT_NE(nullptr, exception);
}
} // namespace
