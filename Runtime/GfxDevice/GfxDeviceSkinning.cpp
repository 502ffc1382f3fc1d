// Skinning and blend shapes through the built-in compute shaders, and the upload of
// job-written bone matrices.

#include <algorithm>
#include <memory>
#include <mutex>

#include "Runtime/GfxDevice/GeometryJobs.h"
#include "Runtime/GfxDevice/GfxBuffer.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceServices.h"

namespace
{
// A built-in compute shader, loaded once with the ids of the names it reads. A failed
// load is not retried: the operations then do nothing.
template<int NameCount>
struct BuiltinComputeShader
{
    // A once_flag cannot be set back, so loading again takes a new object;
    // ResetSkinningComputeShaders replaces the whole struct for this reason.
    std::once_flag loaded;
    void* shader = nullptr;
    int names[NameCount] = {};

    bool Load(const char* file, const char* const (&nameTexts)[NameCount])
    {
        // The early return for an absent service also uses up the flag. Services installed after
        // the first call are therefore not noticed until the object is replaced, and Load keeps
        // returning false.
        std::call_once(loaded, [&]() {
            GfxDeviceServices& services = GetGfxDeviceServices();
            if (services.loadBuiltinComputeShader == nullptr || services.setComputeValue == nullptr || services.setComputeBuffer == nullptr ||
                services.dispatchCompute == nullptr)
                return;
            shader = services.loadBuiltinComputeShader(file);
            for (int i = 0; i < NameCount; ++i)
                names[i] = services.getPropertyNameID(nameTexts[i]);
        });
        return shader != nullptr;
    }
};

// The enumerators index both kSkinningNames and the ids that Load fills in the same order, so the
// two lists must change together: kBones is 0 and selects "g_mBones", kSkinVertexCount is 4 and
// selects "g_VertCount".
enum SkinningName
{
    kBones,
    kSourceVertices,
    kSourceSkin,
    kVerticesOut,
    kSkinVertexCount,
};
constexpr const char* const kSkinningNames[5] = {"g_mBones", "g_SourceVBO", "g_SourceSkin", "g_MeshVertsOut", "g_VertCount"};

// Same pairing with kBlendShapeNames: kBlendWeight is 4 and selects "g_Weight".
enum BlendShapeName
{
    kBlendVertices,
    kBlendShapeVertices,
    kBlendFirstVertex,
    kBlendVertexCount,
    kBlendWeight,
};
constexpr const char* const kBlendShapeNames[5] = {"inOutMeshVertices", "inBlendShapeVertices", "g_FirstVert", "g_VertCount", "g_Weight"};

// Held by pointer because a struct with a once_flag cannot be assigned over. Each shader has its
// own object, so a failed load of one leaves the other usable.
std::unique_ptr<BuiltinComputeShader<5>> s_Skinning = std::make_unique<BuiltinComputeShader<5>>();
std::unique_ptr<BuiltinComputeShader<5>> s_BlendShapes = std::make_unique<BuiltinComputeShader<5>>();
}

// The next operation loads its shader and looks up its name ids again through the services
// installed by then. The old objects die here, so no skinning or blend shape call may be running
// meanwhile.
void ResetSkinningComputeShaders()
{
    s_Skinning = std::make_unique<BuiltinComputeShader<5>>();
    s_BlendShapes = std::make_unique<BuiltinComputeShader<5>>();
}

void ReleaseSkinPoseJobData(SkinPoseJobData* data)
{
    // fetch_sub returns the count before the subtraction, so 1 means this caller held the last
    // reference. Acquire-release ordering makes the other holders' writes visible before the
    // record is destroyed.
    if (data == nullptr || data->references.fetch_sub(1, std::memory_order_acq_rel) != 1)
        return;
    // A destroy callback takes over freeing the record itself; without one the record must have
    // come from new.
    if (data->destroy != nullptr)
        data->destroy(data);
    else
        delete data;
}

void GfxDevice::SkinOnGPUCompute(const GPUSkinningInfo& info)
{
    if (!s_Skinning->Load(kSkinningComputeShader, kSkinningNames))
        return;
    // A negative kernel means that no kernel fits this bone count and channel mask. Leaving here
    // keeps the shader's values and bindings untouched.
    const int kernel = GetSkinningKernel(info.bonesPerVertex, info.channelMask);
    if (kernel < 0)
        return;
    GfxDeviceServices& services = GetGfxDeviceServices();
    void* shader = s_Skinning->shader;
    const int* names = s_Skinning->names;
    const uint32_t vertexCount = info.vertexCount;
    // Values are set on the shader as a whole, buffers on the chosen kernel, so the kernel has to
    // be known before the buffers are bound.
    services.setComputeValue(shader, names[kSkinVertexCount], sizeof(vertexCount), &vertexCount);
    services.setComputeBuffer(shader, kernel, names[kBones], info.bones);
    services.setComputeBuffer(shader, kernel, names[kSourceVertices], info.sourceVertices);
    services.setComputeBuffer(shader, kernel, names[kSourceSkin], info.sourceSkin);
    services.setComputeBuffer(shader, kernel, names[kVerticesOut], info.output);
    services.dispatchCompute(shader, kernel, GetSkinningDispatchGroups(vertexCount), 1, 1);
}

void GfxDevice::ApplyBlendShapesOnGPU(const GPUBlendShapeInfo& info)
{
    if (!s_BlendShapes->Load(kBlendShapeComputeShader, kBlendShapeNames))
        return;
    const int kernel = GetBlendShapeKernel(info.channelMask);
    if (kernel < 0 || info.vertexCount == 0)
        return;
    GfxDeviceServices& services = GetGfxDeviceServices();
    void* shader = s_BlendShapes->shader;
    const int* names = s_BlendShapes->names;
    services.setComputeValue(shader, names[kBlendFirstVertex], sizeof(info.firstVertex), &info.firstVertex);
    services.setComputeValue(shader, names[kBlendVertexCount], sizeof(info.vertexCount), &info.vertexCount);
    services.setComputeValue(shader, names[kBlendWeight], sizeof(info.weight), &info.weight);
    services.setComputeBuffer(shader, kernel, names[kBlendVertices], info.vertices);
    services.setComputeBuffer(shader, kernel, names[kBlendShapeVertices], info.shapeDeltas);
    // Groups are counted from vertexCount alone; firstVertex reaches the shader as a value and
    // adds none. 200 vertices give four groups of 64.
    services.dispatchCompute(shader, kernel, GetSkinningDispatchGroups(info.vertexCount), 1, 1);
}

// Consumes one reference to jobData, also when there is no buffer to fill. A caller that needs the
// record afterwards must hold a reference of its own.
void GfxDevice::UpdateComputeSkinPoseBuffer(GPUSkinPoseBuffer* buffer, SkinPoseJobData* jobData)
{
    if (jobData == nullptr)
        return;
    // The job writes the matrices, so it must finish before they are read. The wait comes before
    // the buffer checks because the release at the end may free the record the job is using.
    if (!jobData->fence.IsEmpty())
        jobData->fence.Sync();
    if (buffer != nullptr && buffer->bones != nullptr && jobData->matrices != nullptr && jobData->boneCount != 0)
    {
        // Never more matrices than the buffer holds.
        const size_t bytes = std::min<size_t>(size_t(jobData->boneCount) * sizeof(Matrix4x4f), buffer->bones->GetBufferSize());
        // Three 64-byte matrices are 192 bytes; a 128-byte buffer receives the first two.
        SetComputeBufferData(buffer->bones, jobData->matrices, bytes, 0);
    }
    ReleaseSkinPoseJobData(jobData);
}
