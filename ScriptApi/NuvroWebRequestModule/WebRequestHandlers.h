#pragma once
// The handlers a web request receives its body with and sends its body from, and the
// certificate handler. Each owns one reference on its native handler (m_NativePtr):
// Dispose drops it once and zeroes the field; the finaliser does the same.

#include <cstdint>

#include "Platform/ScriptRuntime/ScriptCorlib.h"
#include "Platform/ScriptRuntime/ScriptEncoding.h"

namespace NuvroEngine::Networking
{
using ScriptRuntime::Ref;
using ByteArray = ScriptRuntime::Array<uint8_t>;

class DownloadHandler : public ScriptRuntime::Object
{
public:
    ~DownloadHandler() override;
    void Dispose();

    Ref<ByteArray> data() { return GetData(); }
    Ref<System::String> text() { return GetText(); }
    // The base has no bytes of its own.
    virtual Ref<ByteArray> GetData() { return nullptr; }
    // The bytes decoded with the charset the response names; "" for none.
    virtual Ref<System::String> GetText();
    // From the content type's charset parameter; UTF-8 when there is none, and (with a
    // warning) when no charset has that name.
    Ref<System::Text::Encoding> GetTextEncoding();
    Ref<System::String> GetContentType();

    System::IntPtr m_NativePtr;
};

class DownloadHandlerBuffer : public DownloadHandler
{
public:
    void ctor();
    Ref<ByteArray> GetData() override;
};

class UploadHandler : public ScriptRuntime::Object
{
public:
    ~UploadHandler() override;
    void Dispose();
    void set_contentType(Ref<System::String> value) { SetContentType(value); }
    virtual void SetContentType(Ref<System::String> value);

    System::IntPtr m_NativePtr;
};

class UploadHandlerRaw : public UploadHandler
{
public:
    // An empty array raises ArgumentException; null sends no body.
    void ctor(Ref<ByteArray> data);
};

class CertificateHandler : public ScriptRuntime::Object
{
public:
    ~CertificateHandler() override;
    void Dispose();
    // The engine asks with the server certificate's bytes.
    bool ValidateCertificateNative(Ref<ByteArray> certificateData) { return ValidateCertificate(certificateData); }
    // Rejects: a subclass accepts what it trusts.
    virtual bool ValidateCertificate(Ref<ByteArray>) { return false; }

    System::IntPtr m_NativePtr;
};
} // namespace NuvroEngine::Networking
