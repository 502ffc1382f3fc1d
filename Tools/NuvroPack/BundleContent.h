#pragma once
// The game's content as a bundle stores it: every content area (GameContent/) runs over
// the description's content manifest and makes its script objects and text assets. The
// script objects are hosted by script behaviours on no game object, each naming the
// script asset of its class, so that the bundle's writers store them with their fields'
// values and the player makes them again when a load reads them; each asset is listed in
// the resource index under its path (lower case).
//
// Making script objects needs the script runtime and the engine's classes: the content
// finds the game's classes through a script manager of the description's assemblies
// that it installs while it lives.

#include <string>
#include <vector>

struct BundleDescription;
class GameObject;
class NovaManager;
class NovaScript;
class Object;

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
};

// The path as the resource index stores it: ASCII letters in lower case.
std::string BundleResourceKey(const std::string& path);

class BundleContent
{
public:
    // Runs the content areas when the description asks for the game's content; nothing
    // otherwise.
    explicit BundleContent(const BundleDescription& description);
    ~BundleContent();
    BundleContent(const BundleContent&) = delete;
    BundleContent& operator=(const BundleContent&) = delete;

    // Every error the areas and the manifest gave, in order; a bundle is written only
    // without any.
    const std::vector<std::string>& Errors() const { return m_Errors; }
    // In the order the areas wrote them.
    const std::vector<BundleContentAsset>& Assets() const { return m_Assets; }
    // One per class, in the order first used.
    const std::vector<NovaScript*>& Scripts() const { return m_Scripts; }
    // Makes the content's script manager, whose assemblies are open, the one the context
    // names again: making the bundle's own script manager record replaces it, and the
    // content's nested records are stored only while the manager knows their assemblies.
    void RestoreLookup() const;

private:
    friend class BundleContentWriter;

    std::vector<std::string> m_Errors;
    std::vector<BundleContentAsset> m_Assets;
    std::vector<NovaScript*> m_Scripts;
    // Takes every prefab's collected objects and the scripts its behaviours name, once the
    // areas have run.
    void CollectPrefabs();

    NovaManager* m_Lookup = nullptr;
    // The inactive parent of every prefab root while the tool holds them (a stored root
    // has no parent: the holder is not written).
    GameObject* m_PrefabHolder = nullptr;
    Object* m_PreviousManager = nullptr;
};
