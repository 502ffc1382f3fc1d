#include "ScriptApi/MeshBuilding/Helpers/CoreUtility.h"

// The helpers are generic, hence templates; the class itself is the static class that
// script code names them on.
NUVRO_SCRIPT_CLASS(Nuvro::MeshBuilding::CoreUtility, ScriptRuntime::Object, "Nuvro.MeshBuilding.dll", "Nuvro.MeshBuilding", "CoreUtility")
{
}
