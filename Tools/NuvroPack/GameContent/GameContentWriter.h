#pragma once
// What a content area writes into a bundle's resources: script objects of the game's
// classes (scriptable objects, made at their class's defaults, whose fields the area then
// sets and which the bundle stores with those values) and text assets, each under a
// resource path the game loads it by (Resources.Load). The area reads its literals from
// the content manifest.
//
// A path holds one asset: a second one at a path already taken is refused with an error.

#include <string>
#include <vector>

#include "Platform/ScriptRuntime/ScriptObject.h"
#include "ScriptApi/AnimationModule/Animator.h"
#include "ScriptApi/CoreModule/GameObject.h"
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
    // only once they are loaded. Either may be a script object, an animator controller or
    // a prefab's root game object. False with an error noted when either was not made here.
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
    // A state of an animator controller: it plays once for its seconds (it has no clip),
    // then moves on to the state named next, or stays at its end when next is empty.
    struct AnimatorState
    {
        std::string name;
        float seconds;
        std::string next;
    };
    // A new animator controller at the resource path with one layer of these states, the
    // first of them the default, or null with an error noted (the path is taken, a name is
    // empty or twice there, a next state is not among them, seconds that are not a
    // positive number). An animator that names it keeps it as its controller; a prefab
    // that holds such an animator loads it first (LoadFirst). A writer that stores no
    // engine assets refuses it with an error.
    virtual ScriptRuntime::Ref<NuvroEngine::RuntimeAnimatorController> NewAnimatorController(const std::string& path, const std::vector<AnimatorState>& states)
    {
        (void)states;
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
    // Whether an asset stands at the path already (as the game writes it).
    virtual bool HasAsset(const std::string& path) const = 0;

    virtual ContentManifest& Manifest() = 0;
    // Notes an error; the bundle is not written.
    virtual void Fail(const std::string& message) = 0;
};
