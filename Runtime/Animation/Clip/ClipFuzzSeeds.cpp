/*
 * Creates small valid objects, serializes them with option 0 and adds the bytes as named seeds for
 * two fuzz targets. Muscle constants are written directly from an allocator, whereas clips are
 * created as objects, written and then destroyed. Clip creation and the lookup of "Transform" rely
 * on the classes being registered first.
 */
#include "Runtime/Animation/Clip/ClipFuzzSeeds.h"

#include <filesystem>
#include <vector>

#include "Platform/TestSupport/FuzzSeedFolder.h"
#include "Runtime/Animation/Clip/AnimationClip.h"
#include "Runtime/Animation/Clip/ClipMuscleConstantTransfer.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Serialization/StreamTransfer.h"

namespace
{
void WriteClipMuscleConstantSeeds(const std::filesystem::path& root)
{
    using namespace kolvex;
    const FuzzSeedFolder seeds(root, "Runtime/Animation/Clip", "ClipMuscleConstantFuzz");
    // Owns the constant's memory, so it must outlive the write below.
    memory::ChainedAllocator allocator;
    ClipMuscleConstant* constant = CreateClipMuscleConstant(allocator);
    StreamWriteTransfer writer(0);
    WriteClipMuscleConstant(writer, *constant);
    seeds.Add("default", FuzzSeedBytes(writer.GetData().begin(), writer.GetData().end()));
}

void WriteAnimationClipSeeds(const std::filesystem::path& root)
{
    using namespace kolvex;
    const FuzzSeedFolder seeds(root, "Runtime/Animation/Clip", "AnimationClipFuzz");
    // Takes over the clip: it is destroyed once its bytes are stored, so callers must not touch it
    // afterwards.
    auto write = [&](const char* name, AnimationClip& clip) {
        StreamWriteTransfer writer(0);
        clip.WriteToStream(writer);
        seeds.Add(name, FuzzSeedBytes(writer.GetData().begin(), writer.GetData().end()));
        Object::DestroyPersistentAware(&clip);
    };
    write("empty", *NewObject<AnimationClip>());
    // Both seeds hold the same curves and differ in the compression flag, which decides the list
    // that stores the rotations.
    for (bool compressed : {false, true})
    {
        AnimationClip* clip = NewObject<AnimationClip>();
        clip->SetName("Walk");
        clip->m_Compressed = compressed;
        AnimationCurveQuat rotation;
        for (float time : {0.0f, 0.5f, 1.0f})
            rotation.AppendKey(KeyframeTpl<Quaternionf>(time, Quaternionf(0, 0, 0, 1)));
        clip->AddRotationCurve(rotation, core::string("Hips"));
        AnimationCurve curve;
        curve.AddKey(Keyframe(0, 1));
        curve.AddKey(Keyframe(2, 0));
        clip->AddFloatCurve(curve, core::string("Hips/Spine"), FindTypeByName("Transform"), core::string("m_LocalScale.x"), 0);
        write(compressed ? "compressed" : "curves", *clip);
    }
}
}  // namespace

void WriteClipFuzzSeeds(const std::filesystem::path& root)
{
    WriteClipMuscleConstantSeeds(root);
    WriteAnimationClipSeeds(root);
}
