/*
 * Hands out game objects from free lists keyed by name and takes them back. The static calls go
 * through Instance, which finds or makes the scene's pool, and then to a member that does the
 * work. Spawning ends in SpawnFrom; releasing ends in TakeBack, either at once or through the
 * pending list that LateUpdate empties. An object's name is its only link back to its pool, so an
 * object renamed while out goes to the pool of its new name. Growing the pool list can move the
 * pools, so a Pool pointer must be looked up again after CreatePool.
 */
#include "Game/Core/Services/ObjectPool.h"

#include <algorithm>
#include <cstring>

#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/Coroutines.h"
#include "ScriptApi/CoreModule/Debug.h"
#include "ScriptApi/CoreModule/LiveInstance.h"
#include "ScriptApi/CoreModule/Resources.h"
#include "ScriptApi/CoreModule/Transform.h"

namespace Game::Core
{
using NuvroEngine::GameObject;
using ScriptRuntime::Ref;

namespace
{
NuvroEngine::LiveInstance<ObjectPool> s_PoolInstance;
// Set when the application quits and cleared only by ResetStatics. Instance, SpawnFrom and
// ReleaseObject test it, so spawns and releases made directly on a live pool stop too.
bool s_PoolQuitting = false;

// The file name of a resource path without its extension: folders play no part.
std::string PoolNameOfPath(const std::string& path)
{
    const size_t slash = path.find_last_of("/\\");
    std::string file = slash == std::string::npos ? path : path.substr(slash + 1);
    const size_t dot = file.rfind('.');
    if (dot != std::string::npos)
        file.erase(dot);
    return file;
}

// A pool name read from a script string, held in place when it is short plain ASCII (as
// every name the game gives its objects is) so that a look-up builds no string; any other
// name is converted as a whole.
class PoolName
{
public:
    // The text itself, or the file name without extension when it is a resource path.
    PoolName(const System::String* text, bool isPath)
    {
        if (text == nullptr)
            return;
        std::u16string_view chars = text->View();
        if (isPath)
        {
            const size_t slash = chars.find_last_of(u"/\\");
            if (slash != std::u16string_view::npos)
                chars.remove_prefix(slash + 1);
            // Just the last dot counts, as in PoolNameOfPath: Enemies/Orc.v2.prefab gives Orc.v2.
            // The two must cut alike, or a name's length or alphabet would decide its pool.
            const size_t dot = chars.rfind(u'.');
            if (dot != std::u16string_view::npos)
                chars = chars.substr(0, dot);
        }
        // Measured after the cut, so a long path with a short file name still fits. The view
        // carries its length, so no terminator is needed.
        if (chars.size() <= sizeof(m_Inline) && IsAscii(chars))
        {
            for (size_t i = 0; i < chars.size(); ++i)
                m_Inline[i] = static_cast<char>(chars[i]);
            m_View = std::string_view(m_Inline, chars.size());
            return;
        }
        m_Converted = isPath ? PoolNameOfPath(text->ToUtf8()) : text->ToUtf8();
        m_View = m_Converted;
    }
    // The view points into this object's own buffer or string, so a copied view would refer to the
    // original's storage. PoolNameOf can still return by value, because the result is built
    // directly in the caller's variable.
    PoolName(const PoolName&) = delete;
    PoolName& operator=(const PoolName&) = delete;

    std::string_view View() const { return m_View; }

private:
    static bool IsAscii(std::u16string_view chars)
    {
        for (char16_t c : chars)
            if (c >= 0x80)
                return false;
        return true;
    }

    char m_Inline[96];
    std::string m_Converted;
    std::string_view m_View;
};

PoolName PoolNameOf(NuvroEngine::Object* object)
{
    Ref<System::String> name = object->name();
    return PoolName(name.Get(), false);
}
} // namespace

bool PoolEntry::Equals(ScriptRuntime::Object* other)
{
    Ref<PoolEntry> entry = NuvroEngine::AsCast<PoolEntry>(other);
    if (entry.Get() == nullptr)
        return false;
    return NuvroEngine::Object::op_Equality(prefab.Get(), entry->prefab.Get());
}

Ref<ObjectPool> ObjectPool::Instance()
{
    // Once the application quits nothing is made or handed out, not even by a pool that
    // is still alive: its objects are being torn down with the scene.
    if (s_PoolQuitting)
        return nullptr;
    if (ObjectPool* live = s_PoolInstance.Get())
        return Ref<ObjectPool>(live);
    Ref<ObjectPool> found = NuvroEngine::Object::FindObjectOfType<ObjectPool>();
    if (found == nullptr || found->m_IsDestroyed)
    {
        Ref<GameObject> host = ScriptRuntime::New<GameObject>(System::String::New(kPoolObjectName));
        found = host->AddComponent<ObjectPool>();
    }
    // Registered before Initialise, so a static call made while the start pools are being filled
    // gets this pool instead of searching again. Initialise returns at once if Awake has already
    // run it.
    s_PoolInstance.Set(found.Get());
    found->Initialise();
    return found;
}

ObjectPool::GameObjectRef ObjectPool::Spawn(Ref<System::String> path, Vector3 position, bool active)
{
    Ref<ObjectPool> pool = Instance();
    return pool != nullptr ? pool->SpawnFromPath(std::move(path), position, active) : nullptr;
}

ObjectPool::GameObjectRef ObjectPool::SpawnByName(Ref<System::String> name, Vector3 position, bool active)
{
    Ref<ObjectPool> pool = Instance();
    if (pool == nullptr || name.Get() == nullptr)
        return nullptr;
    return pool->SpawnFromPool(name->ToUtf8(), position, active);
}

ObjectPool::GameObjectRef ObjectPool::SpawnPrefab(GameObjectRef prefab, Vector3 position, bool active)
{
    Ref<ObjectPool> pool = Instance();
    return pool != nullptr ? pool->SpawnFromPrefab(std::move(prefab), position, active) : nullptr;
}

void ObjectPool::Release(GameObjectRef gameObject, bool immediate)
{
    Ref<ObjectPool> pool = Instance();
    if (pool != nullptr)
        pool->ReleaseObject(std::move(gameObject), immediate);
}

void ObjectPool::ReleaseAll(Ref<ScriptRuntime::Array<GameObjectRef>> gameObjects)
{
    Ref<ObjectPool> pool = Instance();
    if (pool == nullptr)
        return;
    const int32_t count = gameObjects->Length();
    for (int32_t i = 0; i < count; ++i)
        pool->ReleaseObject((*gameObjects)[i], false);
}

void ObjectPool::ReleaseAfter(GameObjectRef gameObject, float delay)
{
    Ref<ObjectPool> pool = Instance();
    if (pool != nullptr)
        pool->ReleaseObjectAfter(std::move(gameObject), delay);
}

void ObjectPool::ResetStatics()
{
    s_PoolInstance.Clear();
    s_PoolQuitting = false;
}

// Fills preloadPools before startupPools. If both name the same pool, the first prefab stays and
// the counts do not add up: 2 then 5 makes 2 clones, then 3 more. Null lists and entries are
// passed over.
void ObjectPool::Initialise()
{
    if (m_IsInitialised)
        return;
    for (auto* list : {&preloadPools, &startupPools})
    {
        if (list->Get() == nullptr)
            continue;
        for (const Ref<PoolEntry>& entry : **list)
            if (entry.Get() != nullptr)
                CreatePool(entry->prefab, entry->count);
    }
    // Set only after the filling: TakeBack reads it to leave OnReturnedToPool uncalled for clones
    // that have never been out.
    m_IsInitialised = true;
}

void ObjectPool::RebuildIndex()
{
    m_Index.clear();
    // The first pool of a name wins, as a walk of the list would find it.
    for (size_t i = 0; i < m_Pools.size(); ++i)
        m_Index.emplace(m_Pools[i].name, i);
    m_IndexedCount = m_Pools.size();
}

ObjectPool::Pool* ObjectPool::FindPool(std::string_view name)
{
    if (m_IndexedCount != m_Pools.size())
        RebuildIndex();
    auto found = m_Index.find(name);
    if (found == m_Index.end())
        return nullptr;
    // Covers a list changed without a change of length, such as a pool replaced or renamed in
    // place.
    if (found->second < m_Pools.size() && m_Pools[found->second].name == name)
        return &m_Pools[found->second];
    RebuildIndex();
    found = m_Index.find(name);
    return found != m_Index.end() ? &m_Pools[found->second] : nullptr;
}

const ObjectPool::Pool* ObjectPool::FindPool(std::string_view name) const
{
    return const_cast<ObjectPool*>(this)->FindPool(name);
}

// The count is a target for free objects, not a number to add, and objects out in the game are not
// counted: with 3 free and a count of 5, two clones are made. A pool already there under the
// prefab's name keeps its old prefab.
void ObjectPool::CreatePool(GameObjectRef prefab, int32_t count)
{
    if (prefab == nullptr)
        return;
    const PoolName name = PoolNameOf(prefab.Get());
    Pool* pool = FindPool(name.View());
    if (pool == nullptr)
    {
        // The look-up above brought the index up to the list, so the new pool joins it.
        m_Pools.push_back(Pool{std::string(name.View()), prefab, {}});
        m_Index.emplace(m_Pools.back().name, m_Pools.size() - 1);
        m_IndexedCount = m_Pools.size();
        pool = &m_Pools.back();
    }
    const int32_t free = static_cast<int32_t>(pool->free.size());
    if (free < count)
        AddClones(*pool, count - free);
}

void ObjectPool::AddClones(Pool& pool, int32_t count)
{
    // Copies of what a clone's release reads: releasing may grow the pool list.
    const std::string name = pool.name;
    const GameObjectRef prefab = pool.prefab;
    for (int32_t i = 0; i < count; ++i)
    {
        GameObjectRef clone = NuvroEngine::Object::Instantiate(prefab);
        // The clone needs the pool's name, because the release on the next line finds the pool by
        // it.
        clone->set_name(System::String::New(name));
        ReleaseObject(clone, true);
    }
}

void ObjectPool::CreatePoolFromPath(Ref<System::String> path, int32_t count)
{
    GameObjectRef loaded = NuvroEngine::Resources::Load<GameObject>(std::move(path));
    if (loaded != nullptr)
        CreatePool(loaded, count);
}

ObjectPool::GameObjectRef ObjectPool::GetPrefab(const std::string& name) const
{
    const Pool* pool = FindPool(name);
    return pool != nullptr ? pool->prefab : nullptr;
}

std::vector<ObjectPool::GameObjectRef> ObjectPool::FreeObjects(const std::string& name) const
{
    const Pool* pool = FindPool(name);
    return pool != nullptr ? pool->free : std::vector<GameObjectRef>();
}

ObjectPool::GameObjectRef ObjectPool::SpawnFromPool(const std::string& name, Vector3 position, bool active)
{
    return SpawnFrom(FindPool(name), position, active);
}

ObjectPool::GameObjectRef ObjectPool::SpawnFrom(Pool* pool, Vector3 position, bool active)
{
    if (pool == nullptr || s_PoolQuitting)
        return nullptr;
    GameObjectRef spawned;
    if (pool->free.empty())
    {
        spawned = NuvroEngine::Object::Instantiate(pool->prefab);
        spawned->SetActive(false);
        spawned->set_name(System::String::New(pool->name));
    }
    else
    {
        spawned = pool->free.front();
        pool->free.erase(pool->free.begin());
    }
    Ref<NuvroEngine::Transform> transform = spawned->transform();
    // Detached first and activated last, so whatever runs on activation already finds the object
    // at its new place and no longer under the pool.
    transform->SetParent(nullptr, true);
    transform->set_position(position);
    spawned->SetActive(active);
    return spawned;
}

ObjectPool::GameObjectRef ObjectPool::SpawnFromPrefab(GameObjectRef prefab, Vector3 position, bool active)
{
    if (prefab == nullptr)
        return nullptr;
    // If another prefab of the same name was pooled earlier, that pool serves the call and clones
    // its own prefab, not the one passed in.
    const PoolName name = PoolNameOf(prefab.Get());
    Pool* pool = FindPool(name.View());
    if (pool == nullptr)
    {
        CreatePool(prefab, 0);
        pool = FindPool(name.View());
    }
    return SpawnFrom(pool, position, active);
}

// A hit compares length and then raw characters. The name depends on the text alone, so an entry
// cannot go stale, even if no pool has that name yet. The returned view points into the entry and
// holds until that entry is overwritten.
std::string_view ObjectPool::CachedPathPoolName(const System::String& path)
{
    const std::u16string_view text = path.View();
    for (size_t i = 0; i < m_PathNamesUsed; ++i)
    {
        const std::u16string& known = m_PathNames[i].path;
        if (known.size() == text.size() && std::memcmp(known.data(), text.data(), text.size() * sizeof(char16_t)) == 0)
            return m_PathNames[i].name;
    }
    const PoolName name(&path, true);
    PathName& entry = m_PathNames[m_NextPathName];
    entry.path.assign(text);
    entry.name.assign(name.View());
    // Slots fill as 0, 1, 2, 3 and then 0 again, so a fifth distinct path replaces the first.
    m_NextPathName = (m_NextPathName + 1) % kPathNameCount;
    if (m_PathNamesUsed < kPathNameCount)
        ++m_PathNamesUsed;
    return entry.name;
}

ObjectPool::GameObjectRef ObjectPool::SpawnFromPath(Ref<System::String> path, Vector3 position, bool active)
{
    if (path.Get() == nullptr)
        ScriptRuntime::ThrowNullReferenceException();
    // The pool is tried by file name before anything is loaded, so Enemies/Orc and Bosses/Orc both
    // draw on the pool Orc, whichever came first.
    if (Pool* pool = FindPool(CachedPathPoolName(*path.Get())))
        return SpawnFrom(pool, position, active);
    Ref<NuvroEngine::Object> loaded = NuvroEngine::Resources::Load(std::move(path));
    GameObjectRef prefab = NuvroEngine::CastTo<GameObject>(loaded.Get());
    if (prefab == nullptr)
        return nullptr;
    return SpawnFromPrefab(prefab, position, active);
}

void ObjectPool::ReleaseObject(GameObjectRef gameObject, bool immediate)
{
    if (gameObject == nullptr || m_IsDestroyed || s_PoolQuitting)
        return;
    // The object stays active and in place until the pass, and its pool is chosen by the name it
    // has then.
    if (!immediate)
    {
        m_PendingReleases.push_back(std::move(gameObject));
        return;
    }
    const PoolName name = PoolNameOf(gameObject.Get());
    Pool* pool = FindPool(name.View());
    if (pool == nullptr)
    {
        // The object becomes the template of a new, empty pool and waits for the pass, so here
        // even an immediate release leaves it active until then.
        CreatePool(gameObject, 0);
        m_PendingReleases.push_back(std::move(gameObject));
        return;
    }
    TakeBack(*pool, std::move(gameObject), false);
}

void ObjectPool::TakeBack(Pool& pool, GameObjectRef gameObject, bool fromPass)
{
    // An object listed twice would be handed to two callers, so a repeat is refused and the first
    // entry stands. Releasing one object twice in a frame ends here when the pass reaches its
    // other entry.
    if (std::find(pool.free.begin(), pool.free.end(), gameObject) != pool.free.end())
    {
        Ref<System::String> text = System::String::New(std::string(kDoubleReleaseText) + pool.name);
        if (fromPass)
            NuvroEngine::Debug::Log(text);
        else
            NuvroEngine::Debug::LogWarning(text);
        return;
    }
    gameObject->SetActive(false);
    gameObject->transform()->SetParent(transform(), true);
    pool.free.push_back(gameObject);
    if (!fromPass && !m_IsInitialised)
        return;
    Ref<ScriptRuntime::Array<Ref<NuvroEngine::NovaBehaviour>>> behaviours = gameObject->GetComponents<NuvroEngine::NovaBehaviour>();
    // The first poolable component found gets the call and the rest do not.
    for (const Ref<NuvroEngine::NovaBehaviour>& behaviour : *behaviours)
        if (IPoolable* poolable = dynamic_cast<IPoolable*>(behaviour.Get()))
        {
            poolable->OnReturnedToPool();
            break;
        }
}

// Walks by index from the end, which allows OnReturnedToPool to release more objects. With A and B
// pending, if B's call releases C, the list is A, B, C; erasing place 1 leaves A, C, then A goes
// and C waits for the next pass. B also joins the free list before A.
void ObjectPool::LateUpdate()
{
    for (size_t i = m_PendingReleases.size(); i-- > 0;)
    {
        GameObjectRef gameObject = m_PendingReleases[i];
        if (gameObject != nullptr)
        {
            const PoolName name = PoolNameOf(gameObject.Get());
            Pool* pool = FindPool(name.View());
            if (pool == nullptr)
            {
                CreatePool(gameObject, 0);
                pool = FindPool(name.View());
            }
            TakeBack(*pool, gameObject, true);
        }
        m_PendingReleases.erase(m_PendingReleases.begin() + static_cast<std::ptrdiff_t>(i));
    }
}

void ObjectPool::ReleaseObjectAfter(GameObjectRef gameObject, float delay)
{
    StartCoroutine(ReleaseAfterRoutine(std::move(gameObject), delay));
}

// Parameters are taken by value, so the coroutine keeps its own reference during the wait. The
// release afterwards is a deferred one, so the object is taken back by a pass after the delay.
ScriptRuntime::IEnumerator ObjectPool::ReleaseAfterRoutine(GameObjectRef gameObject, float delay)
{
    co_yield ScriptRuntime::New<NuvroEngine::WaitForSeconds>(delay);
    ReleaseObject(gameObject, false);
}

// A pool placed in the scene registers and fills itself here. If another is already live, the
// newcomer destroys its whole game object without filling its lists.
void ObjectPool::Awake()
{
    ObjectPool* live = s_PoolInstance.Get();
    if (live != nullptr && live != this)
    {
        NuvroEngine::Debug::LogError(System::String::New(kDuplicateText));
        NuvroEngine::Object::Destroy(gameObject().Get());
        return;
    }
    s_PoolInstance.Set(this);
    Initialise();
}

void ObjectPool::OnApplicationQuit()
{
    s_PoolQuitting = true;
}

void ObjectPool::OnDestroy()
{
    // Instance passes over a found pool with this flag and ReleaseObject ignores calls on it, as
    // code may still hold a reference to a destroyed pool.
    m_IsDestroyed = true;
    m_IsInitialised = false;
    s_PoolInstance.Clear();
    // The free lists hold the pool's children, which die with it; dropping the
    // references lets their wrappers go.
    m_Pools.clear();
    m_Index.clear();
    m_IndexedCount = 0;
    m_PendingReleases.clear();
}
} // namespace Game::Core

namespace
{
// These references sit in plain vectors, which the field registrations below do not cover, so they
// are reported one by one. A new container of references needs a loop here as well.
void TraverseObjectPool(ScriptRuntime::Object* object, ScriptRuntime::ReferenceVisitor& visitor)
{
    Game::Core::ObjectPool* pool = static_cast<Game::Core::ObjectPool*>(object);
    for (Game::Core::ObjectPool::Pool& entry : pool->m_Pools)
    {
        visitor.Visit(reinterpret_cast<ScriptRuntime::Object**>(&entry.prefab));
        for (auto& free : entry.free)
            visitor.Visit(reinterpret_cast<ScriptRuntime::Object**>(&free));
    }
    for (auto& pending : pool->m_PendingReleases)
        visitor.Visit(reinterpret_cast<ScriptRuntime::Object**>(&pending));
}
} // namespace

NUVRO_SCRIPT_CLASS(Game::Core::PoolEntry, ScriptRuntime::Object, "Game.Core.dll", "Game.Core", "PoolEntry")
{
    c.Flags(ScriptRuntime::kClassSerializable);
    c.Field("prefab", &Game::Core::PoolEntry::prefab);
    c.Field("count", &Game::Core::PoolEntry::count);
}

NUVRO_SCRIPT_CLASS(Game::Core::ObjectPool, NuvroEngine::NovaBehaviour, "Game.Core.dll", "Game.Core", "ObjectPool")
{
    c.Traverse(&TraverseObjectPool);
    c.Field("startupPools", &Game::Core::ObjectPool::startupPools);
    c.Field("preloadPools", &Game::Core::ObjectPool::preloadPools);
    c.Field("isDestroyed", &Game::Core::ObjectPool::m_IsDestroyed);
    c.Field("isInitialised", &Game::Core::ObjectPool::m_IsInitialised);
    c.Method("Awake", &Game::Core::ObjectPool::Awake);
    c.Method("LateUpdate", &Game::Core::ObjectPool::LateUpdate);
    c.Method("OnApplicationQuit", &Game::Core::ObjectPool::OnApplicationQuit);
    c.Method("OnDestroy", &Game::Core::ObjectPool::OnDestroy);
}
