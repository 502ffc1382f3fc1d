/*
 * Holds the constant tables behind the humanoid lookups and builds the curve vocabulary from them
 * at run time. BuildHumanCurveNameTable joins prefixes, muscle names, finger names and slot bones
 * into strings, then hashes them into a second table. GetHumanCurveName goes from index to string
 * and FindHumanCurveIndex from hash to index, so both need the build to have run. Both tables are
 * shared file-level state, so a build or release must not overlap a lookup. The bone, muscle,
 * finger and goal accessors read constants and need no build.
 */
#include "Runtime/Animation/Evaluation/HumanNames.h"

#include <algorithm>
#include <string>
#include <vector>

#include "Runtime/Utilities/CRC32.h"

namespace kolvex
{
namespace human
{
namespace
{
// Bones first, muscles from entry 25.
const char* const kBoneAndMuscleNames[kBoneCount + kMuscleCount] = {
    "Hips", "LeftUpperLeg", "RightUpperLeg", "LeftLowerLeg", "RightLowerLeg", "LeftFoot", "RightFoot",
    "Spine", "Chest", "UpperChest", "Neck", "Head", "LeftShoulder", "RightShoulder", "LeftUpperArm",
    "RightUpperArm", "LeftLowerArm", "RightLowerArm", "LeftHand", "RightHand", "LeftToes", "RightToes",
    "LeftEye", "RightEye", "Jaw",
    "Spine Front-Back", "Spine Left-Right", "Spine Twist Left-Right", "Chest Front-Back",
    "Chest Left-Right", "Chest Twist Left-Right", "UpperChest Front-Back", "UpperChest Left-Right",
    "UpperChest Twist Left-Right", "Neck Nod Down-Up", "Neck Tilt Left-Right", "Neck Turn Left-Right",
    "Head Nod Down-Up", "Head Tilt Left-Right", "Head Turn Left-Right", "Left Eye Down-Up",
    "Left Eye In-Out", "Right Eye Down-Up", "Right Eye In-Out", "Jaw Close", "Jaw Left-Right",
    "Left Upper Leg Front-Back", "Left Upper Leg In-Out", "Left Upper Leg Twist In-Out",
    "Left Lower Leg Stretch", "Left Lower Leg Twist In-Out", "Left Foot Up-Down",
    "Left Foot Twist In-Out", "Left Toes Up-Down", "Right Upper Leg Front-Back",
    "Right Upper Leg In-Out", "Right Upper Leg Twist In-Out", "Right Lower Leg Stretch",
    "Right Lower Leg Twist In-Out", "Right Foot Up-Down", "Right Foot Twist In-Out",
    "Right Toes Up-Down", "Left Shoulder Down-Up", "Left Shoulder Front-Back", "Left Arm Down-Up",
    "Left Arm Front-Back", "Left Arm Twist In-Out", "Left Forearm Stretch", "Left Forearm Twist In-Out",
    "Left Hand Down-Up", "Left Hand In-Out", "Right Shoulder Down-Up", "Right Shoulder Front-Back",
    "Right Arm Down-Up", "Right Arm Front-Back", "Right Arm Twist In-Out", "Right Forearm Stretch",
    "Right Forearm Twist In-Out", "Right Hand Down-Up", "Right Hand In-Out",
};

const char* const kFingerNames[5] = {"Thumb", "Index", "Middle", "Ring", "Little"};
const char* const kPhalangeNames[3] = {"Proximal", "Intermediate", "Distal"};
// The order fixes curve indices: value v of finger f on hand h is 97 + 20h + 4f + v, so the left
// little finger's "3 Stretched" is 97 + 16 + 3 = 116.
const char* const kFingerMuscleNames[4] = {"1 Stretched", "Spread", "2 Stretched", "3 Stretched"};

// Five centre slots come first, then left leg 5-8, right leg 9-12, left arm 13-16 and right arm
// 17-20. MirrorHumanPose swaps slot i with slot i + 4 inside these groups, so a new order here
// must be matched there.
const int32_t kTDoFBones[kTDoFCount] = {
    kSpine, kChest, kUpperChest, kNeck, kHead, kLeftUpperLeg, kLeftLowerLeg, kLeftFoot, kLeftToes,
    kRightUpperLeg, kRightLowerLeg, kRightFoot, kRightToes, kLeftShoulder, kLeftUpperArm,
    kLeftLowerArm, kLeftHand, kRightShoulder, kRightUpperArm, kRightLowerArm, kRightHand,
};

// Keeps the vocabulary index beside the hash, because sorting moves entries away from their
// original positions.
struct HashEntry
{
    uint32_t index;
    uint32_t hash;
};

// Doubles as the built flag: while it is empty, both lookups report a miss.
std::vector<std::string> s_CurveNames;
HashEntry s_HashTable[kHumanCurveCount];
} // namespace

const int32_t kGoalBones[kGoalCount][4] = {
    {kLeftFoot, kLeftUpperLeg, kLeftLowerLeg, kLeftFoot},
    {kRightFoot, kRightUpperLeg, kRightLowerLeg, kRightFoot},
    {kLeftHand, kLeftUpperArm, kLeftLowerArm, kLeftHand},
    {kRightHand, kRightUpperArm, kRightLowerArm, kRightHand},
};

const float kBoneMass[kBoneCount] = {
    12, 10, 10, 4, 4, 0.8f, 0.8f, 2.5f, 12, 12, 1, 4, 0.5f, 0.5f, 2, 2, 1.5f, 1.5f, 0.5f, 0.5f, 0.2f, 0.2f, 0, 0, 0,
};

// The value indexes the table directly, so it must be below 25; from 25 on it would land on muscle
// names.
const char* GetHumanBoneName(uint32_t bone) { return kBoneAndMuscleNames[bone]; }
const char* GetMuscleName(uint32_t muscle) { return kBoneAndMuscleNames[kBoneCount + muscle]; }
const char* GetFingerName(uint32_t finger) { return kFingerNames[finger]; }
const char* GetPhalangeName(uint32_t phalange) { return kPhalangeNames[phalange]; }
const char* GetFingerMuscleName(uint32_t value) { return kFingerMuscleNames[value]; }

int32_t GetTDoFBone(int32_t slot)
{
    // The unsigned cast turns -1 into 4294967295, so one comparison rejects both negative and too
    // large slots.
    return static_cast<uint32_t>(slot) < uint32_t(kTDoFCount) ? kTDoFBones[slot] : -1;
}

Quaternionf GetGoalOrientationOffset(uint32_t goal)
{
    // 0.7071070075 is the stored constant, one ulp off the nearest float to sqrt(1/2).
    constexpr float kHalfRoot = 0.7071070075f;
    switch (goal)
    {
        case 0:
        case 1: return Quaternionf(0.5f, -0.5f, 0.5f, 0.5f);
        case 2: return Quaternionf(kHalfRoot, 0, kHalfRoot, 0);
        default: return Quaternionf(0, kHalfRoot, 0, kHalfRoot);
    }
}

void BuildHumanCurveNameTable()
{
    static const char* const kComponents[] = {".x", ".y", ".z", ".w"};
    std::vector<std::string> names;
    names.reserve(kHumanCurveCount);
    // Appends seven names per prefix, translation before rotation: "Root" gives RootT.x to RootT.z
    // at 7-9 and RootQ.x to RootQ.w at 10-13.
    auto addTransform = [&](const std::string& prefix) {
        for (int i = 0; i < 3; ++i)
            names.push_back(prefix + "T" + kComponents[i]);
        for (int i = 0; i < 4; ++i)
            names.push_back(prefix + "Q" + kComponents[i]);
    };
    // The order of appending is the curve index: Motion 0-6, Root 7-13, goals 14-41, muscles
    // 42-96, fingers 97-136, translation slots 137-199. Moving a block renumbers the curves after
    // it.
    addTransform("Motion");
    addTransform("Root");
    for (int goal = 0; goal < kGoalCount; ++goal)
        addTransform(GetHumanBoneName(kGoalBones[goal][0]));
    for (int muscle = 0; muscle < kMuscleCount; ++muscle)
        names.push_back(GetMuscleName(muscle));
    for (const char* hand : {"LeftHand.", "RightHand."})
        for (int finger = 0; finger < 5; ++finger)
            for (int value = 0; value < 4; ++value)
                names.push_back(std::string(hand) + kFingerNames[finger] + "." + kFingerMuscleNames[value]);
    for (int slot = 0; slot < kTDoFCount; ++slot)
        for (int i = 0; i < 3; ++i)
            names.push_back(std::string(GetHumanBoneName(GetTDoFBone(slot))) + "TDOF" + kComponents[i]);

    // The blocks above must add up to the full count, since this loop indexes that many names: 14
    // + 28 + 55 + 40 + 63 = 200.
    for (uint32_t i = 0; i < uint32_t(kHumanCurveCount); ++i)
        s_HashTable[i] = {i, CRC32::Compute(names[i].data(), names[i].size())};
    std::sort(std::begin(s_HashTable), std::end(s_HashTable), [](const HashEntry& a, const HashEntry& b) { return a.hash < b.hash; });
    s_CurveNames = std::move(names);
}

void ReleaseHumanCurveNameTable()
{
    // Swapping with a temporary gives the memory back, which clear() would not promise.
    std::vector<std::string>().swap(s_CurveNames);
}

const char* GetHumanCurveName(int32_t index)
{
    if (index < 0 || size_t(index) >= s_CurveNames.size())
        return nullptr;
    // The pointer belongs to the table and dangles after the next build or release.
    return s_CurveNames[index].c_str();
}

int32_t FindHumanCurveIndex(uint32_t nameHash)
{
    // The hash table keeps its entries after a release, so this check is what makes a released
    // vocabulary find nothing.
    if (s_CurveNames.empty())
        return -1;
    for (const HashEntry& entry : s_HashTable)
        if (entry.hash == nameHash)
            return int32_t(entry.index);
    return -1;
}
} // namespace human
} // namespace kolvex
