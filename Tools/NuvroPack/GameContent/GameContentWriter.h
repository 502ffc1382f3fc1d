#pragma once
// What a content area writes into a bundle's resources: script objects of the game's
// classes (scriptable objects, made at their class's defaults, whose fields the area then
// sets and which the bundle stores with those values), text assets, prefabs, and the
// engine's assets (animator controllers, animation clips, meshes, textures, materials),
// each under a resource path the game loads it by (Resources.Load); and scenes, which the
// game loads by name. The area reads its literals from the content manifest.
//
// A path holds one asset: a second one at a path already taken is refused with an error.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "Platform/ScriptRuntime/ScriptMetadata.h"
#include "Platform/ScriptRuntime/ScriptObject.h"
#include "ScriptApi/AnimationModule/Animation.h"
#include "ScriptApi/AnimationModule/Animator.h"
#include "ScriptApi/AudioModule/AudioClip.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/Material.h"
#include "ScriptApi/CoreModule/MathValueTypes.h"
#include "ScriptApi/CoreModule/Mesh.h"
#include "ScriptApi/CoreModule/Texture.h"
#include "ScriptApi/TextRenderingModule/Font.h"
#include "Tools/NuvroPack/GameContent/ContentManifest.h"

class GameContentWriter
{
public:
    virtual ~GameContentWriter() = default;

    // A new scriptable object of the class at the resource path, or null with an error
    // noted (a class that is no scriptable object, one of an assembly the bundle does not
    // list, a path already taken).
    template<typename T>
    ScriptRuntime::Ref<T> NewAsset(const std::string& path)
    {
        return ScriptRuntime::Ref<T>(static_cast<T*>(NewAssetOfClass(ScriptRuntime::ClassOf<T>(), path)));
    }
    virtual ScriptRuntime::Object* NewAssetOfClass(ScriptRuntime::Class* klass, const std::string& path) = 0;
    // A text asset holding the bytes as they are; false with an error noted when the path
    // is taken.
    virtual bool AddText(const std::string& path, const std::string& text) = 0;
    // Makes the game load the dependency (an asset made here) before the asset whenever it
    // loads the asset: for an asset whose fields refer to other assets, which a load finds
    // only once they are loaded. Either may be a script object, an engine asset or a
    // prefab's root game object. False with an error noted when either was not made here.
    virtual bool LoadFirst(ScriptRuntime::Object* asset, ScriptRuntime::Object* dependency) = 0;
    // The root game object (with its Transform) of a new prefab at the resource path,
    // named after the path's last part, or null with an error noted when the path is
    // taken. Components and children are added to it through the script API; children
    // are made with NewChild, so that they join the hierarchy before they get components.
    // A writer that stores no game objects refuses every prefab with an error.
    virtual ScriptRuntime::Ref<NuvroEngine::GameObject> NewPrefab(const std::string& path)
    {
        Fail("the prefab " + path + " cannot be written here");
        return nullptr;
    }
    // A new game object under the parent (local position zero, scale one).
    static ScriptRuntime::Ref<NuvroEngine::GameObject> NewChild(const ScriptRuntime::Ref<NuvroEngine::GameObject>& parent, const std::string& name)
    {
        ScriptRuntime::Ref<NuvroEngine::GameObject> child = ScriptRuntime::New<NuvroEngine::GameObject>(System::String::New(name));
        child->transform()->SetParent(parent->transform(), false);
        return child;
    }
    // A state of an animator controller. Without a clip it plays once for its seconds;
    // with a clip (made by NewAnimationClip) it plays the clip, whose length and looping
    // stand in for the seconds, and fires the clip's events. Then it moves on to the state
    // named next, or stays at its end (a looping clip plays on) when next is empty.
    struct AnimatorState
    {
        std::string name;
        float seconds;
        std::string next;
        ScriptRuntime::Ref<NuvroEngine::AnimationClip> clip = nullptr;
    };
    // A new animator controller at the resource path with one layer of these states, the
    // first of them the default, or null with an error noted (the path is taken, a name is
    // empty or twice there, a next state is not among them, seconds of a state without a
    // clip that are not a positive number, a clip not made here). An animator that names
    // it keeps it as its controller; a prefab that holds such an animator loads it first
    // (LoadFirst), and the controller loads its clips first itself. The switches are bool
    // parameters, false at first, that the game sets on the animator (no state reads them);
    // a name empty or twice there is refused. A writer that stores no engine assets
    // refuses it with an error.
    virtual ScriptRuntime::Ref<NuvroEngine::RuntimeAnimatorController> NewAnimatorController(const std::string& path, const std::vector<AnimatorState>& states,
                                                                                      const std::vector<std::string>& switches = {})
    {
        (void)states, (void)switches;
        Fail("the animator controller " + path + " cannot be written here");
        return nullptr;
    }
    // A new mesh asset at the resource path: a copy of the engine's built-in primitive of
    // the type (one submesh of positions, unit normals and UVs, as the objects made from
    // that primitive draw it), named after the path's last part, which the game loads as
    // a Mesh. False with an error noted when the path is taken or the type is none of the
    // primitives. A writer that stores no engine assets refuses it with an error.
    virtual bool AddPrimitiveMesh(const std::string& path, NuvroEngine::PrimitiveType type)
    {
        (void)type;
        Fail("the mesh " + path + " cannot be written here");
        return false;
    }
    // The same primitive mesh asset as AddPrimitiveMesh writes, handed back for the
    // mesh filters of the prefabs and scenes made here; null with an error noted where
    // AddPrimitiveMesh gives false.
    virtual ScriptRuntime::Ref<NuvroEngine::Mesh> NewMeshOfPrimitive(const std::string& path, NuvroEngine::PrimitiveType type)
    {
        (void)type;
        Fail("the mesh " + path + " cannot be written here");
        return nullptr;
    }
    // A file the player reads by its name from the bundle's streaming assets folder (as
    // Application.streamingAssetsPath gives it), stored as the bytes are. False with an
    // error noted for a name that is no plain file name or is taken. A writer that stores
    // no files refuses it with an error.
    virtual bool AddStreamingAsset(const std::string& name, std::vector<uint8_t> bytes)
    {
        (void)bytes;
        Fail("the streaming asset " + name + " cannot be written here");
        return false;
    }
    // A new audio clip asset at the resource path holding no samples, named after the
    // path's last part: the game loads and plays it as an AudioClip that is heard as
    // nothing. False with an error noted when the path is taken. A writer that stores no
    // engine assets refuses it with an error.
    virtual bool AddSilentAudioClip(const std::string& path)
    {
        Fail("the audio clip " + path + " cannot be written here");
        return false;
    }
    // The same silent clip as AddSilentAudioClip writes, handed back for the components of
    // the prefabs made here that play it; null with an error noted where AddSilentAudioClip
    // gives false.
    virtual ScriptRuntime::Ref<NuvroEngine::AudioClip> NewSilentAudioClip(const std::string& path)
    {
        Fail("the audio clip " + path + " cannot be written here");
        return nullptr;
    }
    // An event of an animation clip: at its time in the clip the animator calls the
    // method of that name on the behaviours of its game object that have one, handing
    // it the text, the number, the object or the whole event record, as the method takes.
    // The object, when there is one, is an asset made here (a prefab's root game object,
    // an engine asset or a script object), which the clip loads first.
    struct ClipEvent
    {
        float time;
        std::string method;
        std::string text;
        int32_t number = 0;
        ScriptRuntime::Ref<ScriptRuntime::Object> object = nullptr;
    };
    // A curve of an animation clip that sets the local scale of the object at the path
    // below the animator's object ("" for that object itself): the scale of each key at its
    // time, eased in and out between keys and held before the first and after the last.
    struct ScaleKey
    {
        float time;
        NuvroEngine::Vector3 scale;
    };
    struct ScaleCurve
    {
        std::string path;
        std::vector<ScaleKey> keys;
    };
    // A new animation clip at the resource path, named after the path's last part, that
    // lasts the seconds (once, or over and over when it loops), sets the scales of its
    // curves and fires its events; for the states of NewAnimatorController. Null with an
    // error noted when the path is taken, the seconds are no positive number, there is
    // neither an event nor a curve (a state without a clip is that), an event has no method
    // or lies outside the clip, an event's object was not made here, a curve has no key, a
    // key lies outside the clip or not after the one before, a scale is not finite, or two
    // curves have one path. A writer that stores no engine assets refuses it.
    virtual ScriptRuntime::Ref<NuvroEngine::AnimationClip> NewAnimationClip(const std::string& path, float seconds, bool loop,
                                                                            const std::vector<ClipEvent>& events, const std::vector<ScaleCurve>& scaleCurves = {})
    {
        (void)seconds, (void)loop, (void)events, (void)scaleCurves;
        Fail("the animation clip " + path + " cannot be written here");
        return nullptr;
    }
    // A new texture at the resource path, named after the path's last part: width x
    // height RGBA pixels, the bottom row first, filtered bilinearly and clamped at its
    // edges, without smaller levels. Null with an error noted when the path is taken, a
    // side is not between 1 and 4096, or the pixels are not width x height. A writer that
    // stores no engine assets refuses it.
    virtual ScriptRuntime::Ref<NuvroEngine::Texture2D> NewTexture(const std::string& path, int32_t width, int32_t height,
                                                                  const std::vector<NuvroEngine::Color32>& pixels)
    {
        (void)width, (void)height, (void)pixels;
        Fail("the texture " + path + " cannot be written here");
        return nullptr;
    }
    // A new empty texture at the resource path, named after the path's last part: one
    // alpha channel, no pixels yet, readable, filtered bilinearly and clamped at its edges,
    // which a dynamic font asset sizes and fills with its glyphs as texts need them. Null
    // with an error noted when the path is taken. A writer that stores no engine assets
    // refuses it.
    virtual ScriptRuntime::Ref<NuvroEngine::Texture2D> NewGlyphAtlas(const std::string& path)
    {
        Fail("the glyph atlas " + path + " cannot be written here");
        return nullptr;
    }
    // A new dynamic font at the resource path, named after the path's last part, over the
    // face of the bundle's built-in default font (the face the player's texts draw with
    // when they name no font of their own): the source a dynamic font asset renders its
    // glyphs from. Null with an error noted when the path is taken. A writer that stores
    // no engine assets refuses it.
    virtual ScriptRuntime::Ref<NuvroEngine::Font> NewDefaultFaceFont(const std::string& path)
    {
        Fail("the font " + path + " cannot be written here");
        return nullptr;
    }
    // A property a material stores: a float, a colour or a texture made by NewTexture.
    struct MaterialProperty
    {
        enum class Kind
        {
            Float,
            Colour,
            Texture,
        };
        std::string name;
        Kind kind = Kind::Float;
        NuvroEngine::Color colour{0.0f, 0.0f, 0.0f, 0.0f};
        float value = 0.0f;
        ScriptRuntime::Ref<NuvroEngine::Texture2D> texture = nullptr;

        static MaterialProperty Float(std::string name, float value) { return {std::move(name), Kind::Float, {0.0f, 0.0f, 0.0f, 0.0f}, value, nullptr}; }
        static MaterialProperty Colour(std::string name, NuvroEngine::Color colour) { return {std::move(name), Kind::Colour, colour, 0.0f, nullptr}; }
        static MaterialProperty Texture(std::string name, ScriptRuntime::Ref<NuvroEngine::Texture2D> texture)
        {
            return {std::move(name), Kind::Texture, {0.0f, 0.0f, 0.0f, 0.0f}, 0.0f, std::move(texture)};
        }
    };
    // A new material at the resource path, named after the path's last part, drawn with
    // the bundle's shader of that name and holding the properties (the shader's defaults
    // stand for the others); it loads its textures first. Null with an error noted when
    // the path is taken, a property has no name or is there twice, or a texture was not
    // made here; a shader the bundle does not hold stops the bundle with its name. A
    // writer that stores no engine assets refuses it.
    virtual ScriptRuntime::Ref<NuvroEngine::Material> NewMaterial(const std::string& path, const std::string& shader,
                                                                  const std::vector<MaterialProperty>& properties)
    {
        (void)shader, (void)properties;
        Fail("the material " + path + " cannot be written here");
        return nullptr;
    }
    // Draws a material made here in the render queue given in place of its shader's; false
    // with an error noted for a material not made here. A writer that stores no engine
    // assets refuses it.
    virtual bool SetRenderQueue(const ScriptRuntime::Ref<NuvroEngine::Material>& material, int32_t queue)
    {
        (void)material, (void)queue;
        Fail("a material's render queue cannot be written here");
        return false;
    }
    // The root game object of a new scene of the name, which the bundle adds to its build
    // settings' scene list after the description's scenes, so that the game loads it by
    // name (SceneManager.LoadScene). Build the scene under it as a prefab's hierarchy
    // (NewChild, AddComponent); it stays inactive while the tool builds it, and the scene
    // holds it active, as its one root. Null with an error noted when the name is empty,
    // holds a '/' or names a scene there already. A writer that stores no scenes refuses it.
    virtual ScriptRuntime::Ref<NuvroEngine::GameObject> NewScene(const std::string& name)
    {
        Fail("the scene " + name + " cannot be written here");
        return nullptr;
    }
    // Gives the game object (of a prefab or scene made here) a directional light of the
    // colour and intensity, without shadows, shining along the object's forward axis.
    // False with an error noted when the light cannot be added. A writer that stores no
    // game objects refuses it with an error.
    virtual bool AddDirectionalLight(const ScriptRuntime::Ref<NuvroEngine::GameObject>& object, NuvroEngine::Color colour, float intensity)
    {
        (void)colour, (void)intensity;
        Fail("the light of " + (object != nullptr ? System::String::Utf8Of(object->name()) : std::string("no object")) + " cannot be written here");
        return false;
    }
    // Gives the game object (of a prefab or scene made here) the tag of that name, a
    // built-in tag or one of the description's tags, which the game compares by name. False with an error noted
    // for a tag the description does not list. A writer that stores no game objects
    // refuses it with an error.
    virtual bool SetTag(const ScriptRuntime::Ref<NuvroEngine::GameObject>& object, const std::string& tag)
    {
        Fail("the tag " + tag + " of " + (object != nullptr ? System::String::Utf8Of(object->name()) : std::string("no object")) + " cannot be written here");
        return false;
    }
    // The number of the layer of that name, a built-in layer or one of the description's,
    // as the player's tag manager numbers it: for the culling masks and the layers of the
    // objects made here. -1 with an error noted for a name it does not know; a writer
    // without a description refuses every name.
    virtual int32_t LayerNumber(const std::string& name)
    {
        Fail("the layer " + name + " cannot be looked up here");
        return -1;
    }
    // The scriptable object of the class that an area before made at the path, to fill in
    // what only a later area has (a reference to one of its assets); null when none of the
    // class stands there.
    template<typename T>
    ScriptRuntime::Ref<T> AssetAt(const std::string& path)
    {
        ScriptRuntime::Object* asset = AssetObjectAt(path);
        if (asset == nullptr || !ScriptRuntime::IsSubclassOf(ScriptRuntime::GetObjectClass(asset), ScriptRuntime::ClassOf<T>()))
            return nullptr;
        return ScriptRuntime::Ref<T>(static_cast<T*>(asset));
    }
    virtual ScriptRuntime::Object* AssetObjectAt(const std::string& path)
    {
        (void)path;
        return nullptr;
    }
    // The root game object of the prefab that an area before made at the path, for a
    // later area's reference to it (a scene's pool of its clones); null when no prefab
    // stands there.
    virtual ScriptRuntime::Ref<NuvroEngine::GameObject> PrefabAt(const std::string& path)
    {
        (void)path;
        return nullptr;
    }
    // The root game object of the scene of the name that an area before made, for a later
    // area's part of that scene; null when no scene of the name was made.
    virtual ScriptRuntime::Ref<NuvroEngine::GameObject> SceneRootAt(const std::string& name)
    {
        (void)name;
        return nullptr;
    }
    // Whether an asset stands at the path already (as the game writes it).
    virtual bool HasAsset(const std::string& path) const = 0;

    virtual ContentManifest& Manifest() = 0;
    // Notes an error; the bundle is not written.
    virtual void Fail(const std::string& message) = 0;
};
