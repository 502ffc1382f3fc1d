// A first scene of one's own, written on the script API. Once the (empty) first scene of
// the bundle FirstScene.txt describes is loaded, the engine runs FirstScene.Build, its
// run-on-load method: it makes a camera, a cube with a material of its own and a Mover
// that moves the cube. Both classes are registered under the assembly the bundle lists,
// which is how the engine (and nuvro-pack, which checks the names) finds them by name.

#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/Camera.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/Material.h"
#include "ScriptApi/CoreModule/Renderer.h"
#include "ScriptApi/CoreModule/Transform.h"

namespace Game::Samples
{
using namespace NuvroEngine;

// Slides its game object along x and turns it about y, a step each frame.
class Mover : public NovaBehaviour
{
public:
    void Update()
    {
        transform()->Translate(Vector3{kStep, 0.0f, 0.0f}, Space::World);
        transform()->Rotate(0.0f, 2.0f, 0.0f);
    }

    static constexpr float kStep = 0.02f;
};

class FirstScene : public ScriptRuntime::Object
{
public:
    static void Build()
    {
        // A camera 5 units in front of the origin, looking along +z, clearing to dark blue.
        Ref<GameObject> eye = ScriptRuntime::New<GameObject>(System::String::New("Camera"));
        Ref<Camera> camera = eye->AddComponent<Camera>();
        camera->set_clearFlags(2); // a solid colour
        camera->set_backgroundColor(Color{0.1f, 0.1f, 0.3f, 1.0f});
        eye->transform()->set_position(Vector3{0.0f, 0.0f, -5.0f});

        // The built-in cube, drawn orange with a material made here from the bundle's shader.
        Ref<GameObject> cube = GameObject::CreatePrimitive(PrimitiveType::Cube);
        cube->transform()->set_position(Vector3{-1.0f, 0.0f, 0.0f});
        Ref<Material> orange = ScriptRuntime::New<Material>(Shader::Find(System::String::New("Samples/Unlit Color")).Get());
        orange->SetColor(System::String::New("_Color"), Color{1.0f, 0.5f, 0.0f, 1.0f});
        cube->GetComponent<Renderer>()->set_material(orange.Get());

        // The behaviour that moves it, from the first frame on.
        cube->AddComponent<Mover>();
    }
};
} // namespace Game::Samples

NUVRO_SCRIPT_CLASS(Game::Samples::Mover, NuvroEngine::NovaBehaviour, "Game.Samples.dll", "Game.Samples", "Mover")
{
    c.Method("Update", &Game::Samples::Mover::Update);
}
NUVRO_SCRIPT_CLASS(Game::Samples::FirstScene, ScriptRuntime::Object, "Game.Samples.dll", "Game.Samples", "FirstScene")
{
    c.Method("Build", &Game::Samples::FirstScene::Build);
}
