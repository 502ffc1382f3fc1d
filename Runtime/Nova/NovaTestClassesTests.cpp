// The script classes the script asset, method cache and script reference tests share:
// stand-ins for the engine's core script classes and a few game classes.

#include <cstring>

#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Runtime/Math/AnimationCurve.h"
#include "Runtime/Math/Gradient.h"
#include "Runtime/Math/RectOffset.h"
#include "Runtime/Memory/MemoryManager.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "Runtime/Nova/NovaCoroutine.h"
#include "Runtime/Nova/NovaTestSupport.h"
#include "Runtime/Nova/NovaTestGameClasses.h"
#include "Runtime/Scripting/Scripting.h"
#include "Runtime/Scripting/ScriptingClassLookup.h"
#include "Runtime/Scripting/ScriptingExceptions.h"

namespace NovaTestClasses
{
// Stands in for the script-side attribute query. It compares the bare class name, so a class
// called Ordered gets 7 in any namespace, and others, or a type object without a class, get 0.
int32_t AttributeHelperEngine::GetDefaultExecutionOrderFor(ScriptRuntime::Ref<ScriptRuntime::Object> type)
{
    // Counted before the type is looked at, so a query that finds nothing counts too.
    ++s_Queries;
    const ScriptRuntime::Class* klass = ScriptRuntime::ClassFromTypeObject(type.Get());
    return klass != nullptr && klass->name == "Ordered" ? 7 : 0;
}

// Answers the classes a script requires. Requirements listed by a test in s_Requirements come
// first, and Player has a built-in answer; null means that nothing is required.
ScriptRuntime::Ref<ScriptRuntime::Array<ScriptRuntime::Ref<ScriptRuntime::Object>>> AttributeHelperEngine::GetRequiredComponents(ScriptRuntime::Ref<ScriptRuntime::Object> type)
{
    ++s_Queries;
    const ScriptRuntime::Class* klass = ScriptRuntime::ClassFromTypeObject(type.Get());
    // The first entry for the class wins, so an entry for Player replaces the built-in answer
    // below. An entry with an empty list gives an empty array, not null.
    for (const auto& [requiring, classes] : s_Requirements)
        if (requiring == klass)
        {
            auto listed = ScriptRuntime::NewArray<ScriptRuntime::Ref<ScriptRuntime::Object>>(int32_t(classes.size()));
            for (size_t i = 0; i < classes.size(); ++i)
                (*listed)[int32_t(i)] = ScriptRuntime::Ref<ScriptRuntime::Object>(Scripting::GetClassTypeObject(classes[i]));
            return listed;
        }
    if (klass == nullptr || klass->name != "Player")
        return nullptr;
    // The array has two elements but just the first is set, so whoever reads it also meets an
    // element that was given no type.
    auto required = ScriptRuntime::NewArray<ScriptRuntime::Ref<ScriptRuntime::Object>>(2);
    (*required)[0] = ScriptRuntime::Ref<ScriptRuntime::Object>(Scripting::GetClassTypeObject(ScriptRuntime::ClassOf<ScriptableObject>()));
    return required;
}

// Names the type of which an object may hold one instance: the behaviour base for Player, and
// null, meaning no such limit, for other classes.
ScriptRuntime::Ref<ScriptRuntime::Object> AttributeHelperEngine::GetParentTypeDisallowingMultipleInclusion(ScriptRuntime::Ref<ScriptRuntime::Object> type)
{
    ++s_Queries;
    const ScriptRuntime::Class* klass = ScriptRuntime::ClassFromTypeObject(type.Get());
    if (klass == nullptr || klass->name != "Player")
        return nullptr;
    return ScriptRuntime::Ref<ScriptRuntime::Object>(Scripting::GetClassTypeObject(ScriptRuntime::ClassOf<NovaBehaviourScript>()));
}

CoreModuleHostEntries Entries()
{
    CoreModuleHostEntries entries;
    entries.objectClass = ScriptRuntime::ClassOf<EngineObject>();
    entries.novaBehaviourClass = ScriptRuntime::ClassOf<NovaBehaviourScript>();
    entries.scriptableObjectClass = ScriptRuntime::ClassOf<ScriptableObject>();
    // Found by text, so the name must stay equal to the one registered for AttributeHelperEngine
    // further down. The same holds for the other methods looked up here.
    entries.getDefaultExecutionOrderFor = Scripting::GetMethodByNameAnyParams(ScriptRuntime::ClassOf<AttributeHelperEngine>(), "GetDefaultExecutionOrderFor");
    entries.coroutineClass = ScriptRuntime::ClassOf<CoroutineObject>();
    entries.waitForSecondsClass = ScriptRuntime::ClassOf<WaitForSeconds>();
    entries.waitForFixedUpdateClass = ScriptRuntime::ClassOf<WaitForFixedUpdate>();
    entries.waitForEndOfFrameClass = ScriptRuntime::ClassOf<WaitForEndOfFrame>();
    entries.setupCoroutineInvokeMember = Scripting::GetMethodByNameAnyParams(ScriptRuntime::ClassOf<SetupCoroutine>(), "InvokeMember");
    entries.serializeFieldClass = ScriptRuntime::ClassOf<SerializeFieldMarker>();
    entries.serializePrivateVariablesClass = ScriptRuntime::ClassOf<SerializePrivateVariablesMarker>();
    entries.formerlySerializedAsClass = ScriptRuntime::ClassOf<FormerNameMarker>();
    ScriptingClassPtr receiver = ScriptRuntime::ClassOf<SerializationCallbackReceiverTag>();
    entries.serializationCallbackReceiverClass = receiver;
    // Both callbacks are looked up on the interface itself, which is why it registers them as
    // abstract methods.
    entries.onBeforeSerializeMethod = Scripting::GetMethodByNameAnyParams(receiver, "OnBeforeSerialize");
    entries.onAfterDeserializeMethod = Scripting::GetMethodByNameAnyParams(receiver, "OnAfterDeserialize");
    entries.vector3Class = ScriptRuntime::ClassOf<Vector3>();
    entries.matrix4x4Class = ScriptRuntime::ClassOf<Matrix4x4>();
    entries.color32Class = ScriptRuntime::ClassOf<Color32>();
    entries.rectClass = ScriptRuntime::ClassOf<Rect>();
    entries.layerMaskClass = ScriptRuntime::ClassOf<LayerMask>();
    entries.animationCurveClass = ScriptRuntime::ClassOf<CurveObject>();
    entries.gradientClass = ScriptRuntime::ClassOf<GradientObject>();
    entries.rectOffsetClass = ScriptRuntime::ClassOf<RectOffsetObject>();
    return entries;
}

// Marks a field with the name it was stored under before, and returns the same field so that the
// call can be chained in a class declaration.
ScriptRuntime::Field& FormerName(ScriptRuntime::Field& field, const char* oldName)
{
    // The callback below can run long after this call, so it keeps its own copy of the text
    // instead of the caller's pointer.
    const std::string name(oldName);
    // Registers a factory and not an object: each time it is called it makes a new marker with the
    // old name.
    ScriptRuntime::AddFieldCustomAttribute(field, ScriptRuntime::ClassOf<FormerNameMarker>(), [name]() -> ScriptRuntime::Object* {
        ScriptRuntime::Ref<FormerNameMarker> marker = ScriptRuntime::New<FormerNameMarker>();
        marker->m_oldName = System::String::New(name);
        // The local reference ends with the lambda, so the object is detached from it before the
        // raw pointer is handed out.
        return marker.DetachFloating();
    });
    return field;
}

// The script object owns a native curve, made here and freed in the destructor. The leading ::
// picks the engine's type, and the memory label must be the same in both places.
void CurveObject::ctor()
{
    m_Ptr = NuvroNew<::AnimationCurve>(kMemDefault);
}
CurveObject::~CurveObject()
{
    // The pointer is stored without its type, so it is cast back for the right destructor to run.
    NuvroDelete(static_cast<::AnimationCurve*>(m_Ptr), kMemDefault);
}
// Follows the ownership pattern of the curve: one native gradient for each constructed script
// object.
void GradientObject::ctor()
{
    m_Ptr = NuvroNew<::Gradient>(kMemDefault);
}
GradientObject::~GradientObject()
{
    NuvroDelete(static_cast<::Gradient*>(m_Ptr), kMemDefault);
}
// Starts from Entries, so the two sets differ in the style class alone.
CoreModuleHostEntries EntriesWithStyleClass()
{
    CoreModuleHostEntries entries = Entries();
    entries.guiStyleClass = ScriptRuntime::ClassOf<GUIStyleObject>();
    return entries;
}
// Owns its native offset in the same way as the curve and the gradient.
void RectOffsetObject::ctor()
{
    m_Ptr = NuvroNew<::RectOffset>(kMemDefault);
}
RectOffsetObject::~RectOffsetObject()
{
    NuvroDelete(static_cast<::RectOffset*>(m_Ptr), kMemDefault);
}

// Hands the native pointer to ReleaseCoroutine instead of deleting it as the wrappers above do,
// which leaves the freeing to the Coroutine class.
CoroutineObject::~CoroutineObject()
{
    ::Coroutine::ReleaseCoroutine(static_cast<::Coroutine*>(m_Ptr));
}

// Records the call and runs nothing: for the name "Blink" it adds "InvokeMember Blink" to s_Calls
// and returns null, so a test can see what would have been started.
ScriptRuntime::Ref<ScriptRuntime::Object> SetupCoroutine::InvokeMember(ScriptRuntime::Ref<ScriptRuntime::Object>, ScriptRuntime::Ref<System::String> name,
                                                                       ScriptRuntime::Ref<ScriptRuntime::Object>)
{
    s_Calls.push_back("InvokeMember " + name->ToUtf8());
    return nullptr;
}

// Unlike InvokeMember this does the work: it advances the enumerator one step and reports through
// moved whether there was another element.
void SetupCoroutine::InvokeMoveNext(ScriptRuntime::Ref<ScriptRuntime::Object> enumerator, bool* moved)
{
    s_Calls.push_back("InvokeMoveNext");
    // Searched on the class of the actual object, for the overload with 0 parameters.
    const ScriptRuntime::Method* moveNext = ScriptRuntime::FindMethod(ScriptRuntime::GetObjectClass(enumerator.Get()), "MoveNext", 0);
    ScriptRuntime::Object* exception = nullptr;
    ScriptRuntime::Object* result = ScriptRuntime::Invoke(moveNext, enumerator.Get(), nullptr, &exception);
    // A script exception comes back through the pointer and is thrown on before the result is
    // unboxed, so moved keeps its earlier value in that case.
    if (exception != nullptr)
        throw ScriptRuntime::ScriptException(exception);
    *moved = *static_cast<const bool*>(ScriptRuntime::Unbox(result));
}

// Shared by all instances and raised by each constructor call, so a test can tell whether, and how
// often, the script constructor ran.
int Player::s_Constructed = 0;

void Player::ctor()
{
    ++s_Constructed;
}

// Throws on each construction, for testing a failed instance. The class is otherwise an ordinary
// behaviour, so the failure comes when an instance is constructed.
void Refusing::ctor()
{
    Scripting::RaiseCorlibException("System", "InvalidOperationException", "no instance today");
}
} // namespace NovaTestClasses

using namespace NovaTestClasses;

// The last argument is the name scripts know: this C++ type is NuvroEngine.Object to them. ClassOf
// takes the C++ type, lookups by name need the registered one.
NUVRO_SCRIPT_CLASS(EngineObject, ScriptRuntime::Object, kCoreImage, "NuvroEngine", "Object")
{
    c.Field("m_CachedPtr", &EngineObject::m_CachedPtr);
    c.Kind(ScriptRuntime::kKindEngineObjectWrapper);
}
// Needs no members, since the OnRenderImage check looks just at the class and its bases.
NUVRO_SCRIPT_CLASS(RenderTexture, EngineObject, kCoreImage, "NuvroEngine", "RenderTexture") {}
NUVRO_SCRIPT_CLASS(SerializeFieldMarker, ScriptRuntime::Object, kCoreImage, "NuvroEngine", "SerializeField") {}
// The attribute object that FormerName creates; its registered field holds the old name.
NUVRO_SCRIPT_CLASS(FormerNameMarker, ScriptRuntime::Object, kCoreImage, "NuvroEngine.Serialization", "FormerlySerializedAsAttribute")
{
    c.Field("m_oldName", &FormerNameMarker::m_oldName);
}
NUVRO_SCRIPT_CLASS(SerializePrivateVariablesMarker, ScriptRuntime::Object, kCoreImage, "NuvroEngine", "SerializePrivateVariables") {}
// Entries finds both methods by these names, so a change here has to be made there too.
NUVRO_SCRIPT_INTERFACE(SerializationCallbackReceiverTag, kCoreImage, "NuvroEngine", "ISerializationCallbackReceiver")
{
    c.AbstractMethod<void>("OnBeforeSerialize");
    c.AbstractMethod<void>("OnAfterDeserialize");
}
NUVRO_SCRIPT_STRUCT(Vector3, kCoreImage, "NuvroEngine", "Vector3")
{
    c.Field("x", &Vector3::x);
    c.Field("y", &Vector3::y);
    c.Field("z", &Vector3::z);
}
// The first index runs fastest: m00, m10, m20, m30, then m01. Each text must name the member
// beside it, which the compiler cannot check.
NUVRO_SCRIPT_STRUCT(Matrix4x4, kCoreImage, "NuvroEngine", "Matrix4x4")
{
    c.Field("m00", &Matrix4x4::m00);
    c.Field("m10", &Matrix4x4::m10);
    c.Field("m20", &Matrix4x4::m20);
    c.Field("m30", &Matrix4x4::m30);
    c.Field("m01", &Matrix4x4::m01);
    c.Field("m11", &Matrix4x4::m11);
    c.Field("m21", &Matrix4x4::m21);
    c.Field("m31", &Matrix4x4::m31);
    c.Field("m02", &Matrix4x4::m02);
    c.Field("m12", &Matrix4x4::m12);
    c.Field("m22", &Matrix4x4::m22);
    c.Field("m32", &Matrix4x4::m32);
    c.Field("m03", &Matrix4x4::m03);
    c.Field("m13", &Matrix4x4::m13);
    c.Field("m23", &Matrix4x4::m23);
    c.Field("m33", &Matrix4x4::m33);
}
// The registered names differ from the C++ members, so a lookup by name must ask for m_XMin and
// not for x.
NUVRO_SCRIPT_STRUCT(Rect, kCoreImage, "NuvroEngine", "Rect")
{
    c.Field("m_XMin", &Rect::x);
    c.Field("m_YMin", &Rect::y);
    c.Field("m_Width", &Rect::width);
    c.Field("m_Height", &Rect::height);
}
NUVRO_SCRIPT_STRUCT(LayerMask, kCoreImage, "NuvroEngine", "LayerMask")
{
    c.Field("m_Mask", &LayerMask::m_Mask);
}
NUVRO_SCRIPT_STRUCT(Color32, kCoreImage, "NuvroEngine", "Color32")
{
    c.Field("r", &Color32::r);
    c.Field("g", &Color32::g);
    c.Field("b", &Color32::b);
    c.Field("a", &Color32::a);
}
// The one field is the native pointer, so script-side access sees a pointer and not the curve's
// content.
NUVRO_SCRIPT_CLASS(CurveObject, ScriptRuntime::Object, kCoreImage, "NuvroEngine", "AnimationCurve")
{
    c.Field("m_Ptr", &CurveObject::m_Ptr);
}
NUVRO_SCRIPT_CLASS(GradientObject, ScriptRuntime::Object, kCoreImage, "NuvroEngine", "Gradient")
{
    c.Field("m_Ptr", &GradientObject::m_Ptr);
}
NUVRO_SCRIPT_CLASS(RectOffsetObject, ScriptRuntime::Object, kCoreImage, "NuvroEngine", "RectOffset")
{
    c.Field("m_Ptr", &RectOffsetObject::m_Ptr);
}
// Entries gives this class as the behaviour base: classes deriving from it are classified 0, those
// deriving from ScriptableObject below 1.
NUVRO_SCRIPT_CLASS(NovaBehaviourScript, EngineObject, kCoreImage, "NuvroEngine", "NovaBehaviour") {}
NUVRO_SCRIPT_CLASS(ScriptableObject, EngineObject, kCoreImage, "NuvroEngine", "ScriptableObject") {}
NUVRO_SCRIPT_CLASS(YieldInstruction, ScriptRuntime::Object, kCoreImage, "NuvroEngine", "YieldInstruction") {}
NUVRO_SCRIPT_CLASS(WaitForSeconds, YieldInstruction, kCoreImage, "NuvroEngine", "WaitForSeconds")
{
    c.Field("m_Seconds", &WaitForSeconds::m_Seconds);
    c.Method("ctor", &WaitForSeconds::ctor);
}
NUVRO_SCRIPT_CLASS(WaitForFixedUpdate, YieldInstruction, kCoreImage, "NuvroEngine", "WaitForFixedUpdate") {}
NUVRO_SCRIPT_CLASS(WaitForEndOfFrame, YieldInstruction, kCoreImage, "NuvroEngine", "WaitForEndOfFrame") {}
// Shares its base with the wait classes, so a coroutine object fits wherever a yield instruction
// is expected.
NUVRO_SCRIPT_CLASS(CoroutineObject, YieldInstruction, kCoreImage, "NuvroEngine", "Coroutine")
{
    c.Field("m_Ptr", &CoroutineObject::m_Ptr);
}
// Entries looks up InvokeMember by this text; InvokeMoveNext is registered as well but has no
// entry there.
NUVRO_SCRIPT_CLASS(SetupCoroutine, ScriptRuntime::Object, kCoreImage, "NuvroEngine", "SetupCoroutine")
{
    c.Method("InvokeMember", &SetupCoroutine::InvokeMember);
    c.Method("InvokeMoveNext", &SetupCoroutine::InvokeMoveNext);
}
NUVRO_SCRIPT_CLASS(AttributeHelperEngine, ScriptRuntime::Object, kCoreImage, "NuvroEngine", "AttributeHelperEngine")
{
    c.Method("GetDefaultExecutionOrderFor", &AttributeHelperEngine::GetDefaultExecutionOrderFor);
    c.Method("GetRequiredComponents", &AttributeHelperEngine::GetRequiredComponents);
    c.Method("GetParentTypeDisallowingMultipleInclusion", &AttributeHelperEngine::GetParentTypeDisallowingMultipleInclusion);
}

NUVRO_SCRIPT_CLASS(Player, NovaBehaviourScript, kGameImage, "Game", "Player")
{
    c.Method("ctor", &Player::ctor);
    c.Method("Update", &Player::Update);
}
NUVRO_SCRIPT_CLASS(Settings, ScriptableObject, kGameImage, "Game", "Settings") {}
NUVRO_SCRIPT_CLASS(Config, ScriptableObject, kGameImage, "", "Config") {}
// Has no namespace, which gives the name lookups a class to find as "Ordered" or ".Ordered". The
// default order of 7 depends on this name.
NUVRO_SCRIPT_CLASS(Ordered, NovaBehaviourScript, kGameImage, "", "Ordered") {}
NUVRO_SCRIPT_CLASS(Refusing, NovaBehaviourScript, kGameImage, "Game", "Refusing")
{
    // Registered so that creating an instance through the script runtime reaches the throwing
    // constructor.
    c.Method("ctor", &Refusing::ctor);
}
// Nesting is expressed by the slashes in the registered names. Just the innermost class is a
// behaviour; the two outer ones are plain objects that supply the path.
NUVRO_SCRIPT_CLASS(Outer, ScriptRuntime::Object, kGameImage, "Game", "Outer") {}
NUVRO_SCRIPT_CLASS(Middle, ScriptRuntime::Object, kGameImage, "Game", "Outer/Middle") {}
NUVRO_SCRIPT_CLASS(Inner, NovaBehaviourScript, kGameImage, "Game", "Outer/Middle/Inner") {}
// Derives straight from the core Object, so it belongs to neither script base and is classified
// -2.
NUVRO_SCRIPT_CLASS(LooseThing, ScriptRuntime::Object, kGameImage, "Game", "LooseThing") {}
