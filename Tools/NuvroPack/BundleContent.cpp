/*
 * Builds a bundle's game content in memory as live native engine objects. The BundleContent
 * constructor puts its own script manager in the context, parses the content manifest and hands
 * one writer to the game content areas in turn. The writer records assets, scenes, scripts,
 * streaming assets and errors in that BundleContent, which holds the shared state. Once the areas
 * are done, prefab and scene hierarchies are flattened into their stored order. Shaders are bound
 * to materials by a separate call, and the destructor takes the objects down and puts the earlier
 * manager back.
 */
#include "Tools/NuvroPack/BundleContent.h"

#include <algorithm>
#include <string>

#include "Modules/Audio/AudioClip.h"
#include "Modules/TextRendering/Font.h"
#include "Platform/ScriptRuntime/ScriptMetadata.h"
#include "Runtime/Animation/Assets/AnimatorController.h"
#include "Runtime/Animation/Clip/AnimationClip.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/TagManager/TagManager.h"
#include "Runtime/Graphics/Lighting/Light/Light.h"
#include "Runtime/Graphics/Lighting/SharedLightData.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Graphics/TextureFormat.h"
#include "Runtime/Graphics/TextureSettings.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Nova/NovaBehaviour.h"
#include "Runtime/Nova/NovaScript.h"
#include "Runtime/Scripting/NovaManager.h"
#include "Runtime/Scripting/ScriptingWrapper.h"
#include "Runtime/Scripting/TextAsset.h"
#include "Runtime/Shaders/Asset/Shader.h"
#include "Runtime/Shaders/Material/Material.h"
#include "Runtime/Transform/Transform.h"
#include "ScriptApi/CoreModule/EngineObjects.h"
#include "ScriptApi/CoreModule/Light.h"
#include "ScriptApi/TextRenderingModule/Font.h"
#include "Tools/NuvroPack/BundleDescription.h"
#include "Tools/NuvroPack/BundleWriter.h"
#include "Tools/NuvroPack/ContentAnimatorController.h"
#include "Tools/NuvroPack/ContentAssets.h"
#include "Tools/NuvroPack/GameContent/GameContentAreas.h"
#include "Tools/NuvroPack/GameContent/GameContentWriter.h"
#include "Tools/NuvroPack/PrimitiveMeshes.h"

// Takes a bare scene name, without folder or extension: "Level" gives "Assets/Scenes/Level.nuvro".
std::string BundleContentScenePath(const std::string& name)
{
    return "Assets/Scenes/" + name + ".nuvro";
}

// Key for comparing resource paths and scene names without regard to case: "Icons/Coin" and
// "icons/COIN" both give "icons/coin". Entries keep the path as it was written, and the key is
// made anew for a comparison.
std::string BundleResourceKey(const std::string& path)
{
    std::string key = path;
    // Folds ASCII letters alone and without the locale, so the bytes of a UTF-8 letter outside
    // ASCII pass through unchanged.
    std::transform(key.begin(), key.end(), key.begin(), [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; });
    return key;
}

namespace
{
// The last part of the path names the asset.
std::string AssetName(const std::string& path)
{
    // In "Icons/Coin" the slash is at 5, so the name starts at 6 and is "Coin". TakePath refuses a
    // trailing slash, which would leave an empty name here.
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The script object of an engine asset made here, of the script class the caller expects.
template<typename T>
ScriptRuntime::Ref<T> WrapperOf(Object* native)
{
    // The methods that make an engine asset test this result for null and record an error. By then
    // the asset is already in m_Assets, and it stays there.
    return NuvroEngine::AsCast<T>(static_cast<ScriptRuntime::Object*>(Scripting::GetScriptingWrapper(native)));
}

// The native object behind an engine object's script object, when it is of the class.
template<typename T>
T* NativeOf(const ScriptRuntime::Ref<NuvroEngine::Object>& object)
{
    // A null reference, a missing native object and a native object of another class all end in
    // null, so callers have one test to make.
    Object* native = object != nullptr ? static_cast<Object*>(object->GetCachedPointer()) : nullptr;
    return native != nullptr && native->Is<T>() ? static_cast<T*>(native) : nullptr;
}
} // namespace

// Appends an entry to m_Assets for an asset it makes and reports refusals through Fail instead of
// throwing. The filled parts of an entry tell its kind: script for a scriptable asset, shader for
// a material, prefabObjects for a prefab that has been collected.
class BundleContentWriter : public GameContentWriter
{
public:
    // Keeps references, so the content and the description must outlive the writer. It lives on
    // the stack of BundleContent's constructor, which has both.
    BundleContentWriter(BundleContent& content, const BundleDescription& description) : m_Content(content), m_Description(description) {}

    // Goes from the class to its script asset, then to a host behaviour, then to the host's
    // instance. The host is what the entry stores, while the caller gets the instance.
    ScriptRuntime::Object* NewAssetOfClass(ScriptRuntime::Class* klass, const std::string& path) override
    {
        if (klass == nullptr || !TakePath(path))
            return nullptr;
        const std::string className = klass->FullName();
        if (!ScriptRuntime::IsSubclassOf(klass, ScriptRuntime::ClassOf<NuvroEngine::ScriptableObject>()))
        {
            Fail("the asset " + path + " is of the class " + className + ", which is no scriptable object");
            return nullptr;
        }
        const std::vector<std::string>& assemblies = m_Description.scriptAssemblies;
        const std::string assembly = klass->image != nullptr ? klass->image->fileName : std::string();
        // The assembly has to be listed under the same file name, case included. ScriptFor reads
        // the class's image without a null test, so this lookup has to stay ahead of it.
        if (std::find(assemblies.begin(), assemblies.end(), assembly) == assemblies.end())
        {
            Fail("the asset " + path + " is of the class " + className + " of " + assembly + ", which is no script-assembly");
            return nullptr;
        }
        NovaScript& script = ScriptFor(*klass);
        NovaBehaviour* host = NewObject<NovaBehaviour>();
        host->SetName(AssetName(path).c_str());
        // The host names its script by instance ID, so the script asset has to exist first.
        // CollectStoredHierarchy reads the same kind of ID back for behaviours in prefabs and
        // scenes.
        host->GetManagedReference().SetScriptByID(*host, script.GetInstanceID(), nullptr);
        // The entry goes in before the instance is tested, so a host without an instance is still
        // destroyed with the content. The non-null script marks the entry as one whose asset may
        // be cast to NovaBehaviour.
        m_Content.m_Assets.push_back({path, host, &script, {}, {}, {}});
        ScriptRuntime::Object* instance = static_cast<ScriptRuntime::Object*>(host->GetInstance());
        if (instance == nullptr)
            Fail("the asset " + path + " of the class " + className + " could not be made");
        return instance;
    }

    bool AddText(const std::string& path, const std::string& text) override
    {
        if (!TakePath(path))
            return false;
        TextAsset* asset = NewObject<TextAsset>();
        asset->SetName(AssetName(path).c_str());
        // The length goes along with the pointer, so a zero byte inside the text does not end the
        // view.
        asset->SetText(core::string_ref(text.data(), text.size()));
        m_Content.m_Assets.push_back({path, asset, nullptr, {}, {}, {}});
        return true;
    }

    // Makes and registers just the bare root. Components and children the caller adds to it
    // afterwards are picked up by CollectPrefabs when the areas have finished.
    ScriptRuntime::Ref<NuvroEngine::GameObject> NewPrefab(const std::string& path) override
    {
        if (!TakePath(path))
            return nullptr;
        ScriptRuntime::Ref<NuvroEngine::GameObject> root = NewHeldRoot(AssetName(path));
        if (root == nullptr)
        {
            Fail("the prefab " + path + " could not be made");
            return nullptr;
        }
        m_Content.m_Assets.push_back({path, static_cast<Object*>(root->GetCachedPointer()), nullptr, {}, {}, {}});
        return root;
    }

    // A root game object under the inactive holder, so that no behaviour of its hierarchy
    // wakes in the tool.
    ScriptRuntime::Ref<NuvroEngine::GameObject> NewHeldRoot(const std::string& name)
    {
        // One holder serves prefab and scene roots alike and is made on first need. It is switched
        // off before a root is attached, and destroying it in the destructor takes the roots down
        // with it.
        if (m_Content.m_PrefabHolder == nullptr)
        {
            m_Content.m_PrefabHolder = CreateGameObjectWithComponents("Prefabs", "Transform", nullptr);
            m_Content.m_PrefabHolder->SetActive(false);
        }
        // Made through the script class, so that the caller gets a script object, whose native
        // counterpart is then read from the cached pointer.
        ScriptRuntime::Ref<NuvroEngine::GameObject> root = ScriptRuntime::New<NuvroEngine::GameObject>(System::String::New(name));
        GameObject* native = static_cast<GameObject*>(static_cast<Object*>(root->GetCachedPointer()));
        if (native == nullptr)
            return nullptr;
        // The parent is set before the root is handed out, so whatever the caller adds is inactive
        // from the start. The root keeps its local position, so the holder's own placement does
        // not enter its stored values.
        native->QueryComponent<Transform>()->SetParent(m_Content.m_PrefabHolder->QueryComponent<Transform>(), Transform::kLocalPositionStays);
        return root;
    }

    bool AddDirectionalLight(const ScriptRuntime::Ref<NuvroEngine::GameObject>& object, NuvroEngine::Color colour, float intensity) override
    {
        // The component is added through the script API and then set up on its native side. A null
        // object skips the call and ends in the same error branch.
        ScriptRuntime::Ref<NuvroEngine::Light> wrapper = object != nullptr ? object->AddComponent<NuvroEngine::Light>() : nullptr;
        Light* light = NativeOf<Light>(wrapper);
        if (light == nullptr)
        {
            Fail("the light of " + (object != nullptr ? System::String::Utf8Of(object->name()) : std::string("no object")) + " could not be made");
            return false;
        }
        light->SetType(kLightDirectional);
        // The colour's alpha is not passed on: the light gets 1 whatever colour.a holds.
        light->SetColor(ColorRGBAf(colour.r, colour.g, colour.b, 1.0f));
        light->SetIntensity(intensity);
        // Kept last, so that it runs on the type, colour and intensity just set.
        light->RefreshDerivedState();
        return true;
    }

    // Built-in tags win: a description tag spelt like a built-in one gets the built-in number.
    bool SetTag(const ScriptRuntime::Ref<NuvroEngine::GameObject>& object, const std::string& tag) override
    {
        GameObject* native = NativeOf<GameObject>(object);
        // A built-in tag (the main camera's) is the tag manager's own number.
        if (const int32_t builtin = BuiltinTagNumber(tag.c_str()); builtin >= 0 && native != nullptr)
        {
            native->SetTagInternal(uint16_t(builtin));
            return true;
        }
        const std::vector<std::string>& tags = m_Description.tags;
        // The place in the list makes the number: the third tag is at place 2 and gets
        // kFirstUserTag + 2. Changing the order of the description's tags therefore changes the
        // numbers that objects carry.
        const auto found = std::find(tags.begin(), tags.end(), tag);
        if (native == nullptr || found == tags.end())
        {
            Fail("the tag " + tag + " of " + (object != nullptr ? System::String::Utf8Of(object->name()) : std::string("no object")) +
                 (found == tags.end() ? " is none of the description's tags" : " could not be set"));
            return false;
        }
        // The tag manager numbers the description's tags in their order from its first user tag.
        native->SetTagInternal(uint16_t(TagManager::kFirstUserTag + int32_t(found - tags.begin())));
        return true;
    }

    // Gives -1 after recording an error, so a caller has to test the sign before using the result
    // as a layer. As with tags, a built-in name is tried first.
    int32_t LayerNumber(const std::string& name) override
    {
        if (const int32_t builtin = BuiltinLayerNumber(name.c_str()); builtin >= 0)
            return builtin;
        const std::vector<std::string>& layers = m_Description.layers;
        // The second layer of the description is at place 1 and gets kFirstUserLayer + 1. Names
        // are compared with their case.
        const auto found = std::find(layers.begin(), layers.end(), name);
        if (found == layers.end())
        {
            Fail("the layer " + name + " is none of the built-in layers and none of the description's");
            return -1;
        }
        // The tag manager numbers the description's layers in their order from its first user layer.
        return TagManager::kFirstUserLayer + int32_t(found - layers.begin());
    }

    // Records the controller with the clips its states play, so that they are loaded before it.
    // The clips have to be among the entries already, so they are made first.
    ScriptRuntime::Ref<NuvroEngine::RuntimeAnimatorController> NewAnimatorController(const std::string& path, const std::vector<AnimatorState>& states,
                                                                                      const std::vector<std::string>& switches) override
    {
        if (!TakePath(path))
            return nullptr;
        std::string error;
        // On null the reason is in error. No entry exists yet, so the path stays free.
        AnimatorController* controller = NewContentAnimatorController(AssetName(path), states, error, switches);
        if (controller == nullptr)
        {
            Fail("the animator controller " + path + ": " + error);
            return nullptr;
        }
        // Added ahead of the loop below, which fills this entry's loadedFirst through back(). If a
        // clip is refused the caller gets null, but the entry stays: the controller is still
        // destroyed with the content and its path counts as taken.
        m_Content.m_Assets.push_back({path, controller, nullptr, {}, {}, {}});
        // Its clips come with it.
        for (const AnimatorState& state : states)
            if (AnimationClip* clip = ContentStateClip(state))
            {
                BundleContentAsset* entry = EntryOfNative(clip);
                if (entry == nullptr)
                {
                    Fail("the animator controller " + path + " plays a clip in " + state.name + " that the content did not make");
                    return nullptr;
                }
                std::vector<Object*>& first = m_Content.m_Assets.back().loadedFirst;
                // Several states may play the same clip, which is listed once.
                if (std::find(first.begin(), first.end(), clip) == first.end())
                    first.push_back(clip);
            }
        ScriptRuntime::Ref<NuvroEngine::RuntimeAnimatorController> wrapper = WrapperOf<NuvroEngine::RuntimeAnimatorController>(controller);
        if (wrapper == nullptr)
            Fail("the animator controller " + path + " has no script class of its own");
        return wrapper;
    }

    ScriptRuntime::Ref<NuvroEngine::AnimationClip> NewAnimationClip(const std::string& path, float seconds, bool loop,
                                                                    const std::vector<ClipEvent>& events, const std::vector<ScaleCurve>& scaleCurves) override
    {
        if (!TakePath(path))
            return nullptr;
        // An event's object is an asset made here, which the clip loads first.
        std::vector<Object*> references;
        // While references runs parallel to events, with null where an event has no object,
        // loadedFirst holds an object once. Events with the objects A, none, A give references {A,
        // null, A} and loadedFirst {A}.
        std::vector<Object*> loadedFirst;
        for (const ClipEvent& event : events)
        {
            Object* referenced = nullptr;
            if (event.object != nullptr)
            {
                // EntryOf knows scriptable assets, engine assets and prefab roots. A component or
                // a child inside a prefab has no entry, so an event cannot hand it over.
                const BundleContentAsset* entry = EntryOf(event.object.Get());
                if (entry == nullptr)
                {
                    Fail("the animation clip " + path + " hands its event " + event.method + " an object that the content did not make");
                    return nullptr;
                }
                // For a scriptable asset this is the host behaviour that gets stored, not the
                // script instance the event was given.
                referenced = entry->asset;
                if (std::find(loadedFirst.begin(), loadedFirst.end(), referenced) == loadedFirst.end())
                    loadedFirst.push_back(referenced);
            }
            references.push_back(referenced);
        }
        std::string error;
        AnimationClip* clip = NewContentAnimationClip(AssetName(path), seconds, loop, events, error, references, scaleCurves);
        if (clip == nullptr)
        {
            Fail("the animation clip " + path + ": " + error);
            return nullptr;
        }
        // The path is taken from here on. The returns above leave no entry behind.
        m_Content.m_Assets.push_back({path, clip, nullptr, loadedFirst, {}, {}});
        ScriptRuntime::Ref<NuvroEngine::AnimationClip> wrapper = WrapperOf<NuvroEngine::AnimationClip>(clip);
        if (wrapper == nullptr)
            Fail("the animation clip " + path + " has no script class of its own");
        return wrapper;
    }

    ScriptRuntime::Ref<NuvroEngine::Texture2D> NewTexture(const std::string& path, int32_t width, int32_t height,
                                                          const std::vector<NuvroEngine::Color32>& pixels) override
    {
        if (!TakePath(path))
            return nullptr;
        std::string error;
        Texture2D* texture = NewContentTexture(AssetName(path), width, height, pixels, error);
        if (texture == nullptr)
        {
            Fail(error);
            return nullptr;
        }
        m_Content.m_Assets.push_back({path, texture, nullptr, {}, {}, {}});
        ScriptRuntime::Ref<NuvroEngine::Texture2D> wrapper = WrapperOf<NuvroEngine::Texture2D>(texture);
        if (wrapper == nullptr)
            Fail("the texture " + path + " has no script class of its own");
        return wrapper;
    }

    ScriptRuntime::Ref<NuvroEngine::Texture2D> NewGlyphAtlas(const std::string& path) override
    {
        if (!TakePath(path))
            return nullptr;
        Texture2D* texture = NewObject<Texture2D>();
        texture->SetName(AssetName(path).c_str());
        // No image at all: a stored texture of no pixels reads back empty, not damaged.
        texture->InitializeStorage(0, 0, kTexFormatAlpha8, 0u, 0, 1);
        // The font asset writes its glyphs into the pixels it keeps.
        texture->SetIsReadable(true);
        // Bilinear filtering blends neighbouring texels when a glyph is drawn scaled, and clamping
        // keeps a sample at the border from reading the opposite edge.
        texture->SetFilterMode(kTexFilterBilinear);
        texture->SetWrapMode(kTexWrapClamp);
        m_Content.m_Assets.push_back({path, texture, nullptr, {}, {}, {}});
        ScriptRuntime::Ref<NuvroEngine::Texture2D> wrapper = WrapperOf<NuvroEngine::Texture2D>(texture);
        if (wrapper == nullptr)
            Fail("the glyph atlas " + path + " has no script class of its own");
        return wrapper;
    }

    ScriptRuntime::Ref<NuvroEngine::Font> NewDefaultFaceFont(const std::string& path) override
    {
        if (!TakePath(path))
            return nullptr;
        // These are the bytes given to BundleContent's constructor, moved into the member before
        // an area runs. Without them the font is refused before an object is made.
        if (m_Content.m_DefaultFontFace.empty())
        {
            Fail("the font " + path + " has no default font face to draw from");
            return nullptr;
        }
        TextRendering::Font* font = NewObject<TextRendering::Font>();
        // The defaults come first, since a reset after the lines below could undo the name, the
        // case mode and the face source.
        font->ResetToDefaults();
        font->SetName(AssetName(path).c_str());
        font->m_ConvertCase = TextRendering::kFontDynamic;
        font->GetFaceSource().fontData = m_Content.m_DefaultFontFace;
        // The asset's own name is the single entry of the face names.
        font->GetFaceSource().names = {AssetName(path)};
        m_Content.m_Assets.push_back({path, font, nullptr, {}, {}, {}});
        ScriptRuntime::Ref<NuvroEngine::Font> wrapper = WrapperOf<NuvroEngine::Font>(font);
        if (wrapper == nullptr)
            Fail("the font " + path + " has no script class of its own");
        return wrapper;
    }

    ScriptRuntime::Ref<NuvroEngine::Material> NewMaterial(const std::string& path, const std::string& shader,
                                                          const std::vector<MaterialProperty>& properties) override
    {
        if (!TakePath(path))
            return nullptr;
        // BindMaterialShaders takes an empty shader name to mean that an entry is no material. One
        // stored without a name would be passed over there with no error.
        if (shader.empty())
        {
            Fail("the material " + path + " names no shader");
            return nullptr;
        }
        // Only textures made here: the material loads them first.
        std::vector<Texture2D*> textures;
        std::vector<Object*> loadedFirst;
        for (const MaterialProperty& property : properties)
        {
            // The textures list runs parallel to properties, with null for a property of another
            // kind, for a missing texture and for one without an entry. A number, a texture A made
            // here and a texture from elsewhere give {null, A, null}, and A alone goes into
            // loadedFirst.
            Texture2D* texture = property.kind == MaterialProperty::Kind::Texture ? NativeOf<Texture2D>(property.texture) : nullptr;
            if (texture != nullptr && EntryOfNative(texture) == nullptr)
                texture = nullptr;
            textures.push_back(texture);
            if (texture != nullptr && std::find(loadedFirst.begin(), loadedFirst.end(), texture) == loadedFirst.end())
                loadedFirst.push_back(texture);
        }
        std::string error;
        Material* material = NewContentMaterial(AssetName(path), properties, textures, error);
        if (material == nullptr)
        {
            Fail(error);
            return nullptr;
        }
        // The shader is kept by name for now. BindMaterialShaders sets the shader object once it
        // is given the bundle's shaders.
        m_Content.m_Assets.push_back({path, material, nullptr, loadedFirst, {}, shader});
        ScriptRuntime::Ref<NuvroEngine::Material> wrapper = WrapperOf<NuvroEngine::Material>(material);
        if (wrapper == nullptr)
            Fail("the material " + path + " has no script class of its own");
        return wrapper;
    }

    bool SetRenderQueue(const ScriptRuntime::Ref<NuvroEngine::Material>& material, int32_t queue) override
    {
        Material* native = NativeOf<Material>(material);
        // The class alone is not enough: a material without an entry is not part of this content,
        // so a queue set on it would not reach the bundle.
        if (native == nullptr || EntryOfNative(native) == nullptr)
        {
            Fail("a render queue is set on a material not made here");
            return false;
        }
        native->SetRenderQueue(queue);
        return true;
    }

    ScriptRuntime::Ref<NuvroEngine::GameObject> NewScene(const std::string& name) override
    {
        // The name becomes a single file name in BundleContentScenePath, where a slash would put
        // the scene into another folder.
        if (name.empty() || name.find('/') != std::string::npos)
        {
            Fail("'" + name + "' is no scene name");
            return nullptr;
        }
        for (const BundleContentScene& scene : m_Content.m_Scenes)
            if (BundleResourceKey(scene.name) == BundleResourceKey(name))
            {
                Fail("two scenes are named " + name);
                return nullptr;
            }
        for (const std::string& scene : m_Description.scenes)
        {
            const size_t slash = scene.rfind('/');
            // The folder and then the extension are cut off before comparing:
            // "Assets/Scenes/Main.nuvro" gives "Main.nuvro", then "Main". Scenes of the same file
            // name clash even when their folders differ. A file name without a dot is compared
            // whole, because rfind then gives npos.
            const std::string file = slash == std::string::npos ? scene : scene.substr(slash + 1);
            if (BundleResourceKey(file.substr(0, file.rfind('.'))) == BundleResourceKey(name))
            {
                Fail("the scene " + name + " is the description's " + scene);
                return nullptr;
            }
        }
        ScriptRuntime::Ref<NuvroEngine::GameObject> root = NewHeldRoot(name);
        if (root == nullptr)
        {
            Fail("the scene " + name + " could not be made");
            return nullptr;
        }
        // Scenes have a list of their own, so a scene and an asset may share a name. The object
        // list stays empty until CollectScenes fills it.
        m_Content.m_Scenes.push_back({name, static_cast<GameObject*>(static_cast<Object*>(root->GetCachedPointer())), {}});
        return root;
    }

    bool AddPrimitiveMesh(const std::string& path, NuvroEngine::PrimitiveType type) override
    {
        // The geometry is built from a plain index, valid from 0 to kPrimitiveMeshCount - 1. The
        // check stands before TakePath, so a wrong type gives one error, about the type.
        const int primitive = int(type);
        if (primitive < 0 || primitive >= kPrimitiveMeshCount)
        {
            Fail("the mesh " + path + " is of the primitive type " + std::to_string(primitive) + ", which is none");
            return false;
        }
        if (!TakePath(path))
            return false;
        Mesh* mesh = NewPrimitiveMesh(AssetName(path).c_str(), BuildPrimitiveMeshGeometry(primitive));
        m_Content.m_Assets.push_back({path, mesh, nullptr, {}, {}, {}});
        return true;
    }

    ScriptRuntime::Ref<NuvroEngine::Mesh> NewMeshOfPrimitive(const std::string& path, NuvroEngine::PrimitiveType type) override
    {
        if (!AddPrimitiveMesh(path, type))
            return nullptr;
        // AddPrimitiveMesh has just appended the mesh, so back() is its entry. Adding another
        // asset between the two steps would hand out the wrong object.
        ScriptRuntime::Ref<NuvroEngine::Mesh> wrapper = WrapperOf<NuvroEngine::Mesh>(m_Content.m_Assets.back().asset);
        if (wrapper == nullptr)
            Fail("the mesh " + path + " has no script class of its own");
        return wrapper;
    }

    bool AddSilentAudioClip(const std::string& path) override
    {
        if (!TakePath(path))
            return false;
        // A mono clip of no length and no resource: nothing to open, nothing to hear.
        AudioClip* clip = NewObject<AudioClip>();
        clip->SetName(AssetName(path).c_str());
        clip->m_LoadType = SampleClip::kLoadTypeSample;
        clip->m_Channels = 1;
        clip->m_Frequency = kToneSampleRate;
        clip->m_BitsPerSample = 16;
        clip->m_Length = 0.0f;
        clip->m_PreloadAudioData = false;
        m_Content.m_Assets.push_back({path, clip, nullptr, {}, {}, {}});
        return true;
    }

    ScriptRuntime::Ref<NuvroEngine::AudioClip> NewSilentAudioClip(const std::string& path) override
    {
        if (!AddSilentAudioClip(path))
            return nullptr;
        // As with meshes, back() is the clip appended by the call above.
        ScriptRuntime::Ref<NuvroEngine::AudioClip> wrapper = WrapperOf<NuvroEngine::AudioClip>(m_Content.m_Assets.back().asset);
        if (wrapper == nullptr)
            Fail("the audio clip " + path + " has no script class of its own");
        return wrapper;
    }

    bool LoadFirst(ScriptRuntime::Object* asset, ScriptRuntime::Object* dependency) override
    {
        // Both pointers lead into m_Assets and are used up before anything is appended, since
        // growth of the list may move its entries.
        BundleContentAsset* entry = EntryOf(asset);
        BundleContentAsset* loaded = EntryOf(dependency);
        if (entry == nullptr || loaded == nullptr)
        {
            Fail("an asset to load first, or the asset that needs it, was not made by the content");
            return false;
        }
        // For a prefab, these end up after its scripts and before its own objects when
        // CollectPrefabs completes the list.
        entry->loadedFirst.push_back(loaded->asset);
        return true;
    }

    // The entry of a script object made by NewAssetOfClass, or of an engine asset or
    // prefab root by its script object; null for anything else.
    BundleContentAsset* EntryOf(ScriptRuntime::Object* instance)
    {
        if (instance == nullptr)
            return nullptr;
        // The class is tested before the cast, because the cached pointer belongs to engine
        // objects. For another kind of object native stays null and the second comparison below
        // cannot match.
        const bool engineObject = ScriptRuntime::IsSubclassOf(ScriptRuntime::GetObjectClass(instance), ScriptRuntime::ClassOf<NuvroEngine::Object>());
        const void* native = engineObject ? static_cast<NuvroEngine::Object*>(instance)->GetCachedPointer() : nullptr;
        for (BundleContentAsset& entry : m_Content.m_Assets)
        {
            // A scriptable asset is recognised by its host's instance, another entry by its native
            // pointer. Testing script first also guards the cast to NovaBehaviour.
            if (entry.script != nullptr && static_cast<NovaBehaviour*>(entry.asset)->GetInstance() == instance)
                return &entry;
            if (entry.script == nullptr && native != nullptr && entry.asset == native)
                return &entry;
        }
        return nullptr;
    }

    // The entry of an engine asset made here by its native object; null for anything else.
    BundleContentAsset* EntryOfNative(const Object* native)
    {
        // Hosts of scriptable assets are passed over, so a match is an engine asset or a prefab
        // root.
        for (BundleContentAsset& entry : m_Content.m_Assets)
            if (entry.script == nullptr && entry.asset == native)
                return &entry;
        return nullptr;
    }

    ScriptRuntime::Object* AssetObjectAt(const std::string& path) override
    {
        // Lets an area find a scriptable asset made earlier. An engine asset or a prefab at the
        // path gives null, and no error is recorded.
        const std::string key = BundleResourceKey(path);
        for (BundleContentAsset& entry : m_Content.m_Assets)
            if (entry.script != nullptr && BundleResourceKey(entry.path) == key)
                return static_cast<ScriptRuntime::Object*>(static_cast<NovaBehaviour*>(entry.asset)->GetInstance());
        return nullptr;
    }

    ScriptRuntime::Ref<NuvroEngine::GameObject> PrefabAt(const std::string& path) override
    {
        const std::string key = BundleResourceKey(path);
        // The class is enough to tell a prefab, since NewPrefab is the one method that records a
        // game object as an asset.
        for (BundleContentAsset& entry : m_Content.m_Assets)
            if (entry.asset->Is<GameObject>() && BundleResourceKey(entry.path) == key)
                return WrapperOf<NuvroEngine::GameObject>(entry.asset);
        return nullptr;
    }

    ScriptRuntime::Ref<NuvroEngine::GameObject> SceneRootAt(const std::string& name) override
    {
        for (BundleContentScene& scene : m_Content.m_Scenes)
            if (BundleResourceKey(scene.name) == BundleResourceKey(name))
                return WrapperOf<NuvroEngine::GameObject>(scene.root);
        return nullptr;
    }

    bool HasAsset(const std::string& path) const override
    {
        // Assets of different kinds share one set of paths, with case ignored: a text at
        // "ui/Title" blocks a texture at "UI/title". Scenes and streaming assets are not looked
        // at.
        const std::string key = BundleResourceKey(path);
        return std::any_of(m_Content.m_Assets.begin(), m_Content.m_Assets.end(),
                           [&](const BundleContentAsset& asset) { return BundleResourceKey(asset.path) == key; });
    }

    bool AddStreamingAsset(const std::string& name, std::vector<uint8_t> bytes) override
    {
        // The name becomes a file of the bundle's folder: a plain name, never a path that
        // could lead out of it.
        const bool plain = !name.empty() && name != "." && name != ".." && name.find_first_of("/\\") == std::string::npos && name.find('\0') == std::string::npos;
        if (!plain)
        {
            Fail("'" + name + "' is no streaming asset's file name");
            return false;
        }
        for (const BundleStreamingAsset& asset : m_Content.m_StreamingAssets)
            if (asset.name == name)
            {
                Fail("the streaming asset " + name + " is written twice");
                return false;
            }
        // The bytes came in by value and are moved on, so a large buffer is not copied again.
        m_Content.m_StreamingAssets.push_back({name, std::move(bytes)});
        return true;
    }

    ContentManifest& Manifest() override { return m_Manifest; }
    // Collects messages instead of stopping, so one run can report several problems. The calling
    // method signals the failure itself, by what it returns.
    void Fail(const std::string& message) override { m_Content.m_Errors.push_back(message); }

    // Has to succeed before the areas run, since Manifest() hands them the object parsed here.
    bool ReadManifest()
    {
        std::string error;
        if (!m_Manifest.Parse(m_Description.contentManifestText, error))
        {
            Fail(m_Description.contentManifestPath + ": " + error);
            return false;
        }
        return true;
    }
    // Runs after the last area. Earlier, keys that an area had yet to read would be reported as
    // unread.
    void CheckManifestUse()
    {
        for (const std::string& error : m_Manifest.Errors())
            Fail(error);
        for (const std::string& unread : m_Manifest.UnreadKeys())
            Fail(m_Description.contentManifestPath + ": " + unread);
    }

private:
    // Tests a path but reserves nothing: the path is taken once the caller appends its entry to
    // m_Assets.
    bool TakePath(const std::string& path)
    {
        // "Icons/" would leave an empty asset name, and "/Icons" would be a second spelling of
        // "Icons" that the duplicate test below does not catch.
        if (path.empty() || path.front() == '/' || path.back() == '/')
        {
            Fail("'" + path + "' is no resource path");
            return false;
        }
        if (HasAsset(path))
        {
            Fail("two assets stand at the resource path " + path);
            return false;
        }
        return true;
    }

    // The class's script asset, made on its first use. The content's script manager lists
    // it, so that a behaviour a prefab adds of the class names the same one.
    NovaScript& ScriptFor(const ScriptRuntime::Class& klass)
    {
        const std::string assembly = klass.image->fileName;
        // Name, namespace and assembly are compared together, since classes of one name may exist
        // in several namespaces or assemblies.
        for (NovaScript* script : m_Content.m_Scripts)
            if (script->GetScriptClassName() == klass.name.c_str() && script->GetNamespace() == klass.nameSpace.c_str() &&
                script->GetAssemblyName() == assembly.c_str())
                return *script;
        NovaScript* script = NewObject<NovaScript>();
        script->SetName(klass.name.c_str());
        script->SetNames(klass.name.c_str(), klass.nameSpace.c_str(), assembly.c_str());
        // The names are set before this call, and the script enters the lookup last, so the
        // manager is given a script that already names its class.
        script->OnLoaded(kDefaultAwakeFromLoad);
        // The list serves as the cache searched above and as the record from which the destructor
        // destroys the scripts.
        m_Content.m_Scripts.push_back(script);
        m_Content.m_Lookup->AddScript(script->GetInstanceID());
        return *script;
    }

    BundleContent& m_Content;
    const BundleDescription& m_Description;
    ContentManifest m_Manifest;
};

BundleContent::BundleContent(const BundleDescription& description, std::vector<uint8_t> defaultFontFace) : m_DefaultFontFace(std::move(defaultFontFace))
{
    // Leaves m_Lookup unset, which RestoreLookup and the destructor test before they touch the
    // context.
    if (!description.gameContent)
        return;
    // The engine's assemblies, then the description's, as the bundle's script manager
    // lists them.
    m_Lookup = NewObject<NovaManager>();
    // The two arrays run in parallel, one name and one flag value for an assembly, so both loops
    // push to both.
    dynamic_array<core::string> names(kMemTempAlloc);
    dynamic_array<int32_t> flags(kMemTempAlloc);
    for (const BundleEngineAssembly& assembly : GetBundleEngineAssemblies())
    {
        names.push_back(core::string(assembly.name));
        flags.push_back(assembly.flags);
    }
    for (const std::string& assembly : description.scriptAssemblies)
    {
        names.push_back(core::string(assembly.c_str()));
        flags.push_back(0);
    }
    m_Lookup->SetAssemblies(names, flags);
    // The manager found in the context is kept for the destructor. The new one takes its place
    // before OnLoaded and before an area makes a behaviour, so script classes are looked up among
    // the assemblies listed above.
    m_PreviousManager = GetManagerFromContext(kNovaManager);
    SetManagerInContext(kNovaManager, m_Lookup);
    m_Lookup->OnLoaded(kDefaultAwakeFromLoad);

    BundleContentWriter writer(*this, description);
    // With a broken manifest no area runs and nothing is collected. The error is in m_Errors, and
    // the lookup stays in the context until the destructor.
    if (!writer.ReadManifest())
        return;
    // The areas share one writer, so a later one can find by path what an earlier one made.
    // Changing their order can break such a lookup.
    for (const GameContentArea& area : GetGameContentAreas())
        area.write(writer);
    writer.CheckManifestUse();
    // Collecting waits for the last area, because until then a root may still gain components and
    // children.
    CollectPrefabs();
    CollectScenes();
}

namespace
{
// The game object, its components, then its children's in their order.
void CollectHierarchy(GameObject& object, std::vector<Object*>& objects)
{
    // The root goes in first, which CollectPrefabs relies on. A root R with the components T and B
    // and a child C with the component U gives R, T, B, C, U.
    objects.push_back(&object);
    for (size_t i = 0; i < object.GetComponentCount(); ++i)
        objects.push_back(object.GetComponentAt(i));
    // Children are reached through the transform, so an object without one ends the descent.
    const Transform* transform = object.QueryComponent<Transform>();
    for (size_t i = 0; transform != nullptr && i < transform->GetChildCount(); ++i)
        CollectHierarchy(*transform->GetChild(int(i))->GetGameObject(), objects);
}
} // namespace

// Appends the hierarchy to objects in stored order and gathers the script assets its behaviours
// use. The final loop goes over the whole of objects, so the list is expected to come in empty.
void BundleContent::CollectStoredHierarchy(GameObject& root, const std::string& owner, std::vector<Object*>& objects, std::vector<NovaScript*>& scripts)
{
    std::vector<Object*> hierarchy;
    CollectHierarchy(root, hierarchy);
    // A load reads the objects in their stored order, and a behaviour's field finds
    // another behaviour only once that one is read. So the game objects and engine
    // components come first, then the behaviours from the last to the first: a behaviour
    // mostly refers to its children's parts and to components added after it.
    for (Object* object : hierarchy)
        if (!object->Is<NovaBehaviour>())
            objects.push_back(object);
    // With the behaviours A on the root R and B on its child C, the hierarchy R, T, A, C, U, B
    // becomes R, T, C, U, B, A. The root stays first, since a game object is no behaviour.
    for (auto object = hierarchy.rbegin(); object != hierarchy.rend(); ++object)
        if ((*object)->Is<NovaBehaviour>())
            objects.push_back(*object);
    for (Object* object : objects)
    {
        if (!object->Is<NovaBehaviour>())
            continue;
        // The script is found through its instance ID. An ID that leads to nothing, or to an
        // object of another class, is reported, while the behaviour itself stays in objects.
        Object* named = Object::IDToPointer(static_cast<NovaBehaviour*>(object)->GetManagedReference().GetScriptID());
        NovaScript* script = named != nullptr && named->Is<NovaScript>() ? static_cast<NovaScript*>(named) : nullptr;
        if (script == nullptr)
        {
            m_Errors.push_back("a behaviour of " + owner + " names no script");
            continue;
        }
        // A behaviour of a class no asset used before made its script when it was added.
        if (std::find(m_Scripts.begin(), m_Scripts.end(), script) == m_Scripts.end())
            m_Scripts.push_back(script);
        // Unlike m_Scripts, which covers the whole content, this list covers the one root, with a
        // script named once however many behaviours use it.
        if (std::find(scripts.begin(), scripts.end(), script) == scripts.end())
            scripts.push_back(script);
    }
}

void BundleContent::CollectPrefabs()
{
    for (BundleContentAsset& asset : m_Assets)
    {
        if (!asset.asset->Is<GameObject>())
            continue;
        std::vector<NovaScript*> scripts;
        CollectStoredHierarchy(static_cast<GameObject&>(*asset.asset), "the prefab " + asset.path, asset.prefabObjects, scripts);
        // The scripts first: a behaviour reads its fields by its script's class.
        asset.loadedFirst.insert(asset.loadedFirst.begin(), scripts.begin(), scripts.end());
        // The first object is left out, because it is the root, the asset itself. With a
        // dependency M from LoadFirst, a script S and the objects R, T, A, the list becomes S, M,
        // T, A.
        asset.loadedFirst.insert(asset.loadedFirst.end(), asset.prefabObjects.begin() + 1, asset.prefabObjects.end());
    }
}

void BundleContent::CollectScenes()
{
    // The scripts sit with the global managers' assets, which are loaded before any scene.
    for (BundleContentScene& scene : m_Scenes)
    {
        // Not used after the call. What counts for a scene is that CollectStoredHierarchy also
        // adds the scripts to m_Scripts.
        std::vector<NovaScript*> scripts;
        CollectStoredHierarchy(*scene.root, "the scene " + scene.name, scene.objects, scripts);
    }
}

// Completes the materials once the bundle's shaders exist. A missing shader is recorded and the
// loop goes on, so one call reports them all.
void BundleContent::BindMaterialShaders(const std::vector<Shader*>& shaders)
{
    for (const BundleContentAsset& asset : m_Assets)
    {
        if (asset.shader.empty())
            continue;
        // Shader names have to match in full, case included.
        const auto found =
            std::find_if(shaders.begin(), shaders.end(), [&](const Shader* shader) { return asset.shader == shader->GetName(); });
        if (found == shaders.end())
        {
            m_Errors.push_back("the material " + asset.path + " draws with the shader " + asset.shader + ", which the bundle does not hold");
            continue;
        }
        // The cast holds because NewMaterial alone stores a shader name in an entry.
        static_cast<Material*>(asset.asset)->SetShaderReference(PPtr<Shader>(*found));
    }
}

// Puts the content's own manager back into the context after something else has taken its place.
// Without game content it does nothing.
void BundleContent::RestoreLookup() const
{
    if (m_Lookup != nullptr)
        SetManagerInContext(kNovaManager, m_Lookup);
}

BundleContent::~BundleContent()
{
    // The hosts release their instances while the script manager still stands.
    if (m_PrefabHolder != nullptr)
        DestroyObjectImmediate(m_PrefabHolder, true);
    // The order of the two tests matters. A collected prefab has a non-empty object list, so the
    // class of its root, already destroyed with the holder, is not asked for.
    for (const BundleContentAsset& asset : m_Assets)
        if (asset.prefabObjects.empty() && !asset.asset->Is<GameObject>())
            Object::DestroyPersistentAware(asset.asset);
    // The scripts go after the hosts and behaviours that name them.
    for (NovaScript* script : m_Scripts)
        Object::DestroyPersistentAware(script);
    if (m_Lookup != nullptr)
    {
        // The earlier manager returns to the context before this one is destroyed, so the context
        // does not point to a destroyed object.
        SetManagerInContext(kNovaManager, m_PreviousManager);
        Object::DestroyPersistentAware(m_Lookup);
    }
}
