#include "Modules/Terrain/Public/TreeDatabase.h"

#include <gtest/gtest.h>

#include <cstring>

#include "Runtime/Logging/LogCapture.h"
#include "Runtime/Serialization/FieldTransfer.h"

namespace
{
TreeInstance InstanceAt(const Vector3f& position, int32_t index)
{
    TreeInstance instance;
    instance.position = position;
    instance.widthScale = 1.0f;
    instance.heightScale = 1.0f;
    instance.index = index;
    return instance;
}
} // namespace

TEST(TreeDatabase, ValidationClampsPositionsAndRemovesUnknownPrototypesOnce)
{
    TreeDatabase trees(77);
    trees.GetTreePrototypes().resize_initialized(2);
    for (int32_t index : {0, 5, 1, 5, 7})
        trees.GetTreeInstances().push_back(InstanceAt(Vector3f(-0.5f, 1.2f, 0.3f), index));
    LogCapture log;
    trees.ValidateTrees();
    ASSERT_EQ(trees.GetTreeInstances().size(), 2u);
    EXPECT_EQ(trees.GetTreeInstances()[0].index, 0);
    EXPECT_EQ(trees.GetTreeInstances()[1].index, 1);
    EXPECT_EQ(trees.GetTreeInstances()[0].position, Vector3f(0, 1, 0.3f));
    ASSERT_EQ(log.Records().size(), 2u);
    EXPECT_EQ(log.Records()[0].message, "Tree removed: invalid prototype 5");
    EXPECT_EQ(log.Records()[1].message, "Tree removed: invalid prototype 7");
    EXPECT_EQ(log.Records()[0].instanceID, 77);
    EXPECT_EQ(log.Records()[0].type, kLogTypeError);
    // Negative indices are removed too.
    trees.GetTreeInstances().push_back(InstanceAt(Vector3f(0.5f, 0, 0.5f), -1));
    trees.ValidateTrees();
    EXPECT_EQ(trees.GetTreeInstances().size(), 2u);
    EXPECT_TRUE(log.Contains("Tree removed: invalid prototype -1"));
}

TEST(TreeDatabase, InstanceMatricesScaleByPrototypeAndRotateOnlyLODTrees)
{
    TreePrototypeRecord prototype;
    prototype.scale = Vector3f(2, 3, 4);
    TreeInstance instance = InstanceAt(Vector3f(0, 0, 0), 0);
    instance.widthScale = 0.5f;
    instance.heightScale = 2.0f;
    instance.rotation = 3.14159265f / 2;
    const Vector3f position(10, 20, 30);
    struct Case
    {
        int32_t kind;
        Vector3f unitX; // where (1, 0, 0) goes, relative to the position
    };
    const Case cases[] = {{kTreePrototypeMesh, Vector3f(1, 0, 0)}, {kTreePrototypeLODGroup, Vector3f(0, 0, -1)}};
    for (const Case& c : cases)
    {
        prototype.kind = c.kind;
        const Matrix4x4f matrix = TreeDatabase::GetInstanceMatrix(prototype, position, instance);
        const Vector3f x = matrix.MultiplyPoint3(Vector3f(1, 0, 0)) - position;
        EXPECT_NEAR(x.x, c.unitX.x * 1.0f, 1e-5f) << c.kind; // scale.x · widthScale = 1
        EXPECT_NEAR(x.z, c.unitX.z * 1.0f, 1e-5f) << c.kind;
        const Vector3f y = matrix.MultiplyPoint3(Vector3f(0, 1, 0)) - position;
        EXPECT_NEAR(y.y, 6.0f, 1e-5f);
        const Vector3f flat = TreeDatabase::GetInstanceMatrixUnrotated(prototype, position, instance).MultiplyPoint3(Vector3f(0, 0, 1)) - position;
        EXPECT_NEAR(flat.z, 2.0f, 1e-5f); // scale.z · widthScale, never rotated
    }
}

TEST(TreeDatabase, InverseCutoffIsFiniteForEveryCutoff)
{
    EXPECT_FLOAT_EQ(ComputeTreeInverseCutoff(true, 0.25f), 2.0f);
    EXPECT_FLOAT_EQ(ComputeTreeInverseCutoff(false, 0.25f), 1.0f);
    EXPECT_FLOAT_EQ(ComputeTreeInverseCutoff(true, 0.0f), 1.0f);
    EXPECT_FLOAT_EQ(ComputeTreeInverseCutoff(true, -3.0f), 1.0f);
}

TEST(TreeDatabase, ArraysStreamAs36And16ByteElements)
{
    TreeDatabase trees;
    TreeInstance instance = InstanceAt(Vector3f(0.25f, 0.5f, 0.75f), 1);
    instance.color = ColorRGBA32(1, 2, 3, 4);
    trees.GetTreeInstances().push_back(instance);
    trees.GetTreeInstances().push_back(instance);
    trees.GetTreePrototypes().resize_initialized(1);
    trees.GetTreePrototypes()[0].bendFactor = 0.5f;
    StreamWriteTransfer writer(0);
    StreamWriteFields fields(writer);
    trees.TransferFields(fields, false);
    const std::vector<unsigned char>& bytes = writer.GetData();
    ASSERT_EQ(bytes.size(), 4u + 2 * 36 + 4 + 16);
    int32_t count = 0;
    std::memcpy(&count, bytes.data(), 4);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(bytes[4 + 36 + 24], 1); // second instance's colour, red byte first
    int32_t index = 0;
    std::memcpy(&index, bytes.data() + 4 + 36 + 32, 4);
    EXPECT_EQ(index, 1);

    TreeDatabase read;
    StreamReadTransfer reader(bytes.data(), bytes.size(), 0);
    StreamReadFields readFields(reader);
    read.TransferFields(readFields, true);
    ASSERT_EQ(read.GetTreeInstances().size(), 2u);
    EXPECT_EQ(read.GetTreeInstances()[1].position, Vector3f(0.25f, 0.5f, 0.75f));
    EXPECT_EQ(read.GetTreeInstances()[1].color, ColorRGBA32(1, 2, 3, 4));
    ASSERT_EQ(read.GetTreePrototypes().size(), 1u);
    EXPECT_EQ(read.GetTreePrototypes()[0].bendFactor, 0.5f);
    EXPECT_TRUE(read.UsesUnitPrototypeScale());
}
