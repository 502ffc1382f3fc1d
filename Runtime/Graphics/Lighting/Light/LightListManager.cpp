/*
 * Links lights through a node each light holds itself, so listing one allocates nothing. Adding
 * and removing a light also switch the change system's interest in its transform and then tell the
 * listeners. A move sets a bit that IsTransformUpToDate reads, and UpdateChangedLightTransforms
 * passes the moved transforms on to their lights. The queries hand out lights or their records
 * without taking references. The transform change dispatch has to exist before the manager is
 * created, or moves go untracked.
 */
#include "Runtime/Graphics/Lighting/Light/LightListManager.h"

#include <algorithm>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Graphics/Lighting/Light/Light.h"
#include "Runtime/Graphics/Lighting/RenderSettings/RenderSettings.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Transform/TransformChangeDispatch.h"
#include "Runtime/Utilities/dynamic_array.h"

namespace
{
LightListManager* s_LightListManager = nullptr;

constexpr uint32_t kLightTransformInterest = (1u << kTransformChangePosition) | (1u << kTransformChangeRotation) | (1u << kTransformChangeScale);

// Null for a light that is not on a game object, which callers have to check.
Transform* TransformOf(Light& light)
{
    GameObject* gameObject = light.GetGameObject();
    return gameObject != nullptr ? static_cast<Transform*>(gameObject->GetTransformComponent()) : nullptr;
}
} // namespace

LightListManager::LightListManager()
{
    // This is the only place that registers; without a dispatch the index stays -1, and the other
    // methods test for that before using it.
    if (TransformChangeDispatch* dispatch = GetTransformChangeDispatch())
        m_TransformSystem = dispatch->RegisterSystem("LightManager::kSystemTRS", kLightTransformInterest);
}

LightListManager::~LightListManager()
{
    // The nodes belong to the lights, so they are unlinked and not deleted; the loop ends when
    // first() gives null.
    while (ListNode<Light>* node = m_Lights.first())
        node->RemoveFromList();
    if (TransformChangeDispatch* dispatch = GetTransformChangeDispatch(); dispatch != nullptr && m_TransformSystem != -1)
        dispatch->UnregisterSystem(m_TransformSystem);
    m_TransformSystem = -1;
}

void LightListManager::SetInterest(Light& light, bool on) const
{
    TransformChangeDispatch* dispatch = GetTransformChangeDispatch();
    Transform* transform = TransformOf(light);
    // A transform without a hierarchy has no slot to mark, so the request is dropped.
    if (dispatch == nullptr || m_TransformSystem == -1 || transform == nullptr || transform->GetHierarchyUnsynced() == nullptr)
        return;
    const TransformAccess access = transform->GetTransformAccessUnsynced();
    dispatch->SetSystemInterested(*access.hierarchy, access.index, m_TransformSystem, on);
}

void LightListManager::AddLight(Light& light)
{
    // Linking in front of the head moves a listed light to the end.
    m_Lights.push_back(light.GetManagerNode());
    // Linking and interest come before the calls, so a listener already finds the light in the
    // list.
    SetInterest(light, true);
    for (LightListener* listener : m_Listeners)
        listener->OnLightAdded(light);
}

void LightListManager::RemoveLight(Light& light)
{
    light.GetManagerNode().RemoveFromList();
    SetInterest(light, false);
    for (LightListener* listener : m_Listeners)
        listener->OnLightRemoved(light);
}

void LightListManager::DispatchLightChanged(Light& light)
{
    // Listeners must not add or remove listeners from inside a callback, since this loop walks the
    // vector itself.
    for (LightListener* listener : m_Listeners)
        listener->OnLightChanged(light);
}

bool LightListManager::IsTransformUpToDate(Light& light) const
{
    // No interest is kept for an unlisted light, so its moves leave no bit to read and it has to
    // count as stale.
    if (!light.GetManagerNode().IsInList())
        return false;
    Transform* transform = TransformOf(light);
    if (transform == nullptr || transform->GetHierarchyUnsynced() == nullptr || m_TransformSystem == -1)
        return true;
    const TransformAccess access = transform->GetTransformAccessUnsynced();
    // Each system owns one bit of the transform's 64-bit change mask: system 3 tests 0x8. The
    // 64-bit one keeps the shift valid for systems 32 to 63.
    return (access.hierarchy->changed[access.index] & (uint64_t(1) << m_TransformSystem)) == 0;
}

// The result is a snapshot, so a caller may add or remove lights while walking it.
std::vector<Light*> LightListManager::GetAllLights() const
{
    std::vector<Light*> lights;
    List<Light>& list = const_cast<List<Light>&>(m_Lights);
    for (ListNode<Light>* node = list.first(); node != nullptr && node != list.end(); node = node->GetNext())
        lights.push_back(node->GetData());
    return lights;
}

std::vector<Light*> LightListManager::GetLights(int32_t type, int32_t layer) const
{
    // Layer 33 gives 33 & 31 = 1 and so bit 0x2; the masking also keeps the shift below 32.
    const uint32_t bit = 1u << (uint32_t(layer) & 31u);
    std::vector<Light*> lights;
    for (Light* light : GetAllLights())
    {
        const SharedLightData& data = light->GetSharedData();
        if (data.type == type && (data.cullingMask & bit) != 0)
            lights.push_back(light);
    }
    return lights;
}

void LightListManager::AddListener(LightListener& listener)
{
    // A second registration is ignored; otherwise the listener would hear each event twice.
    if (std::find(m_Listeners.begin(), m_Listeners.end(), &listener) == m_Listeners.end())
        m_Listeners.push_back(&listener);
}

void LightListManager::RemoveListener(LightListener& listener)
{
    m_Listeners.erase(std::remove(m_Listeners.begin(), m_Listeners.end(), &listener), m_Listeners.end());
}

SharedLightData* const* LightListManager::GetLights(size_t& count) const
{
    // The array is reused, so the returned pointer holds only until the next call, and a light
    // that makes its record private leaves an old entry behind.
    m_Records.clear();
    for (Light* light : GetAllLights())
        m_Records.push_back(&light->GetSharedData());
    count = m_Records.size();
    return m_Records.data();
}

void LightListManager::UpdateChangedLightTransforms()
{
    TransformChangeDispatch* dispatch = GetTransformChangeDispatch();
    if (dispatch == nullptr || m_TransformSystem == -1)
        return;
    dynamic_array<TransformAccess> changed(kMemTempAlloc);
    dispatch->GetChangedTransforms(m_TransformSystem, changed);
    for (const TransformAccess& access : changed)
    {
        if (access.hierarchy == nullptr)
            continue;
        Transform* transform = access.hierarchy->transforms[access.index];
        GameObject* gameObject = transform != nullptr ? transform->GetGameObject() : nullptr;
        // A moved transform may have no game object or no light on it, and is then passed over.
        if (Light* light = gameObject != nullptr ? gameObject->QueryComponent<Light>() : nullptr)
            light->TransformChanged();
    }
}

LightListManager* GetLightListManager()
{
    return s_LightListManager;
}

void CreateLightListManager()
{
    if (s_LightListManager != nullptr)
        return;
    s_LightListManager = new LightListManager();
    SetLightManager(s_LightListManager);
}

void DestroyLightListManager()
{
    if (s_LightListManager == nullptr)
        return;
    // The cameras' pointer is cleared before the delete so that it never dangles, and only if it
    // still names this manager.
    if (GetLightManager() == s_LightListManager)
        SetLightManager(nullptr);
    delete s_LightListManager;
    s_LightListManager = nullptr;
}

SharedLightData* LightListManager::GetRenderSettingsSun() const
{
    const RenderSettings* settings = GetRenderSettings();
    Object* object = settings != nullptr && settings->m_Sun.GetInstanceID() != 0 ? Object::IDToPointer(settings->m_Sun.GetInstanceID()) : nullptr;
    // The ID may name any kind of object, so the type is checked before the cast. The sun need not
    // be listed.
    return object != nullptr && object->IsDerivedFrom(Light::GetTypeStatic()) ? &static_cast<Light*>(object)->GetSharedData() : nullptr;
}
