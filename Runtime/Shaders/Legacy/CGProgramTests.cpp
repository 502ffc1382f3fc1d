/*
 * Loads a legacy program object from bytes laid out like a plain text asset, then writes it back
 * and expects identical bytes. That shows the class adds nothing to the stored data.
 */
#include "Runtime/Shaders/Legacy/CGProgram.h"

#include <gtest/gtest.h>

#include "Runtime/BaseClasses/ObjectModelTestFixture.h"
#include "Runtime/Serialization/ObjectSerialization.h"
#include "Runtime/Serialization/StreamTransfer.h"

namespace
{
class CGProgramTest : public ObjectModelTest
{
protected:
    void RegisterTestClasses() override
    {
        // The base class comes first, because the derived registration refers to its type record.
        RegisterTextAssetClass();
        RegisterCGProgramClass();
    }
};

TEST_F(CGProgramTest, LoadsAsATextAssetAndItsOwnTextStaysEmpty)
{
    // Stored exactly as a text asset: the name, then "m_Script" with a zero byte inside.
    StreamWriteTransfer writer;
    writer.WriteString(std::string("LegacyProgram"));
    // The explicit length 8 keeps the zero byte and the brace after it; a plain C string would end
    // after 6 characters.
    writer.WriteString(std::string("Pass {\0}", 8));
    const dynamic_array<uint8_t> bytes(writer.GetData().begin(), writer.GetData().end());

    CGProgram* program = NewObject<CGProgram>();
    ReadObjectFromBytes(*program, bytes, 0);
    EXPECT_STREQ("LegacyProgram", program->GetName());
    EXPECT_EQ(8u, program->GetScript().size());
    EXPECT_EQ(std::string("Pass {\0}", 8), std::string(program->GetScript().data(), program->GetScript().size()));
    EXPECT_TRUE(program->GetProgramText().empty());
    EXPECT_TRUE(program->IsDerivedFrom(TextAsset::GetTypeStatic()));
    EXPECT_EQ(109, program->GetTypeInfo()->persistentTypeID);

    dynamic_array<uint8_t> written;
    // Equal bytes also prove that the two extra strings are not written.
    WriteObjectToBytes(*program, written, 0);
    EXPECT_EQ(bytes, written);
    Object::DestroyPersistentAware(program);
}
} // namespace
