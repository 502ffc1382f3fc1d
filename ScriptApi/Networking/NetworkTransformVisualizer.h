#pragma once
// A debugging aid for the network transform on the same object: on clients that receive
// the object's state it keeps a copy of a prefab at the last received position and
// rotation, and draws lines from the object to the received position and along the
// object's own and the received facing. It changes nothing in the synchronisation.

#include "ScriptApi/CoreModule/MathValueTypes.h"
#include "ScriptApi/Networking/NetworkBehaviour.h"

namespace NuvroEngine
{
class Material;
}

namespace NuvroEngine::Networking
{
class NetworkTransform;

class NetworkTransformVisualizer : public NetworkBehaviour
{
public:
    // The built-in unlit shader the lines are drawn with, and its property switched off.
    static constexpr const char* kLineShader = "Nuvro/Unlit Lines";
    static constexpr const char* kLineShaderProperty = "_ZWrite";
    // Hidden, not saved and not unloaded with the scene.
    static constexpr int32_t kLineMaterialHideFlags = 61;

    Ref<NuvroEngine::GameObject> visualizerPrefab() const { return m_VisualizerPrefab; }
    void set_visualizerPrefab(Ref<NuvroEngine::GameObject> value) { m_VisualizerPrefab = std::move(value); }
    Ref<NuvroEngine::GameObject> visualizer() const { return m_Visualizer; }

    void OnStartClient() override;
    void OnStartLocalPlayer() override;
    void OnDestroy();
    void FixedUpdate();
    void OnRenderObject();

    static void CreateLineMaterial();
    static Ref<NuvroEngine::Material> lineMaterial();
    static void ResetForTests();

    Ref<NuvroEngine::GameObject> m_VisualizerPrefab;
    Ref<NetworkTransform> m_NetworkTransform;
    Ref<NuvroEngine::GameObject> m_Visualizer;

    static Ref<NuvroEngine::Material> s_LineMaterial;

private:
    bool AuthorityOverOwnedObject();
    Quaternion ReceivedRotation();
};
} // namespace NuvroEngine::Networking
