/*
 * Picks an object from the scene mapping, keeps one GI texture for its system and hands both to a
 * draw callback. Each RenderForCamera call may first step the selection by the clock, then
 * refreshes the texture and draws it. The texture can be destroyed from outside between calls, so
 * it is checked through LiveTexture before it is compared, replaced or freed.
 */
#include "Runtime/GI/Enlighten/RealtimeGIDebugOverlay.h"

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/GI/Enlighten/EnlightenRuntimeManager.h"
#include "Runtime/GI/Enlighten/EnlightenRuntimeServices.h"
#include "Runtime/GI/EnlightenSceneMapping.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Utilities/SystemInformation.h"

RealtimeGIDebugOverlay* RealtimeGIDebugOverlay::s_Instance = nullptr;

namespace
{
double ElapsedSeconds()
{
    return systeminfo::GetElapsedSeconds();
}
}

void RealtimeGIDebugOverlay::Create()
{
    if (s_Instance == nullptr)
    {
        s_Instance = new RealtimeGIDebugOverlay();
        // Only the clock is set here. Until m_IsPlaying is set as well, RenderForCamera returns at
        // once.
        s_Instance->m_Clock = &ElapsedSeconds;
    }
}

void RealtimeGIDebugOverlay::Destroy()
{
    delete s_Instance;
    s_Instance = nullptr;
}

RealtimeGIDebugOverlay::~RealtimeGIDebugOverlay()
{
    if (Texture2D* texture = LiveTexture())
        Object::DestroyPersistentAware(texture);
}

Texture2D* RealtimeGIDebugOverlay::LiveTexture()
{
    // The ID must resolve to this very pointer: a destroyed texture's ID no longer does, and its
    // pointer must not be followed.
    if (m_Texture != nullptr && (m_TextureID == 0 || Object::IDToPointer(m_TextureID) != m_Texture))
    {
        m_Texture = nullptr;
        m_TextureID = 0;
        // With the key left in place, RefreshTexture would take the lost texture for a current one
        // and not build it again.
        m_TextureKey = Hash128();
    }
    return m_Texture;
}

std::vector<RealtimeGIDebugOverlay::Candidate> RealtimeGIDebugOverlay::BuildCandidateList(const EnlightenSceneMapping& mapping)
{
    std::vector<Candidate> candidates;
    candidates.reserve(mapping.m_Renderers.size());
    for (size_t i = 0; i < mapping.m_Renderers.size(); ++i)
    {
        const EnlightenRendererInformation& renderer = mapping.m_Renderers[i];
        // A terrain is offered once: through the record of its first chunk system.
        int32_t firstSystem = 0, chunksX = 0, chunksY = 0;
        // Each chunk has its own record for the same terrain, and only the one that the first
        // system points back to is kept. If that system's index is out of range, the record stays
        // in the list.
        if (mapping.GetTerrainInfo(renderer.renderer, firstSystem, chunksX, chunksY) && firstSystem >= 0 && size_t(firstSystem) < mapping.m_Systems.size() &&
            int64_t(i) != mapping.m_Systems[size_t(firstSystem)].rendererIndex)
            continue;
        Candidate candidate;
        // An object that no longer resolves stays in the list as null, so it still takes up a
        // step.
        candidate.object = renderer.renderer != 0 ? Object::IDToPointer(renderer.renderer) : nullptr;
        if (renderer.systemId >= 0 && size_t(renderer.systemId) < mapping.m_Systems.size())
            candidate.systemHash = mapping.m_Systems[size_t(renderer.systemId)].inputSystemHash;
        candidates.push_back(candidate);
    }
    return candidates;
}

void RealtimeGIDebugOverlay::AdvanceSelection(EnlightenRuntimeManager& manager, int32_t steps)
{
    const EnlightenSceneMapping* mapping = manager.GetServices().GetSceneMapping();
    if (mapping == nullptr)
        return;
    const std::vector<Candidate> candidates = BuildCandidateList(*mapping);
    const int32_t count = int32_t(candidates.size());
    if (count == 0)
        return;
    // The remainder keeps the sum within one count of the range, so one correction is enough. With
    // 3 candidates, index 1 and steps -2 give -1, then 2.
    int32_t index = m_Index + steps % count;
    if (index >= count)
        index -= count;
    if (index < 0)
        index += count;
    // Needed when the list has shrunk since the last step: index 5 plus 1 with 2 candidates gives
    // 6, then 4, and is cut to 1.
    index = index < 0 ? 0 : (index >= count ? count - 1 : index);
    // Stored even when the object is null, so that the next step moves on past it. The target and
    // hash then stay as they were.
    m_Index = index;
    if (Object* object = candidates[size_t(index)].object)
    {
        m_Target = object->GetInstanceID();
        m_SystemHash = candidates[size_t(index)].systemHash;
    }
}

void RealtimeGIDebugOverlay::RefreshTexture(EnlightenRuntimeManager& manager)
{
    // Must come before the comparison, as it clears the key of a texture that was destroyed.
    LiveTexture();
    const Hash128 key = manager.GetGITextureKey(HashToGuid(m_SystemHash), m_TextureType);
    if (key == m_TextureKey)
        return;
    if (Texture2D* texture = LiveTexture())
        Object::DestroyPersistentAware(texture);
    m_TextureKey = Hash128();
    m_Texture = manager.CreateGITexture(m_SystemHash, m_TextureType);
    m_TextureID = m_Texture != nullptr ? m_Texture->GetInstanceID() : 0;
    // Kept even if no texture came back, so a failed build is not repeated for every camera, only
    // once the key changes.
    m_TextureKey = key;
}

void RealtimeGIDebugOverlay::RenderForCamera()
{
    RenderForCamera(GetEnlightenRuntimeManager());
}

void RealtimeGIDebugOverlay::RenderForCamera(EnlightenRuntimeManager* manager)
{
    if (m_IsPlaying == nullptr || !m_IsPlaying() || manager == nullptr)
        return;
    if (m_Cycle != 0 && m_Hold == 0 && m_Clock != nullptr)
    {
        const double now = m_Clock();
        if (now > m_NextStepTime)
        {
            // Counted from now, not from the missed time: after a long pause there is one step,
            // not several.
            m_NextStepTime = now + double(m_Interval);
            AdvanceSelection(*manager, 1);
        }
    }
    Object* target = m_Target != 0 ? Object::IDToPointer(m_Target) : nullptr;
    if (target == nullptr)
        return;
    RefreshTexture(*manager);
    if (m_Texture == nullptr)
        return;
    // The filter mode is changed for the draw alone and then put back, so the texture keeps its
    // own setting.
    const int32_t previous = m_Texture->GetSettings().m_FilterMode;
    m_Texture->SetFilterMode(m_FilterMode);
    if (m_Draw != nullptr)
        m_Draw(*m_Texture, *target, m_TextureType);
    m_Texture->SetFilterMode(previous);
}
