/*
 * Defines the binary layout of the command stream: an id tells the reader which record to expect,
 * and the record's size tells it where the next part begins. Since ids and layouts are the whole
 * format, changing a value, a field's type or the order of fields changes the format for writer
 * and reader alike. Most fields are 32-bit, with 16-bit pairs and single bytes grouped so that
 * little padding arises. Raw pointers mean that a stream is valid only inside the process that
 * recorded it, and they keep nothing alive: what they point to must still exist when the command
 * runs.
 */
#pragma once
// The commands of a rendering command buffer: their ids and payload records, fields in
// stream order. The executor reads exactly these records and the recorder writes them,
// so both sides share one definition. Records that hold native pointers are 8-byte
// aligned (the stream places them at an 8-byte boundary after the id).

#include <cstdint>

// The values are written out because they are stored in the stream; inserting a command in the
// middle would give new meanings to the ids after it.
enum CommandBufferCommandID : int32_t
{
    kCmdDrawRenderer = 0,
    kCmdDrawMesh = 1,
    kCmdDrawProcedural = 2,
    kCmdDrawProceduralIndirect = 3,
    kCmdDrawMeshInstanced = 4,
    kCmdDrawMeshInstancedIndirect = 5,
    kCmdSetComputeParams = 6,
    kCmdSetComputeTextureParam = 7,
    kCmdSetComputeBufferParam = 8,
    kCmdDispatchCompute = 9,
    kCmdCopyCounterValue = 10,
    kCmdSetRenderTarget = 11,
    kCmdSetRenderTargetMulti = 12,
    kCmdSetRandomWriteTarget = 13,
    kCmdSetRandomWriteTargetBuffer = 14,
    kCmdClearRandomWriteTargets = 15,
    kCmdSetViewport = 16,
    kCmdEnableScissorRect = 17,
    kCmdDisableScissorRect = 18,
    kCmdCopyTexture = 19,
    kCmdConvertTexture = 20,
    kCmdBlit = 21,
    kCmdClearRenderTarget = 22,
    kCmdGetTemporaryRT = 23,
    kCmdReleaseTemporaryRT = 24,
    kCmdSetGlobalFloat = 25,
    kCmdSetGlobalVector = 26,
    kCmdSetGlobalMatrix = 27,
    kCmdSetGlobalTexture = 28,
    kCmdSetGlobalBuffer = 29,
    kCmdSetGlobalFloatArray = 30,
    kCmdSetGlobalVectorArray = 31,
    kCmdSetGlobalMatrixArray = 32,
    kCmdSetShaderKeyword = 33,
    kCmdSetViewProjectionMatrices = 34,
    kCmdSetGlobalDepthBias = 35,
    kCmdSetShadowSamplingMode = 36,
    kCmdIssuePluginEvent = 37,
    // Ids 38 and 39 hold their places so that the fences keep 40 and 41.
    kCmdReserved38 = 38,
    kCmdReserved39 = 39,
    kCmdCreateGPUFence = 40,
    kCmdWaitOnGPUFence = 41,
    kCmdGenerateMips = 42,
    kCmdResolveAntiAliasedSurface = 43,
    kCmdIssuePluginEventAndData = 44,
    kCmdIssuePluginCustomBlit = 45,
    kCmdIssuePluginCustomTextureUpdate = 46,
    kCmdSetInvertCulling = 47,
    kCmdRequestAsyncReadbackBuffer = 48,
    kCmdRequestAsyncReadbackTexture = 49,
    // One more than the last id, so a valid id is at least 0 and below this. It has to grow with
    // each command added at the end.
    kCommandBufferCommandCount = 50,
};

// A render-target identifier: built-in type (1 the current target, 2..19 the rendering
// camera's built-in textures, other values a temporary found by name) and a name id.
struct CmdTargetIdentifier
{
    int32_t type;
    int32_t nameID;
};

struct CmdDrawRenderer
{
    int32_t materialIndex;
    // The two 16-bit fields fill one 32-bit slot, which keeps drawIndex aligned without padding.
    // Values above 32767 do not fit.
    int16_t submesh;
    int16_t pass;
    int32_t drawIndex;
};
struct CmdDrawMesh
{
    float matrix[16];
    int32_t materialIndex;
    int16_t submesh;
    int16_t pass;
    int32_t propertySheetIndex;
    int32_t drawIndex;
};
struct CmdDrawProcedural
{
    float matrix[16];
    int32_t materialIndex;
    // A full 32 bits here, and there is no submesh. It sits at offset 68, where CmdDrawMesh has
    // its submesh, so the two records cannot be read through one another.
    int32_t pass;
    int32_t topology;
    int32_t vertexCount;
    int32_t instanceCount;
    int32_t propertySheetIndex;
};
struct CmdDrawProceduralIndirect
{
    float matrix[16];
    int32_t materialIndex;
    int32_t pass;
    int32_t topology;
    int32_t bufferID;
    int32_t argumentsOffset;
    int32_t propertySheetIndex;
};
struct CmdDrawMeshInstanced
{
    int32_t materialIndex;
    int16_t submesh;
    int16_t pass;
    int32_t propertySheetIndex;
    int32_t drawIndex;
};
struct CmdDrawMeshInstancedIndirect
{
    int32_t materialIndex;
    int16_t submesh;
    int16_t pass;
    int32_t bufferID;
    int32_t argumentsOffset;
    int32_t propertySheetIndex;
    int32_t drawIndex;
};
// Followed by byteCount bytes of values.
struct CmdSetComputeParams
{
    int32_t computeShaderID;
    int32_t nameID;
    // Counted in bytes, unlike the count of CmdSetGlobalArray: three floats give 12. The reader
    // must step over this many bytes to reach what follows.
    int32_t byteCount;
};
struct CmdSetComputeTextureParam
{
    int32_t computeShaderID;
    int32_t kernel;
    int32_t nameID;
    int32_t textureIndex;
    CmdTargetIdentifier target;
    int32_t mip;
};
struct CmdSetComputeBufferParam
{
    int32_t computeShaderID;
    int32_t kernel;
    int32_t nameID;
    int32_t bufferID;
};
struct CmdDispatchCompute
{
    int32_t computeShaderID;
    int32_t kernel;
    int32_t x, y, z;
    int32_t argumentsBufferID;
    int32_t argumentsOffset;
};
struct CmdCopyCounterValue
{
    void* source;
    void* destination;
    // With 8-byte pointers this ends at byte 20 and the record is padded to 24; the padding is
    // part of sizeof.
    int32_t destinationOffset;
};
struct CmdSetRenderTarget
{
    int32_t renderTextureIndex;
    CmdTargetIdentifier target;
    int32_t mip;
    int32_t cubeFace;
    int32_t depthSlice;
    uint8_t colorLoadAction;
    uint8_t colorStoreAction;
    uint8_t depthLoadAction;
    uint8_t depthStoreAction;
};
// Colour target i is spread over colorIndices[i], colorTypes[i] and colorNameIDs[i], with its
// actions in colorLoadActions[i] and colorStoreActions[i]. The type and name arrays hold the two
// halves of a CmdTargetIdentifier. There is room for eight targets, so colorCount must stay within
// 0 to 8.
struct CmdSetRenderTargetMulti
{
    int32_t colorCount;
    int32_t colorIndices[8];
    int32_t colorTypes[8];
    int32_t colorNameIDs[8];
    int32_t depthIndex;
    CmdTargetIdentifier depth;
    int32_t mip;
    int32_t cubeFace;
    int32_t depthSlice;
    uint8_t colorLoadActions[8];
    uint8_t colorStoreActions[8];
    uint8_t depthLoadAction;
    uint8_t depthStoreAction;
};
struct CmdSetRandomWriteTarget
{
    int32_t slot;
    int32_t renderTextureIndex;
    CmdTargetIdentifier target;
};
struct CmdSetRandomWriteTargetBuffer
{
    int32_t slot;
    // Followed by three bytes of padding, so that the pointer starts at offset 8.
    uint8_t keepCounter;
    void* buffer;
};
struct CmdRect
{
    int32_t x, y, width, height;
};
struct CmdCopyTexture
{
    int32_t sourceIndex;
    CmdTargetIdentifier source;
    int32_t sourceElement, sourceMip, sourceX, sourceY, width, height;
    int32_t destinationIndex;
    CmdTargetIdentifier destination;
    int32_t destinationElement, destinationMip, destinationX, destinationY;
    int32_t mode;
};
struct CmdConvertTexture
{
    int32_t sourceIndex, sourceElement, destinationIndex, destinationElement;
};
struct CmdBlit
{
    int32_t sourceIndex;
    CmdTargetIdentifier source;
    int32_t destinationIndex;
    CmdTargetIdentifier destination;
    int32_t materialIndex;
    int16_t pass;
    // Makes the 16-bit pair complete, so scale begins at offset 32 with no hidden gap.
    int16_t spare;
    float scale[2];
    float offset[2];
};
struct CmdClearRenderTarget
{
    float color[4];
    uint32_t clearFlags;
    float depth;
    uint32_t stencil;
};
struct CmdGetTemporaryRT
{
    int32_t nameID;
    int32_t width, height, antiAliasing, volumeDepth, colorFormat, depthFormat, dimension, shadowSamplingMode;
    int32_t vrUsage;
    uint32_t flags;
    uint32_t memoryless;
    int32_t filterMode;
    // The last byte of data, at offset 52; alignment rounds the record up to 56 bytes.
    uint8_t followStereo;
};
struct CmdNameID
{
    int32_t nameID;
};
struct CmdSetGlobalFloat
{
    int32_t nameID;
    float value;
};
struct CmdSetGlobalVector
{
    int32_t nameID;
    float value[4];
};
struct CmdSetGlobalMatrix
{
    int32_t nameID;
    float value[16];
};
struct CmdSetGlobalTexture
{
    int32_t nameID;
    int32_t textureIndex;
    CmdTargetIdentifier target;
};
struct CmdSetGlobalBuffer
{
    int32_t nameID;
    int32_t bufferID;
};
// Followed by count values of 1, 4 or 16 floats.
struct CmdSetGlobalArray
{
    int32_t nameID;
    // Counts values, not floats or bytes: three vectors are 3 x 4 floats, or 48 bytes, and three
    // matrices 192. The width of a value comes from the command id, as the record does not store
    // it.
    int32_t count;
};
struct CmdSetShaderKeyword
{
    int32_t keyword;
    uint8_t enable;
};
struct CmdSetViewProjectionMatrices
{
    float projection[16];
    float view[16];
    // The two flags tell which matrices carry data. Both matrices take up their 64 bytes either
    // way, so the record's size does not depend on the flags.
    uint8_t hasProjection;
    uint8_t hasView;
};
struct CmdSetGlobalDepthBias
{
    float bias;
    float slopeBias;
};
struct CmdSetShadowSamplingMode
{
    int32_t renderTextureIndex;
    CmdTargetIdentifier target;
    int32_t mode;
};
typedef void (*CmdPluginEventFunction)(int eventID);
struct CmdIssuePluginEvent
{
    CmdPluginEventFunction callback;
    int32_t eventID;
};
struct CmdPointerValue
{
    void* value;
};
struct CmdGPUFence
{
    void* fence;
    int32_t stage;
};
struct CmdGenerateMips
{
    int32_t renderTextureID;
};
struct CmdResolveAntiAliasedSurface
{
    int32_t renderTextureID;
    int32_t targetID;
};
struct CmdIssuePluginEventAndData
{
    void (*callback)(int eventID, void* data);
    int32_t eventID;
    // Starts at offset 16 with 8-byte pointers, because four bytes of padding follow eventID.
    void* data;
};
struct CmdIssuePluginCustomBlit
{
    // Stored untyped, so the compiler cannot check the signature; whoever calls it must cast it to
    // exactly the type the plugin's function has.
    void* callback;
    uint32_t command;
    int32_t sourceType, sourceNameID, sourceInstanceID;
    int32_t destinationType, destinationNameID, destinationInstanceID;
    uint32_t argument1, argument2;
};
struct CmdIssuePluginCustomTextureUpdate
{
    void* callback;
    uint32_t textureID;
    uint32_t userValue;
    uint8_t layoutFlag;
};
struct CmdSetInvertCulling
{
    uint8_t invert;
};
struct CmdRequestAsyncReadbackBuffer
{
    void* computeBuffer;
    int32_t size;
    int32_t offset;
    // Two 32-bit fields fill the 8 bytes between the pointers, so this record has no padding.
    void* callback;
};
struct CmdRequestAsyncReadbackTexture
{
    void* texture;
    // Nine 32-bit fields end at offset 44, so with 8-byte pointers the callback moves to 48 and
    // the record takes 56 bytes.
    int32_t mip, x, y, z, width, height, depth, textureFormat;
    void* callback;
};
