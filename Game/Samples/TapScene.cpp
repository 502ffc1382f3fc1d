// An interactive scene: each tap moves the cube a step to the right and plays the
// camera's sound again. The bundle (TapScene.txt) has an empty first scene with a camera,
// whose audio source holds a clip the bundle tool made from samples of a sine tone
// (`camera-tone`); once the scene is loaded the engine runs TapScene.Build, which makes the
// cube with a TapMover. The checked-in input timeline TapScene.json taps the screen twice.
//
// TapMover logs each callback the first time it comes ("TapScene Awake", ...), and each
// tap with the player's frame number and where the script sees it:
//   "TapScene tap in frame 31 at 320, 360 pixels from the bottom left; the cube moves to x -0.5"

#include <cstdio>
#include <string>

#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/AudioModule/AudioSource.h"
#include "ScriptApi/CoreModule/Camera.h"
#include "ScriptApi/CoreModule/Debug.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/Input.h"
#include "ScriptApi/CoreModule/Material.h"
#include "ScriptApi/CoreModule/Renderer.h"
#include "ScriptApi/CoreModule/TimeAndSystemInfo.h"
#include "ScriptApi/CoreModule/Transform.h"

namespace Game::Samples
{
using namespace NuvroEngine;

namespace
{
void TapSceneLog(const std::string& text)
{
    Debug::Log(System::String::New("TapScene " + text));
}
} // namespace

class TapMover : public NovaBehaviour
{
public:
    void Awake() { TapSceneLog("Awake"); }
    void OnEnable() { TapSceneLog("OnEnable"); }
    void Start() { TapSceneLog("Start"); }
    void FixedUpdate() { Once(m_FixedUpdated, "FixedUpdate"); }
    void LateUpdate() { Once(m_LateUpdated, "LateUpdate"); }
    void Update()
    {
        Once(m_Updated, "Update in frame " + std::to_string(Time::frameCount()));
        for (int32_t i = 0; i < Input::touchCount(); ++i)
        {
            const NuvroEngine::Touch touch = Input::GetTouch(i);
            if (touch.phase() != TouchPhase::Began)
                continue;
            transform()->Translate(Vector3{kStep, 0.0f, 0.0f}, Space::World);
            char line[160];
            std::snprintf(line, sizeof line, "tap in frame %d at %.0f, %.0f pixels from the bottom left; the cube moves to x %.1f", int(Time::frameCount()),
                          double(touch.position().x), double(touch.position().y), double(transform()->position().x));
            TapSceneLog(line);
            // The sound sits on the camera's game object, beside its listener.
            if (Ref<GameObject> eye = GameObject::Find(System::String::New("Main Camera")))
                if (Ref<AudioSource> source = eye->GetComponent<AudioSource>())
                    source->Play();
        }
    }

    static constexpr float kStep = 1.0f;

private:
    void Once(bool& done, const std::string& text)
    {
        if (!done)
            TapSceneLog(text);
        done = true;
    }

    bool m_FixedUpdated = false;
    bool m_Updated = false;
    bool m_LateUpdated = false;
};

class TapScene : public ScriptRuntime::Object
{
public:
    static void Build()
    {
        // The bundle's camera looks along +z from z = -10; the cube starts at the left.
        Ref<GameObject> cube = GameObject::CreatePrimitive(PrimitiveType::Cube);
        cube->transform()->set_position(Vector3{-1.5f, 0.0f, 0.0f});
        cube->transform()->set_localScale(Vector3{2.0f, 2.0f, 2.0f});
        Ref<Material> orange = ScriptRuntime::New<Material>(Shader::Find(System::String::New("Samples/Unlit Color")).Get());
        orange->SetColor(System::String::New("_Color"), Color{1.0f, 0.5f, 0.0f, 1.0f});
        cube->GetComponent<Renderer>()->set_material(orange.Get());
        cube->AddComponent<TapMover>();
    }
};
} // namespace Game::Samples

NUVRO_SCRIPT_CLASS(Game::Samples::TapMover, NuvroEngine::NovaBehaviour, "Game.Samples.dll", "Game.Samples", "TapMover")
{
    c.Method("Awake", &Game::Samples::TapMover::Awake);
    c.Method("OnEnable", &Game::Samples::TapMover::OnEnable);
    c.Method("Start", &Game::Samples::TapMover::Start);
    c.Method("FixedUpdate", &Game::Samples::TapMover::FixedUpdate);
    c.Method("Update", &Game::Samples::TapMover::Update);
    c.Method("LateUpdate", &Game::Samples::TapMover::LateUpdate);
}
NUVRO_SCRIPT_CLASS(Game::Samples::TapScene, ScriptRuntime::Object, "Game.Samples.dll", "Game.Samples", "TapScene")
{
    c.Method("Build", &Game::Samples::TapScene::Build);
}
