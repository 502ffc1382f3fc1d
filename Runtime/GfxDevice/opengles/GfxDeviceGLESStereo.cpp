// The OpenGL ES device's single-pass stereo operations: eye viewports and scissors go
// straight to the framebuffer manager, the stereo constant blocks live in the device's
// constant-buffer set, and the stereo block of the base device decides how often a draw
// is issued (once, once per eye, or once with doubled instances).

#include <algorithm>

#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"

void StereoImplGLES::SetViewport(const RectInt& rect)
{
    // An eye's viewport is not the device's: the device keeps the one it was given.
    if (FramebufferManagerGLES* manager = m_Device.GetFramebufferManager())
        manager->SetViewport(RectT<int>(rect.x, rect.y, rect.width, rect.height));
}

void StereoImplGLES::EnableScissor()
{
    m_Device.GetState().scissorEnabled = true;
}

void StereoImplGLES::SetScissorRect(const RectInt& rect)
{
    if (FramebufferManagerGLES* manager = m_Device.GetFramebufferManager())
        manager->SetScissor(RectT<int>(rect.x, rect.y, rect.width, rect.height));
}

void StereoImplGLES::BindStereoConstantBuffers(int eye, bool skipShared)
{
    m_Device.GetConstantBuffers().UploadAndBind(m_Device.GetApi(), eye, skipShared);
}

void StereoImplGLES::CreateStereoConstantBuffer(int index, int nameId, int size, const void* contents)
{
    if (index < 0 || index >= int(std::size(m_ConstantBuffers)) || size <= 0)
        return;
    m_ConstantBuffers[index] = m_Device.GetConstantBuffers().FindOrCreate(MakeConstantBufferKey(nameId, uint32_t(size)), contents, uint32_t(size));
}

void StereoImplGLES::UpdateStereoConstants(int index, int byteOffset, const void* data, uint32_t size)
{
    if (index < 0 || index >= int(std::size(m_ConstantBuffers)) || m_ConstantBuffers[index] < 0 || byteOffset < 0)
        return;
    m_Device.GetConstantBuffers().UpdateData(m_ConstantBuffers[index], uint32_t(byteOffset), data, size);
}

void StereoImplGLES::UploadStereoConstantBuffer(int index, const void* contents)
{
    UpdateStereoConstants(index, 0, contents, kStereoBlockSize);
}

void StereoImplGLES::UpdateStereoConstantMatrix(int index, int byteOffset, const float* matrix)
{
    UpdateStereoConstants(index, byteOffset, matrix, 64);
}

void StereoImplGLES::UpdateStereoConstantVector(int index, int byteOffset, const float* vector)
{
    UpdateStereoConstants(index, byteOffset, vector, 16);
}

void StereoImplGLES::DrawStereo(const StereoDrawArgs& args, bool doubleInstances)
{
    uint32_t maxVertexCount = 0;
    for (int i = 0; i < args.rangeCount; ++i)
        maxVertexCount = std::max(maxVertexCount, args.ranges[i].vertexCount);
    m_Device.DrawSubmeshes(args.indexBuffer, args.indexSize, args.ranges, args.rangeCount, static_cast<VertexDeclarationGLES*>(args.vertexDeclaration),
        args.vertexStreams, args.streamCount, maxVertexCount, doubleInstances);
}

void GfxDeviceGLES::SetViewMatrix(const Matrix4x4f& matrix)
{
    GfxDevice::SetViewMatrix(matrix);
    GetStereoSupport().MirrorMonoView();
}

void GfxDeviceGLES::SetProjectionMatrix(const Matrix4x4f& matrix)
{
    GfxDevice::SetProjectionMatrix(matrix);
    GetStereoSupport().MirrorMonoProjection();
}

void GfxDeviceGLES::UpdateViewProjectionMatrix()
{
    GfxDevice::UpdateViewProjectionMatrix();
    GetStereoSupport().MirrorMonoViewProjection();
}

void GfxDeviceGLES::LinkConstantBufferPair(int leftNameId, int rightNameId, int sharedNameId, int size)
{
    m_ConstantBuffers.LinkEyeVariants(uint32_t(leftNameId), uint32_t(rightNameId), uint32_t(sharedNameId), uint32_t(size));
}
