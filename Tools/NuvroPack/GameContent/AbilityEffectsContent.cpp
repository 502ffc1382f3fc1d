// The meshes the ability effects' objects draw and bake: the engine's cube (four vertices a
// face, so every corner is split three ways) and quad, each a mesh asset at the path the
// manifest gives; and the seal that sits over a sealed ability bar, a root with its body,
// whose animator plays the seal's states (the break among them) from the controller the
// manifest names.
// Manifest lines: ability-effects.cube-mesh and ability-effects.quad-mesh (paths);
// ability-effects.seal-controller (a path) and ability-effects.seal-state ("<name>
// <seconds> [<next state>]", the first the default).

#include <sstream>
#include <string>
#include <vector>

#include "Game/AbilityEffects/AbilityBarStatusEffects.h"
#include "ScriptApi/AnimationModule/Animator.h"
#include "Tools/NuvroPack/GameContent/GameContentWriter.h"

namespace
{
ScriptRuntime::Ref<NuvroEngine::RuntimeAnimatorController> WriteSealController(GameContentWriter& writer)
{
    ContentManifest& manifest = writer.Manifest();
    const std::string path = manifest.Text("ability-effects.seal-controller");
    std::vector<GameContentWriter::AnimatorState> states;
    bool breaks = false;
    for (const std::string& line : manifest.List("ability-effects.seal-state"))
    {
        std::istringstream fields(line);
        GameContentWriter::AnimatorState state;
        std::string extra;
        if (!(fields >> state.name >> state.seconds) || (fields >> state.next && fields >> extra))
        {
            writer.Fail("the manifest's ability-effects.seal-state \"" + line + "\" is not \"<name> <seconds> [<next state>]\"");
            return nullptr;
        }
        breaks = breaks || state.name == Game::AbilityEffects::AbilitySealEffect::kBreakState;
        states.push_back(state);
    }
    if (!breaks)
    {
        writer.Fail(std::string("the seal plays the state ") + Game::AbilityEffects::AbilitySealEffect::kBreakState +
                    ", which ability-effects.seal-state does not list");
        return nullptr;
    }
    return writer.NewAnimatorController(path, states);
}

void WriteSealPrefab(GameContentWriter& writer)
{
    const ScriptRuntime::Ref<NuvroEngine::RuntimeAnimatorController> controller = WriteSealController(writer);
    if (controller == nullptr)
        return;
    ScriptRuntime::Ref<NuvroEngine::GameObject> root = writer.NewPrefab(Game::AbilityEffects::AbilitySealEffect::kSealPath);
    if (root == nullptr)
        return;
    ScriptRuntime::Ref<NuvroEngine::GameObject> body = GameContentWriter::NewChild(root, "Body");
    ScriptRuntime::Ref<NuvroEngine::Animator> animator = body->AddComponent<NuvroEngine::Animator>();
    if (animator == nullptr)
        return writer.Fail(std::string("the prefab ") + Game::AbilityEffects::AbilitySealEffect::kSealPath + " lacks its animator");
    animator->set_runtimeAnimatorController(controller);
    writer.LoadFirst(root.Get(), controller.Get());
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
