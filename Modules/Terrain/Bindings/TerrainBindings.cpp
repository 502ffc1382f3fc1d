/*
 * Gives the script classes for terrains and terrain data their native side.
 * RegisterTerrainInternalCalls fills both call tables and hands the terrain manager the function
 * that runs the script-side auto connect, while a static object passes that registration on during
 * static initialization. The accessors go from a script object to its native object, ask it, and
 * return a plain value, a wrapper or an array of wrappers. Calls that need a live native object
 * raise a null reference without one; neighbour arguments may be missing.
 */
#include "Modules/Terrain/Bindings/TerrainBindings.h"

#include <cstdint>

#include "Modules/Terrain/Public/Terrain.h"
#include "Modules/Terrain/Public/TerrainData.h"
#include "Modules/Terrain/Public/TerrainManager.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Scripting/NovaManager.h"
#include "Runtime/Scripting/ScriptMethodCall.h"
#include "Runtime/Scripting/Scripting.h"
#include "Runtime/Scripting/ScriptingClassLookup.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Scripting/ScriptingInternalCalls.h"
#include "Runtime/Scripting/ScriptingNativeObjects.h"
#include "Runtime/Scripting/ScriptingWrapper.h"
#include "ScriptApi/Calls/TerrainModule/TerrainCalls.h"
#include "ScriptApi/Calls/TerrainModule/TerrainDataCalls.h"

namespace
{
// The limits scripts check terrain settings against, by index.
constexpr int32_t kTerrainBoundaryValues[] = {34816, 8, 1000, 10000, 16, 2048, 16, 2048};

void TerrainData_Internal_Create(ScriptingObjectPtr self)
{
    TerrainData* data = NewObject<TerrainData>(kMemTerrain);
    data->ResetToDefaults();
    // Resolution 0 is brought up to the smallest heightmap, so new data starts 33 samples wide.
    data->GetHeightmap().SetResolution(0);
    // Bound before OnLoaded, so code reached from there finds data that already has its script
    // object.
    Scripting::ConnectScriptingWrapper(self, data);
    data->OnLoaded(kInstantiateOrCreateFromCodeAwakeFromLoad);
}

int32_t TerrainData_GetBoundaryValue(int32_t index)
{
    const int32_t count = int32_t(sizeof(kTerrainBoundaryValues) / sizeof(kTerrainBoundaryValues[0]));
    // Indices 0 to 7 are answered from the table; -1 and 8 give 0, which is not among the limits.
    return index >= 0 && index < count ? kTerrainBoundaryValues[index] : 0;
}

void TerrainData_get_size_Injected(ScriptingObjectPtr self, Vector3f* size)
{
    // Read before size is tested, so a dead self raises even when no result is wanted.
    const Vector3f value = Scripting::GetNativeSelf<TerrainData>(self).GetHeightmap().GetSize();
    if (size != nullptr)
        *size = value;
}

float TerrainData_GetAlphamapResolutionInternal(ScriptingObjectPtr self)
{
    return float(Scripting::GetNativeSelf<TerrainData>(self).GetSplatDatabase().GetAlphamapResolution());
}

ScriptingObjectPtr Terrain_get_terrainData(ScriptingObjectPtr self)
{
    // A terrain without data answers null rather than raising.
    return Scripting::GetScriptingWrapper(Scripting::GetNativeSelf<Terrain>(self).GetTerrainData());
}

bool Terrain_get_allowAutoConnect(ScriptingObjectPtr self)
{
    return Scripting::GetNativeSelf<Terrain>(self).GetAllowAutoConnect();
}

int32_t Terrain_get_groupingID(ScriptingObjectPtr self)
{
    return Scripting::GetNativeSelf<Terrain>(self).GetGroupingID();
}

// A neighbour given as null, or whose terrain is gone, is none.
void Terrain_SetNeighbors(ScriptingObjectPtr self, ScriptingObjectPtr left, ScriptingObjectPtr top, ScriptingObjectPtr right, ScriptingObjectPtr bottom)
{
    // Only self has to be alive: GetNativeSelf raises for a dead object, GetNativeOrNull lets that
    // side be empty.
    Scripting::GetNativeSelf<Terrain>(self).SetNeighbors(Scripting::GetNativeOrNull<Terrain>(left), Scripting::GetNativeOrNull<Terrain>(top), Scripting::GetNativeOrNull<Terrain>(right),
                                         Scripting::GetNativeOrNull<Terrain>(bottom));
}

// A new array of the terrains' wrappers in the manager's order (empty without terrains);
// null only while no script manager ties a script class to terrains.
ScriptingArrayPtr Terrain_get_activeTerrains()
{
    const ScriptingManager* scripts = GetScriptingManager();
    ScriptingClassPtr klass = scripts != nullptr ? scripts->GetClassForNativeType(Terrain::GetTypeStatic()) : nullptr;
    if (klass == nullptr)
        return nullptr;
    const TerrainManager* manager = GetTerrainManager();
    // A missing terrain manager counts as no terrains and still gives an array.
    const int count = manager != nullptr ? int(manager->GetActiveTerrains().size()) : 0;
    ScriptingArrayPtr terrains = Scripting::NewArray(klass, int(sizeof(void*)), count);
    for (int i = 0; i < count; ++i)
        Scripting::SetArrayElementPointer(terrains, i, Scripting::GetScriptingWrapper(manager->GetActiveTerrains()[size_t(i)]));
    return terrains;
}

struct TerrainCallsRegistrar
{
    // Runs before main; the header's declaration lets it take the address of a function defined
    // further down.
    TerrainCallsRegistrar() { AddInternalCallRegistrar(&RegisterTerrainInternalCalls); }
} s_TerrainCallsRegistrar;

// The script class "TerrainUtility" connects the active terrains of each group.
void RunScriptAutoConnect()
{
    if (!ScriptRuntime::IsInitialized())
        return;
    ScriptingMethodPtr method = Scripting::FindMethod("NuvroEngine.TerrainModule.dll", "NuvroEngine.Experimental.TerrainAPI", "TerrainUtility", "AutoConnect");
    // Without the script method, auto connect does nothing.
    if (method == nullptr)
        return;
    ScriptMethodCall call(method);
    ScriptingExceptionPtr exception = nullptr;
    call.Invoke(&exception);
}
} // namespace

void RegisterTerrainInternalCalls()
{
    NUVRO_REGISTER_SCRIPT_CALLS(TerrainDataCalls, NUVRO_TERRAIN_DATA_CALLS);
    NUVRO_REGISTER_SCRIPT_CALLS(TerrainCalls, NUVRO_TERRAIN_CALLS);
    TerrainManager::SetAutoConnectFunction(&RunScriptAutoConnect);
}
