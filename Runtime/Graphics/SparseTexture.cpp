/*
 * Moves a sparse texture's description through the serialization passes and gives up its device
 * texture when the object goes away. The binary write, the binary read and the type tree all go
 * through the Texture part first and then the same fields in the same order, so a field added to
 * one has to be added to the others at the same place. Device cleanup hangs on a single created
 * flag, which lets several teardown paths call it.
 */
#include "Runtime/Graphics/SparseTexture.h"

#include "Runtime/BaseClasses/CoreTypeRegistration.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Serialization/CheckedReadTransfer.h"
#include "Runtime/Serialization/RemapTransfer.h"
#include "Runtime/Serialization/StreamTransfer.h"
#include "Runtime/Serialization/TypeTreeTransfer.h"

TypeRecord SparseTexture::s_Type;

SparseTexture::SparseTexture(MemLabelId label, int creationMode) : Texture(label, creationMode) {}

// Inside a destructor the virtual call resolves to this class's version. After
// CleanupBeforeDestroy it finds the flag cleared and does nothing.
SparseTexture::~SparseTexture() { UnloadFromGfxDevice(false); }

void SparseTexture::UnloadFromGfxDevice(bool)
{
    if (!m_DeviceTextureCreated)
        return;
    // The device may already be gone at shut-down; the flag is cleared either way, so the texture
    // ID is not deleted twice.
    if (HasGfxDevice())
        GetGfxDevice().DeleteTexture(m_TextureID);
    m_DeviceTextureCreated = false;
}

void SparseTexture::CleanupBeforeDestroy()
{
    // The device texture goes before the base class cleans up its own part.
    UnloadFromGfxDevice(false);
    Texture::CleanupBeforeDestroy();
}

void SparseTexture::WriteToStream(StreamWriteTransfer& transfer)
{
    Texture::WriteToStream(transfer);
    transfer.Write<int32_t>(m_Width);
    transfer.Write<int32_t>(m_Height);
    transfer.Write<int32_t>(m_MipCount);
    transfer.Write<int32_t>(m_Format);
    transfer.Write<int32_t>(m_ColorSpace);
    m_TextureSettings.TransferWrite(transfer);
}

void SparseTexture::ReadFromStream(StreamReadTransfer& transfer)
{
    Texture::ReadFromStream(transfer);
    // Binary data carries no field names, so these reads must match WriteToStream in order and
    // width.
    m_Width = transfer.Read<int32_t>();
    m_Height = transfer.Read<int32_t>();
    m_MipCount = transfer.Read<int32_t>();
    m_Format = transfer.Read<int32_t>();
    SetColorSpaceNoApply(transfer.Read<int32_t>());
    m_TextureSettings.TransferFastRead(transfer);
}

void SparseTexture::RemapReferences(RemapTransfer& transfer)
{
    Texture::RemapReferences(transfer);
    SetColorSpaceNoApply(m_ColorSpace);
}

void SparseTexture::BuildTypeTree(TypeTreeTransfer& transfer)
{
    Texture::BuildTypeTree(transfer);
    // These names and type strings are the ones ReadWithTypeTree asks for, so a rename has to be
    // made in both.
    transfer.TransferBasic("m_Width", "int", &m_Width, 4);
    transfer.TransferBasic("m_Height", "int", &m_Height, 4);
    transfer.TransferBasic("m_MipCount", "int", &m_MipCount, 4);
    transfer.TransferBasic("m_Format", "int", &m_Format, 4);
    transfer.TransferBasic("m_ColorSpace", "int", &m_ColorSpace, 4);
    m_TextureSettings.TransferTypeTree(transfer, "m_TextureSettings");
}

void SparseTexture::ReadWithTypeTree(CheckedReadTransfer& transfer)
{
    Texture::ReadWithTypeTree(transfer);
    transfer.TransferBasic(m_Width, "m_Width", "int");
    transfer.TransferBasic(m_Height, "m_Height", "int");
    transfer.TransferBasic(m_MipCount, "m_MipCount", "int");
    // The local starts from the current value, so the format stays as it was if the transfer
    // leaves it untouched. The colour space below works the same way, but is stored through its
    // setter, as in the binary read.
    int32_t format = m_Format;
    transfer.TransferBasic(format, "m_Format", "int");
    m_Format = format;
    int32_t colorSpace = m_ColorSpace;
    transfer.TransferBasic(colorSpace, "m_ColorSpace", "int");
    SetColorSpaceNoApply(colorSpace);
    m_TextureSettings.TransferCheckedRead(transfer, "m_TextureSettings");
}

void RegisterSparseTextureClass()
{
    RegisterObjectClass({&SparseTexture::s_Type, Texture::GetTypeStatic(), "SparseTexture", "", "Core", 171, sizeof(SparseTexture),
                         &ProduceObjectOfType<SparseTexture>});
}
