// What other engine modules reach of a script behaviour: OnGUI through the
// immediate-mode GUI module (reported when the module is stripped), OnRenderObject from
// the render manager's list, OnRenderImage from the camera's image-effect lists, the
// custom audio filter of OnAudioFilterRead, and the animation binding of the
// behaviour's "m_Enabled".

#include <cmath>
#include <cstring>

#include "Runtime/BaseClasses/CoreTypeRegistration.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/GenericAnimationBinding.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Memory/MemoryManager.h"
#include "Runtime/Nova/NovaBehaviour.h"
#include "Runtime/Nova/NovaScriptCache.h"
#include "Runtime/Scripting/CoreScriptingClasses.h"
#include "Runtime/Scripting/ScriptMethodCall.h"
#include "Runtime/Scripting/Scripting.h"
#include "Runtime/Scripting/ScriptingWrapper.h"

namespace
{
// The animation module's binding kind of script behaviours.
constexpr int kNovaBehaviourBindingKind = 24;

// A reference that is not null is not enough: the script object must also still carry the pointer
// to its native side, which is gone once the behaviour is destroyed.
bool IsLive(ScriptingObjectPtr instance)
{
    return instance != nullptr && Scripting::GetCachedPtr(instance) != nullptr;
}

// Looks the class up by name at each call. Null comes back when there is no core module image,
// which HasAttribute reads as "attribute absent".
ScriptingClassPtr CoreModuleClass(const char* name)
{
    ScriptingImagePtr image = GetCoreScriptingClasses().engineCoreModuleImage;
    return image != nullptr ? Scripting::ClassFromName(image, "NuvroEngine", name) : nullptr;
}

bool HasAttribute(ScriptingMethodPtr method, const char* attributeName)
{
    ScriptingClassPtr attribute = CoreModuleClass(attributeName);
    return attribute != nullptr && Scripting::MethodHasAttribute(method, attribute);
}

// Animates "m_Enabled" of script behaviours: a value beyond ±0.001 enables, NaN disables.
class NovaBehaviourPropertyBinding final : public KolvexAnimation::IGenericBinding
{
public:
    // Gives the encoding SetFloatValue reads back: 1 lies above its 0.001 threshold, 0 within it.
    float GetFloatValue(const KolvexAnimation::BoundCurveRecord& record) const override
    {
        return static_cast<const Behaviour*>(record.target)->GetEnabled() ? 1.0f : 0.0f;
    }
    void SetFloatValue(const KolvexAnimation::BoundCurveRecord& record, float value) const override
    {
        // NaN fails both comparisons, which is how it disables. Of other values, -0.5 passes the
        // second and 0.0005 passes neither.
        static_cast<Behaviour*>(record.target)->SetEnabled(value > 0.001f || value < -0.001f);
    }
    // GenerateBinding turns object reference curves down, so the two object reference accessors
    // have nothing to carry.
    void SetObjectReferenceValue(const KolvexAnimation::BoundCurveRecord&, int32_t) const override {}
    int32_t GetObjectReferenceValue(const KolvexAnimation::BoundCurveRecord&) const override { return 0; }
    bool GenerateBinding(const char* attribute, bool isObjectReference, KolvexAnimation::BoundCurveRecord&) const override
    {
        // The name must match exactly, case included. The null test stands before strcmp, which
        // may not be given a null pointer.
        return !isObjectReference && attribute != nullptr && std::strcmp(attribute, "m_Enabled") == 0;
    }
    // Reports bool although the curve itself carries floats. The object is not looked at, so null
    // will do for it.
    const TypeRecord* GetBoundValue(Object*, const KolvexAnimation::BoundCurveRecord&, int32_t& index) const override
    {
        index = 0;
        return GetCoreValueType("bool");
    }
    core::string GetSerializedPropertyName(const KolvexAnimation::BoundCurveRecord&) const override { return core::string(kMemString); }
    core::string GetAttributeName(const KolvexAnimation::BoundCurveRecord&) const override { return core::string(kMemString); }
};

// Null while no binding is registered, which also tells the create and destroy functions below
// whether they have work to do.
NovaBehaviourPropertyBinding* s_PropertyBinding = nullptr;
// Each hook is tested for null before it is called, so an unset hook switches off its own bridge
// and no other.
NovaBehaviourRenderHooks s_RenderHooks;
} // namespace

NovaBehaviourRenderHooks& GetNovaBehaviourRenderHooks()
{
    return s_RenderHooks;
}

// Assigns over the one shared table, so references handed out earlier stay valid and see the
// defaults.
void ResetNovaBehaviourRenderHooks()
{
    s_RenderHooks = NovaBehaviourRenderHooks();
}

void NovaBehaviour::RegisterBridges()
{
    // Handled before OnGUI because the OnGUI part returns early; the two registrations do not
    // depend on each other.
    if (GetMethod(kSlotOnRenderObject) != nullptr && s_RenderHooks.addOnRenderObject != nullptr)
        s_RenderHooks.addOnRenderObject(m_RenderObjectNode);
    if (GetMethod(kSlotOnGUI) == nullptr)
        return;
    IIMGUI* gui = GetIIMGUI();
    if (gui == nullptr)
    {
        PrintConsole("OnGUI function detected on NovaBehaviour, but not called, because IMGUI module is stripped.\n");
        return;
    }
    // The mask is fetched before the node joins the list, so a listed behaviour already has its
    // display mask.
    m_GUIDisplayMask = gui->GetGUITargetDisplays(m_Reference.GetScriptClass());
    gui->AddOnGUIBehaviour(m_GUINode);
}

bool NovaBehaviour::DoGUI(int32_t a, int32_t b, int32_t c)
{
    ScriptingObjectPtr instance = GetInstance();
    ScriptingMethodPtr method = GetMethod(kSlotOnGUI);
    IIMGUI* gui = GetIIMGUI();
    // Start is tried last, so a behaviour without OnGUI, or a missing module, does not bring it
    // forward.
    if (!IsLive(instance) || method == nullptr || gui == nullptr || !StartBeforeBridge(instance))
        return false;
    // The module takes the arguments in another order: DoGUI(1, 2, 3) passes 3 first, then the
    // state, then 1 and 2.
    return gui->CallOnGUI(c, GetGUIState(), a, b, method, GetInstanceID());
}

// The state is allocated at first use, and later calls return the same object.
BehaviourGUIState& NovaBehaviour::GetGUIState()
{
    if (m_GUIState == nullptr)
        m_GUIState = NuvroNew<BehaviourGUIState>(kMemScriptManager);
    return *m_GUIState;
}

FMOD::DSP* NovaBehaviour::GetOrCreateAudioFilterDSP()
{
    IAudio* audio = GetIAudio();
    if (audio == nullptr)
        return nullptr;
    // The method and the active game object are conditions for making the filter only. Once it
    // exists, its DSP is returned for an inactive object too. A failed creation leaves the field
    // null, so the next call tries again.
    if (m_AudioCustomFilter == nullptr)
    {
        if (GetMethod(kSlotOnAudioFilterRead) == nullptr || !IsActiveGameObject())
            return nullptr;
        m_AudioCustomFilter = audio->CreateAudioCustomFilter(*this);
        if (m_AudioCustomFilter == nullptr)
            return nullptr;
    }
    return audio->GetOrCreateFilterDSP(*m_AudioCustomFilter);
}

// Looks up only: unlike GetOrCreateAudioFilterDSP, it never makes a filter.
FMOD::DSP* NovaBehaviour::GetAudioFilterDSP() const
{
    IAudio* audio = GetIAudio();
    return audio != nullptr && m_AudioCustomFilter != nullptr ? audio->GetFilterDSP(*m_AudioCustomFilter) : nullptr;
}

void NovaBehaviour::SetAudioFilterBypass(bool bypass)
{
    IAudio* audio = GetIAudio();
    if (audio == nullptr)
        return;
    // Goes through the creating call, so setting the bypass can itself make the filter. Where none
    // can be made, nothing happens.
    if (FMOD::DSP* dsp = GetOrCreateAudioFilterDSP())
        audio->SetDSPBypass(*dsp, bypass);
}

// The script changes the samples inside the given array, so there is no separate result. True
// means the method ran to its end without throwing. Start is not brought forward here, as it is in
// the other bridges.
bool NovaBehaviour::CallAudioFilterRead(ScriptingArrayPtr data, int32_t channels)
{
    ScriptingObjectPtr instance = GetInstance();
    ScriptingMethodPtr method = GetMethod(kSlotOnAudioFilterRead);
    if (!IsLive(instance) || method == nullptr)
        return false;
    ScriptMethodCall call(instance, method);
    call.contextInstanceID = GetInstanceID();
    call.AddArray(data);
    call.AddInt(channels);
    ScriptingExceptionPtr exception = nullptr;
    call.Invoke(&exception);
    return exception == nullptr;
}

// Runs Start early when a bridge is reached before the deferred start. False makes the caller drop
// its own call.
bool NovaBehaviour::StartBeforeBridge(ScriptingObjectPtr instance)
{
    if (m_DidStart)
        return true;
    return CallStart(instance);
}

void NovaBehaviour::RenderObject()
{
    ScriptingObjectPtr instance = GetInstance();
    if (!IsLive(instance) || !StartBeforeBridge(instance))
        return;
    ScriptingMethodPtr method = GetMethod(kSlotOnRenderObject);
    // Checked after Start, because Start may have deactivated the game object.
    if (method == nullptr || !IsActiveGameObject())
        return;
    ScriptMethodCall call(instance, method);
    call.contextInstanceID = GetInstanceID();
    call.Invoke();
}

NovaBehaviour::ImageFilterEntry NovaBehaviour::GetImageFilterEntry() const
{
    // The entry needs a mutable behaviour because the camera calls back into it. Kind 1 is what an
    // effect without placement attributes keeps.
    ImageFilterEntry entry{const_cast<NovaBehaviour*>(this), &NovaBehaviour::RenderImageCallback, false, 1};
    ScriptingMethodPtr method = GetMethod(kSlotOnRenderImage);
    if (method == nullptr)
        return entry;
    entry.transformsToLDR = HasAttribute(method, "ImageEffectTransformsToLDR");
    // Opaque is tested first and wins: with both attributes the kind is 0, with AfterScale alone
    // it is 2.
    if (HasAttribute(method, "ImageEffectOpaque"))
        entry.kind = 0;
    else if (HasAttribute(method, "ImageEffectAfterScale"))
        entry.kind = 2;
    return entry;
}

void NovaBehaviour::AddImageEffect()
{
    // A behaviour without OnRenderImage stops here, and RemoveImageEffect tests the same, so
    // neither hook hears of it.
    if (GetMethod(kSlotOnRenderImage) == nullptr || s_RenderHooks.addImageFilter == nullptr)
        return;
    if (GameObject* gameObject = GetGameObject())
        s_RenderHooks.addImageFilter(*gameObject, GetImageFilterEntry());
}

void NovaBehaviour::RemoveImageEffect()
{
    if (GetMethod(kSlotOnRenderImage) == nullptr || s_RenderHooks.removeImageFilter == nullptr)
        return;
    // The camera matches by behaviour and callback alone.
    if (GameObject* gameObject = GetGameObject())
        s_RenderHooks.removeImageFilter(*gameObject, ImageFilterEntry{this, &NovaBehaviour::RenderImageCallback, false, 1});
}

// Its address is stored in each entry, where it serves both as the function to call and as part of
// the key for removal.
void NovaBehaviour::RenderImageCallback(NovaBehaviour& behaviour, Object* source, Object* destination)
{
    if (behaviour.IsStateMachineClass())
        return;
    ScriptingObjectPtr instance = behaviour.GetInstance();
    if (!IsLive(instance) || !behaviour.StartBeforeBridge(instance))
        return;
    ScriptingMethodPtr method = behaviour.GetMethod(kSlotOnRenderImage);
    if (method == nullptr)
        return;
    ScriptMethodCall call(instance, method);
    call.contextInstanceID = behaviour.GetInstanceID();
    // The script receives wrapper objects, not the native textures; a null texture arrives as
    // null.
    call.AddObject(Scripting::GetScriptingWrapper(source));
    call.AddObject(Scripting::GetScriptingWrapper(destination));
    call.Invoke();
}

// Does nothing without the animation module or when the binding already exists, so repeated calls
// register once.
void CreateNovaBehaviourPropertyBinding()
{
    if (GetAnimationInterface() == nullptr || s_PropertyBinding != nullptr)
        return;
    s_PropertyBinding = NuvroNew<NovaBehaviourPropertyBinding>(kMemAnimation);
    KolvexAnimation::RegisterPropertyBinding(NovaBehaviour::GetTypeStatic(), kNovaBehaviourBindingKind, s_PropertyBinding);
}

void DestroyNovaBehaviourPropertyBinding()
{
    if (s_PropertyBinding == nullptr)
        return;
    // Withdrawn first, so the animation module never keeps a freed binding.
    KolvexAnimation::RegisterPropertyBinding(NovaBehaviour::GetTypeStatic(), kNovaBehaviourBindingKind, nullptr);
    NuvroDelete(s_PropertyBinding, kMemAnimation);
    // Cleared so that a later create makes and registers a new binding.
    s_PropertyBinding = nullptr;
}

// Null before creation and after destruction. The caller does not own the binding and must not
// keep it past the destroy call.
const KolvexAnimation::IGenericBinding* GetNovaBehaviourPropertyBinding()
{
    return s_PropertyBinding;
}
