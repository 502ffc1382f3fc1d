#pragma once
// Draws the toolkit's geometry (sprites, sliced sprites, bars, clipped sprites, text
// meshes) through engine meshes: the geometry goes into a script Mesh, which a mesh
// filter hands to its renderer. The mesh's old contents go first, so a geometry of fewer
// vertices than before never meets the old triangles.

#include "Platform/Sprite2D/Sprite2DTypes.h"
#include "ScriptApi/CoreModule/Mesh.h"
#include "ScriptApi/CoreModule/Renderer.h"

namespace Sprite2DToolkit
{
// Positions, texture coordinates, colours (each only when there is one per position)
// and the triangle list; the mesh is marked as often changed.
void DrawIntoMesh(const Sprite2D::MeshData& geometry, NuvroEngine::Mesh& mesh);
// Into the filter's mesh; a filter without one gets a new mesh first. Returns the mesh.
ScriptRuntime::Ref<NuvroEngine::Mesh> DrawIntoFilter(const Sprite2D::MeshData& geometry, NuvroEngine::MeshFilter& filter);
} // namespace Sprite2DToolkit
