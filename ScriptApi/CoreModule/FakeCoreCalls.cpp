/*
 * Puts small functions on a fake call table under the names of engine calls, so that script
 * classes can run in tests without an engine. The functions capture the caller's lists and maps as
 * plain pointers, so these must live as long as the table is used. Objects created here take their
 * native pointer from FakeNativeObject, which makes them compare unequal to null. Each Add
 * function stands alone, and a test calls just the ones it needs, in whatever order.
 */
#include "ScriptApi/CoreModule/FakeCoreCalls.h"

#include <map>
#include <memory>
#include <string>

#include "Platform/ScriptRuntime/ScriptMetadata.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "ScriptApi/CoreModule/FakeEngineObjects.h"

// Used only as a pointer type in a signature below and never read through, so the declaration is
// enough.
struct AABB;

namespace NuvroEngine
{
void AddFakeLogCall(ScriptRuntime::FakeInternalCalls& fakes, std::vector<std::string>* log)
{
    // The second object of the call is ignored. The message is cast without a check, so it has to
    // be a string: type 2 with the text "low" is recorded as "2: low".
    fakes.Add<void(int32_t, ScriptRuntime::Object*, ScriptRuntime::Object*)>(
        "NuvroEngine.DebugLogHandler::Internal_Log", [log](int32_t type, ScriptRuntime::Object* message, ScriptRuntime::Object*) {
            const auto* text = static_cast<const System::String*>(message);
            log->push_back(std::to_string(type) + ": " + (System::String::Utf8Of(text)));
        });
}

// The map is looked up at the time of each call, so a test may change its values after
// registering. TrySetInt writes to the list alone: a GetInt after a save still gives what the map
// holds.
void AddFakeIntPlayerPrefsCalls(ScriptRuntime::FakeInternalCalls& fakes, const std::map<std::string, int32_t>* values, std::vector<std::string>* saved)
{
    fakes.Add<bool(ScriptRuntime::Object*)>("NuvroEngine.PlayerPrefs::HasKey(System.String)", [values](ScriptRuntime::Object* key) {
            return values->count(System::String::Utf8Of(static_cast<System::String*>(key))) != 0;
        })
        .Static();
    fakes.Add<int32_t(ScriptRuntime::Object*, int32_t)>("NuvroEngine.PlayerPrefs::GetInt(System.String,System.Int32)",
                                                        [values](ScriptRuntime::Object* key, int32_t fallback) {
                                                            auto found = values->find(System::String::Utf8Of(static_cast<System::String*>(key)));
                                                            return found == values->end() ? fallback : found->second;
                                                        })
        .Static();
    // Without a list, TrySetInt is not put on the table at all.
    if (saved != nullptr)
        fakes.Add<bool(ScriptRuntime::Object*, int32_t)>("NuvroEngine.PlayerPrefs::TrySetInt(System.String,System.Int32)",
                                                         [saved](ScriptRuntime::Object* key, int32_t value) {
                                                             saved->push_back(System::String::Utf8Of(static_cast<System::String*>(key)) + " " + std::to_string(value));
                                                             return true;
                                                         })
            .Static();
}

void AddFakePropertyNameCalls(ScriptRuntime::FakeInternalCalls& fakes)
{
    // Shared with the function below, which outlives this scope. Each registration starts an empty
    // table, so IDs begin at 1 again for each one.
    auto names = std::make_shared<std::map<std::string, int32_t>>();
    fakes
        .Add<void(ScriptRuntime::Object*, int32_t*)>("NuvroEngine.PropertyNameUtils::PropertyNameFromString_Injected(System.String,NuvroEngine.PropertyName&)",
                                                     [names](ScriptRuntime::Object* name, int32_t* id) {
                                                         const auto* text = static_cast<const System::String*>(name);
                                                         // Null and empty text leave before the table is
                                                         // touched, so they use up no ID.
                                                         if (text == nullptr || text->Length() == 0)
                                                         {
                                                             *id = 0;
                                                             return;
                                                         }
                                                         // The candidate ID is worked out from the size
                                                         // before insertion, and emplace keeps an entry that
                                                         // already exists. With "a" as 1 and "b" as 2, asking
                                                         // for "a" again offers 3 but returns 1; the size is
                                                         // still 2, so a new "c" then gets 3.
                                                         auto inserted = names->emplace(text->ToUtf8(), static_cast<int32_t>(names->size()) + 1);
                                                         *id = inserted.first->second;
                                                     })
        .Static();
}

void AddFakeScriptableObjectCalls(ScriptRuntime::FakeInternalCalls& fakes)
{
    // No function is given for this call; objects made from a type get their native pointer in the
    // function below.
    fakes.Add<void(ScriptRuntime::Object*)>("NuvroEngine.ScriptableObject::CreateScriptableObject(NuvroEngine.ScriptableObject)");
    fakes
        .Add<Ref<ScriptRuntime::Object>(ScriptRuntime::Object*)>(
            "NuvroEngine.ScriptableObject::CreateScriptableObjectInstanceFromType(System.Type)", [](ScriptRuntime::Object* type) {
                ScriptRuntime::Class* klass = ScriptRuntime::ClassFromTypeObject(type);
                // The null test comes first, so a type without a class never reaches the subclass
                // check. Both cases give an empty reference instead of raising.
                if (klass == nullptr || !ScriptRuntime::IsSubclassOf(klass, ScriptRuntime::ClassOf<ScriptableObject>()))
                    return Ref<ScriptRuntime::Object>();
                Ref<NuvroEngine::Object> made(static_cast<NuvroEngine::Object*>(ScriptRuntime::AllocateObject(klass)));
                // Set before the constructor runs, so that script code in it already sees an
                // object that is not null to the engine's comparison.
                made->m_CachedPtr = FakeNativeObject();
                // Allocation does not run the constructor, so it is looked up and invoked here. A
                // class without a parameterless one is returned as allocated.
                if (const ScriptRuntime::Method* constructor = ScriptRuntime::FindMethod(klass, ".ctor", 0))
                {
                    ScriptRuntime::Object* exception = nullptr;
                    ScriptRuntime::Invoke(constructor, made.Get(), nullptr, &exception);
                    // Invoke hands the exception back through the pointer; raising it again lets
                    // it reach the script code that asked for the object.
                    if (exception != nullptr)
                        ScriptRuntime::Raise(exception);
                }
                return Ref<ScriptRuntime::Object>(made);
            })
        .Static();
}

void AddRecordingMeshCalls(ScriptRuntime::FakeInternalCalls& fakes, std::vector<std::string>* uploads)
{
    using ScriptRuntime::Object;
    // Indexed by channel number, 0 to 7. Static, because the recording function uses it after this
    // one has returned.
    static const char* const kChannels[] = {"positions", "normals", "tangents", "colors", "uv0", "uv1", "uv2", "uv3"};
    fakes.Add<void(Object*)>("NuvroEngine.Mesh::Internal_Create(NuvroEngine.Mesh)", [uploads](Object* mesh) {
             static_cast<NuvroEngine::Object*>(mesh)->m_CachedPtr = FakeNativeObject();
             uploads->push_back("create");
         })
        .Static();
    fakes.Add<bool(Object*)>("NuvroEngine.Mesh::get_canAccess()", [](Object*) { return true; });
    fakes.Add<void(Object*, bool)>("NuvroEngine.Mesh::ClearImpl(System.Boolean)", [uploads](Object*, bool) { uploads->push_back("clear"); });
    fakes.Add<void(Object*, const ::AABB*)>("NuvroEngine.Mesh::set_bounds_Injected(NuvroEngine.Bounds&)", [uploads](Object*, const ::AABB*) { uploads->push_back("bounds"); });
    // Recorded with the same word as setting the bounds, so the list does not tell the two apart.
    fakes.Add<void(Object*)>("NuvroEngine.Mesh::RecalculateBoundsImpl()", [uploads](Object*) { uploads->push_back("bounds"); });
    fakes.Add<int32_t(Object*)>("NuvroEngine.Mesh::get_subMeshCount()", [](Object*) { return 1; });
    // A list's item array is its first field.
    fakes.Add<Ref<Object>(Object*)>("NuvroEngine.NoAllocHelpers::ExtractArrayFromList(System.Object)", [](Object* list) {
             // Skips the 16 bytes ahead of the list's first field, so this depends on the object
             // header having that size. The list's own array is returned, not a copy.
             return Ref<Object>(list != nullptr ? *reinterpret_cast<Object**>(reinterpret_cast<char*>(list) + 16) : nullptr);
         })
        .Static();
    // The count is that of the indices, not of the triangles: two triangles are recorded as
    // "triangles:6". The topology is ignored, so other shapes get the same word.
    fakes.Add<void(Object*, int32_t, int32_t, Object*, int32_t, bool, int32_t)>(
        "NuvroEngine.Mesh::SetIndicesImpl(System.Int32,NuvroEngine.MeshTopology,System.Array,System.Int32,System.Boolean,System.Int32)",
        [uploads](Object*, int32_t, int32_t, Object*, int32_t count, bool, int32_t) { uploads->push_back("triangles:" + std::to_string(count)); });
    fakes.Add<void(Object*, int32_t, int32_t, int32_t, Object*, int32_t)>(
        "NuvroEngine.Mesh::SetArrayForChannelImpl(NuvroEngine.Rendering.VertexAttribute,NuvroEngine.Mesh/InternalVertexChannelType,System.Int32,System.Array,System.Int32)",
        [uploads](Object*, int32_t channel, int32_t, int32_t, Object*, int32_t count) {
            // The range check guards the name table. Channel 0 with 8 elements gives
            // "positions:8", while channel 9 with 4 gives "channel 9:4".
            const std::string name = channel >= 0 && channel < 8 ? kChannels[channel] : "channel " + std::to_string(channel);
            uploads->push_back(name + ":" + std::to_string(count));
        });
}
} // namespace NuvroEngine
