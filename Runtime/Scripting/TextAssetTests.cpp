/*
 * Tests the text asset's stored bytes, its reading back and the script calls that expose it. Texts
 * with zero bytes run through all of these, because the length must come from the byte count and
 * not from a terminator. The script test looks up the registered calls by name and runs them on
 * wrappers bound to native assets.
 */
#include "Runtime/Scripting/TextAsset.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Platform/ScriptRuntime/InternalCalls.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Runtime/Scripting/ScriptHostTestFixture.h"
#include "Runtime/Scripting/Scripting.h"
#include "Runtime/Serialization/CheckedReadTestSupport.h"
#include "Runtime/Serialization/ObjectSerialization.h"
#include "Runtime/Serialization/StreamTransfer.h"

namespace TextAssetTestClasses
{
class TextAssetWrapper : public ScriptRuntime::Object
{
public:
    void* m_CachedPtr;
};
}

NUVRO_SCRIPT_CLASS(TextAssetTestClasses::TextAssetWrapper, ScriptRuntime::Object, "NuvroEngine.TextTestModule.dll", "NuvroEngine", "TextAsset")
{
    c.Field("m_CachedPtr", &TextAssetTestClasses::TextAssetWrapper::m_CachedPtr);
    c.Kind(ScriptRuntime::kKindEngineObjectWrapper);
}

namespace
{
using GetTextCall = ScriptRuntime::Ref<System::String>(ScriptingObjectPtr);
using GetBytesCall = ScriptRuntime::Ref<ScriptRuntime::Array<uint8_t>>(ScriptingObjectPtr);

class TextAssetTest : public ScriptHostTest
{
protected:
    void RegisterTestClasses() override
    {
        ScriptHostTest::RegisterTestClasses();
        RegisterTextAssetClass();
    }
    TextAsset& MakeAsset(const std::string& bytes)
    {
        TextAsset* asset = NewObject<TextAsset>();
        // Pointer and size are passed together so that zero bytes inside the text survive.
        asset->SetText(core::string_ref(bytes.data(), bytes.size()));
        return *asset;
    }
};

TEST_F(TextAssetTest, TheTextIsStoredAsItsByteLengthTheBytesAndPadding)
{
    TextAsset& asset = MakeAsset("hello");
    StreamWriteTransfer writer;
    asset.WriteToStream(writer);
    // The empty name (length 0), then the text: length 5, the bytes, three bytes of padding.
    const std::vector<unsigned char> expected = {0, 0, 0, 0, 5, 0, 0, 0, 'h', 'e', 'l', 'l', 'o', 0, 0, 0};
    // Both lengths are little-endian 32-bit values; the total is 4 + 4 + 5 + 3 = 16 bytes.
    EXPECT_EQ(expected, writer.GetData());
}

TEST_F(TextAssetTest, AZeroByteKeepsTheFullLengthThroughWriteAndRead)
{
    // The explicit 6 is needed: built from the literal alone, the string would stop at the first
    // zero and hold just "a".
    const std::string blob("a\0b\0\0c", 6);
    TextAsset& source = MakeAsset(blob);
    StreamWriteTransfer writer;
    source.WriteToStream(writer);
    const std::vector<unsigned char> bytes = writer.GetData();
    // Starts with other text of another length, so the comparison also shows that reading replaces
    // the old content.
    TextAsset& streamed = MakeAsset("old");
    StreamReadTransfer reader(bytes.data(), bytes.size());
    streamed.ReadFromStream(reader);
    EXPECT_EQ(blob, std::string(streamed.GetScript().data(), streamed.GetScript().size()));

    // The second way through serialization: the object is written to bytes and read back with the
    // help of its type tree.
    dynamic_array<uint8_t> stored(kMemTempAlloc);
    WriteObjectToBytes(source, stored, 0);
    TypeTree tree;
    BuildTypeTreeForObject(source, tree, 0);
    EXPECT_STREQ("string", tree.Root().FindChildByPath("m_Script").GetTypeName());
    TextAsset& checked = MakeAsset("");
    ASSERT_TRUE(ReadObjectChecked(checked, tree, stored));
    EXPECT_EQ(blob.size(), checked.GetScript().size());
}

TEST_F(TextAssetTest, ScriptsReadTheTextAndACopyOfItsBytes)
{
    NovaManager& manager = MakeOpenManager({"NuvroEngine.TextTestModule.dll"});
    manager.InitializeScriptClasses();
    RegisterTextAssetInternalCalls();
    // The lookup yields an untyped pointer. The signature and the cast use the same alias, which
    // must match the registered call's real type.
    auto* getText = reinterpret_cast<GetTextCall*>(const_cast<void*>(
        ScriptRuntime::FindInternalCall("NuvroEngine.TextAsset::get_text", ScriptRuntime::InternalCallSignature<GetTextCall>())));
    auto* getBytes = reinterpret_cast<GetBytesCall*>(const_cast<void*>(
        ScriptRuntime::FindInternalCall("NuvroEngine.TextAsset::get_bytes", ScriptRuntime::InternalCallSignature<GetBytesCall>())));
    ASSERT_NE(nullptr, getText);
    ASSERT_NE(nullptr, getBytes);

    // The second text has 4 + 1 + 6 = 11 bytes. The last literal is split because the "e" would
    // otherwise be read as another hex digit of \x9F; it holds 7 bytes for 5 characters.
    const std::string cases[] = {std::string("plain"), std::string("zero\0inside", 11), std::string(), std::string("Gr\xC3\xBC\xC3\x9F" "e")};
    for (const std::string& text : cases)
    {
        TextAsset& asset = MakeAsset(text);
        ScriptRuntime::Ref<ScriptRuntime::Object> wrapper(Scripting::NewObjectForNative(ScriptRuntime::ClassOf<TextAssetTestClasses::TextAssetWrapper>(), &asset));
        ScriptRuntime::Ref<ScriptRuntime::Array<uint8_t>> bytes = getBytes(wrapper.Get());
        // Must hold for the empty text too, which gives an array of length 0 and not null.
        ASSERT_NE(nullptr, bytes.Get());
        EXPECT_EQ(text, std::string(reinterpret_cast<const char*>(bytes->begin()), static_cast<size_t>(bytes->Length())));
        EXPECT_EQ(text, getText(wrapper.Get())->ToUtf8());
    }

    // A destroyed asset raises into the calling script.
    TextAsset& gone = MakeAsset("gone");
    // The reference keeps the wrapper alive while its asset is destroyed, so the call meets a
    // wrapper whose cached pointer is null.
    ScriptRuntime::Ref<ScriptRuntime::Object> orphan(Scripting::NewObjectForNative(ScriptRuntime::ClassOf<TextAssetTestClasses::TextAssetWrapper>(), &gone));
    Object::DestroyPersistentAware(&gone);
    EXPECT_THROW(getText(orphan.Get()), ScriptRuntime::ScriptException);
}
} // namespace
