#pragma once
// Helpers over collections of edges: membership on raw indexes, and duplicate tests,
// searches and reductions that compare edges through a vertex-to-group lookup, so that
// edges between coincident vertexes count as one. Nothing is precomputed: each visited
// element maps its four indexes through the lookup.

#include <cstdint>

#include "Platform/ScriptRuntime/ScriptCollections.h"
#include "ScriptApi/MeshBuilding/Core/Edge.h"
#include "ScriptApi/MeshBuilding/Helpers/ScriptSequence.h"

namespace Nuvro::MeshBuilding
{
class EdgeUtility final : public ScriptRuntime::Object
{
public:
    using EdgeRef = ScriptRuntime::Ref<Edge>;

    static ArrayRef<int32_t> AllIndexes(const ArrayRef<EdgeRef>& edges);
    static ListRef<int32_t> AllIndexes(const ListRef<EdgeRef>& edges);
    static bool Contains(const ArrayRef<EdgeRef>& edges, const EdgeRef& edge);
    static bool Contains(const ArrayRef<EdgeRef>& edges, int32_t x, int32_t y);
    static bool ContainsDuplicate(const ListRef<EdgeRef>& edges, const EdgeRef& edge, const Lookup& lookup);
    static int32_t IndexOf(const ListRef<EdgeRef>& edges, const EdgeRef& edge, const Lookup& lookup);
    // Lazily, the first edge of each distinct group edge, in input order; every
    // enumeration starts afresh and reads the lookup then.
    static ScriptRuntime::Ref<ScriptSequence> DistinctByGroup(const ArrayRef<EdgeRef>& edges, const Lookup& lookup);
};
} // namespace Nuvro::MeshBuilding
