#include "Runtime/Graphics/CommandBuffer/CommandBufferExecution.h"

#include <algorithm>
#include <cstring>

#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/CommandBuffer/CommandBufferCommands.h"
#include "Runtime/Graphics/CommandBuffer/RenderingCommandBuffer.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Utilities/Word.h"

namespace
{
// Arrays set from command buffers are capped like every property array.
constexpr int32_t kMaxGlobalArrayLength = 1023;
constexpr int kKeywordCount = 256;

struct PayloadLayout
{
    uint32_t size;
    bool pointerAligned;
};

template<typename T>
constexpr PayloadLayout LayoutOf()
{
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

const char* const kDrawCommandNames[6] = {"DrawRenderer", "DrawMesh", "DrawProcedural", "DrawProceduralIndirect", "DrawMeshInstanced",
                                          "DrawMeshInstancedIndirect"};

size_t AlignUp(size_t value, size_t alignment) { return (value + alignment - 1) & ~(alignment - 1); }

void LogErrorOnce(const core::string& text, int32_t instanceID = 0) { LogMessageOnce(text.c_str(), kLogModeError, instanceID); }

void CallPluginEvent(int eventID, void* data)
{
    CmdPluginEventFunction callback = reinterpret_cast<CmdPluginEventFunction>(data);
    if (callback != nullptr)
        callback(eventID);
}

// One execution: the resolved tables and the render nodes of the draw records.
class CommandBufferState
{
public:
    CommandBufferState(const RenderingCommandBuffer& buffer, CommandBufferExecutionContext& context) : m_Buffer(buffer), m_Context(context) {}

    void Prepare();
    void Run();

private:
    template<typename T>
    const T& Payload() const
    {
        return *reinterpret_cast<const T*>(m_Buffer.GetStream().data() + m_PayloadPosition);
    }
    // The material id of a table index, or 0 outside the table.
    int32_t MaterialAt(int32_t index) const
    {
        const std::vector<int32_t>& materials = m_Buffer.GetMaterials();
        return index >= 0 && size_t(index) < materials.size() ? materials[size_t(index)] : 0;
    }
    int NodeOf(int32_t drawIndex) const { return drawIndex >= 0 && size_t(drawIndex) < m_Nodes.size() ? m_Nodes[size_t(drawIndex)] : -1; }

    void RunCommand(int32_t id);
    void DrawRenderer(const CmdDrawRenderer& command);
    void SetGlobalArray(int kind, int floatsPerValue);

    const RenderingCommandBuffer& m_Buffer;
    CommandBufferExecutionContext& m_Context;
    std::vector<int> m_Nodes;
    size_t m_PayloadPosition = 0;
    size_t m_ExtraBytes = 0;
    bool m_ScissorTouched = false;
};

void CommandBufferState::Prepare()
{
    const std::vector<CommandBufferDrawRecord>& records = m_Buffer.GetDrawRecords();
    m_Nodes.assign(records.size(), -1);
    if (m_Context.nodes == nullptr || m_Context.materials == nullptr)
        return;
    CommandBufferMaterials& materials = *m_Context.materials;
    CommandBufferRenderNodes& nodes = *m_Context.nodes;
    for (size_t i = 0; i < records.size(); ++i)
    {
        const CommandBufferDrawRecord& record = records[i];
        const int32_t materialID = MaterialAt(record.materialIndex);
        const bool material = materialID != 0 && materials.GetPassCount(materialID) >= 0;
        if (!material)
            continue;
        if (nodes.HasRenderer(record.rendererInstanceID))
        {
            m_Nodes[i] = nodes.AddRendererNode(record.rendererInstanceID, materialID);
        }
        else if (nodes.HasMesh(record.meshInstanceID))
        {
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
    if (device != nullptr)
    {
        device->GetGlobalDepthBias(savedBias, savedSlopeBias);
        savedScissor = device->IsScissorEnabled();
        savedScissorRect = device->GetScissorRect();
        savedView = device->GetViewMatrix();
        savedWorld = device->GetWorldMatrix();
        savedProjection = device->GetProjectionMatrix();
    }
    const uint8_t savedExecuting = global != nullptr ? global->executing : 0;
    if (global != nullptr)
        global->executing = 1;

    const int32_t queue = m_Buffer.GetQueueType();
    size_t position = 0;
    int32_t previous = -1;
    while (position < stream.size())
    {
        position = AlignUp(position, 4);
        if (position + sizeof(int32_t) > stream.size())
            break;
        int32_t id = 0;
        std::memcpy(&id, stream.data() + position, sizeof(id));
        if (id < 0 || id >= kCommandBufferCommandCount)
        {
            LogErrorOnce(FormatString("Unknown RenderingCommandBuffer command: %d (previous command: %d) in %s", id, previous, m_Buffer.GetName().c_str()));
            break;
        }
        const PayloadLayout layout = kPayloadLayouts[id];
        m_PayloadPosition = AlignUp(position + sizeof(int32_t), layout.pointerAligned ? 8 : 4);
        size_t end = m_PayloadPosition + layout.size;
        // The values that follow the variable-length records.
        m_ExtraBytes = 0;
        if (end <= stream.size())
        {
            if (id == kCmdSetComputeParams)
                m_ExtraBytes = size_t(std::max(Payload<CmdSetComputeParams>().byteCount, 0));
            else if (id >= kCmdSetGlobalFloatArray && id <= kCmdSetGlobalMatrixArray)
            {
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
        RunCommand(id);
        if (queue != kCommandBufferGraphicsQueue && !IsCommandSuitableForAsyncCompute(id))
            LogErrorOnce(FormatString("Command buffer %s contains at least one command (command type: %d) that is not suitable to be executed in async "
                                      "compute: (previous command: %d)",
                                      m_Buffer.GetName().c_str(), id, previous));
        previous = id;
        position = end;
    }

    if (global != nullptr)
        global->executing = savedExecuting;
    if (device != nullptr)
    {
        device->SetGlobalDepthBias(savedBias, savedSlopeBias);
        if (m_ScissorTouched)
        {
            if (savedScissor)
                device->SetScissorRect(savedScissorRect);
            else
                device->DisableScissor();
        }
        device->SetProjectionMatrix(savedProjection);
        device->SetViewMatrix(savedView);
        device->SetWorldMatrix(savedWorld);
    }
}

void CommandBufferState::DrawRenderer(const CmdDrawRenderer& command)
{
    const int node = NodeOf(command.drawIndex);
    const int32_t materialID = MaterialAt(command.materialIndex);
    if (node < 0 || materialID == 0 || m_Context.materials == nullptr || m_Context.nodes == nullptr)
        return;
    CommandBufferMaterials& materials = *m_Context.materials;
    const int passCount = materials.GetPassCount(materialID);
    if (passCount < 0)
        return;
    int first = 0, last = passCount;
    if (command.pass != -1)
    {
        if (command.pass < 0 || command.pass >= passCount)
        {
            LogErrorOnce(FormatString("RenderingCommandBuffer: invalid pass index %i in %s", int(command.pass), kDrawCommandNames[kCmdDrawRenderer]));
            return;
        }
        first = command.pass;
        last = command.pass + 1;
    }
    CommandBufferGlobalState fallback;
    CommandBufferGlobalState& global = m_Context.global != nullptr ? *m_Context.global : fallback;
    const ShaderKeywordSet savedKeywords = global.keywords;
    const ShaderKeywordSet materialKeywords = materials.GetKeywords(materialID);
    for (int word = 0; word < 4; ++word)
        global.keywords.words[word] |= materialKeywords.words[word];
    for (int pass = first; pass < last; ++pass)
    {
        const int channels = materials.ApplyPass(materialID, pass, global);
        if (channels == -1)
            continue;
        m_Context.nodes->DrawNode(node, channels, command.submesh);
    }
    global.keywords = savedKeywords;
}

void CommandBufferState::SetGlobalArray(int kind, int floatsPerValue)
{
    const CmdSetGlobalArray& command = Payload<CmdSetGlobalArray>();
    ShaderPropertySheet* sheet = m_Context.global != nullptr ? m_Context.global->properties : nullptr;
    if (sheet == nullptr || command.count <= 0)
        return;
    (void)floatsPerValue;
    const uint8_t* values = m_Buffer.GetStream().data() + m_PayloadPosition + sizeof(CmdSetGlobalArray);
    sheet->SetArray(command.nameID, kind, values, std::min(command.count, kMaxGlobalArrayLength));
}

void CommandBufferState::RunCommand(int32_t id)
{
    GfxDevice* device = m_Context.device;
    ShaderPropertySheet* sheet = m_Context.global != nullptr ? m_Context.global->properties : nullptr;
    switch (id)
    {
        case kCmdDrawRenderer:
            DrawRenderer(Payload<CmdDrawRenderer>());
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
            m_ScissorTouched = true;
            break;
        case kCmdDisableScissorRect:
            if (device != nullptr)
                device->DisableScissor();
            m_ScissorTouched = true;
            break;
        case kCmdClearRenderTarget:
            if (device != nullptr)
            {
                const CmdClearRenderTarget& command = Payload<CmdClearRenderTarget>();
                device->Clear(command.clearFlags, ColorRGBAf(command.color[0], command.color[1], command.color[2], command.color[3]), command.depth,
                              command.stencil);
            }
            break;
        case kCmdSetGlobalFloat:
            if (sheet != nullptr)
                sheet->SetFloat(Payload<CmdSetGlobalFloat>().nameID, Payload<CmdSetGlobalFloat>().value);
            break;
        case kCmdSetGlobalVector:
        {
            const CmdSetGlobalVector& command = Payload<CmdSetGlobalVector>();
            const uint32_t name = uint32_t(command.nameID);
            if (command.nameID != -1 && (name & 0xC0000000u) == FastPropertyName::kBuiltinVectorBits)
            {
                const uint32_t index = name & 0x3FFFFFFFu;
                if (device != nullptr && index < uint32_t(kBuiltinVectorCount))
                {
                    BuiltinShaderParams& params = device->GetBuiltinParams();
                    std::memcpy(params.vectors[index], command.value, sizeof(command.value));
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
        case kCmdSetGlobalBuffer:
            if (sheet != nullptr)
                sheet->SetBuffer(Payload<CmdSetGlobalBuffer>().nameID, uint32_t(Payload<CmdSetGlobalBuffer>().bufferID));
            break;
        case kCmdSetGlobalFloatArray:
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
        case kCmdIssuePluginEvent:
            if (device != nullptr)
            {
                const CmdIssuePluginEvent& command = Payload<CmdIssuePluginEvent>();
                device->IssuePluginEventWithCallback(&CallPluginEvent, command.eventID, reinterpret_cast<void*>(command.callback));
            }
            break;
        case kCmdIssuePluginEventAndData:
            if (device != nullptr)
            {
                const CmdIssuePluginEventAndData& command = Payload<CmdIssuePluginEventAndData>();
                device->IssuePluginEventWithCallback(command.callback, command.eventID, command.data);
            }
            break;
        case kCmdSetInvertCulling:
            if (device != nullptr)
                device->SetUserFlipWinding(Payload<CmdSetInvertCulling>().invert != 0);
            break;
        default:
            // Reserved commands (38, 39) and fences (40, 41) do nothing on this program's
            // devices; the commands of the texture, compute, render-target and readback
            // layers are read and skipped until those layers run them.
            break;
    }
}
}  // namespace

bool IsCommandSuitableForAsyncCompute(int32_t commandID)
{
    return (commandID >= kCmdSetComputeParams && commandID <= kCmdCopyCounterValue) || commandID == kCmdCopyTexture ||
           (commandID >= kCmdIssuePluginEvent && commandID <= kCmdWaitOnGPUFence);
}

void ExecuteCommandBuffer(const RenderingCommandBuffer& buffer, CommandBufferExecutionContext& context)
{
    CommandBufferState state(buffer, context);
    state.Prepare();
    state.Run();
}
