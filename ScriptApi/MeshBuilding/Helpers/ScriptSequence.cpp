/*
 * Registers the sequence class with the script runtime, exposing GetEnumerator as its one method.
 */
#include "ScriptApi/MeshBuilding/Helpers/ScriptSequence.h"

NUVRO_SCRIPT_CLASS(Nuvro::MeshBuilding::ScriptSequence, ScriptRuntime::Object, "Nuvro.MeshBuilding.dll", "Nuvro.MeshBuilding", "ScriptSequence")
{
    c.Method("GetEnumerator", &Nuvro::MeshBuilding::ScriptSequence::GetEnumerator);
}
