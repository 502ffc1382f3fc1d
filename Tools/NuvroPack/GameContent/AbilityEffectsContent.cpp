// The meshes the ability effects' objects draw and bake: the engine's cube (four vertices a
// face, so every corner is split three ways) and quad, each a mesh asset at the path the
// manifest gives.

#include <string>

#include "Tools/NuvroPack/GameContent/GameContentWriter.h"

void WriteAbilityEffectsContent(GameContentWriter& writer)
{
    ContentManifest& manifest = writer.Manifest();
    const std::string cube = manifest.Text("ability-effects.cube-mesh");
    const std::string quad = manifest.Text("ability-effects.quad-mesh");
    if (!cube.empty())
        writer.AddPrimitiveMesh(cube, NuvroEngine::PrimitiveType::Cube);
    if (!quad.empty())
        writer.AddPrimitiveMesh(quad, NuvroEngine::PrimitiveType::Quad);
}
