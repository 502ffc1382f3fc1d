#pragma once
// The game's content as a bundle stores it: every content area (GameContent/) runs over
// the description's content manifest and makes its script objects, text assets, engine
// assets, prefabs and scenes. The script objects are hosted by script behaviours on no
// game object, each naming the script asset of its class, so that the bundle's writers
// store them with their fields' values and the player makes them again when a load reads
// them; each asset is listed in the resource index under its path (lower case). Scenes
// are listed in the build settings, each in a level file of its own.
//
// Making script objects needs the script runtime and the engine's classes: the content
// finds the game's classes through a script manager of the description's assemblies
// that it installs while it lives.

#include <cstdint>
#include <string>
#include <vector>

struct BundleDescription;
class GameObject;
class NovaManager;
class NovaScript;
class Object;
class Shader;

struct BundleContentAsset
{
    std::string path;  // as the game loads it
    Object* asset;
    // The script asset of a script object's class; null for a text asset.
    NovaScript* script;
    // Content assets its fields refer to, loaded before it; for a prefab also the
    // scripts of its behaviours and its own objects.
    std::vector<Object*> loadedFirst;
    // A prefab's game objects and components in their stored order, the root first;
    // empty for other assets.
    std::vector<Object*> prefabObjects;
    // The bundle shader a material draws with, by name; empty for other assets.
    std::string shader;
};

// A scene the content built: its name (the file name of its path in the build settings)
// and its objects in their stored order, the root game object first.
struct BundleContentScene
{
    std::string name;
    GameObject* root;
    std::vector<Object*> objects;
};

// A file of the bundle's streaming assets: its name in that folder and its bytes.
struct BundleStreamingAsset
{
    std::string name;
    std::vector<uint8_t> bytes;
};

// The scene's path in the build settings.
std::string BundleContentScenePath(const std::string& name);

// The path as the resource index stores it: ASCII letters in lower case.
std::string BundleResourceKey(const std::string& path);

class BundleContent
{
public:
    // Runs the content areas when the description asks for the game's content; nothing
    // otherwise. The default font's face is the one the content's fonts draw from.
    BundleContent(const BundleDescription& description, std::vector<uint8_t> defaultFontFace);
    ~BundleContent();
    BundleContent(const BundleContent&) = delete;
    BundleContent& operator=(const BundleContent&) = delete;

    // Every error the areas and the manifest gave, in order; a bundle is written only
    // without any.
    const std::vector<std::string>& Errors() const { return m_Errors; }
    // In the order the areas wrote them.
    const std::vector<BundleContentAsset>& Assets() const { return m_Assets; }
    // In the order the areas made them; each goes into a level file of its own after
    // the description's scenes.
    const std::vector<BundleContentScene>& Scenes() const { return m_Scenes; }
    // In the order the areas wrote them.
    const std::vector<BundleStreamingAsset>& StreamingAssets() const { return m_StreamingAssets; }
    // One per class, in the order first used.
    const std::vector<NovaScript*>& Scripts() const { return m_Scripts; }
    // Gives each material the bundle's shader it names; a name none of the shaders has
    // is an error.
    void BindMaterialShaders(const std::vector<Shader*>& shaders);
    // Makes the content's script manager, whose assemblies are open, the one the context
    // names again: making the bundle's own script manager record replaces it, and the
    // content's nested records are stored only while the manager knows their assemblies.
    void RestoreLookup() const;

private:
    friend class BundleContentWriter;

    std::vector<std::string> m_Errors;
    std::vector<BundleContentAsset> m_Assets;
    std::vector<NovaScript*> m_Scripts;
    std::vector<BundleContentScene> m_Scenes;
    std::vector<BundleStreamingAsset> m_StreamingAssets;
    std::vector<uint8_t> m_DefaultFontFace;
    // Takes every prefab's and scene's collected objects and the scripts their behaviours
    // name, once the areas have run.
    void CollectPrefabs();
    void CollectScenes();
    // The hierarchy in its stored order, and the scripts its behaviours name (each also
    // joins the content's scripts); errors name the owner.
    void CollectStoredHierarchy(GameObject& root, const std::string& owner, std::vector<Object*>& objects, std::vector<NovaScript*>& scripts);

    NovaManager* m_Lookup = nullptr;
    // The inactive parent of every prefab root while the tool holds them (a stored root
    // has no parent: the holder is not written).
    GameObject* m_PrefabHolder = nullptr;
    Object* m_PreviousManager = nullptr;
};
