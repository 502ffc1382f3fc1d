/*
 * Switches the device between native GL contexts, giving each its own record on first use and
 * keeping that record until the map dies. MakeCurrent tells the layer its context handle, finds or
 * builds the record, then resets the layer's state from it. Deletions act at once on the current
 * record and mostly as queued removals on the others, because a framebuffer can only be deleted in
 * the context that owns it.
 */
#include "Runtime/GfxDevice/opengles/ContextGLES.h"

#include "Runtime/GfxDevice/opengles/GraphicsCapsGLES.h"
#include "Runtime/Memory/MemoryManager.h"

ContextRecordGLES::ContextRecordGLES(ApiLayerGLES& layer, NativeContextHandle handle, GLESTextureLookup lookup, RenderPassDeviceGLES* device)
    : context(handle), api(layer), framebuffers(layer, lookup, device)
{
    if (GetGraphicsCapsGLES().hasVertexArrayObject)
    {
        vertexArray = layer.GenVertexArray();
        // A generated name becomes a vertex array only when first bound; until then the
        // driver denies knowing it, which would have it replaced (and leaked) at once.
        layer.BindVertexArray(vertexArray);
    }
}

void ContextMapGLES::RecordDeleter::operator()(ContextRecordGLES* record) const
{
    NuvroDelete(record, kMemGfxDevice);
}

ContextMapGLES::~ContextMapGLES() = default;

ContextRecordGLES* ContextMapGLES::GetRecord(NativeContextHandle context) const
{
    auto found = m_Records.find(context);
    return found != m_Records.end() ? found->second.get() : nullptr;
}

void ContextMapGLES::ResetLayerState(ApiLayerGLES& api)
{
    GLESContextRecord state;
    if (m_Current != nullptr)
    {
        state.defaultFramebuffer = m_Current->framebuffers.GetDefaultFramebuffer();
        state.defaultVertexArray = CurrentVertexArray();
    }
    api.ResetState(state);
}

// The layer's handle is set before a record is built, because the record's constructor already
// generates and binds a vertex array through the layer.
ContextRecordGLES* ContextMapGLES::MakeCurrent(ApiLayerGLES& api, NativeContextHandle context)
{
    if (context == kGLESCurrentContextMarker)
    {
        api.SetContextHandle(GetCurrentNativeContext());
        // Once a record exists the marker selects the first one, whichever record was current
        // before, and adds no entry to the map.
        if (m_First != nullptr)
        {
            m_Current = m_First;
            m_CurrentContext = m_FirstContext;
            ResetLayerState(api);
            return m_Current;
        }
        // No record yet: the marker itself is the key of the first one.
    }
    else
        api.SetContextHandle(context);

    // The null test matters after ForgetGLObjects, which clears the current pointer but keeps the
    // records, so the lookup finds the old one.
    if (m_Current == nullptr || context != m_CurrentContext)
    {
        ContextRecordGLES* record = GetRecord(context);
        if (record == nullptr)
        {
            record = NuvroNew<ContextRecordGLES>(kMemGfxDevice, api, context, m_Lookup, m_Device);
            m_Records[context].reset(record);
            if (m_First == nullptr)
            {
                m_First = record;
                m_FirstContext = context;
            }
        }
        m_Current = record;
        m_CurrentContext = context;
    }
    ResetLayerState(api);
    return m_Current;
}

GLESContextObject ContextMapGLES::CurrentVertexArray()
{
    if (m_Current == nullptr)
        return GLESContextObject{0, kNoNativeContext};
    // The capability is tested first, so a driver without vertex arrays is never asked and the
    // record's (0, -1) is returned unchanged.
    if (GetGraphicsCapsGLES().hasVertexArrayObject && !m_Current->api.IsVertexArray(m_Current->vertexArray))
    {
        m_Current->vertexArray = m_Current->api.GenVertexArray();
        m_Current->api.BindVertexArray(m_Current->vertexArray);
    }
    return m_Current->vertexArray;
}

GLESContextObject ContextMapGLES::CurrentDefaultFramebuffer() const
{
    return m_Current != nullptr ? m_Current->framebuffers.GetDefaultFramebuffer() : GLESContextObject{0, kNoNativeContext};
}

void ContextMapGLES::ForEachOtherContext(const RenderSurfaceGLES& surface)
{
    for (auto& entry : m_Records)
        if (entry.second.get() != m_Current)
            entry.second->framebuffers.QueueSurfaceRemoval(surface);
}

void ContextMapGLES::OnObjectDeleted(GLESDeletedObjectKind kind, GLuint name)
{
    for (auto& entry : m_Records)
    {
        FramebufferManagerGLES& framebuffers = entry.second->framebuffers;
        const bool current = entry.second.get() == m_Current;
        // Framebuffer names belong to one context, so in another context the same number may name
        // a live framebuffer; that kind therefore touches the current record only.
        if (kind == kGLESDeletedTexture)
            current ? framebuffers.OnTextureNameDeleted(name) : framebuffers.QueueTextureNameRemoval(name);
        else if (kind == kGLESDeletedRenderbuffer)
            current ? framebuffers.OnRenderbufferDeleted(name) : framebuffers.QueueRenderbufferRemoval(name);
        else if (current)
            framebuffers.OnFramebufferDeleted(name);
    }
}

void ContextMapGLES::ForgetGLObjects()
{
    for (auto& entry : m_Records)
    {
        entry.second->framebuffers.Destroy();
        entry.second->api.BindVertexArray(entry.second->vertexArray);
    }
    // The first record stays set, so the marker still finds it after the loss.
    m_Current = nullptr;
    m_CurrentContext = kNoNativeContext;
}
