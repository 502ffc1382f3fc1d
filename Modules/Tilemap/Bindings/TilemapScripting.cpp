/*
 * Lets script classes answer a tilemap's questions about its tiles. A query arrives at
 * ScriptTileAssetCalls with the asset, whose instance ID leads to the script instance and to the
 * override in its class. CallTileOverride invokes that override with the cell position, a shared
 * tilemap wrapper and one last argument. For the two data queries that argument is a script-side
 * record, converted to native data once the call has succeeded. The wrapper is shared state: it
 * refers to the tilemap of the latest call until ForgetScriptState drops it.
 */
#include "Modules/Tilemap/Bindings/TilemapScripting.h"

#include <cstring>

#include "Modules/Tilemap/Tilemap.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Nova/NovaBehaviour.h"
#include "Runtime/ScriptBindings/FeatureModuleScriptClasses.h"
#include "Runtime/Scripting/ScriptMethodCall.h"
#include "Runtime/Scripting/Scripting.h"
#include "Runtime/Scripting/ScriptingWrapper.h"
#include "Runtime/Utilities/dynamic_array.h"

namespace TilemapScripting
{
namespace
{
// One object for every tilemap, repointed before each call.
ScriptRuntime::Ref<ScriptRuntime::Object> s_ITilemap;

// The override of the method in the asset's class or a class between it and TileBase.
ScriptingMethodPtr FindTileMethod(ScriptingClassPtr klass, const char* name)
{
    const ScriptingClassPtr tileBase = GetTilemapScriptingClasses().tileBase;
    dynamic_array<ScriptingMethodPtr> methods(kMemTempAlloc);
    while (klass != nullptr)
    {
        methods.clear();
        Scripting::GetClassMethods(klass, methods);
        // The name alone decides, without a look at the parameters, and generic methods are passed
        // over.
        for (ScriptingMethodPtr method : methods)
            if (!Scripting::MethodIsGeneric(method) && std::strcmp(Scripting::GetMethodName(method), name) == 0)
                return method;
        // Walking from the asset's own class upwards makes the most derived override win. For a
        // class A deriving from B, which derives from TileBase, the methods of A are searched,
        // then those of B, and then the result is null. TileBase's own version is therefore not
        // called, and callers see that no override exists.
        klass = Scripting::GetClassParent(klass);
        if (klass == tileBase)
            return nullptr;
    }
    return nullptr;
}

// The asset's script instance and the override to call on it; false when either is
// missing.
bool FindTarget(int32_t tileAssetID, const char* name, ScriptingObjectPtr& target, ScriptingMethodPtr& method)
{
    // An ID of 0 means no asset. A nonzero ID can also find nothing, or an object that is not a
    // script behaviour, and these cases all end in false.
    Object* asset = tileAssetID != 0 ? Object::IDToPointer(tileAssetID) : nullptr;
    if (asset == nullptr || !asset->Is<NovaBehaviour>())
        return false;
    target = static_cast<NovaBehaviour*>(asset)->GetInstance();
    if (target == nullptr)
        return false;
    method = FindTileMethod(Scripting::GetObjectClass(target), name);
    return method != nullptr;
}

int32_t NativeInstanceID(ScriptingObjectPtr wrapper)
{
    // A null reference becomes ID 0, the value FindTarget also takes for no object.
    return wrapper != nullptr ? Scripting::GetInstanceIDFromScriptingWrapper(wrapper) : 0;
}
} // namespace

ScriptingObjectPtr GetITilemap(Tilemap& tilemap)
{
    // Created on first use and kept. If the creation yields null, nothing is kept and the next
    // call tries again.
    if (s_ITilemap.Get() == nullptr)
    {
        const ScriptingMethodPtr create = GetTilemapScriptingClasses().iTilemap_CreateInstance;
        if (create == nullptr)
            return nullptr;
        ScriptMethodCall call(create);
        s_ITilemap.Reset(call.Invoke());
    }
    ScriptingObjectPtr shared = s_ITilemap.Get();
    if (shared == nullptr)
        return nullptr;
    dynamic_array<ScriptingFieldPtr> fields(kMemTempAlloc);
    Scripting::GetClassFields(Scripting::GetObjectClass(shared), fields);
    if (!fields.empty())
    {
        // The first field listed for the class is taken to be its tilemap reference and is written
        // at its offset. The script class must therefore keep that reference as its first field.
        ScriptingObjectPtr* slot = reinterpret_cast<ScriptingObjectPtr*>(reinterpret_cast<char*>(shared) + Scripting::GetFieldOffset(fields[0]));
        ScriptRuntime::StoreReference(slot, Scripting::GetScriptingWrapper(&tilemap));
    }
    return shared;
}

void ResetITilemap()
{
    // The next GetITilemap call creates a fresh object, so nothing from the old script state is
    // used again.
    s_ITilemap = nullptr;
}

void ConvertTileData(const ScriptTileData& source, TileData& data)
{
    data.sprite = NativeInstanceID(source.sprite.Get());
    // Both copies take their size from the script record, so the native colour and matrix must
    // have the same layout and element order as its arrays.
    std::memcpy(&data.color, source.color, sizeof(source.color));
    std::memcpy(data.transform.m_Data, source.transform, sizeof(source.transform));
    data.gameObject = NativeInstanceID(source.gameObject.Get());
    data.flags = source.flags;
    data.colliderType = source.colliderType;
}

void ConvertTileAnimationData(const ScriptTileAnimationData& source, TileAnimationAnswer& animation)
{
    // Swapping with an empty vector also releases the old storage, and it removes frames of an
    // earlier answer even when the script supplies no array.
    std::vector<PPtr<Object>>().swap(animation.frames);
    // Without an array the frames stay empty, but the speed and time offset are still taken over.
    if (ScriptingArrayPtr frames = reinterpret_cast<ScriptingArrayPtr>(source.animatedSprites.Get()))
    {
        const int count = Scripting::GetArrayLength(frames);
        animation.frames.reserve(static_cast<size_t>(count));
        // Null sprites are kept as ID 0, so frame numbers match the script's array: three sprites
        // with the middle one null still give three frames.
        for (int i = 0; i < count; ++i)
            animation.frames.push_back(PPtr<Object>(NativeInstanceID(Scripting::GetArrayElementPointer(frames, i))));
    }
    animation.speed = source.speed;
    animation.timeOffset = source.timeOffset;
}

namespace
{
// Runs a tile asset's override of `methodName` with the cell's position, the shared tilemap
// wrapper and what `addLast` adds (the record the override fills, or the cell's object).
// It answers whether an override ran without raising and, for an override that answers a
// bool, whether it answered true; an exception is logged with `errorText`.
template<typename AddLast>
bool CallTileOverride(int32_t tileAssetID, const char* methodName, const char* errorText, const Vector3Int& position, Tilemap& tilemap, bool answersBool,
                      AddLast addLast)
{
    ScriptingObjectPtr target = nullptr;
    ScriptingMethodPtr method = nullptr;
    if (!FindTarget(tileAssetID, methodName, target, method))
        return false;
    ScriptMethodCall call(target, method);
    // Arguments are added in the order of the override's parameters: position, tilemap, then the
    // one that differs by method.
    call.AddStruct(&position);
    call.AddObject(GetITilemap(tilemap));
    addLast(call);
    call.contextInstanceID = tileAssetID;
    ScriptingExceptionPtr exception = nullptr;
    // Starts as true so that an override without a return value counts as a success once it has
    // run without raising.
    bool answer = true;
    if (answersBool)
        answer = call.InvokeReturningBool(&exception);
    else
        call.Invoke(&exception);
    // Tested before the answer is used, because a call that raised has no meaningful answer. The
    // caller then sees the same false as for a missing override.
    if (exception != nullptr)
    {
        Scripting::LogException(exception, tileAssetID, errorText, true);
        return false;
    }
    return answer;
}
} // namespace

bool CallGetTileData(const Vector3Int& position, int32_t tileAssetID, Tilemap& tilemap, TileData& data)
{
    // The override fills this local record through its address. On failure it is discarded, and
    // the caller's data keeps what it held before.
    ScriptTileData record;
    if (!CallTileOverride(tileAssetID, "GetTileData", "Error running GetTileData for new Tile", position, tilemap, false,
                          [&](ScriptMethodCall& call) { call.AddStruct(&record); }))
        return false;
    ConvertTileData(record, data);
    return true;
}

bool CallGetTileAnimationData(const Vector3Int& position, int32_t tileAssetID, Tilemap& tilemap, TileAnimationAnswer& animation)
{
    ScriptTileAnimationData record;
    // This override answers a bool, so false can also mean that the script declined. The record is
    // then ignored, even if it was partly filled.
    if (!CallTileOverride(tileAssetID, "GetTileAnimationData", "Error running GetTileAnimationData for new Tile", position, tilemap, true,
                          [&](ScriptMethodCall& call) { call.AddStruct(&record); }))
        return false;
    ConvertTileAnimationData(record, animation);
    return true;
}

bool CallStartUp(const Vector3Int& position, int32_t tileAssetID, Tilemap& tilemap, GameObject* instance)
{
    // The last argument is an input here: the cell's object, or null when the cell has none.
    return CallTileOverride(tileAssetID, "StartUp", "Error running StartUp for Tile.", position, tilemap, false, [&](ScriptMethodCall& call) {
        call.AddObject(instance != nullptr ? Scripting::GetScriptingWrapper(instance) : nullptr);
    });
}
} // namespace TilemapScripting

namespace
{
class ScriptTileAssetCalls : public TileAssetCalls
{
public:
    bool GetTileData(Object& asset, const Vector3Int& position, Tilemap& tilemap, TileData& data) override
    {
        return TilemapScripting::CallGetTileData(position, asset.GetInstanceID(), tilemap, data);
    }
    bool GetTileAnimationData(Object& asset, const Vector3Int& position, Tilemap& tilemap, TileAnimationAnswer& answer) override
    {
        return TilemapScripting::CallGetTileAnimationData(position, asset.GetInstanceID(), tilemap, answer);
    }
    void StartUp(Object& asset, const Vector3Int& position, Tilemap& tilemap, GameObject* instance) override
    {
        // The result is dropped because nothing here depends on it. An exception has already been
        // logged by then.
        TilemapScripting::CallStartUp(position, asset.GetInstanceID(), tilemap, instance);
    }
    void ForgetScriptState() override { TilemapScripting::ResetITilemap(); }
};
} // namespace

TileAssetCalls& GetScriptTileAssetCalls()
{
    // A function-local static is built on the first call, so it is ready whatever the order of
    // static initialisation. Its address stays valid for the pointer that SetTileAssetCalls is
    // given.
    static ScriptTileAssetCalls calls;
    return calls;
}
