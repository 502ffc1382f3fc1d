/*
 * Builds and changes the splash's camera, root and quad in the live scene, looking each object up
 * by instance ID whenever it is needed. An object that has been destroyed or forgotten is simply
 * not found, and the call then does nothing or returns a neutral value. CreateCameraAndRoot has to
 * come before BuildQuad, which hangs the quad under the root. Fading rewrites the vertex colours
 * of the quad's own mesh. DestroyRoot takes the quad along, Forget leaves the remaining objects to
 * the scene, and the destructor frees the mesh and material.
 */
#include "Modules/XR/VR/Splash/EngineVRSplashSceneObjects.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/GfxDevice/VertexFormat.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/MeshFilter.h"
#include "Runtime/Graphics/Mesh/MeshRenderer.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Misc/BuiltinResourceRegistry.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Shaders/Asset/ScriptMapper.h"
#include "Runtime/Shaders/Asset/Shader.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/Material/Material.h"
#include "Runtime/Transform/Transform.h"

namespace
{
const char* const kSplashQuadShader = "Hidden/Internal-GUITexture";
constexpr uint32_t kSplashMaterialHideFlags = 61;
constexpr uint32_t kClearSolidColor = 2;

// Null for ID 0, for an object that is gone and for one of another type; the type test is what
// makes the downcast valid.
template<typename T>
T* FindLive(int32_t instanceID)
{
    Object* object = instanceID != 0 ? Object::IDToPointer(instanceID) : nullptr;
    return object != nullptr && object->IsDerivedFrom(T::GetTypeStatic()) ? static_cast<T*>(object) : nullptr;
}

Transform* TransformOf(int32_t gameObjectID)
{
    GameObject* gameObject = FindLive<GameObject>(gameObjectID);
    return gameObject != nullptr ? gameObject->QueryComponent<Transform>() : nullptr;
}

Camera* CameraOf(int32_t gameObjectID)
{
    GameObject* gameObject = FindLive<GameObject>(gameObjectID);
    return gameObject != nullptr ? gameObject->QueryComponent<Camera>() : nullptr;
}

// Null unless the player settings name an image that is a texture. The camera background and
// FindTexture both ask here, so they agree on whether the application has its own image.
Texture* PlayerSplashImage()
{
    const PlayerSettings* settings = GetPlayerSettings();
    if (settings == nullptr)
        return nullptr;
    Object* image = settings->GetSplashScreen().virtualRealitySplashScreen;
    return image != nullptr && image->IsDerivedFrom(Texture::GetTypeStatic()) ? static_cast<Texture*>(image) : nullptr;
}

// Writes the same value to red, green, blue and alpha of each vertex. The colour channel has to be
// added before its iterator is taken, and marked dirty after the writes. Pass only the splash's
// own copy, never the shared quad.
void SetVertexColors(Mesh& mesh, float value)
{
    const uint32_t colorChannel = 1u << kShaderChannelColor;
    if ((mesh.GetAvailableChannels() & colorChannel) == 0)
        mesh.AddChannels(colorChannel);
    const ColorRGBA32 color = ColorRGBA32::FromColorRGBAf(ColorRGBAf(value, value, value, value));
    const StrideIterator colors = mesh.GetChannel(kShaderChannelColor, kVertexFormatColor, 4);
    for (uint32_t vertex = 0; vertex < mesh.GetVertexCount(); ++vertex)
        *colors.As<ColorRGBA32>(vertex) = color;
    mesh.SetChannelsDirty(colorChannel, false);
}
} // namespace

// The camera and the root are not destroyed here, even if Forget was never called; a root that
// should go needs DestroyRoot first.
EngineVRSplashSceneObjects::~EngineVRSplashSceneObjects()
{
    // The quad's mesh and material belong to the splash alone; the game objects, once
    // forgotten, belong to the scene.
    DestroyObjectImmediate(FindLive<Material>(m_MaterialID));
    DestroyObjectImmediate(FindLive<Mesh>(m_MeshID));
}

GameObject* EngineVRSplashSceneObjects::GetCameraObject() const
{
    return FindLive<GameObject>(m_CameraID);
}

GameObject* EngineVRSplashSceneObjects::GetRootObject() const
{
    return FindLive<GameObject>(m_RootID);
}

GameObject* EngineVRSplashSceneObjects::GetQuadObject() const
{
    return FindLive<GameObject>(m_QuadID);
}

Transform* EngineVRSplashSceneObjects::CameraTransform() const
{
    return TransformOf(m_CameraID);
}

Transform* EngineVRSplashSceneObjects::RootTransform() const
{
    return TransformOf(m_RootID);
}

void EngineVRSplashSceneObjects::CreateCameraAndRoot(const Vector3f& cameraPosition, const ColorRGBAf& background)
{
    GameObject* cameraObject = CreateGameObjectWithComponents("camera", "Transform", "Camera", nullptr);
    if (cameraObject == nullptr)
        return;
    // Stored before anything else, because CameraTransform and SetCameraBackground find the camera
    // through this ID.
    m_CameraID = cameraObject->GetInstanceID();
    Transform* cameraTransform = CameraTransform();
    if (cameraTransform != nullptr)
        cameraTransform->SetPosition(cameraPosition);
    // A splash image of the application's own is shown on a clear background.
    SetCameraBackground(PlayerSplashImage() != nullptr ? ColorRGBAf(0.0f, 0.0f, 0.0f, 0.0f) : background);

    GameObject* root = CreateGameObjectWithComponents("SplashRootObject", "Transform", nullptr);
    if (root == nullptr)
        return;
    m_RootID = root->GetInstanceID();
    if (Transform* rootTransform = RootTransform())
        rootTransform->SetPosition(cameraTransform != nullptr ? cameraTransform->GetPosition() : cameraPosition);
}

bool EngineVRSplashSceneObjects::HasCamera() const
{
    return FindLive<GameObject>(m_CameraID) != nullptr;
}

// The application's image wins over the built-in one. When neither is found the result is false
// and the texture argument is left untouched.
bool EngineVRSplashSceneObjects::FindTexture(VRSplashTexture& texture)
{
    Texture* found = PlayerSplashImage();
    if (found == nullptr)
        found = GetBuiltinResourceRegistry().GetResource<Texture2D>("NuvroSplash-cube.png");
    if (found == nullptr)
        return false;
    texture.object = found;
    texture.width = found->GetDataWidth();
    texture.height = found->GetDataHeight();
    return true;
}

// Meant to run once per splash: a second call would overwrite the IDs through which the first mesh
// and material are freed. A missing mesh, shader or component skips only its own part.
void EngineVRSplashSceneObjects::BuildQuad(const VRSplashTexture& texture, const Vector3f& localPosition, const Vector3f& localScale)
{
    GameObject* quad = CreateGameObjectWithComponents("Quad", "Transform", "MeshFilter", "MeshRenderer", nullptr);
    if (quad == nullptr)
        return;
    m_QuadID = quad->GetInstanceID();

    // The quad's colours fade, so it draws a copy: the built-in quad stays as it is for
    // every other user.
    if (Mesh* builtinQuad = GetBuiltinResourceRegistry().GetResource<Mesh>("Quad.fbx"))
    {
        Mesh* mesh = NewObject<Mesh>();
        mesh->CopyContentsFrom(*builtinQuad);
        m_MeshID = mesh->GetInstanceID();
        // The level a fade starts from: halfway through it, SetQuadBrightness gets 0.5 x 0.5 =
        // 0.25.
        SetVertexColors(*mesh, 0.5f);
        if (MeshFilter* filter = quad->QueryComponent<MeshFilter>())
            filter->SetMesh(mesh);
    }

    ScriptMapper* mapper = GetScriptMapperPtr();
    Shader* shader = mapper != nullptr ? mapper->FindShader(kSplashQuadShader) : nullptr;
    MeshRenderer* renderer = quad->QueryComponent<MeshRenderer>();
    if (shader != nullptr && renderer != nullptr)
    {
        Material* material = Material::CreateMaterial(shader, kSplashMaterialHideFlags);
        m_MaterialID = material->GetInstanceID();
        // The pointer carries no type, so the cast relies on FindTexture having stored a Texture
        // pointer.
        const Texture* textureObject = static_cast<const Texture*>(texture.object);
        material->SetTexture(GetPropertyNameID("_MainTex"), textureObject != nullptr ? textureObject->GetInstanceID() : 0);
        // Slot 0 has to exist before a material can be put into it.
        if (renderer->GetMaterialCount() == 0)
            renderer->SetMaterialCount(1);
        renderer->SetMaterialID(m_MaterialID, 0);
    }

    if (Transform* quadTransform = quad->QueryComponent<Transform>())
    {
        // The parent comes first: keeping the world position makes SetParent recompute the local
        // values, which would overwrite a position and scale set earlier. With an unrotated,
        // unscaled root at (1, 2, 3), local (0, 0, 2) ends up at (1, 2, 5) in the world.
        quadTransform->SetParent(RootTransform(), Transform::kWorldPositionStays);
        quadTransform->SetLocalPosition(localPosition);
        quadTransform->SetLocalScale(localScale);
    }
}

// Switches off the component only. The game object stays, so HasCamera remains true and the splash
// keeps running.
void EngineVRSplashSceneObjects::DisableCamera()
{
    if (Camera* camera = CameraOf(m_CameraID))
        camera->SetEnabled(false);
}

void EngineVRSplashSceneObjects::SetQuadBrightness(float brightness)
{
    // The mesh outlives the quad until the destructor runs, so this test is what stops the writes
    // once the quad is gone.
    if (FindLive<GameObject>(m_QuadID) == nullptr)
        return;
    if (Mesh* mesh = FindLive<Mesh>(m_MeshID))
        SetVertexColors(*mesh, brightness);
}

void EngineVRSplashSceneObjects::SetCameraBackground(const ColorRGBAf& color)
{
    if (Camera* camera = CameraOf(m_CameraID))
    {
        camera->SetClearFlags(kClearSolidColor);
        camera->SetBackgroundColor(color);
    }
}

Quaternionf EngineVRSplashSceneObjects::GetCameraRotation() const
{
    Transform* transform = CameraTransform();
    return transform != nullptr ? transform->GetRotation() : Quaternionf::identity();
}

Vector3f EngineVRSplashSceneObjects::GetRootPosition() const
{
    Transform* transform = RootTransform();
    return transform != nullptr ? transform->GetPosition() : Vector3f(0.0f, 0.0f, 0.0f);
}

Quaternionf EngineVRSplashSceneObjects::GetRootRotation() const
{
    Transform* transform = RootTransform();
    return transform != nullptr ? transform->GetRotation() : Quaternionf::identity();
}

void EngineVRSplashSceneObjects::SetRootPose(const Vector3f& position, const Quaternionf& rotation)
{
    if (Transform* transform = RootTransform())
        transform->SetPositionAndRotation(position, rotation);
}

// The quad is a child of the root and is destroyed with it. The camera stays, and the mesh and
// material IDs are kept so that the destructor can still free them.
void EngineVRSplashSceneObjects::DestroyRoot()
{
    if (GameObject* root = FindLive<GameObject>(m_RootID))
        DestroyObjectImmediate(root);
    m_RootID = 0;
    m_QuadID = 0;
}

// Destroys nothing. Later calls find no object, and HasCamera turns false.
void EngineVRSplashSceneObjects::Forget()
{
    m_CameraID = 0;
    m_RootID = 0;
    m_QuadID = 0;
}
