#pragma once
// The game's pool of reusable game objects. Objects are asked for by resource path, pool
// name or template and handed back when done; the pool keeps one first-in-first-out
// free list per name (the name of the objects, which clones take from their template),
// makes clones only when a free list is empty and never destroys anything itself.
// It lives on a game object of the current scene, made on first use, and dies with it.
// Releases are normally deferred to the pool's pass in the next late update.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "Platform/ScriptRuntime/ScriptCoroutine.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/MathValueTypes.h"
#include "ScriptApi/CoreModule/NovaBehaviour.h"

namespace Game::Core
{
// Implemented by components of pooled objects that reset themselves when taken back.
class IPoolable
{
public:
    virtual ~IPoolable() = default;
    virtual void OnReturnedToPool() = 0;
};

// A pool to make and fill at start: its template and the free objects to make.
class PoolEntry : public ScriptRuntime::Object
{
public:
    void ctor() {}
    void ctor(ScriptRuntime::Ref<NuvroEngine::GameObject> template_, int32_t count)
    {
        prefab = std::move(template_);
        this->count = count;
    }
    // Entries are equal when their templates are; the count is not compared.
    bool Equals(ScriptRuntime::Object* other);

    ScriptRuntime::Ref<NuvroEngine::GameObject> prefab;
    int32_t count;
};

class ObjectPool : public NuvroEngine::NovaBehaviour
{
public:
    using GameObjectRef = ScriptRuntime::Ref<NuvroEngine::GameObject>;
    using Vector3 = NuvroEngine::Vector3;

    static constexpr const char* kPoolObjectName = "ObjectPool";
    static constexpr const char* kDuplicateText = "ObjectPool: a second pool in the scene is destroyed";
    static constexpr const char* kDoubleReleaseText = "ObjectPool: object released twice: ";

    // The scene's pool, found or made on demand; none once the application is quitting.
    static ScriptRuntime::Ref<ObjectPool> Instance();
    static GameObjectRef Spawn(ScriptRuntime::Ref<System::String> path, Vector3 position, bool active = true);
    static GameObjectRef SpawnByName(ScriptRuntime::Ref<System::String> name, Vector3 position, bool active = true);
    static GameObjectRef SpawnPrefab(GameObjectRef prefab, Vector3 position, bool active = true);
    template<typename T>
    static ScriptRuntime::Ref<T> Spawn(ScriptRuntime::Ref<System::String> path, Vector3 position, bool active = true)
    {
        return ComponentOf<T>(Spawn(std::move(path), position, active));
    }
    template<typename T>
    static ScriptRuntime::Ref<T> SpawnByName(ScriptRuntime::Ref<System::String> name, Vector3 position, bool active = true)
    {
        return ComponentOf<T>(SpawnByName(std::move(name), position, active));
    }
    static void Release(GameObjectRef gameObject, bool immediate = false);
    static void ReleaseAll(ScriptRuntime::Ref<ScriptRuntime::Array<GameObjectRef>> gameObjects);
    static void ReleaseAfter(GameObjectRef gameObject, float delay);

    // Forgets the instance and the quitting flag (the script runtime's restart).
    static void ResetStatics();

    void CreatePool(GameObjectRef prefab, int32_t count);
    void CreatePoolFromPath(ScriptRuntime::Ref<System::String> path, int32_t count);
    bool HasPool(const std::string& name) const { return FindPool(name) != nullptr; }
    GameObjectRef GetPrefab(const std::string& name) const;
    GameObjectRef SpawnFromPath(ScriptRuntime::Ref<System::String> path, Vector3 position, bool active);
    GameObjectRef SpawnFromPool(const std::string& name, Vector3 position, bool active);
    GameObjectRef SpawnFromPrefab(GameObjectRef prefab, Vector3 position, bool active);
    template<typename T>
    ScriptRuntime::Ref<T> SpawnFromPrefab(GameObjectRef prefab, Vector3 position, bool active)
    {
        return ComponentOf<T>(SpawnFromPrefab(std::move(prefab), position, active));
    }
    void ReleaseObject(GameObjectRef gameObject, bool immediate);
    void ReleaseObjectAfter(GameObjectRef gameObject, float delay);
    bool IsInitialised() const { return m_IsInitialised; }
    // The free objects of the name, oldest first; empty for an unknown name.
    std::vector<GameObjectRef> FreeObjects(const std::string& name) const;

    void Awake();
    void LateUpdate();
    void OnApplicationQuit();
    void OnDestroy();

    struct Pool
    {
        std::string name;
        GameObjectRef prefab;
        std::vector<GameObjectRef> free;
    };

    ScriptRuntime::Ref<System::Collections::Generic::List<ScriptRuntime::Ref<PoolEntry>>> startupPools;
    ScriptRuntime::Ref<System::Collections::Generic::List<ScriptRuntime::Ref<PoolEntry>>> preloadPools;
    // Pools in the order they were made; the free lists of objects not out in the game.
    std::vector<Pool> m_Pools;
    std::vector<GameObjectRef> m_PendingReleases;
    bool m_IsDestroyed;
    bool m_IsInitialised;

private:
    template<typename T>
    static ScriptRuntime::Ref<T> ComponentOf(GameObjectRef gameObject)
    {
        if (gameObject == nullptr)
            return nullptr;
        return gameObject->GetComponent<T>();
    }
    void Initialise();
    void AddClones(Pool& pool, int32_t count);
    Pool* FindPool(std::string_view name);
    const Pool* FindPool(std::string_view name) const;
    void RebuildIndex();
    GameObjectRef SpawnFrom(Pool* pool, Vector3 position, bool active);
    // Takes the object into its free list: the immediate path warns of a double release,
    // the pass only informs; the pass always calls the object's IPoolable.
    void TakeBack(Pool& pool, GameObjectRef gameObject, bool fromPass);
    ScriptRuntime::IEnumerator ReleaseAfterRoutine(GameObjectRef gameObject, float delay);

    struct NameHash
    {
        using is_transparent = void;
        size_t operator()(std::string_view name) const { return std::hash<std::string_view>{}(name); }
    };
    // The position of each pool in m_Pools by name. The list is the truth: the index is
    // rebuilt whenever the list's length differs from the one it was built for, and a hit
    // whose pool has another name sends the look-up back to the list.
    std::unordered_map<std::string, size_t, NameHash, std::equal_to<>> m_Index;
    size_t m_IndexedCount = 0;

    // The pool names of the last few resource paths spawned from, by the path's text: a
    // spawner asks for the same few paths again and again, and a name found here is not
    // cut out of its path again. Entries are replaced oldest first.
    struct PathName
    {
        std::u16string path;
        std::string name;
    };
    static constexpr size_t kPathNameCount = 4;
    PathName m_PathNames[kPathNameCount];
    size_t m_PathNamesUsed = 0;
    size_t m_NextPathName = 0;
    std::string_view CachedPathPoolName(const System::String& path);
};
} // namespace Game::Core
