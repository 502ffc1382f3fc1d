/*
 * Plays a recorded command stream against a device, a global shader state and the material and
 * render-node interfaces of the context. ExecuteCommandBuffer builds a CommandBufferState for one
 * run: Prepare turns recorded ids into pointers and nodes, Run walks the byte stream and hands
 * each command to RunCommand, and Cleanup returns the temporaries the run owns. Commands refer to
 * textures, materials and draws by index into tables, or to targets by an identifier that
 * GetAndCheckRT resolves. Run saves device state before the first command and puts it back after
 * the last.
 */
#include "Runtime/Graphics/CommandBuffer/CommandBufferExecution.h"

#include <algorithm>
#include <cstring>

#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/PluginTextureUpdate.h"
#include "Runtime/GfxDevice/RenderSurface.h"
#include "Runtime/Graphics/AsyncReadbackManager.h"
#include "Runtime/Graphics/CommandBuffer/CommandBufferCommands.h"
#include "Runtime/Graphics/CommandBuffer/RenderingCommandBuffer.h"
#include "Runtime/Graphics/GraphicsBlit.h"
#include "Runtime/Graphics/ProceduralDrawing.h"
#include "Runtime/Graphics/RenderBufferManager.h"
#include "Runtime/Graphics/RenderTargetCamera.h"
#include "Runtime/Graphics/RenderTargetClear.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Graphics/TextureCopy.h"
#include "Runtime/Graphics/TextureShaderSource.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Shaders/Asset/ComputeShader.h"
#include "Runtime/Shaders/ComputeBuffer.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Shaders/TextureProperty.h"
#include "Runtime/Utilities/Word.h"

namespace
{
// Arrays set from command buffers are capped like every property array.
constexpr int32_t kMaxGlobalArrayLength = 1023;
// Upper bound for the keyword index that a set-keyword command may carry; valid indices are 0 to
// 255.
constexpr int kKeywordCount = 256;
// Keyword indices that DrawMeshInstanced switches in the global set around its passes.
constexpr int kKeywordInstancing = 25;
constexpr int kKeywordProceduralInstancing = 26;
// Identifier types with a meaning of their own in GetAndCheckRT. Type 1 is answered from the
// active render texture, while types from 2 up to the built-in count index m_Builtin.
constexpr int32_t kTargetCurrent = 1;
constexpr int32_t kTargetCameraTarget = 2;
constexpr int32_t kTransformTypeIdentity = 1;

// Tells Run how far to step over a command's fixed part and where that part starts. The recorder
// has to pad in the same way, or the commands after it are read from the wrong offset.
struct PayloadLayout
{
    uint32_t size;
    bool pointerAligned;
};

template<typename T>
constexpr PayloadLayout LayoutOf()
{
    // A type that needs 8-byte alignment, for instance one holding a 64-bit pointer, starts at a
    // multiple of 8 in the stream; the rest start at a multiple of 4.
    return {uint32_t(sizeof(T)), alignof(T) >= 8};
}

// Fixed part of every command's payload, by id.
constexpr PayloadLayout kPayloadLayouts[kCommandBufferCommandCount] = {
    LayoutOf<CmdDrawRenderer>(),
    LayoutOf<CmdDrawMesh>(),
    LayoutOf<CmdDrawProcedural>(),
    LayoutOf<CmdDrawProceduralIndirect>(),
    LayoutOf<CmdDrawMeshInstanced>(),
    LayoutOf<CmdDrawMeshInstancedIndirect>(),
    LayoutOf<CmdSetComputeParams>(),
    LayoutOf<CmdSetComputeTextureParam>(),
    LayoutOf<CmdSetComputeBufferParam>(),
    LayoutOf<CmdDispatchCompute>(),
    LayoutOf<CmdCopyCounterValue>(),
    LayoutOf<CmdSetRenderTarget>(),
    LayoutOf<CmdSetRenderTargetMulti>(),
    LayoutOf<CmdSetRandomWriteTarget>(),
    LayoutOf<CmdSetRandomWriteTargetBuffer>(),
    {0, false},
    LayoutOf<CmdRect>(),
    LayoutOf<CmdRect>(),
    {0, false},
    LayoutOf<CmdCopyTexture>(),
    LayoutOf<CmdConvertTexture>(),
    LayoutOf<CmdBlit>(),
    LayoutOf<CmdClearRenderTarget>(),
    LayoutOf<CmdGetTemporaryRT>(),
    LayoutOf<CmdNameID>(),
    LayoutOf<CmdSetGlobalFloat>(),
    LayoutOf<CmdSetGlobalVector>(),
    LayoutOf<CmdSetGlobalMatrix>(),
    LayoutOf<CmdSetGlobalTexture>(),
    LayoutOf<CmdSetGlobalBuffer>(),
    LayoutOf<CmdSetGlobalArray>(),
    LayoutOf<CmdSetGlobalArray>(),
    LayoutOf<CmdSetGlobalArray>(),
    LayoutOf<CmdSetShaderKeyword>(),
    LayoutOf<CmdSetViewProjectionMatrices>(),
    LayoutOf<CmdSetGlobalDepthBias>(),
    LayoutOf<CmdSetShadowSamplingMode>(),
    LayoutOf<CmdIssuePluginEvent>(),
    LayoutOf<CmdPointerValue>(),
    LayoutOf<CmdPointerValue>(),
    LayoutOf<CmdGPUFence>(),
    LayoutOf<CmdGPUFence>(),
    LayoutOf<CmdGenerateMips>(),
    LayoutOf<CmdResolveAntiAliasedSurface>(),
    LayoutOf<CmdIssuePluginEventAndData>(),
    LayoutOf<CmdIssuePluginCustomBlit>(),
    LayoutOf<CmdIssuePluginCustomTextureUpdate>(),
    LayoutOf<CmdSetInvertCulling>(),
    LayoutOf<CmdRequestAsyncReadbackBuffer>(),
    LayoutOf<CmdRequestAsyncReadbackTexture>(),
};

// Indexed directly by command id in SelectPasses, so the six draw commands must keep ids 0 to 5 in
// this order.
const char* const kDrawCommandNames[6] = {"DrawRenderer", "DrawMesh", "DrawProcedural", "DrawProceduralIndirect", "DrawMeshInstanced",
                                          "DrawMeshInstancedIndirect"};

// Rounds up to a power-of-two alignment, the only kind the bit mask works for: AlignUp(13, 8) is
// 20 with its low three bits cleared, which is 16, and AlignUp(16, 8) stays 16.
size_t AlignUp(size_t value, size_t alignment) { return (value + alignment - 1) & ~(alignment - 1); }

// Playback may repeat every frame, so messages about the recorded content go through the log-once
// path instead of being written again on each run.
void LogErrorOnce(const core::string& text, int32_t instanceID = 0) { LogMessageOnce(text.c_str(), kLogModeError, instanceID); }
void LogWarningOnce(const core::string& text) { LogMessageOnce(text.c_str(), kLogModeWarning, 0); }

// Looks an object up by instance id at execution time. Id 0, an id that yields no object and an
// object of another type all give null, so callers need a single test before using the result.
template<typename T>
T* Resolve(int32_t instanceID)
{
    Object* object = instanceID != 0 ? Object::IDToPointer(instanceID) : nullptr;
    return object != nullptr && object->Is<T>() ? static_cast<T*>(object) : nullptr;
}

RenderTexture* AsRenderTexture(Texture* texture)
{
    return texture != nullptr && texture->Is<RenderTexture>() ? static_cast<RenderTexture*>(texture) : nullptr;
}

// The texture update record (PluginTextureUpdate.h): zeroed, byte 0 the layout flag, then
// the texture id and the user value where the flag's layout puts them.
GfxPluginCustomTextureUpdateParams MakePluginTextureUpdate(const CmdIssuePluginCustomTextureUpdate& command)
{
    // The two layouts put their fields at different offsets. With the flag set, the id fills bytes
    // 16 to 23 and the user value starts at 24; with it clear, the user value starts at 16 and the
    // id at 20.
    GfxPluginCustomTextureUpdateParams params;
    params.callback = reinterpret_cast<NativePluginRenderEventAndDataFunc>(command.callback);
    params.parameters[0] = command.layoutFlag;
    if (command.layoutFlag != 0)
    {
        // Widened to 64 bits first, so that the copy fills the whole eight-byte slot in front of
        // the user value at 24.
        const uint64_t textureID = command.textureID;
        std::memcpy(params.parameters + 16, &textureID, sizeof(textureID));
        std::memcpy(params.parameters + 24, &command.userValue, sizeof(command.userValue));
    }
    else
    {
        std::memcpy(params.parameters + 16, &command.userValue, sizeof(command.userValue));
        std::memcpy(params.parameters + 20, &command.textureID, sizeof(command.textureID));
    }
    return params;
}

// Gives messages a printable name, since a null passed to a %s format would be undefined
// behaviour.
const char* PropertyNameText(int32_t nameID)
{
    const char* name = FastPropertyName::GetName(nameID);
    return name != nullptr ? name : "<unknown>";
}

// Null clears the property.
void SetSheetTexture(ShaderPropertySheet& sheet, int32_t nameID, const Texture* texture)
{
    if (texture == nullptr)
    {
        sheet.SetTexture(TexturePropertyName(nameID), nullptr);
        return;
    }
    const TextureShaderSource source(*texture);
    sheet.SetTexture(TexturePropertyName(nameID), &source);
}

// Walks the list of live compute buffers for a matching id. A buffer that has left the list is not
// found, so the recorded id gives null instead of a pointer to a dead object. The cost grows with
// the number of live buffers.
GfxBuffer* FindComputeGfxBuffer(int32_t bufferID)
{
    if (bufferID == 0)
        return nullptr;
    for (ComputeBuffer* buffer = ComputeBuffer::GetFirstLive(); buffer != nullptr; buffer = buffer->GetNext())
        if (int32_t(buffer->GetBufferID()) == bufferID)
            return buffer->GetGfxBuffer();
    return nullptr;
}

// Adapter for plugin callbacks that take only an event id. The device calls a function with an id
// and a data pointer, so RunCommand passes the plugin's function as the data and this unpacks and
// calls it.
void CallPluginEvent(int eventID, void* data)
{
    CmdPluginEventFunction callback = reinterpret_cast<CmdPluginEventFunction>(data);
    if (callback != nullptr)
        callback(eventID);
}

// One execution: the resolved tables, the render nodes of the draw records, the
// temporaries in use and what the end of the execution puts back.
class CommandBufferState
{
public:
    // Temporaries go into the context's list when it has one, so that they can outlast this
    // buffer, and otherwise into the state's own list. Because m_Temporaries may point at a member
    // of the same object, a copied state would still use the list of the original.
    CommandBufferState(const RenderingCommandBuffer& buffer, CommandBufferExecutionContext& context)
        : m_Buffer(buffer), m_Context(context), m_Temporaries(context.temporaries != nullptr ? context.temporaries : &m_OwnTemporaries)
    {
    }

    // The three steps run in this order: Run reads the tables and nodes that Prepare fills, and
    // Cleanup ends the period in which identifiers can be resolved.
    void Prepare();
    void Run();
    void Cleanup();

private:
    template<typename T>
    const T& Payload() const
    {
        // Views the current command's fixed part in place, without a check of its own. It is valid
        // only after Run has set m_PayloadPosition and seen that the fixed part fits the stream.
        return *reinterpret_cast<const T*>(m_Buffer.GetStream().data() + m_PayloadPosition);
    }
    // The material id of a table index, or 0 outside the table.
    int32_t MaterialAt(int32_t index) const
    {
        const std::vector<int32_t>& materials = m_Buffer.GetMaterials();
        return index >= 0 && size_t(index) < materials.size() ? materials[size_t(index)] : 0;
    }
    // Null stands both for an index outside the table, such as -1, and for an entry whose id no
    // longer resolved in Prepare.
    Texture* TextureAt(int32_t index) const { return index >= 0 && size_t(index) < m_Textures.size() ? m_Textures[size_t(index)] : nullptr; }
    RenderTexture* RenderTextureAt(int32_t index) const
    {
        return index >= 0 && size_t(index) < m_RenderTextures.size() ? m_RenderTextures[size_t(index)] : nullptr;
    }
    // Maps a draw command's record index to its render node; -1 means that Prepare made none, and
    // the draw methods then skip the command.
    int NodeOf(int32_t drawIndex) const { return drawIndex >= 0 && size_t(drawIndex) < m_Nodes.size() ? m_Nodes[size_t(drawIndex)] : -1; }
    // Null when the context has no global state. The commands that set global properties test for
    // this and then change nothing.
    ShaderPropertySheet* GlobalSheet() const { return m_Context.global != nullptr ? m_Context.global->properties : nullptr; }

    // Resolves an identifier; `texture` holds the caller's table entry on entry.
    bool GetAndCheckRT(int32_t type, int32_t nameID, const char* label, Texture*& texture);
    bool GetAndCheckRT(const CmdTargetIdentifier& target, const char* label, Texture*& texture) { return GetAndCheckRT(target.type, target.nameID, label, texture); }
    CommandBufferTemporary* FindTempRTPair(int32_t nameID);

    void RunCommand(int32_t id);
    // The passes a draw command runs, or false (with the command's message) when its
    // pass index does not fit the material.
    bool SelectPasses(int32_t materialID, int pass, int commandID, int& first, int& last);
    // Applies each selected pass with the material's keywords OR-ed into the global set
    // and calls draw(channelMask) after it, with the per-draw sheet bound when given.
    template<typename Draw>
    void ForEachPass(int32_t materialID, int pass, int commandID, int32_t propertySheetIndex, const Draw& draw);
    void DrawRenderer(const CmdDrawRenderer& command);
    void DrawMesh(const CmdDrawMesh& command);
    void DrawProcedural(const CmdDrawProcedural& command);
    void DrawProceduralIndirect(const CmdDrawProceduralIndirect& command);
    void DrawMeshInstanced(int32_t materialIndex, int pass, int32_t propertySheetIndex, int32_t drawIndex, int submesh, bool procedural,
                           int32_t argumentsBufferID, uint32_t argumentsOffset, int commandID);
    void SetGlobalArray(int kind, int floatsPerValue);
    void BindTargets(int colorCount, RenderTexture* const* colorTextures, RenderTexture* depthTexture, int mip, int cubeFace, int depthSlice,
                     const uint8_t* colorLoad, const uint8_t* colorStore, uint8_t depthLoad, uint8_t depthStore);
    void SetRenderTarget(const CmdSetRenderTarget& command);
    void SetRenderTargetMulti(const CmdSetRenderTargetMulti& command);
    void GetTemporaryRT(const CmdGetTemporaryRT& command);
    void ReleaseTemporaryRT(int32_t nameID);
    void SetGlobalTexture(const CmdSetGlobalTexture& command);
    void CopyTextureCommand(const CmdCopyTexture& command);
    void BlitCommand(const CmdBlit& command);
    void IssuePluginCustomBlit(GfxDevice& device, const CmdIssuePluginCustomBlit& command);
    void SetShadowSamplingMode(const CmdSetShadowSamplingMode& command);
    void SetRandomWriteTarget(const CmdSetRandomWriteTarget& command);
    void SetComputeTextureParam(const CmdSetComputeTextureParam& command);
    void ClearTarget(const CmdClearRenderTarget& command);

    const RenderingCommandBuffer& m_Buffer;
    CommandBufferExecutionContext& m_Context;
    // Parallel to the buffer's draw records, with -1 where a record has no node.
    std::vector<int> m_Nodes;
    // Both texture tables keep the length and order of the id lists in the buffer, because
    // commands address them by position.
    std::vector<RenderTexture*> m_RenderTextures;
    std::vector<Texture*> m_Textures;
    std::vector<CommandBufferTemporary> m_OwnTemporaries;
    std::vector<CommandBufferTemporary>* m_Temporaries;
    // Indexed by identifier type. Slots that Prepare does not fill stay null.
    RenderTexture* m_Builtin[kCommandBufferBuiltinTextureCount] = {};
    // Offset of the current command's fixed part in the stream, set by Run before RunCommand reads
    // it.
    size_t m_PayloadPosition = 0;
    // Size of the values that follow the fixed part, or 0 for commands without a variable tail.
    size_t m_ExtraBytes = 0;
    // True between Prepare and Cleanup; the identifier lookups refuse to work outside that span.
    bool m_SetUp = false;
    // Run restores the scissor only if this is set, and the render targets only if
    // m_TargetsChanged is, so a buffer that touches neither causes no extra state changes for
    // them.
    bool m_ScissorTouched = false;
    bool m_TargetsChanged = false;
    // The shadow map whose sampling mode a command changed, and its filter mode before.
    int32_t m_ShadowMapID = 0;
    int m_ShadowMapFilterMode = 0;
};

// Resolves everything that stays fixed during the run: both texture tables, the built-in targets
// and one render node per usable draw record. This happens before the first command, so the
// commands themselves work with plain index lookups.
void CommandBufferState::Prepare()
{
    m_RenderTextures.clear();
    // Failed ids are pushed as null and not dropped; dropping one would shift the later entries
    // under the indices that the commands carry.
    for (int32_t id : m_Buffer.GetRenderTextures())
        m_RenderTextures.push_back(Resolve<RenderTexture>(id));
    m_Textures.clear();
    for (int32_t id : m_Buffer.GetTextures())
        m_Textures.push_back(Resolve<Texture>(id));
    CurrentCameraInfo camera;
    // Built-in textures are taken from the current camera only when its render-state flag is set.
    // With no lookup function installed, the camera's target texture is the one slot that can
    // still be filled.
    if (GetCurrentCameraInfo(camera) && camera.renderStateFlag)
    {
        const RenderTargetCameraFunctions& functions = GetRenderTargetCameraFunctions();
        if (functions.getBuiltinTexture != nullptr)
        {
            for (int type = 0; type < kCommandBufferBuiltinTextureCount; ++type)
                m_Builtin[type] = functions.getBuiltinTexture(type);
        }
        else
        {
            m_Builtin[kTargetCameraTarget] = camera.targetTexture;
        }
    }
    // Comes after the camera's values, so that an override given by the caller wins over the
    // target found there.
    if (m_Context.targetOverride != nullptr)
        m_Builtin[kTargetCameraTarget] = m_Context.targetOverride;

    const std::vector<CommandBufferDrawRecord>& records = m_Buffer.GetDrawRecords();
    // Starting at -1 means that each early exit or skipped record below leaves a draw that does
    // nothing.
    m_Nodes.assign(records.size(), -1);
    // Set before the return below, because clears, blits and target changes still need identifier
    // lookups when the context cannot draw nodes.
    m_SetUp = true;
    if (m_Context.nodes == nullptr || m_Context.materials == nullptr)
        return;
    CommandBufferMaterials& materials = *m_Context.materials;
    CommandBufferRenderNodes& nodes = *m_Context.nodes;
    for (size_t i = 0; i < records.size(); ++i)
    {
        const CommandBufferDrawRecord& record = records[i];
        const int32_t materialID = MaterialAt(record.materialIndex);
        // A negative pass count marks a material that cannot be used. The record then keeps -1 and
        // the draw that refers to it is skipped.
        const bool material = materialID != 0 && materials.GetPassCount(materialID) >= 0;
        if (!material)
            continue;
        // The renderer is tried first and the mesh only if there is no such renderer, so a record
        // yields at most one node. When neither is known to the node interface, the record keeps
        // -1.
        if (nodes.HasRenderer(record.rendererInstanceID))
        {
            m_Nodes[i] = nodes.AddRendererNode(record.rendererInstanceID, materialID);
        }
        else if (nodes.HasMesh(record.meshInstanceID))
        {
            // Bit 0 of the flags marks an instanced draw. Such a draw needs a material with
            // instancing enabled; without it the error is logged and the missing node suppresses
            // the draw in Run.
            if ((record.flags & 1) != 0 && !materials.EnablesInstancing(materialID))
            {
                LogErrorOnce(FormatString("CommandBuffer: material '%s' cannot be used with DrawMeshInstanced because it doesn't enable instancing.",
                                          materials.GetName(materialID)),
                             materialID);
                continue;
            }
            m_Nodes[i] = nodes.AddMeshNode(record.meshInstanceID, materialID);
        }
    }
}

// Returns to the pool whatever the run obtained in its own list and did not release by command.
// Temporaries kept in the context's list are left there, since that list belongs to the caller.
void CommandBufferState::Cleanup()
{
    if (RenderBufferManager* pool = GetRenderBufferManager())
        for (const CommandBufferTemporary& temporary : m_OwnTemporaries)
            pool->ReleaseTempBuffer(temporary.texture);
    m_OwnTemporaries.clear();
    m_SetUp = false;
}

// Turns a target identifier into a texture and reports whether the command may go on. The type is
// tested first, then the name; a failure logs a message and returns false. True does not promise a
// texture: null is a valid answer for the current target and for the camera target.
bool CommandBufferState::GetAndCheckRT(int32_t type, int32_t nameID, const char* label, Texture*& texture)
{
    if (!m_SetUp)
    {
        ErrorString(FormatString("CommandBufferState %s GetAndCheckRT called while command buffer is not setup for execution", m_Buffer.GetName().c_str()).c_str());
        return false;
    }
    // Read at the moment of the command and not in Prepare, since earlier commands in the same
    // stream may have changed the active target.
    if (type == kTargetCurrent)
    {
        texture = RenderTexture::GetActive();
        return true;
    }
    if (type >= kTargetCameraTarget && type < kCommandBufferBuiltinTextureCount)
    {
        texture = m_Builtin[type];
        // A null camera target passes because BindTargets reads a null texture as the back buffer.
        // For the other built-in types null means that the texture does not exist, which stops the
        // command.
        if (texture != nullptr || type == kTargetCameraTarget)
            return true;
        LogWarningOnce(FormatString("CommandBuffer: built-in render texture type %i not found while executing %s (%s)", type, m_Buffer.GetName().c_str(), label));
        return false;
    }
    // Name -1 says that there is no identifier to look up, so the table entry that the caller put
    // into texture stands, even if it is null.
    if (nameID == -1)
        return true;
    const CommandBufferTemporary* pair = FindTempRTPair(nameID);
    // From here the name decides alone, and the caller's table entry is overwritten even when the
    // lookup fails.
    texture = pair != nullptr ? pair->texture : nullptr;
    if (texture != nullptr)
        return true;
    LogWarningOnce(FormatString("CommandBuffer: temporary render texture %s not found while executing %s (%s)", PropertyNameText(nameID), m_Buffer.GetName().c_str(), label));
    return false;
}

// Finds the first temporary recorded under a name by linear search. The pointer refers into the
// vector, so it must be used before GetTemporaryRT or ReleaseTemporaryRT changes the list.
CommandBufferTemporary* CommandBufferState::FindTempRTPair(int32_t nameID)
{
    if (!m_SetUp)
    {
        ErrorString(FormatString("CommandBufferState %s FindTempRTPair %s called while command buffer is not setup for execution", m_Buffer.GetName().c_str(),
                                 PropertyNameText(nameID))
                        .c_str());
        return nullptr;
    }
    for (CommandBufferTemporary& pair : *m_Temporaries)
        if (pair.nameID == nameID)
            return &pair;
    return nullptr;
}

// Saves the state, steps through the stream and restores. A command is an id at a multiple of 4,
// then its fixed part, then possibly extra values. The next position comes from those sizes and
// not from what RunCommand did, so a command that is skipped or fails inside still leaves the walk
// in step.
void CommandBufferState::Run()
{
    const std::vector<uint8_t>& stream = m_Buffer.GetStream();
    if (stream.empty())
        return;
    GfxDevice* device = m_Context.device;
    CommandBufferGlobalState* global = m_Context.global;

    float savedBias = 0.0f, savedSlopeBias = 0.0f;
    bool savedScissor = false;
    RectInt savedScissorRect{};
    Matrix4x4f savedView{}, savedWorld{}, savedProjection{};
    RenderSurfaceBase* savedColors[kMaxSupportedRenderTargets] = {};
    RenderSurfaceBase* savedDepth = nullptr;
    int savedColorCount = 0;
    RenderTexture* savedTexture = nullptr;
    int savedCubeFace = -1;
    if (device != nullptr)
    {
        // Taken before the first command can alter it; without a device there is nothing to save,
        // and the restore at the end is skipped as well.
        device->GetGlobalDepthBias(savedBias, savedSlopeBias);
        savedScissor = device->IsScissorEnabled();
        savedScissorRect = device->GetScissorRect();
        savedView = device->GetViewMatrix();
        savedWorld = device->GetWorldMatrix();
        savedProjection = device->GetProjectionMatrix();
        // Bounds the count to the size of savedColors, which the loop below fills.
        savedColorCount = std::clamp(device->GetActiveRenderTargetCount(), 0, kMaxSupportedRenderTargets);
        for (int i = 0; i < savedColorCount; ++i)
            savedColors[i] = device->GetActiveRenderColorSurface(i).object;
        savedDepth = device->GetActiveRenderDepthSurface().object;
        savedTexture = RenderTexture::GetActive();
        savedCubeFace = device->GetCurrentTargetFace();
    }
    // The earlier value is kept and later put back, instead of clearing the flag, so an execution
    // started inside another one does not end the outer one's mark.
    const uint8_t savedExecuting = global != nullptr ? global->executing : 0;
    if (global != nullptr)
        global->executing = 1;

    const int32_t queue = m_Buffer.GetQueueType();
    size_t position = 0;
    int32_t previous = -1;
    while (position < stream.size())
    {
        // A command may end off a 4-byte boundary, and the next id was written at the following
        // multiple of 4. If fewer than four bytes remain, the stream is finished.
        position = AlignUp(position, 4);
        if (position + sizeof(int32_t) > stream.size())
            break;
        int32_t id = 0;
        std::memcpy(&id, stream.data() + position, sizeof(id));
        // The id also selects the payload size, so after an unknown one there is no way to find
        // the next command and the walk ends. Commands already run keep their effect, and the
        // restore below still happens.
        if (id < 0 || id >= kCommandBufferCommandCount)
        {
            LogErrorOnce(FormatString("Unknown RenderingCommandBuffer command: %d (previous command: %d) in %s", id, previous, m_Buffer.GetName().c_str()));
            break;
        }
        const PayloadLayout layout = kPayloadLayouts[id];
        // For an id at offset 16 the payload could start at 20. A pointer-aligned type moves on to
        // 24, skipping four bytes of padding, while another type starts at 20.
        m_PayloadPosition = AlignUp(position + sizeof(int32_t), layout.pointerAligned ? 8 : 4);
        size_t end = m_PayloadPosition + layout.size;
        // The values that follow the variable-length records.
        m_ExtraBytes = 0;
        // The count that gives the tail's length lies in the fixed part, so it may be read only
        // once that part is known to fit.
        if (end <= stream.size())
        {
            // A negative byte count is taken as zero, since converting it to size_t would give a
            // huge length.
            if (id == kCmdSetComputeParams)
                m_ExtraBytes = size_t(std::max(Payload<CmdSetComputeParams>().byteCount, 0));
            else if (id >= kCmdSetGlobalFloatArray && id <= kCmdSetGlobalMatrixArray)
            {
                // Floats per element for the float, vector and matrix arrays, indexed by distance
                // from the first of the three ids. A vector array with count 3 has 3 * 4 * 4 = 48
                // extra bytes. This depends on the three ids being consecutive and in this order.
                static const size_t kFloats[3] = {1, 4, 16};
                m_ExtraBytes = size_t(std::max(Payload<CmdSetGlobalArray>().count, 0)) * kFloats[id - kCmdSetGlobalFloatArray] * sizeof(float);
            }
        }
        end += m_ExtraBytes;
        // A recorder bug, not outside input: stop rather than read past the stream.
        if (end > stream.size())
        {
            ErrorString(FormatString("RenderingCommandBuffer: command %d runs past the end of %s", id, m_Buffer.GetName().c_str()).c_str());
            break;
        }
        // From here the fixed part and the extra values are both known to lie inside the stream,
        // so the command methods read them without further bounds checks.
        RunCommand(id);
        // On a queue other than the graphics one an unsuitable command is reported but not held
        // back: it has already run at this point.
        if (queue != kCommandBufferGraphicsQueue && !IsCommandSuitableForAsyncCompute(id))
            LogErrorOnce(FormatString("Command buffer %s contains at least one command (command type: %d) that is not suitable to be executed in async "
                                      "compute: (previous command: %d)",
                                      m_Buffer.GetName().c_str(), id, previous));
        previous = id;
        position = end;
    }

    // Looked up again by id instead of keeping a pointer, so a texture that is gone by now
    // resolves to null. The id stays 0 when no command changed a shadow map, and then nothing is
    // restored.
    if (RenderTexture* shadowMap = Resolve<RenderTexture>(m_ShadowMapID))
    {
        shadowMap->SetShadowSamplingMode(0);
        shadowMap->SetFilterMode(m_ShadowMapFilterMode);
    }
    // At least one color slot is passed, even if the device reported none; that slot is null in
    // savedColors in this case.
    if (m_TargetsChanged && device != nullptr)
        RenderTexture::SetActiveSetup(std::max(savedColorCount, 1), savedColors, savedDepth, savedTexture, 0, savedCubeFace, 0, 0);
    if (global != nullptr)
        global->executing = savedExecuting;
    if (device != nullptr)
    {
        device->SetGlobalDepthBias(savedBias, savedSlopeBias);
        // Goes back to the state before the run: the old rectangle if the scissor was on, and off
        // otherwise.
        if (m_ScissorTouched)
        {
            if (savedScissor)
                device->SetScissorRect(savedScissorRect);
            else
                device->DisableScissor();
        }
        // Projection is set before view, the same order the view-projection command uses.
        device->SetProjectionMatrix(savedProjection);
        device->SetViewMatrix(savedView);
        device->SetWorldMatrix(savedWorld);
    }
}

// Yields a half-open range of passes. With three passes, pass -1 gives 0 to 3, so all are run;
// pass 1 gives 1 to 2, a single one; pass 3 is logged as invalid and gives false. The caller must
// have a materials interface, which ForEachPass checks first.
bool CommandBufferState::SelectPasses(int32_t materialID, int pass, int commandID, int& first, int& last)
{
    const int passCount = m_Context.materials->GetPassCount(materialID);
    if (passCount < 0)
        return false;
    first = 0;
    last = passCount;
    if (pass == -1)
        return true;
    if (pass < 0 || pass >= passCount)
    {
        LogErrorOnce(FormatString("RenderingCommandBuffer: invalid pass index %i in %s", pass, kDrawCommandNames[commandID]));
        return false;
    }
    first = pass;
    last = pass + 1;
    return true;
}

// Common path of the draw methods. It merges the material's keywords into the global set, applies
// each selected pass and calls draw with the channels that pass reported. The keyword set is the
// same after the call as before it, so one material's keywords do not leak into the next draw.
template<typename Draw>
void CommandBufferState::ForEachPass(int32_t materialID, int pass, int commandID, int32_t propertySheetIndex, const Draw& draw)
{
    if (materialID == 0 || m_Context.materials == nullptr)
        return;
    int first = 0, last = 0;
    if (!SelectPasses(materialID, pass, commandID, first, last))
        return;
    CommandBufferMaterials& materials = *m_Context.materials;
    const ShaderPropertySheet* perDraw = m_Buffer.GetPropertySheet(propertySheetIndex);
    // Stands in when the context has no global state, so the code below can work on a reference in
    // both cases; changes to it vanish at the end of the call.
    CommandBufferGlobalState fallback;
    CommandBufferGlobalState& global = m_Context.global != nullptr ? *m_Context.global : fallback;
    const ShaderKeywordSet savedKeywords = global.keywords;
    const ShaderKeywordSet materialKeywords = materials.GetKeywords(materialID);
    // OR only adds: a keyword already enabled globally stays on even if the material does not name
    // it.
    for (int word = 0; word < 4; ++word)
        global.keywords.words[word] |= materialKeywords.words[word];
    for (int index = first; index < last; ++index)
    {
        // The result -1 means that the pass could not be applied. It is left out and the remaining
        // passes still run.
        const int channels = materials.ApplyPass(materialID, index, global);
        if (channels == -1)
            continue;
        // Bound after ApplyPass and before the draw, again for each pass, so the per-draw values
        // go on top of what the pass has just set.
        if (perDraw != nullptr && m_Context.device != nullptr)
            m_Context.device->SetShaderPropertiesShared(*perDraw);
        draw(channels);
    }
    global.keywords = savedKeywords;
}

// Needs the node that Prepare made for this record and sets no world matrix, unlike DrawMesh. The
// -1 says that there is no per-draw property sheet.
void CommandBufferState::DrawRenderer(const CmdDrawRenderer& command)
{
    const int node = NodeOf(command.drawIndex);
    if (node < 0 || m_Context.nodes == nullptr)
        return;
    ForEachPass(MaterialAt(command.materialIndex), command.pass, kCmdDrawRenderer, -1,
                [&](int channels) { m_Context.nodes->DrawNode(node, channels, command.submesh); });
}

// Sets the recorded matrix as the world matrix and draws the mesh node once per selected pass. The
// matrix stays set for later commands until another one replaces it or Run restores the saved one.
void CommandBufferState::DrawMesh(const CmdDrawMesh& command)
{
    const int node = NodeOf(command.drawIndex);
    if (node < 0 || m_Context.nodes == nullptr)
        return;
    Matrix4x4f matrix;
    std::memcpy(matrix.GetPtr(), command.matrix, sizeof(command.matrix));
    // The transform type is worked out from the matrix itself, with a tolerance of 1e-5, so that
    // the device receives both together.
    if (m_Context.device != nullptr)
        m_Context.device->SetWorldMatrixAndType(matrix, int(ComputeTransformType(matrix, 1e-5f)));
    ForEachPass(MaterialAt(command.materialIndex), command.pass, kCmdDrawMesh, command.propertySheetIndex,
                [&](int channels) { m_Context.nodes->DrawNode(node, channels, command.submesh); });
}

// Draws vertices without a mesh, so it needs the device and no render node. The leading :: in the
// call below reaches the free function; without it the name would find this member.
void CommandBufferState::DrawProcedural(const CmdDrawProcedural& command)
{
    GfxDevice* device = m_Context.device;
    if (device == nullptr)
        return;
    Matrix4x4f matrix;
    std::memcpy(matrix.GetPtr(), command.matrix, sizeof(command.matrix));
    device->SetWorldMatrixAndType(matrix, kTransformTypeIdentity);
    ForEachPass(MaterialAt(command.materialIndex), command.pass, kCmdDrawProcedural, command.propertySheetIndex,
                [&](int) { ::DrawProcedural(*device, GfxPrimitiveType(command.topology), command.vertexCount, command.instanceCount); });
}

// Same path as DrawProcedural, but the vertex and instance counts are read from a buffer that is
// looked up once by id and used for each pass.
void CommandBufferState::DrawProceduralIndirect(const CmdDrawProceduralIndirect& command)
{
    GfxDevice* device = m_Context.device;
    if (device == nullptr)
        return;
    Matrix4x4f matrix;
    std::memcpy(matrix.GetPtr(), command.matrix, sizeof(command.matrix));
    device->SetWorldMatrixAndType(matrix, kTransformTypeIdentity);
    GfxBuffer* arguments = FindComputeGfxBuffer(command.bufferID);
    ForEachPass(MaterialAt(command.materialIndex), command.pass, kCmdDrawProceduralIndirect, command.propertySheetIndex,
                [&](int) { ::DrawProceduralIndirect(*device, GfxPrimitiveType(command.topology), arguments, uint32_t(command.argumentsOffset)); });
}

// Serves both instanced mesh commands. The plain one passes procedural as false and no argument
// buffer; the indirect one passes true with a buffer id and a byte offset. The flag selects the
// shader keywords and also the route by which the property sheet reaches the draw.
void CommandBufferState::DrawMeshInstanced(int32_t materialIndex, int pass, int32_t propertySheetIndex, int32_t drawIndex, int submesh, bool procedural,
                                           int32_t argumentsBufferID, uint32_t argumentsOffset, int commandID)
{
    const int node = NodeOf(drawIndex);
    if (node < 0 || m_Context.nodes == nullptr)
        return;
    CommandBufferGlobalState fallback;
    CommandBufferGlobalState& global = m_Context.global != nullptr ? *m_Context.global : fallback;
    // ForEachPass also saves and restores keywords, but its copy is taken after the instancing
    // keywords were switched below, so this method needs its own earlier copy.
    const ShaderKeywordSet saved = global.keywords;
    if (procedural)
    {
        global.keywords.Enable(kKeywordProceduralInstancing);
    }
    else
    {
        global.keywords.Enable(kKeywordInstancing);
        global.keywords.Disable(kKeywordProceduralInstancing);
    }
    // The plain form hands this sheet to DrawNodeInstanced as instance data and gives ForEachPass
    // -1. The procedural form does the reverse: ForEachPass binds the sheet like ordinary per-draw
    // properties, and the node draw gets null.
    const ShaderPropertySheet* instances = m_Buffer.GetPropertySheet(propertySheetIndex);
    ForEachPass(MaterialAt(materialIndex), pass, commandID, procedural ? propertySheetIndex : -1, [&](int channels) {
        m_Context.nodes->DrawNodeInstanced(node, channels, submesh, procedural ? nullptr : instances, argumentsBufferID, argumentsOffset);
    });
    global.keywords = saved;
}

// Sets a global float, vector or matrix array, with kind 0, 1 or 2 as chosen in RunCommand. A
// count of zero or less changes nothing, so it does not empty an array set earlier.
void CommandBufferState::SetGlobalArray(int kind, int floatsPerValue)
{
    const CmdSetGlobalArray& command = Payload<CmdSetGlobalArray>();
    ShaderPropertySheet* sheet = GlobalSheet();
    if (sheet == nullptr || command.count <= 0)
        return;
    (void)floatsPerValue;
    // The values follow the fixed part directly, in the tail whose length Run has checked. A count
    // of 2000 is cut to 1023 here, while Run still steps over all 2000 recorded values.
    const uint8_t* values = m_Buffer.GetStream().data() + m_PayloadPosition + sizeof(CmdSetGlobalArray);
    sheet->SetArray(command.nameID, kind, values, std::min(command.count, kMaxGlobalArrayLength));
}

// Binds resolved textures as the active targets. The caller must pass between 1 and
// kMaxSupportedRenderTargets colors, because entry 0 is read without a test and the local array
// has that fixed size. A null color or depth texture selects the matching back buffer surface.
void CommandBufferState::BindTargets(int colorCount, RenderTexture* const* colorTextures, RenderTexture* depthTexture, int mip, int cubeFace, int depthSlice,
                                     const uint8_t* colorLoad, const uint8_t* colorStore, uint8_t depthLoad, uint8_t depthStore)
{
    GfxDevice* device = m_Context.device;
    if (device == nullptr)
        return;
    RenderSurfaceBase* colors[kMaxSupportedRenderTargets] = {};
    for (int i = 0; i < colorCount; ++i)
        colors[i] = colorTextures[i] != nullptr ? colorTextures[i]->GetColorSurface() : device->GetBackBufferColorSurface().object;
    RenderSurfaceBase* depth = depthTexture != nullptr ? depthTexture->GetDepthSurface() : device->GetBackBufferDepthSurface().object;
    RenderTexture* first = colorTextures[0];
    // Only the first color texture decides the mip level. With five levels a request for 7 becomes
    // 4 and a negative one becomes 0; a texture without mips, or the back buffer, uses 0.
    if (first != nullptr)
        mip = first->HasMipMap() ? std::clamp(mip, 0, first->CountMipmaps() - 1) : 0;
    else
        mip = 0;
    // Only "don't care" replaces the surfaces' own actions.
    RenderTargetActionOverrides overrides;
    // One bit per color target: if targets 0 and 2 have "don't care" loads, the mask is 1 | 4 = 5.
    for (int i = 0; i < colorCount; ++i)
    {
        if (colorLoad[i] == kGfxRTLoadActionDontCare)
            overrides.colorLoadDontCare |= 1u << i;
        if (colorStore[i] == kGfxRTStoreActionDontCare)
            overrides.colorStoreDontCare |= 1u << i;
    }
    overrides.depthLoadDontCare = depthLoad == kGfxRTLoadActionDontCare;
    overrides.depthStoreDontCare = depthStore == kGfxRTStoreActionDontCare;
    RenderTexture::SetActiveSetup(colorCount, colors, depth, first, mip, cubeFace, depthSlice, 0, &overrides);
    // Tells Run to bring back the targets that were active before the first command.
    m_TargetsChanged = true;
}

// Binds one render texture for both color and depth. A failed lookup leaves the current targets as
// they are, so the commands that follow draw into those.
void CommandBufferState::SetRenderTarget(const CmdSetRenderTarget& command)
{
    Texture* texture = RenderTextureAt(command.renderTextureIndex);
    if (!GetAndCheckRT(command.target, "SetRenderTarget", texture))
        return;
    RenderTexture* target = AsRenderTexture(texture);
    if (target != nullptr)
        target = target->CreateIfNeeded();
    // The addresses of the single texture and of the two color actions serve as arrays of length
    // one, which fits the count of 1.
    BindTargets(1, &target, target, command.mip, command.cubeFace, command.depthSlice, &command.colorLoadAction, &command.colorStoreAction,
                command.depthLoadAction, command.depthStoreAction);
}

// Resolves every color target and the depth target before binding, so one failed lookup leaves the
// whole previous set active and never a mixture of old and new.
void CommandBufferState::SetRenderTargetMulti(const CmdSetRenderTargetMulti& command)
{
    // Keeps the count inside the fixed arrays and gives BindTargets the one color it needs at
    // least; a recorded 0 becomes 1.
    const int count = std::clamp(command.colorCount, 1, kMaxSupportedRenderTargets);
    RenderTexture* colors[kMaxSupportedRenderTargets] = {};
    for (int i = 0; i < count; ++i)
    {
        Texture* texture = RenderTextureAt(command.colorIndices[i]);
        if (!GetAndCheckRT(command.colorTypes[i], command.colorNameIDs[i], "SetRenderTarget color buffer", texture))
            return;
        colors[i] = AsRenderTexture(texture);
        if (colors[i] != nullptr)
            colors[i] = colors[i]->CreateIfNeeded();
    }
    Texture* depthTexture = RenderTextureAt(command.depthIndex);
    if (!GetAndCheckRT(command.depth, "SetRenderTarget depth buffer", depthTexture))
        return;
    RenderTexture* depth = AsRenderTexture(depthTexture);
    if (depth != nullptr)
        depth = depth->CreateIfNeeded();
    BindTargets(count, colors, depth, command.mip, command.cubeFace, command.depthSlice, command.colorLoadActions, command.colorStoreActions,
                command.depthLoadAction, command.depthStoreAction);
}

// Takes a render texture from the pool, records it under a name and publishes it as a global
// texture of that name. Later commands can then use it both as a target identifier and from a
// shader. With no pool or no texture nothing is recorded, and later lookups of the name fail.
void CommandBufferState::GetTemporaryRT(const CmdGetTemporaryRT& command)
{
    RenderBufferManager* pool = GetRenderBufferManager();
    if (pool == nullptr)
        return;
    RenderTextureDesc desc;
    desc.width = command.width;
    desc.height = command.height;
    desc.antiAliasing = command.antiAliasing;
    desc.volumeDepth = command.volumeDepth;
    desc.colorFormat = command.colorFormat;
    desc.depthFormat = command.depthFormat;
    desc.dimension = command.dimension;
    desc.shadowSamplingMode = command.shadowSamplingMode;
    desc.vrUsage = command.vrUsage;
    desc.flags = command.flags;
    desc.memoryless = command.memoryless;
    // Replaces the recorded usage with one that depends on the device at execution time: 2 with
    // single-pass stereo active, 0 without it or without a device.
    if (command.followStereo != 0)
        desc.vrUsage = m_Context.device != nullptr && m_Context.device->GetSinglePassStereo() != 0 ? 2 : 0;
    RenderTexture* texture = pool->GetTempBuffer(desc);
    if (texture == nullptr)
        return;
    texture->CreateIfNeeded();
    texture->SetFilterMode(command.filterMode);
    // Recorded in the list that the constructor chose, which also settles whether Cleanup releases
    // the texture or the context's list keeps it.
    m_Temporaries->push_back({command.nameID, texture});
    if (ShaderPropertySheet* sheet = GlobalSheet())
        SetSheetTexture(*sheet, command.nameID, texture);
}

// Gives the first temporary with this name back to the pool. A name that is not in the list is
// ignored without a message.
void CommandBufferState::ReleaseTemporaryRT(int32_t nameID)
{
    std::vector<CommandBufferTemporary>& list = *m_Temporaries;
    for (size_t i = 0; i < list.size(); ++i)
    {
        if (list[i].nameID != nameID)
            continue;
        if (RenderBufferManager* pool = GetRenderBufferManager())
            pool->ReleaseTempBuffer(list[i].texture);
        // The last entry fills the gap, which avoids shifting the rest but changes their order.
        // The loop must stop here, as the list has just been altered.
        list[i] = list.back();
        list.pop_back();
        return;
    }
}

// Type -1 means that the command carries a plain texture and no identifier; its table entry is
// used as it is, and a null one clears the property. With another type the identifier is resolved,
// and a failed lookup leaves the old value in place.
void CommandBufferState::SetGlobalTexture(const CmdSetGlobalTexture& command)
{
    ShaderPropertySheet* sheet = GlobalSheet();
    Texture* texture = TextureAt(command.textureIndex);
    if (command.target.type != -1 && !GetAndCheckRT(command.target, "SetGlobalTexture", texture))
        return;
    if (sheet != nullptr)
        SetSheetTexture(*sheet, command.nameID, texture);
}

// Both sides resolve from their table entry or identifier; a failed lookup skips the copy.
// The mode picks the form: 1 whole texture, 2 one element, 3 one element and mip, 4 a
// region; any other mode copies nothing.
void CommandBufferState::CopyTextureCommand(const CmdCopyTexture& command)
{
    Texture* source = TextureAt(command.sourceIndex);
    if (!GetAndCheckRT(command.source, "Copy source", source))
        return;
    Texture* destination = TextureAt(command.destinationIndex);
    if (!GetAndCheckRT(command.destination, "Copy destination", destination))
        return;
    // Creation comes before the copy, so that a render texture used here for the first time has a
    // surface to receive the data.
    if (RenderTexture* target = AsRenderTexture(destination))
        target->CreateIfNeeded();
    switch (command.mode)
    {
        case 1: CopyTexture(source, destination); break;
        case 2: CopyTexture(source, command.sourceElement, destination, command.destinationElement); break;
        case 3: CopyTexture(source, command.sourceElement, command.sourceMip, destination, command.destinationElement, command.destinationMip); break;
        case 4:
            CopyTexture(source, command.sourceElement, command.sourceMip, command.sourceX, command.sourceY, command.width, command.height, destination,
                        command.destinationElement, command.destinationMip, command.destinationX, command.destinationY);
            break;
        default: break;
    }
}

// The source is the table entry, else its identifier, whose failed lookup leaves the blit
// without a source; the current target (type 1) is always taken by identifier. The
// destination's lookup must succeed.
void CommandBufferState::BlitCommand(const CmdBlit& command)
{
    Texture* source = TextureAt(command.sourceIndex);
    if (command.source.type == kTargetCurrent)
    {
        if (!GetAndCheckRT(command.source, "Blit source", source))
            return;
    }
    else if (source == nullptr && !GetAndCheckRT(command.source, "Blit source", source))
    {
        source = nullptr;
    }
    Texture* destinationTexture = RenderTextureAt(command.destinationIndex);
    if (!GetAndCheckRT(command.destination, "Blit destination", destinationTexture))
        return;
    RenderTexture* destination = AsRenderTexture(destinationTexture);
    const int32_t materialID = MaterialAt(command.materialIndex);
    const GraphicsBlitFunctions& blits = GetGraphicsBlitFunctions();

    // When the destination is the current target the blit must not bind one, so the flag is left
    // out and drawing goes to whatever is active.
    uint32_t flags = command.destination.type != kTargetCurrent ? uint32_t(kBlitSetRenderTarget) : 0u;
    // The main texture is bound only if there is a source and the material has a property of that
    // name.
    if (source != nullptr && materialID != 0 && blits.materialHasTexture != nullptr && blits.materialHasTexture(materialID, GetPropertyNameID("_MainTex")))
        flags |= kBlitBindMainTexture;
    int depthSlice = 0;
    // Drawing into the current target stays on the slice that is bound now. Otherwise the slice is
    // 0, or -1 when both textures are 2D arrays with XR usage 2.
    if (command.destination.type == kTargetCurrent)
        depthSlice = m_Context.device != nullptr ? m_Context.device->GetCurrentTargetSlice() : 0;
    else if (source != nullptr && destination != nullptr && source->GetDimension() == kTexDim2DArray && destination->GetDimension() == kTexDim2DArray &&
             source->GetXRUsage() == 2 && destination->GetXRUsage() == 2)
        depthSlice = -1;

    // The recorded scale and offset reach only the blit without a material; the material form is
    // given a fixed scale of 1 and offset of 0.
    if (materialID != 0)
    {
        if (blits.blitWithMaterial != nullptr)
            blits.blitWithMaterial(source, destination, depthSlice, materialID, command.pass, flags, -1, Vector2f(1, 1), Vector2f(0, 0), "(Unknown material)");
    }
    else if (blits.blitTexture != nullptr)
    {
        blits.blitTexture(source, destination, depthSlice, Vector2f(command.scale[0], command.scale[1]), Vector2f(command.offset[0], command.offset[1]), flags);
    }
    // Set on both paths, since a blit may leave another target active and Run must then bring the
    // old one back.
    m_TargetsChanged = true;
}

// The identifiers carry an instance id where a table entry would be: that texture is the
// preset. A failed lookup skips the blit.
void CommandBufferState::IssuePluginCustomBlit(GfxDevice& device, const CmdIssuePluginCustomBlit& command)
{
    Texture* source = Resolve<Texture>(command.sourceInstanceID);
    if (!GetAndCheckRT(command.sourceType, command.sourceNameID, "Plugin Custom Blit Source", source))
        return;
    Texture* destination = Resolve<Texture>(command.destinationInstanceID);
    if (!GetAndCheckRT(command.destinationType, command.destinationNameID, "Plugin Custom Blit Destination", destination))
        return;
    // A missing source is passed as id 0. The destination surface is filled in only for a render
    // texture; another kind of texture leaves the field as the record initialised it.
    GfxPluginCustomBlitParams params;
    params.sourceTexture = source != nullptr ? source->GetTextureID().m_ID : 0;
    if (RenderTexture* target = AsRenderTexture(destination))
        params.destination = target->GetColorSurface();
    params.command = command.command;
    params.argument1 = command.argument1;
    params.argument2 = command.argument2;
    device.IssuePluginCustomBlit(reinterpret_cast<NativePluginRenderEventAndDataFunc>(command.callback), params);
}

// Changes how a shadow map is sampled for the rest of the run and notes what Run needs to undo it.
// A target that is not a render texture is ignored.
void CommandBufferState::SetShadowSamplingMode(const CmdSetShadowSamplingMode& command)
{
    Texture* texture = RenderTextureAt(command.renderTextureIndex);
    if (!GetAndCheckRT(command.target, "Shadowmap", texture))
        return;
    RenderTexture* shadowMap = AsRenderTexture(texture);
    if (shadowMap == nullptr)
        return;
    // Only depth formats sample with a comparison mode.
    if (shadowMap->IsDepthFormat())
        shadowMap->SetShadowSamplingMode(command.mode);
    // Read before the filter is changed below; read afterwards, it would make Run restore nearest
    // filtering instead of the earlier mode.
    m_ShadowMapFilterMode = shadowMap->GetSettings().m_FilterMode;
    if (command.mode == 1)
        shadowMap->SetFilterMode(kTexFilterNearest);
    m_ShadowMapID = shadowMap->GetInstanceID();
}

// Binds a render texture for random writes from shaders. One without the random-write flag is
// reported, and a missing one is not.
void CommandBufferState::SetRandomWriteTarget(const CmdSetRandomWriteTarget& command)
{
    GfxDevice* device = m_Context.device;
    Texture* texture = RenderTextureAt(command.renderTextureIndex);
    if (device == nullptr || !GetAndCheckRT(command.target, "SetRWTexture target", texture))
        return;
    RenderTexture* target = AsRenderTexture(texture);
    if (target == nullptr || (target->GetDesc().flags & kRTFlagRandomWrite) == 0)
    {
        if (target != nullptr)
            LogErrorOnce(FormatString("CommandBuffer: RenderTexture '%s' cannot be used with SetRandomWriteTarget because it does not have random write enabled",
                                      target->GetName()),
                         target->GetInstanceID());
        // The slot is emptied instead of being left alone, so that a shader does not go on writing
        // into a texture bound there before.
        device->SetRandomWriteTarget(command.slot, TextureID(), 0);
        return;
    }
    // Comes before the texture id is read on the next line, so the id is taken from a texture that
    // has been created.
    target->CreateIfNeeded();
    device->SetRandomWriteTarget(command.slot, target->GetTextureID(), 0);
}

// Gives a texture to a compute shader kernel. The table entry comes first, and the identifier is
// looked up only if that entry is null, so a valid entry never causes a lookup message. A shader
// that is gone, or a lookup that ends in null, makes the command do nothing.
void CommandBufferState::SetComputeTextureParam(const CmdSetComputeTextureParam& command)
{
    ComputeShader* shader = Resolve<ComputeShader>(command.computeShaderID);
    if (shader == nullptr)
        return;
    Texture* texture = TextureAt(command.textureIndex);
    if (texture == nullptr)
    {
        if (!GetAndCheckRT(command.target, "SetComputeTextureParam", texture))
            return;
        if (RenderTexture* renderTexture = AsRenderTexture(texture))
            texture = renderTexture->CreateIfNeeded();
    }
    if (texture == nullptr)
        return;
    int mip = command.mip;
    // For a texture with four levels, 0 to 3 are accepted; 4 or -1 is logged and level 0 is bound,
    // so the dispatch still finds a texture.
    if (mip < 0 || mip >= texture->CountMipmaps())
    {
        ErrorString(FormatString("Attempting to bind MIP %d of Texture ID %d as an UAV, but the texture only has %d MIP levels!", mip,
                                 int(texture->GetTextureID().m_ID), texture->CountMipmaps())
                        .c_str());
        mip = 0;
    }
    shader->SetTextureParam(command.kernel, command.nameID, int32_t(texture->GetTextureID().m_ID), int(texture->GetDimension()), mip, false, !texture->HasRandomWrite());
}

// ClearRenderTarget is not given a device, so it is used only if the context's device is the
// engine's global one. HasGfxDevice is asked first because GetGfxDevice returns a reference and
// has no way to say that there is none.
void CommandBufferState::ClearTarget(const CmdClearRenderTarget& command)
{
    const ColorRGBAf color(command.color[0], command.color[1], command.color[2], command.color[3]);
    // With the engine's pass context the clear draws a quad where the device's clear
    // cannot keep to the viewport.
    if (ShaderPassContext* passContext = GetGlobalShaderPassContext(); passContext != nullptr && HasGfxDevice() && m_Context.device == &GetGfxDevice())
        ClearRenderTarget(command.clearFlags, color, command.depth, command.stencil, *passContext);
    else if (m_Context.device != nullptr)
        m_Context.device->Clear(command.clearFlags, color, command.depth, command.stencil);
}

// Maps a command id to its payload type and action. The type named in each case must match the
// entry for that id in kPayloadLayouts, since Run has measured and checked the payload by that
// table. Cases that need a device or the global sheet do nothing without it.
void CommandBufferState::RunCommand(int32_t id)
{
    GfxDevice* device = m_Context.device;
    ShaderPropertySheet* sheet = GlobalSheet();
    switch (id)
    {
        case kCmdDrawRenderer:
            DrawRenderer(Payload<CmdDrawRenderer>());
            break;
        case kCmdDrawMesh:
            DrawMesh(Payload<CmdDrawMesh>());
            break;
        case kCmdDrawProcedural:
            DrawProcedural(Payload<CmdDrawProcedural>());
            break;
        case kCmdDrawProceduralIndirect:
            DrawProceduralIndirect(Payload<CmdDrawProceduralIndirect>());
            break;
        case kCmdDrawMeshInstanced:
        {
            const CmdDrawMeshInstanced& command = Payload<CmdDrawMeshInstanced>();
            // The id is passed on so that SelectPasses can name the right command if the pass
            // index is invalid.
            DrawMeshInstanced(command.materialIndex, command.pass, command.propertySheetIndex, command.drawIndex, command.submesh, false, 0, 0, id);
            break;
        }
        case kCmdDrawMeshInstancedIndirect:
        {
            const CmdDrawMeshInstancedIndirect& command = Payload<CmdDrawMeshInstancedIndirect>();
            DrawMeshInstanced(command.materialIndex, command.pass, command.propertySheetIndex, command.drawIndex, command.submesh, true, command.bufferID,
                              uint32_t(command.argumentsOffset), id);
            break;
        }
        case kCmdSetComputeParams:
            // The payload has no typed value: m_ExtraBytes gives the length, and the data starts
            // right after the fixed part.
            if (ComputeShader* shader = Resolve<ComputeShader>(Payload<CmdSetComputeParams>().computeShaderID))
                shader->SetVectorParam(Payload<CmdSetComputeParams>().nameID, m_ExtraBytes,
                                       m_Buffer.GetStream().data() + m_PayloadPosition + sizeof(CmdSetComputeParams), false);
            break;
        case kCmdSetComputeTextureParam:
            SetComputeTextureParam(Payload<CmdSetComputeTextureParam>());
            break;
        case kCmdSetComputeBufferParam:
        {
            const CmdSetComputeBufferParam& command = Payload<CmdSetComputeBufferParam>();
            if (ComputeShader* shader = Resolve<ComputeShader>(command.computeShaderID))
                shader->SetBufferParam(command.kernel, command.nameID, command.bufferID, false);
            break;
        }
        case kCmdDispatchCompute:
        {
            const CmdDispatchCompute& command = Payload<CmdDispatchCompute>();
            ComputeShader* shader = Resolve<ComputeShader>(command.computeShaderID);
            if (shader == nullptr)
                break;
            // A nonzero buffer id selects the indirect form, in which the group counts come from
            // that buffer and the recorded x, y and z are not used.
            if (command.argumentsBufferID != 0)
                shader->DispatchIndirect(command.kernel, FindComputeGfxBuffer(command.argumentsBufferID), uint32_t(command.argumentsOffset), sheet);
            else
                shader->Dispatch(command.kernel, command.x, command.y, command.z, sheet);
            break;
        }
        case kCmdCopyCounterValue:
        {
            // The payload holds pointers and not ids, so both buffers must still exist when the
            // command is played.
            const CmdCopyCounterValue& command = Payload<CmdCopyCounterValue>();
            ComputeBuffer::CopyCount(static_cast<ComputeBuffer*>(command.source), static_cast<ComputeBuffer*>(command.destination),
                                     uint32_t(command.destinationOffset));
            break;
        }
        case kCmdSetRenderTarget:
            SetRenderTarget(Payload<CmdSetRenderTarget>());
            break;
        case kCmdSetRenderTargetMulti:
            SetRenderTargetMulti(Payload<CmdSetRenderTargetMulti>());
            break;
        case kCmdSetRandomWriteTarget:
            SetRandomWriteTarget(Payload<CmdSetRandomWriteTarget>());
            break;
        case kCmdSetRandomWriteTargetBuffer:
            if (device != nullptr)
            {
                const CmdSetRandomWriteTargetBuffer& command = Payload<CmdSetRandomWriteTargetBuffer>();
                ComputeBuffer* buffer = static_cast<ComputeBuffer*>(command.buffer);
                // The hidden counter goes back to 0 before binding, unless the command asks to
                // keep it. This applies only to append and counter buffers that have a device
                // buffer. A null buffer is passed on as null for the slot.
                if (buffer != nullptr && command.keepCounter == 0 && buffer->GetGfxBuffer() != nullptr &&
                    (buffer->GetType() & (kComputeBufferAppend | kComputeBufferCounter)) != 0)
                    buffer->SetCounterValue(0);
                device->SetRandomWriteTargetBuffer(command.slot, buffer != nullptr ? buffer->GetGfxBuffer() : nullptr);
            }
            break;
        case kCmdClearRandomWriteTargets:
            if (device != nullptr)
                device->ClearRandomWriteTargets();
            break;
        case kCmdSetViewport:
            if (device != nullptr)
            {
                const CmdRect& rect = Payload<CmdRect>();
                device->SetViewport(RectInt{rect.x, rect.y, rect.width, rect.height});
            }
            break;
        case kCmdEnableScissorRect:
            if (device != nullptr)
            {
                const CmdRect& rect = Payload<CmdRect>();
                device->SetScissorRect(RectInt{rect.x, rect.y, rect.width, rect.height});
            }
            // Marks the scissor as changed, so that Run puts back the earlier rectangle or the
            // disabled state.
            m_ScissorTouched = true;
            break;
        case kCmdDisableScissorRect:
            if (device != nullptr)
                device->DisableScissor();
            m_ScissorTouched = true;
            break;
        case kCmdClearRenderTarget:
            ClearTarget(Payload<CmdClearRenderTarget>());
            break;
        case kCmdGetTemporaryRT:
            GetTemporaryRT(Payload<CmdGetTemporaryRT>());
            break;
        case kCmdReleaseTemporaryRT:
            ReleaseTemporaryRT(Payload<CmdNameID>().nameID);
            break;
        case kCmdSetGlobalFloat:
            if (sheet != nullptr)
                sheet->SetFloat(Payload<CmdSetGlobalFloat>().nameID, Payload<CmdSetGlobalFloat>().value);
            break;
        case kCmdSetGlobalVector:
        {
            const CmdSetGlobalVector& command = Payload<CmdSetGlobalVector>();
            const uint32_t name = uint32_t(command.nameID);
            // The top two bits of a name tell built-in vectors from sheet properties, and the low
            // 30 bits are then the index. The name -1 is excluded first: as 0xFFFFFFFF it has both
            // top bits set and could be mistaken for a tagged name.
            if (command.nameID != -1 && (name & 0xC0000000u) == FastPropertyName::kBuiltinVectorBits)
            {
                const uint32_t index = name & 0x3FFFFFFFu;
                // Keeps the copy inside the built-in array; a larger index is dropped and does not
                // fall through to the sheet.
                if (device != nullptr && index < uint32_t(kBuiltinVectorCount))
                {
                    BuiltinShaderParams& params = device->GetBuiltinParams();
                    std::memcpy(params.vectors[index], command.value, sizeof(command.value));
                    // Set along with the data, since the write goes straight into the parameter
                    // block and the flag is what records that it differs.
                    params.changed = true;
                }
            }
            else if (sheet != nullptr)
            {
                sheet->SetVector(command.nameID, Vector4f(command.value[0], command.value[1], command.value[2], command.value[3]));
            }
            break;
        }
        case kCmdSetGlobalMatrix:
        {
            const CmdSetGlobalMatrix& command = Payload<CmdSetGlobalMatrix>();
            const uint32_t name = uint32_t(command.nameID);
            if (command.nameID != -1 && (name & 0xC0000000u) == FastPropertyName::kBuiltinMatrixBits)
            {
                // Follows the vector case, with the index limited to the camera matrices at the
                // start of the array.
                const uint32_t index = name & 0x3FFFFFFFu;
                if (device != nullptr && index < uint32_t(kBuiltinCameraMatrixCount))
                {
                    BuiltinShaderParams& params = device->GetBuiltinParams();
                    std::memcpy(params.matrices[index].GetPtr(), command.value, sizeof(command.value));
                    params.changed = true;
                }
            }
            else if (sheet != nullptr)
            {
                sheet->SetMatrix(command.nameID, command.value);
            }
            break;
        }
        case kCmdSetGlobalTexture:
            SetGlobalTexture(Payload<CmdSetGlobalTexture>());
            break;
        case kCmdCopyTexture:
            CopyTextureCommand(Payload<CmdCopyTexture>());
            break;
        case kCmdConvertTexture:
        {
            const CmdConvertTexture& command = Payload<CmdConvertTexture>();
            // Works from the two table entries alone: this command has no identifiers, so a
            // temporary or the camera target cannot be named here.
            ConvertTexture(TextureAt(command.sourceIndex), command.sourceElement, TextureAt(command.destinationIndex), command.destinationElement);
            break;
        }
        case kCmdBlit:
            BlitCommand(Payload<CmdBlit>());
            break;
        case kCmdRequestAsyncReadbackBuffer:
        {
            const CmdRequestAsyncReadbackBuffer& command = Payload<CmdRequestAsyncReadbackBuffer>();
            AsyncReadbackManager* manager = GetAsyncReadbackManager();
            // Without a manager the request handle is 0, and the callback is still attached to
            // that handle.
            const AsyncReadbackHandle request =
                manager != nullptr ? manager->Request(static_cast<ComputeBuffer*>(command.computeBuffer), uint32_t(command.size), uint32_t(command.offset)) : 0;
            AttachAsyncReadbackCallback(request, command.callback);
            break;
        }
        case kCmdRequestAsyncReadbackTexture:
        {
            const CmdRequestAsyncReadbackTexture& command = Payload<CmdRequestAsyncReadbackTexture>();
            AsyncReadbackManager* manager = GetAsyncReadbackManager();
            const AsyncReadbackHandle request =
                manager != nullptr ? manager->Request(static_cast<Texture*>(command.texture), command.mip, command.x, command.width, command.y, command.height,
                                                      command.z, command.depth, TextureFormat(command.textureFormat))
                                   : 0;
            AttachAsyncReadbackCallback(request, command.callback);
            break;
        }
        case kCmdSetGlobalBuffer:
            if (sheet != nullptr)
                sheet->SetBuffer(Payload<CmdSetGlobalBuffer>().nameID, uint32_t(Payload<CmdSetGlobalBuffer>().bufferID));
            break;
        case kCmdSetGlobalFloatArray:
            // The three array commands share a payload type and differ only in kind and in floats
            // per value.
            SetGlobalArray(0, 1);
            break;
        case kCmdSetGlobalVectorArray:
            SetGlobalArray(1, 4);
            break;
        case kCmdSetGlobalMatrixArray:
            SetGlobalArray(2, 16);
            break;
        case kCmdSetShaderKeyword:
        {
            const CmdSetShaderKeyword& command = Payload<CmdSetShaderKeyword>();
            // Keyword indices outside the set are ignored rather than written past it.
            if (m_Context.global == nullptr || command.keyword < 0 || command.keyword >= kKeywordCount)
                break;
            // The change goes into the global set and Run does not undo it, so it also holds after
            // this buffer has finished. Draws in between restore the set as they found it, with
            // this change included.
            if (command.enable != 0)
                m_Context.global->keywords.Enable(command.keyword);
            else
                m_Context.global->keywords.Disable(command.keyword);
            break;
        }
        case kCmdSetViewProjectionMatrices:
            if (device != nullptr)
            {
                const CmdSetViewProjectionMatrices& command = Payload<CmdSetViewProjectionMatrices>();
                Matrix4x4f projection, view;
                std::memcpy(projection.GetPtr(), command.projection, sizeof(command.projection));
                std::memcpy(view.GetPtr(), command.view, sizeof(command.view));
                // Each matrix is replaced only if its flag is set. When only a view is given, the
                // device keeps its projection.
                if (command.hasProjection != 0)
                {
                    device->SetProjectionMatrix(projection);
                    // Without a view the device recomputes its view-projection from the view it has.
                    device->SetViewMatrix(command.hasView != 0 ? view : Matrix4x4f(device->GetViewMatrix()));
                }
                else if (command.hasView != 0)
                {
                    device->SetViewMatrix(view);
                }
            }
            break;
        case kCmdSetGlobalDepthBias:
            if (device != nullptr)
                device->SetGlobalDepthBias(Payload<CmdSetGlobalDepthBias>().bias, Payload<CmdSetGlobalDepthBias>().slopeBias);
            break;
        case kCmdSetShadowSamplingMode:
            SetShadowSamplingMode(Payload<CmdSetShadowSamplingMode>());
            break;
        case kCmdIssuePluginEvent:
            if (device != nullptr)
            {
                const CmdIssuePluginEvent& command = Payload<CmdIssuePluginEvent>();
                // The plugin's own function travels in the data argument, and CallPluginEvent
                // calls it with the event id.
                device->IssuePluginEventWithCallback(&CallPluginEvent, command.eventID, reinterpret_cast<void*>(command.callback));
            }
            break;
        case kCmdGenerateMips:
            if (RenderTexture* texture = Resolve<RenderTexture>(Payload<CmdGenerateMips>().renderTextureID))
                texture->GenerateMips();
            break;
        case kCmdResolveAntiAliasedSurface:
        {
            const CmdResolveAntiAliasedSurface& command = Payload<CmdResolveAntiAliasedSurface>();
            RenderTexture* texture = Resolve<RenderTexture>(command.renderTextureID);
            if (texture == nullptr)
                break;
            // With a target that has a color surface the texture is resolved into it; with no
            // target it is resolved in place. A target without a color surface makes the command
            // do nothing.
            RenderTexture* target = Resolve<RenderTexture>(command.targetID);
            if (target != nullptr && target->GetColorSurface() != nullptr)
                texture->ResolveInto(*target);
            else if (target == nullptr)
                texture->ResolveAntiAliasedSurface();
            break;
        }
        case kCmdIssuePluginEventAndData:
            if (device != nullptr)
            {
                const CmdIssuePluginEventAndData& command = Payload<CmdIssuePluginEventAndData>();
                // This callback already takes an id and a data pointer, so it goes to the device
                // directly, without the CallPluginEvent adapter.
                device->IssuePluginEventWithCallback(command.callback, command.eventID, command.data);
            }
            break;
        case kCmdSetInvertCulling:
            if (device != nullptr)
                device->SetUserFlipWinding(Payload<CmdSetInvertCulling>().invert != 0);
            break;
        case kCmdIssuePluginCustomBlit:
            if (device != nullptr)
                IssuePluginCustomBlit(*device, Payload<CmdIssuePluginCustomBlit>());
            break;
        case kCmdIssuePluginCustomTextureUpdate:
            if (device != nullptr)
                device->IssuePluginCustomTextureUpdate(MakePluginTextureUpdate(Payload<CmdIssuePluginCustomTextureUpdate>()));
            break;
        default:
            // Reserved commands (38, 39) and fences (40, 41) do nothing on this program's
            // devices. Texture copies, conversions and blits and the readback requests are
            // read and skipped until the texture copy, image-filter and readback layers
            // run them.
            break;
    }
}
}  // namespace

// Accepts two ranges of ids and one single id: the compute commands from setting parameters to
// copying a counter, texture copies, and the span from plugin events to waiting on a fence.
// Because the test relies on enum order, a new id placed inside a range counts as suitable. Run
// uses the answer only for a message.
bool IsCommandSuitableForAsyncCompute(int32_t commandID)
{
    return (commandID >= kCmdSetComputeParams && commandID <= kCmdCopyCounterValue) || commandID == kCmdCopyTexture ||
           (commandID >= kCmdIssuePluginEvent && commandID <= kCmdWaitOnGPUFence);
}

void ExecuteCommandBuffer(const RenderingCommandBuffer& buffer, CommandBufferExecutionContext& context)
{
    // The state lives for this one call, so each execution resolves the ids afresh and sees
    // objects that were created or destroyed since the last one. Run reports errors by logging and
    // returning, so Cleanup is reached after a broken stream too.
    CommandBufferState state(buffer, context);
    state.Prepare();
    state.Run();
    state.Cleanup();
}
