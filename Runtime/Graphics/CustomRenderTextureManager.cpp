/*
 * Schedules the initialisation and update draws of custom render textures and leaves the drawing
 * itself to m_Renderer. Registering checks a texture's materials, queues it for a resource refresh
 * and files it by its modes into lists of plain pointers. UpdateAll is the frame's pass over those
 * lists: pending refreshes, per-texture preparation, initialisation, requested updates, then
 * every-frame updates, with a texture placed after the ones it reads. The lists do not own their
 * textures, so a texture must be unregistered before it is destroyed.
 */
#include "Runtime/Graphics/CustomRenderTextureManager.h"

#include <algorithm>
#include <cstdint>

#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Utilities/Word.h"

namespace
{
// Null until set, and not owned: the setter only stores the pointer and does not delete the
// manager it replaces.
CustomRenderTextureManager* s_CustomRenderTextureManager = nullptr;
}

CustomRenderTextureManager* GetCustomRenderTextureManager() { return s_CustomRenderTextureManager; }
void SetCustomRenderTextureManager(CustomRenderTextureManager* manager) { s_CustomRenderTextureManager = manager; }

bool CustomRenderTextureManager::Contains(const List& list, const CustomRenderTextureTarget* texture)
{
    return std::find(list.begin(), list.end(), texture) != list.end();
}

// Enough for lists filled through AddOnce, which hold a texture at most once. m_UpdateRequests may
// hold repeats and needs erase-remove instead.
void CustomRenderTextureManager::RemoveFirst(List& list, CustomRenderTextureTarget* texture)
{
    const auto found = std::find(list.begin(), list.end(), texture);
    if (found != list.end())
        list.erase(found);
}

void CustomRenderTextureManager::AddOnce(List& list, CustomRenderTextureTarget* texture)
{
    if (!Contains(list, texture))
        list.push_back(texture);
}

// All checks come before the lists are touched, so a refused texture is left in none of them. A
// texture without a material is still accepted, since it can be initialised from a colour or
// texture.
void CustomRenderTextureManager::Register(CustomRenderTextureTarget& texture)
{
    if (Contains(m_Registered, &texture))
        return;
    if (texture.HasMaterial())
    {
        if (!m_Renderer.IsMaterialUsable(texture))
            return;
        if (texture.MaterialUsesGrabPass())
        {
            ErrorString(FormatString("Material %s used in Custom Render Texture %s uses Grab Pass which is not allowed with Custom Render Texture. "
                                     "Texture will not be rendered.",
                                     texture.GetMaterialName(), texture.GetName())
                            .c_str());
            return;
        }
        m_Renderer.PrepareMaterial(texture);
    }
    if (texture.HasInitializationMaterial() && texture.InitializationMaterialUsesGrabPass())
    {
        ErrorString(FormatString("Initialization Material %s used in Custom Render Texture %s uses Grab Pass which is not allowed with Custom Render "
                                 "Texture. Texture will not be rendered.",
                                 texture.GetInitializationMaterialName(), texture.GetName())
                        .c_str());
        return;
    }
    // The refresh is deferred to the next UpdateAll, which drains both pending lists before it
    // draws anything.
    m_Pending[m_ReceivingPending].push_back(&texture);
    m_Registered.push_back(&texture);
    OnTextureModesChanged(texture);
}

void CustomRenderTextureManager::Unregister(CustomRenderTextureTarget& texture)
{
    RemoveFirst(m_InitializeOnce, &texture);
    RemoveFirst(m_UpdateEveryFrame, &texture);
    RemoveFirst(m_InitializeEveryFrame, &texture);
    RemoveFirst(m_Pending[0], &texture);
    RemoveFirst(m_Pending[1], &texture);
    // Every request goes: the lists must not keep a texture that is going away.
    m_UpdateRequests.erase(std::remove(m_UpdateRequests.begin(), m_UpdateRequests.end(), &texture), m_UpdateRequests.end());
    RemoveFirst(m_Registered, &texture);
}

// Mode 1 means every frame and mode 0 means once now; any other value leaves the texture waiting
// for explicit requests. Leaving both every-frame lists first makes the call repeatable after any
// mode change.
void CustomRenderTextureManager::OnTextureModesChanged(CustomRenderTextureTarget& texture)
{
    const int initialization = texture.GetInitializationMode(), update = texture.GetUpdateMode();
    // An every-frame texture is drawn anyway, so its queued requests are dropped, repeats
    // included.
    if (update == 1)
        m_UpdateRequests.erase(std::remove(m_UpdateRequests.begin(), m_UpdateRequests.end(), &texture), m_UpdateRequests.end());
    if (initialization == 1)
        RemoveFirst(m_InitializeOnce, &texture);
    RemoveFirst(m_UpdateEveryFrame, &texture);
    RemoveFirst(m_InitializeEveryFrame, &texture);
    if (initialization == 1)
        AddOnce(m_InitializeEveryFrame, &texture);
    else if (initialization == 0)
        AddOnce(m_InitializeOnce, &texture);
    if (update == 1)
    {
        AddOnce(m_UpdateEveryFrame, &texture);
        m_SortNeeded = true;
    }
    else if (update == 0)
        AddOnce(m_UpdateRequests, &texture);
}

// Each request is a separate entry: a count of 3 draws the texture three times in the next pass,
// which lets an update that feeds on its own result advance three steps. A count of zero or less
// adds nothing.
void CustomRenderTextureManager::RequestUpdate(CustomRenderTextureTarget& texture, int count)
{
    if (texture.GetUpdateMode() == 1)
        return;
    for (int i = 0; i < count; ++i)
        m_UpdateRequests.push_back(&texture);
}

// Unlike updates, repeated requests collapse into one. In mode 1 the texture is initialised every
// frame already.
void CustomRenderTextureManager::RequestInitialize(CustomRenderTextureTarget& texture)
{
    if (texture.GetInitializationMode() != 1)
        AddOnce(m_InitializeOnce, &texture);
}

void CustomRenderTextureManager::PrepareMaterial(CustomRenderTextureTarget& texture)
{
    if (texture.HasMaterial())
        m_Renderer.PrepareMaterial(texture);
}

void CustomRenderTextureManager::OnGraphicsInitialized()
{
    m_Renderer.CreateResources();
    m_ResourcesCreated = true;
    // Every registered texture is filled again: it is initialised and then updated once, except
    // where its mode already does so each frame.
    for (CustomRenderTextureTarget* texture : m_Registered)
    {
        PrepareMaterial(*texture);
        RequestInitialize(*texture);
        RequestUpdate(*texture, 1);
    }
}

std::vector<int> CustomRenderTextureManager::GetUpdateIndices(const CustomRenderTextureTarget& texture)
{
    std::vector<int> indices;
    const int dimension = texture.GetDimension();
    if (dimension == CustomRenderTextureTarget::kCube)
    {
        // Bit n of the mask enables face n, so a mask of 0x5 gives faces 0 and 2, and a mask of 0
        // gives no face at all.
        for (int face = 0; face < 6; ++face)
            if ((texture.GetCubemapFaceMask() & (1u << face)) != 0)
                indices.push_back(face);
        return indices;
    }
    if (dimension != CustomRenderTextureTarget::k3D)
        return {0};
    const int depth = texture.GetDepth();
    const std::vector<CustomRenderTextureZone>& zones = texture.GetUpdateZones();
    // Without zones the whole volume is updated.
    int first = 0, last = depth;
    if (!zones.empty())
    {
        // Normalised zones are scaled to slices. With depth 16, centerZ 0.5 and sizeZ 0.5, the
        // start is 16 * 0.25 = 4 and the length 8, giving slices 4 to 11.
        const float scale = texture.IsZoneSpacePixels() ? 1.0f : float(depth);
        // Starts as an empty range that the first zone replaces. The result is one span over all
        // zones, so slices lying between two separate zones are included.
        first = INT32_MAX;
        last = 0;
        for (const CustomRenderTextureZone& zone : zones)
        {
            const float startValue = scale * (zone.centerZ - zone.sizeZ / 2.0f), lengthValue = scale * zone.sizeZ;
            // Zones beyond any representable slice are clamped before truncation.
            const int start = int(std::clamp(startValue, -1.0e9f, 1.0e9f));
            // With both terms clamped to 1e9 in magnitude, the sum stays within 2e9 and cannot
            // overflow an int.
            const int end = start + int(std::clamp(lengthValue, -1.0e9f, 1.0e9f));
            first = std::min(first, start);
            last = std::max(last, end);
        }
    }
    // Zones reaching outside the volume are clipped to its slices.
    first = std::max(first, 0);
    last = std::min(last, depth);
    for (int slice = first; slice < last; ++slice)
        indices.push_back(slice);
    return indices;
}

void CustomRenderTextureManager::InitializeList(const List& list)
{
    if (list.empty())
        return;
    void* previous = m_Renderer.GetActiveTarget();
    bool bound = false;
    for (CustomRenderTextureTarget* texture : list)
    {
        const int dimension = texture->GetDimension();
        // Initialisation covers all six cube faces and ignores the face mask, which only limits
        // updates.
        const int count = dimension == CustomRenderTextureTarget::k2D ? 1 : dimension == CustomRenderTextureTarget::kCube ? 6 : texture->GetDepth();
        for (int i = 0; i < count; ++i)
        {
            const int face = dimension == CustomRenderTextureTarget::kCube ? i : -1;
            const int slice = dimension == CustomRenderTextureTarget::k3D ? i : 0;
            m_Renderer.BindTarget(*texture, texture->IsDoubleBuffered(), face, slice);
            m_Renderer.Initialize(*texture, i);
            // A double-buffered texture is initialised twice, once per buffer, so that both start
            // with the same contents.
            if (texture->IsDoubleBuffered())
            {
                m_Renderer.BindTarget(*texture, false, face, slice);
                m_Renderer.Initialize(*texture, i);
            }
            bound = true;
        }
    }
    // The target bound before the pass comes back whatever was initialised.
    if (bound)
        m_Renderer.RestoreTarget(previous);
}

void CustomRenderTextureManager::UpdateList(const List& list)
{
    if (list.empty())
        return;
    void* previous = m_Renderer.GetActiveTarget();
    bool drawn = false;
    for (CustomRenderTextureTarget* texture : list)
    {
        // The period applies only to every-frame textures. With a period of 0.5 and frames of 0.2,
        // the elapsed time reaches 0.2, 0.4 and 0.6, so the third frame draws; the reset to zero
        // drops the extra 0.1.
        if (texture->GetUpdateMode() == 1 && texture->GetUpdatePeriod() > texture->elapsedSinceUpdate)
            continue;
        texture->elapsedSinceUpdate = 0.0f;
        // Done for every list entry, so each of several requests in one pass starts from the
        // result of the previous one.
        if (texture->IsDoubleBuffered())
            m_Renderer.CopySecondBuffer(*texture);
        const int dimension = texture->GetDimension();
        for (int index : GetUpdateIndices(*texture))
        {
            m_Renderer.BindTarget(*texture, texture->IsDoubleBuffered(), dimension == CustomRenderTextureTarget::kCube ? index : -1,
                                  dimension == CustomRenderTextureTarget::k3D ? index : 0);
            m_Renderer.RenderUpdate(*texture, index);
            drawn = true;
        }
        ++texture->updateCount;
    }
    if (drawn)
        m_Renderer.RestoreTarget(previous);
}

void CustomRenderTextureManager::UpdateAll(int frame, float deltaTime, bool force)
{
    // A second call in the same frame does nothing unless forced; a forced one also adds deltaTime
    // again.
    if (frame == m_LastFrame && !force)
        return;
    m_LastFrame = frame;
    if (!m_ResourcesCreated)
    {
        m_Renderer.CreateResources();
        m_ResourcesCreated = true;
    }
    // Refreshes queued while refreshing finish in this pass.
    do
    {
        // Registrations go to the receiving list while the other is processed, so RefreshResources
        // may register textures. The flip then makes the receiving list the next one to process,
        // and the loop ends once that one is empty.
        List& list = m_Pending[1 - m_ReceivingPending];
        const List processing = list;
        list.clear();
        for (CustomRenderTextureTarget* texture : processing)
            texture->RefreshResources();
        m_ReceivingPending = 1 - m_ReceivingPending;
    } while (!m_Pending[1 - m_ReceivingPending].empty());

    // Walks the live list, so neither refresh call here may register or unregister a texture. It
    // must precede the sorts, which rely on the dependencies recorded here.
    for (CustomRenderTextureTarget* texture : m_Registered)
    {
        texture->elapsedSinceUpdate += deltaTime;
        if (texture->RefreshForFrame())
        {
            texture->RefreshResources();
            m_UpdateRequests.push_back(texture);
        }
    }
    // Copies: initialising or updating may register or unregister textures.
    InitializeList(List(m_InitializeOnce));
    InitializeList(List(m_InitializeEveryFrame));
    SortByDependency(m_UpdateRequests);
    UpdateList(List(m_UpdateRequests));
    // The sorted order stays in the member list, so later frames reuse it until a texture is
    // added.
    if (m_SortNeeded)
        SortByDependency(m_UpdateEveryFrame);
    UpdateList(List(m_UpdateEveryFrame));
    m_UpdateRequests.clear();
    m_InitializeOnce.clear();
    m_SortNeeded = false;
}

void CustomRenderTextureManager::SortByDependency(List& list)
{
    if (list.size() < 2)
        return;
    // Repeatedly takes the first texture none of whose remaining predecessors it reads;
    // when a cycle leaves none, the first remaining one goes next. Lists are short.
    List sorted;
    sorted.reserve(list.size());
    List remaining = list;
    while (!remaining.empty())
    {
        // Stays 0 when every remaining texture waits, which breaks a cycle and guarantees that
        // each round removes one entry.
        size_t next = 0;
        for (size_t i = 0; i < remaining.size(); ++i)
        {
            bool waits = false;
            // Repeated requests for the same texture do not wait for each other. If A reads B, the
            // list A, B, B becomes B, B, A.
            for (size_t j = 0; j < remaining.size() && !waits; ++j)
                waits = j != i && remaining[j] != remaining[i] && remaining[i]->DependsOn(*remaining[j]);
            if (!waits)
            {
                next = i;
                break;
            }
        }
        sorted.push_back(remaining[next]);
        remaining.erase(remaining.begin() + std::ptrdiff_t(next));
    }
    list.swap(sorted);
}
