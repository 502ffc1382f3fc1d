// The meshes the ability effects' objects draw and bake: the engine's cube (four vertices a
// face, so every corner is split three ways) and quad, each a mesh asset at the path the
// manifest gives; and the seal that sits over a sealed ability bar, a root with its body.

#include <string>

#include "Game/AbilityEffects/AbilityBarStatusEffects.h"
#include "Tools/NuvroPack/GameContent/GameContentWriter.h"

namespace
{
void WriteSealPrefab(GameContentWriter& writer)
{
    ScriptRuntime::Ref<NuvroEngine::GameObject> root = writer.NewPrefab(Game::AbilityEffects::AbilitySealEffect::kSealPath);
    if (root == nullptr)
        return;
    GameContentWriter::NewChild(root, "Body");
}
} // namespace

void WriteAbilityEffectsContent(GameContentWriter& writer)
{
    ContentManifest& manifest = writer.Manifest();
    const std::string cube = manifest.Text("ability-effects.cube-mesh");
    const std::string quad = manifest.Text("ability-effects.quad-mesh");
    if (!cube.empty())
        writer.AddPrimitiveMesh(cube, NuvroEngine::PrimitiveType::Cube);
    if (!quad.empty())
        writer.AddPrimitiveMesh(quad, NuvroEngine::PrimitiveType::Quad);
    WriteSealPrefab(writer);
}
