/*
 * Defines the named-colour table from an included list of rows.
 */
#include "ScriptApi/MeshBuilding/Colour/NamedColorRows.h"

namespace Nuvro::MeshBuilding
{
// Surplus rows fail to compile; missing ones would be zeroed, with null names.
const NamedColorRow kNamedColorRows[kNamedColorCount] = {
#include "ScriptApi/MeshBuilding/Colour/NamedColorRows.inc"
};
} // namespace Nuvro::MeshBuilding
