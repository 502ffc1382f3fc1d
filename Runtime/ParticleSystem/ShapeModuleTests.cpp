/*
 * Checks the shape module's defaults, its clamping, its upgrades of older records, its phase
 * stepping and the reference types it declares. Current records go through a fast write and read
 * that share one field order and end in a marker, which shows whether both sides consumed the same
 * number of bytes. Older records are built by hand as a type tree plus matching bytes and read
 * through the checked path, where the stored version decides which upgrades run. Most tests drive
 * TransferFields, which also changes the module it is given, even when writing.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Runtime/ParticleSystem/ShapeModule.h"
#include "Runtime/Serialization/FieldTransfer.h"
#include "Runtime/Serialization/MemoryCacheReader.h"
#include "Runtime/SerializedValues/ValueTypeTransfers.h"

namespace
{
// The module is taken by non-const reference because TransferFields clamps its fields while it
// writes them. The marker written after the last field lets FastReadShape detect a reader that
// consumed too few or too many bytes.
dynamic_array<uint8_t> WriteShape(ShapeModule& module)
{
    StreamWriteTransfer writer;
    StreamWriteFields fields(writer);
    module.TransferFields(fields);
    writer.Write<int32_t>(0x5EA1);
    return dynamic_array<uint8_t>(writer.GetData().begin(), writer.GetData().end());
}

// The fast reader has no field names to match, so the bytes must come from WriteShape. The marker
// is read straight after the fields: if reading and writing differ by even one field, another
// value turns up there and the result is false.
bool FastReadShape(ShapeModule& module, const dynamic_array<uint8_t>& bytes)
{
    StreamReadTransfer reader(bytes.data(), bytes.size());
    StreamReadFields fields(reader);
    module.TransferFields(fields);
    return reader.Read<int32_t>() == 0x5EA1 && !reader.HasFailed();
}

// Checked-reads a shape record of the given stored version whose fields `describe` declares
// and `write` writes.
template<typename Describe, typename Write>
void ReadOldShape(ShapeModule& module, int version, Describe describe, Write write)
{
    // The bytes and the tree are made separately and must agree: `write` has to emit the same
    // fields, in the same order and with the same sizes, as `describe` declares.
    StreamWriteTransfer writer;
    write(writer);
    const dynamic_array<uint8_t> bytes(writer.GetData().begin(), writer.GetData().end());
    TypeTree tree;
    {
        TypeTreeTransfer build(tree, 0);
        build.BeginField("Base", "ShapeModule", nullptr, 0);
        // The version belongs to the stored tree. It is what the upgrade branches in
        // TransferFields test, while the code that reads is the present one.
        build.SetVersion(version);
        // The switch and its padding are declared here for every old record, so each `write`
        // callback has to begin with WriteEnabled and no `describe` callback declares them again.
        build.TransferBasic("enabled", "bool", nullptr, 1);
        build.Align();
        describe(build);
        build.EndField();
    }
    MemoryCacheReader provider(bytes);
    CheckedReadTransfer transfer;
    transfer.Init(provider, tree.Root(), 0, bytes.size(), 0);
    CheckedReadFields fields(transfer);
    // Fields that the stored tree doesn't declare leave the module's values as they were, so a
    // test can preset a value and see whether an upgrade changes it.
    fields.Record("Base", "ShapeModule", nullptr, [&] { module.TransferFields(fields); });
    EXPECT_FALSE(transfer.GetCachedReader().IsOutOfBounds());
    transfer.GetCachedReader().End();
}

// Writes the one-byte switch and pads to the alignment, matching the "enabled" field and Align
// that ReadOldShape declares.
void WriteEnabled(StreamWriteTransfer& writer)
{
    writer.Write<uint8_t>(1);
    writer.Align();
}
} // namespace

TEST(ShapeModuleTest, DefaultsAndTheSeededGenerator)
{
    ShapeModule module;
    EXPECT_TRUE(module.enabled);
    EXPECT_EQ(module.type, kShapeCone);
    EXPECT_EQ(module.angle, 25.0f);
    EXPECT_EQ(module.length, 5.0f);
    EXPECT_EQ(module.radiusThickness, 1.0f);
    EXPECT_EQ(module.donutRadius, 0.2f);
    EXPECT_EQ(module.radius.value, 1.0f);
    EXPECT_EQ(module.arc.value, 360.0f);
    EXPECT_EQ(module.arc.speed.GetScalar(), 1.0f);
    EXPECT_EQ(module.m_Scale, Vector3f(1, 1, 1));
    EXPECT_TRUE(module.m_UseMeshColors);
    EXPECT_EQ(module.m_TextureClipChannel, kTextureClipAlpha);
    // Every lane starts from seed 0.
    for (int lane = 0; lane < 4; ++lane)
    {
        // The words are grouped by step and not by lane: lane i owns words i, 4 + i, 8 + i and 12
        // + i. With equal seeds the four lanes hold equal values.
        EXPECT_EQ(module.m_Random.m_Words[lane], 0u);
        EXPECT_EQ(module.m_Random.m_Words[4 + lane], 1u);
        EXPECT_EQ(module.m_Random.m_Words[8 + lane], 0x6C078966u);
        EXPECT_EQ(module.m_Random.m_Words[12 + lane], 0x714ACB3Fu);
    }
    // Seeding: lane i from seed + 367 i, phases and count cleared.
    module.m_ArcPhase = 2.0f;
    // Phase and count are made non-zero first, so the checks after Seed show that it clears them.
    module.m_EmittedCount = 5;
    module.Seed(10);
    // Lane 3 starts from 10 + 3 * 367 = 1111, so after Seed the lanes no longer run in step as
    // they do in a new module.
    EXPECT_EQ(module.m_Random.m_Words[3], 10u + 3 * 367u);
    EXPECT_EQ(module.m_ArcPhase, 0.0f);
    EXPECT_EQ(module.m_EmittedCount, 0u);
    // Reset keeps the source references.
    module.m_Mesh.SetInstanceID(42);
    module.type = kShapeBox;
    module.Reset();
    EXPECT_EQ(module.m_Mesh.GetInstanceID(), 42);
    EXPECT_EQ(module.type, kShapeCone);
}

TEST(ShapeModuleTest, StoredValuesAreClampedAndTheWriterWritesThemAsTheyWere)
{
    ShapeModule source;
    // Nearly every value set here lies outside its range, so that one round trip shows both what
    // is stored and what the reader makes of it. The valid spawn settings check that good values
    // pass unchanged.
    source.type = 25;
    source.angle = 120.0f;
    source.donutRadius = 0.0f;
    source.arc.value = -10.0f;
    source.m_MeshMaterialIndex = -3;
    source.randomPositionAmount = -1.0f;
    source.m_TextureUVChannel = 9;
    source.boxThickness = Vector3f(-1.0f, 0.5f, 2.0f);
    source.m_MeshSpawn.mode = kMultiModePingPong;
    source.m_MeshSpawn.spread = 0.25f;
    source.m_MeshSpawn.speed.Reset(kMMCTwoConstants, 3.0f);
    source.m_MeshSpawn.value = 7.0f; // only in memory
    const dynamic_array<uint8_t> bytes = WriteShape(source);
    // type sits after the switch and its padding.
    int32_t storedType;
    // The switch takes one byte and its padding three, which puts type at offset 4. memcpy reads
    // it without an aligned or typed pointer into the byte array.
    std::memcpy(&storedType, bytes.data() + 4, 4);
    EXPECT_EQ(storedType, 25);
    // The clamp runs after the field has been handed to the writer: the bytes hold 25, while the
    // source module itself is left with 20. Writing a module can therefore change it.
    EXPECT_EQ(source.type, 20);
    ShapeModule read;
    ASSERT_TRUE(FastReadShape(read, bytes));
    EXPECT_EQ(read.type, kShapeSpriteRenderer);
    EXPECT_EQ(read.angle, 90.0f);
    // The lower limit is a small positive number and not 0, so a stored 0 is raised to 0.0001.
    EXPECT_EQ(read.donutRadius, 0.0001f);
    EXPECT_EQ(read.arc.value, 0.0f);
    EXPECT_EQ(read.m_MeshMaterialIndex, 0);
    EXPECT_EQ(read.randomPositionAmount, 0.0f);
    EXPECT_EQ(read.m_TextureUVChannel, 7);
    // Each component is clamped to 0 to 1 on its own: -1 becomes 0, 0.5 stays and 2 becomes 1.
    EXPECT_EQ(read.boxThickness, Vector3f(0.0f, 0.5f, 1.0f));
    EXPECT_EQ(read.m_MeshSpawn.mode, kMultiModePingPong);
    EXPECT_EQ(read.m_MeshSpawn.spread, 0.25f);
    EXPECT_EQ(read.m_MeshSpawn.speed.GetState(), kMMCTwoConstants);
    // The 7 set on the source is not part of the record, so the read module keeps its own initial
    // 0.
    EXPECT_EQ(read.m_MeshSpawn.value, 0.0f);
}

TEST(ShapeModuleTest, OlderRecordsAreUpgraded)
{
    // Version 4, type 7 (a cone rim): a cone with no thickness; version 5 keeps 7.
    for (int version : {4, 5})
    {
        // A new module for each version keeps the upgrade made for version 4 from leaking into the
        // version 5 check.
        ShapeModule module;
        ReadOldShape(
            module, version, [](TypeTreeTransfer& build) { build.TransferBasic("type", "int", nullptr, 4); },
            [](StreamWriteTransfer& writer) {
                WriteEnabled(writer);
                writer.Write<int32_t>(kShapeConeRim);
            });
        // The same stored 7 gives two results: version 4 turns it into a cone with thickness 0,
        // while version 5 keeps the type and leaves the thickness at its default of 1.
        EXPECT_EQ(module.type, version == 4 ? kShapeCone : kShapeConeRim) << version;
        EXPECT_EQ(module.radiusThickness, version == 4 ? 0.0f : 1.0f) << version;
    }
    // Version 3: plain radius and arc floats; a radius of 0 is raised to the minimum.
    ShapeModule plain;
    // The speed is preset to a curve with scalar 4, which the old record doesn't contain. Finding
    // a scalar of 1 afterwards shows that the upgrade resets it and doesn't just leave it alone.
    plain.radius.speed.Reset(kMMCCurve, 4.0f);
    ReadOldShape(
        plain, 3,
        [](TypeTreeTransfer& build) {
            build.TransferBasic("radius", "float", nullptr, 4);
            build.TransferBasic("arc", "float", nullptr, 4);
        },
        [](StreamWriteTransfer& writer) {
            WriteEnabled(writer);
            writer.Write<float>(0.0f);
            writer.Write<float>(400.0f);
        });
    EXPECT_EQ(plain.radius.value, 0.0001f);
    EXPECT_EQ(plain.radius.speed.GetState(), kMMCScalar);
    EXPECT_EQ(plain.radius.speed.GetScalar(), 1.0f);
    // The stored 400 is cut to the full circle, so upgraded floats go through the same limits as
    // present ones.
    EXPECT_EQ(plain.arc.value, 360.0f);
    // Version 5: a hemisphere's arc becomes the whole circle.
    ShapeModule hemisphere;
    // Value and mode are preset away from what the upgrade sets. The record stores only the type,
    // so 360 and the random mode can come from nothing but the hemisphere upgrade.
    hemisphere.arc.value = 90.0f;
    hemisphere.arc.mode = kMultiModeLoop;
    ReadOldShape(
        hemisphere, 5, [](TypeTreeTransfer& build) { build.TransferBasic("type", "int", nullptr, 4); },
        [](StreamWriteTransfer& writer) {
            WriteEnabled(writer);
            writer.Write<int32_t>(kShapeHemisphere);
        });
    EXPECT_EQ(hemisphere.arc.value, 360.0f);
    EXPECT_EQ(hemisphere.arc.mode, kMultiModeRandom);
    // Version 4 box sizes become the scale; version 2's random direction switch an amount.
    ShapeModule box;
    ReadOldShape(
        box, 2,
        [](TypeTreeTransfer& build) {
            build.TransferBasic("type", "int", nullptr, 4);
            build.TransferBasic("boxX", "float", nullptr, 4);
            build.TransferBasic("boxZ", "float", nullptr, 4);
            build.TransferBasic("randomDirection", "bool", nullptr, 1);
        },
        [](StreamWriteTransfer& writer) {
            WriteEnabled(writer);
            writer.Write<int32_t>(kShapeBox);
            writer.Write<float>(2.0f);
            writer.Write<float>(3.0f);
            writer.Write<uint8_t>(1);
        });
    // boxX goes to x and boxZ to z. The record declares no boxY, so y keeps the default scale of
    // 1.
    EXPECT_EQ(box.m_Scale, Vector3f(2.0f, 1.0f, 3.0f));
    // A set switch becomes the full amount: the stored byte 1 reads as 1.0.
    EXPECT_EQ(box.randomDirectionAmount, 1.0f);
}

TEST(ShapeModuleTest, PhasesAdvanceByTheUpperSpeedAndKeepTheirPreviousValue)
{
    ShapeModule module;
    module.arc.speed.Reset(kMMCTwoConstants, 2.0f);
    // The lower constant is far from the upper one, so a phase that used it, or a mix of the two,
    // would miss the expected values.
    module.arc.speed.SetMinScalar(-5.0f);
    module.radius.speed.Reset(kMMCScalar, 0.5f);
    // The second argument is the step that scales the speeds. Arc: 2 * 0.25 = 0.5 a call, so 0.5
    // and then 1.0. Radius: 0.5 * 0.25 twice gives 0.25. The mesh spawn phase reaches 0.5 with its
    // speed left at the default.
    module.UpdatePhases(0.5f, 0.25f);
    module.UpdatePhases(0.5f, 0.25f);
    EXPECT_EQ(module.m_ArcPhasePrevious, 0.5f);
    EXPECT_EQ(module.m_ArcPhase, 1.0f);
    EXPECT_EQ(module.m_RadiusPhase, 0.25f);
    EXPECT_EQ(module.m_MeshSpawnPhase, 0.5f);
}

TEST(ShapeModuleTest, TheRecordNamesItsReferencesByTheirClasses)
{
    ShapeModule module;
    TypeTree tree;
    {
        TypeTreeTransfer build(tree, 0);
        TypeTreeFields fields(build);
        fields.Record("Base", "ShapeModule", &module, [&] { module.TransferFields(fields); });
    }
    std::vector<std::string> references;
    // Walks the root's direct children only. rfind with position 0 is a prefix test, so it picks
    // the fields whose type name starts with "PPtr<".
    for (TypeTreeIterator child = tree.Root().FirstChild(); !child.IsNull(); child = child.NextSibling())
        if (std::string(child.GetTypeName()).rfind("PPtr<", 0) == 0)
            references.push_back(std::string(child.GetName()) + " " + child.GetTypeName());
    // The vectors are compared element by element, so the order in which TransferFields declares
    // the references is checked along with their names and classes.
    const std::vector<std::string> expected = {"m_Mesh PPtr<Mesh>",
                                               "m_MeshRenderer PPtr<MeshRenderer>",
                                               "m_SkinnedMeshRenderer PPtr<SkinnedMeshRenderer>",
                                               "m_Sprite PPtr<Sprite>",
                                               "m_SpriteRenderer PPtr<SpriteRenderer>",
                                               "m_Texture PPtr<Texture2D>"};
    EXPECT_EQ(references, expected);
}
