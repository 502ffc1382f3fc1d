/*
 * Pins down how a definition is filled, how its features are laid out in the state buffer, and
 * what the setters accept. The state tests build a definition from a short list of shapes,
 * construct a state from it, write through XRInputEntries and inspect the raw bytes. A state keeps
 * a pointer to its definition, so each test holds the definition in a local that outlives the
 * state. The definition tests call the setters directly and compare return values, stored fields
 * and, for many of the refusals, the captured log. Statuses, hashes and messages are often spelled
 * out as literals, so changing one of them in the implementation fails here.
 */
#include "Modules/XR/Subsystems/Input/XRInputDevice.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Modules/XR/XRPluginTypes.h"
#include "Runtime/Logging/LogCapture.h"

namespace
{
struct FeatureShape
{
    int32_t type;
    // Used only when the type is custom; the other shapes put 0 here and it is ignored.
    uint32_t customSize;
};

// Return values are not checked here: a shape the definition refuses, such as a custom size of
// 129, would be left out and shift the indices of the features after it. Type 9 is accepted and
// gives a feature without bytes.
NuvroXRInputDeviceDefinition DefinitionOf(const std::vector<FeatureShape>& shapes)
{
    NuvroXRInputDeviceDefinition definition;
    for (const FeatureShape& shape : shapes)
    {
        if (shape.type == kNuvroXRInputFeatureTypeCustom)
            definition.AddCustomFeature("custom", shape.customSize);
        else
            definition.AddFeature("feature", shape.type);
    }
    return definition;
}

// Copies the buffer, so the result keeps the bytes as they were at the time of the call.
std::vector<uint8_t> BytesOf(const XRInputDeviceState& state)
{
    return std::vector<uint8_t>(state.GetBuffer(), state.GetBuffer() + state.GetBufferSize());
}
}

TEST(XRInputDeviceState, FeaturesTakeOffsetsInOrderWithWiderOnesOnFourByteBoundaries)
{
    struct Case
    {
        std::vector<FeatureShape> features;
        std::vector<uint32_t> offsets;
        uint32_t size;
    };
    // In the first row the binary takes byte 0, the 2D axis moves from 1 up to 4 and ends at 12,
    // the next binary takes 12, and the rotation moves from 13 to 16 and ends at 32. Custom
    // features of 3 bytes or fewer are packed without alignment, as in the fifth row, where sizes
    // 2 and 1 sit at 0 and 2 and the 128-byte one moves from 3 to 4. A type 9 feature still gets
    // an offset, but the next feature starts from the same position.
    const Case cases[] = {
        {{{1, 0}, {4, 0}, {1, 0}, {6, 0}}, {0, 4, 12, 16}, 32},
        {{{0, 3}, {3, 0}}, {0, 4}, 8},
        {{{1, 0}, {1, 0}, {2, 0}}, {0, 1, 4}, 8},
        {{{1, 0}, {9, 0}, {5, 0}}, {0, 1, 4}, 16},
        {{{0, 2}, {0, 1}, {0, 128}}, {0, 2, 4}, 132},
        {{{9, 0}}, {0}, 0},
        {{}, {}, 0},
    };
    for (size_t c = 0; c < std::size(cases); ++c)
    {
        SCOPED_TRACE(c);
        const NuvroXRInputDeviceDefinition definition = DefinitionOf(cases[c].features);
        const XRInputDeviceState state(definition);
        ASSERT_EQ(state.GetFeatureCount(), static_cast<int32_t>(cases[c].offsets.size()));
        for (size_t i = 0; i < cases[c].offsets.size(); ++i)
            EXPECT_EQ(state.GetFeatureOffset(static_cast<uint32_t>(i)), cases[c].offsets[i]) << "feature " << i;
        EXPECT_EQ(state.GetBufferSize(), cases[c].size);
        // Layouts without bytes have no buffer contents or alignment to check.
        if (cases[c].size > 0)
        {
            // Offsets are relative to the buffer, so the start of the buffer must be aligned too
            // for a 4-byte boundary in the layout to be one in memory.
            EXPECT_EQ(reinterpret_cast<uintptr_t>(state.GetBuffer()) % 16, 0u);
            EXPECT_EQ(BytesOf(state), std::vector<uint8_t>(cases[c].size, 0));
        }
    }
}

TEST(XRInputDeviceState, AFeatureMeasuresUpToTheNextFeaturesOffset)
{
    // A binary before a discrete state spans the three padding bytes too, so a four-byte
    // write into it is accepted and a one-byte raw write is refused.
    const NuvroXRInputDeviceDefinition definition = DefinitionOf({{1, 0}, {2, 0}});
    XRInputDeviceState state(definition);
    EXPECT_EQ(state.GetFeatureSize(0), 4u);
    // The setter looks at the slot's width and not at the feature's type: the slot runs from 0 to
    // 4, which is enough for a discrete state.
    EXPECT_EQ(XRInputEntries::SetDiscreteState(&state, 0, 5), 0);
    const uint8_t one = 1;
    // Raw writes must match the slot width exactly, and a mismatch returns 1, where the typed
    // setters return 2 for a slot that is too small.
    EXPECT_EQ(XRInputEntries::SetFeatureBytes(&state, 0, &one, 1), 1);
    // Still the low byte of the earlier 5 on a little-endian machine; the refused write would have
    // left 1 here.
    EXPECT_EQ(state.GetBuffer()[0], 5);
    EXPECT_EQ(state.GetBuffer()[4], 0);
}

TEST(XRInputDeviceState, AFeatureOfUnknownTypeTakesNoBytesAndCannotBeSet)
{
    const NuvroXRInputDeviceDefinition definition = DefinitionOf({{1, 0}, {9, 0}});
    XRInputDeviceState state(definition);
    // The binary ends at 1, the unknown feature starts there and the buffer ends there as well, so
    // its size is 1 - 1 = 0.
    EXPECT_EQ(state.GetFeatureSize(1), 0u);
    EXPECT_EQ(XRInputEntries::SetBinary(&state, 1, true), kXRStatusInvalidArgument);
    EXPECT_EQ(XRInputEntries::SetAxis(&state, 1, 1.0f), kXRStatusInvalidArgument);
    // Zero bytes is an exact match for a slot of size 0, so the call succeeds, and with nothing to
    // copy a null source is accepted.
    EXPECT_EQ(XRInputEntries::SetFeatureBytes(&state, 1, nullptr, 0), kXRStatusSuccess);
    EXPECT_EQ(BytesOf(state), std::vector<uint8_t>(1, 0));
}

TEST(XRInputDeviceState, SettersCheckIndexAndSizeAndWriteNothingWhenRefused)
{
    // discrete (4 bytes), 2D axis (8), 3D axis (12), rotation (16), custom of 5, binary (1);
    // a feature's size runs to the next one's offset, so none of these carries padding.
    const NuvroXRInputDeviceDefinition definition = DefinitionOf({{2, 0}, {4, 0}, {5, 0}, {6, 0}, {0, 5}, {1, 0}});
    const uint8_t custom[5] = {1, 2, 3, 4, 5};
    struct Case
    {
        const char* what;
        // One signature for every setter, so the lambdas must not capture. The last argument is
        // the custom byte array, which only the raw-byte cases use.
        int32_t (*set)(XRInputDeviceState*, uint32_t, const uint8_t*);
        uint32_t index;
        int32_t status;
    };
    // The slots are 0-4, 4-12, 12-24, 24-40, 40-45 and 45-46. Typed setters need a slot at least
    // as wide as their value, so a binary fits a rotation and an axis fits a discrete state, while
    // a rotation (16) does not fit the custom slot (5). Raw writes need the exact width and answer
    // 1 both for a wrong length and for an index past the end, where typed setters answer 2. The
    // largest index is included because adding 1 to it would wrap to 0.
    const Case cases[] = {
        {"binary on binary", [](XRInputDeviceState* s, uint32_t i, const uint8_t*) { return XRInputEntries::SetBinary(s, i, true); }, 5, 0},
        {"binary on rotation", [](XRInputDeviceState* s, uint32_t i, const uint8_t*) { return XRInputEntries::SetBinary(s, i, true); }, 3, 0},
        {"binary past the end", [](XRInputDeviceState* s, uint32_t i, const uint8_t*) { return XRInputEntries::SetBinary(s, i, true); }, 6, 2},
        {"discrete on binary", [](XRInputDeviceState* s, uint32_t i, const uint8_t*) { return XRInputEntries::SetDiscreteState(s, i, 7); }, 5, 2},
        {"discrete on discrete", [](XRInputDeviceState* s, uint32_t i, const uint8_t*) { return XRInputEntries::SetDiscreteState(s, i, 7); }, 0, 0},
        {"axis on discrete", [](XRInputDeviceState* s, uint32_t i, const uint8_t*) { return XRInputEntries::SetAxis(s, i, 0.5f); }, 0, 0},
        {"axis on binary", [](XRInputDeviceState* s, uint32_t i, const uint8_t*) { return XRInputEntries::SetAxis(s, i, 0.5f); }, 5, 2},
        {"2D on discrete", [](XRInputDeviceState* s, uint32_t i, const uint8_t*) { return XRInputEntries::SetAxis2D(s, i, 1, 2); }, 0, 2},
        {"2D on 2D", [](XRInputDeviceState* s, uint32_t i, const uint8_t*) { return XRInputEntries::SetAxis2D(s, i, 1, 2); }, 1, 0},
        {"3D on 2D", [](XRInputDeviceState* s, uint32_t i, const uint8_t*) { return XRInputEntries::SetAxis3D(s, i, 1, 2, 3); }, 1, 2},
        {"3D on 3D", [](XRInputDeviceState* s, uint32_t i, const uint8_t*) { return XRInputEntries::SetAxis3D(s, i, 1, 2, 3); }, 2, 0},
        {"rotation on 3D", [](XRInputDeviceState* s, uint32_t i, const uint8_t*) { return XRInputEntries::SetRotation(s, i, 0, 0, 0, 1); }, 2, 2},
        {"rotation on rotation", [](XRInputDeviceState* s, uint32_t i, const uint8_t*) { return XRInputEntries::SetRotation(s, i, 0, 0, 0, 1); }, 3, 0},
        {"rotation on custom of 5", [](XRInputDeviceState* s, uint32_t i, const uint8_t*) { return XRInputEntries::SetRotation(s, i, 0, 0, 0, 1); }, 4, 2},
        {"bytes of the right length", [](XRInputDeviceState* s, uint32_t i, const uint8_t* d) { return XRInputEntries::SetFeatureBytes(s, i, d, 5); }, 4, 0},
        {"bytes one short", [](XRInputDeviceState* s, uint32_t i, const uint8_t* d) { return XRInputEntries::SetFeatureBytes(s, i, d, 4); }, 4, 1},
        {"bytes past the end", [](XRInputDeviceState* s, uint32_t i, const uint8_t* d) { return XRInputEntries::SetFeatureBytes(s, i, d, 5); }, 6, 1},
        {"bytes on binary", [](XRInputDeviceState* s, uint32_t i, const uint8_t* d) { return XRInputEntries::SetFeatureBytes(s, i, d, 1); }, 5, 0},
        {"index 4294967295", [](XRInputDeviceState* s, uint32_t i, const uint8_t*) { return XRInputEntries::SetBinary(s, i, true); }, 0xFFFFFFFFu, 2},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // A fresh, zeroed state for each case, so any non-zero byte comes from this one write.
        XRInputDeviceState state(definition);
        const int32_t status = c.set(&state, c.index, custom);
        EXPECT_EQ(status, c.status);
        const std::vector<uint8_t> bytes = BytesOf(state);
        bool changed = false;
        for (uint8_t b : bytes)
            changed = changed || b != 0;
        // This works only because every accepted case writes at least one non-zero byte; the
        // rotation, for example, has w = 1. A new case that writes nothing but zeros would fail
        // here even if the setter were right.
        EXPECT_EQ(changed, status == 0);
        // GetFeatureOffset indexes its array without a bounds check, so it may be called only once
        // the setter has accepted the index.
        if (status == 0)
        {
            // Nothing outside the feature's bytes moved.
            const uint32_t begin = state.GetFeatureOffset(c.index);
            const uint32_t end = begin + state.GetFeatureSize(c.index);
            for (uint32_t i = 0; i < bytes.size(); ++i)
            {
                if (i < begin || i >= end)
                {
                    EXPECT_EQ(bytes[i], 0) << "byte " << i;
                }
            }
        }
    }
}

TEST(XRInputDeviceState, WrittenValuesLandAtTheirFeatureOffsets)
{
    const NuvroXRInputDeviceDefinition definition = DefinitionOf({{1, 0}, {4, 0}, {6, 0}, {0, 3}});
    // The slots start at 0, 4, 12 and 28. The rotation ends at 28, and the 3-byte custom feature
    // follows it directly.
    XRInputDeviceState state(definition);
    ASSERT_EQ(XRInputEntries::SetBinary(&state, 0, true), 0);
    ASSERT_EQ(XRInputEntries::SetAxis2D(&state, 1, 0.25f, -2.0f), 0);
    ASSERT_EQ(XRInputEntries::SetRotation(&state, 2, 0.1f, 0.2f, 0.3f, 0.9f), 0);
    const uint8_t custom[3] = {9, 8, 7};
    ASSERT_EQ(XRInputEntries::SetFeatureBytes(&state, 3, custom, 3), 0);

    EXPECT_EQ(state.GetFeatureBytes(0)[0], 1);
    float axis[2];
    // Copying the bytes out reads the floats without treating the byte buffer as a float array.
    std::memcpy(axis, state.GetBuffer() + 4, sizeof(axis));
    EXPECT_EQ(axis[0], 0.25f);
    EXPECT_EQ(axis[1], -2.0f);
    float rotation[4];
    std::memcpy(rotation, state.GetBuffer() + 12, sizeof(rotation));
    EXPECT_EQ(rotation[0], 0.1f);
    EXPECT_EQ(rotation[3], 0.9f);
    EXPECT_EQ(std::memcmp(state.GetBuffer() + 28, custom, 3), 0);
    // 28 + 3: the buffer ends with its last feature and is not rounded up to a multiple of 4.
    EXPECT_EQ(state.GetBufferSize(), 31u);

    // Writing false must clear the byte an earlier true has set, not merely leave it alone.
    ASSERT_EQ(XRInputEntries::SetBinary(&state, 0, false), 0);
    EXPECT_EQ(state.GetFeatureBytes(0)[0], 0);
}

TEST(NuvroXRInputDeviceDefinition, TextsAreBoundedAt127CharactersAndRefusalsAreLogged)
{
    using Setter = int32_t (NuvroXRInputDeviceDefinition::*)(const char*);
    // Ties a text setter to the field it fills and the error it logs, so that all three texts go
    // through the same steps.
    struct Field
    {
        Setter set;
        core::string NuvroXRInputDeviceDefinition::*field;
        const char* error;
    };
    const Field fields[] = {
        {&NuvroXRInputDeviceDefinition::SetName, &NuvroXRInputDeviceDefinition::name, "XRInput Plugin SDK: XRInputDeviceDefinition::SetName Failed. deviceName was invalid."},
        {&NuvroXRInputDeviceDefinition::SetManufacturer, &NuvroXRInputDeviceDefinition::manufacturer, "XRInput Plugin SDK: XRInputDeviceDefinition::SetManufacturer Failed. manufacturer was invalid."},
        {&NuvroXRInputDeviceDefinition::SetSerialNumber, &NuvroXRInputDeviceDefinition::serialNumber, "XRInput Plugin SDK: XRInputDeviceDefinition::SetSerialNumber Failed. serialNumber was invalid."},
    };
    // The limit counts characters without the terminator: 127 is the longest text accepted and 128
    // the shortest one refused.
    const std::string longest(127, 'a');
    const std::string tooLong(128, 'b');
    // 200 bytes without a terminator inside the bound: read no further than 128.
    char unterminated[200];
    std::memset(unterminated, 'c', sizeof(unterminated));
    unterminated[199] = 0;
    for (const Field& f : fields)
    {
        SCOPED_TRACE(f.error);
        NuvroXRInputDeviceDefinition definition;
        LogCapture log;
        EXPECT_EQ((definition.*f.set)("first"), 0);
        // The second accepted text replaces the first; it is also the value that has to survive
        // the refusals below.
        EXPECT_EQ((definition.*f.set)(longest.c_str()), 0);
        EXPECT_EQ(std::string((definition.*f.field).c_str()), longest);
        EXPECT_EQ(log.Records().size(), 0u);

        EXPECT_EQ((definition.*f.set)(tooLong.c_str()), kXRStatusInvalidArgument);
        EXPECT_EQ((definition.*f.set)(nullptr), kXRStatusInvalidArgument);
        EXPECT_EQ((definition.*f.set)(unterminated), kXRStatusInvalidArgument);
        EXPECT_EQ(std::string((definition.*f.field).c_str()), longest);
        // One error for each refusal: too long, null, and no terminator within the bound. The
        // equal count by type on the next line shows that no other error was logged.
        EXPECT_EQ(log.Count(f.error), 3);
        EXPECT_EQ(log.CountOfType(kLogTypeError), 3);
    }
}

TEST(NuvroXRInputDeviceDefinition, RolesBelowEightAreAccepted)
{
    const char* error = "XRInput Plugin SDK: XRInputDeviceDefinition::SetRole Failed. deviceRole was out of range. See NuvroXRInputDeviceRole.";
    // Roles 0 to 7 are accepted. The default of -1 is refused like any other negative value, so
    // SetRole cannot put a definition back to the unknown role, and a check against the upper
    // bound alone would let negatives through.
    const struct
    {
        int32_t role;
        int32_t status;
    } cases[] = {{0, 0}, {3, 0}, {7, 0}, {8, 2}, {-1, 2}, {INT32_MIN, 2}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.role);
        NuvroXRInputDeviceDefinition definition;
        EXPECT_EQ(definition.role, -1);
        LogCapture log;
        EXPECT_EQ(definition.SetRole(c.role), c.status);
        // A refused role leaves the field at its default.
        EXPECT_EQ(definition.role, c.status == 0 ? c.role : -1);
        EXPECT_EQ(log.Count(error), c.status == 0 ? 0 : 1);
    }
}

TEST(NuvroXRInputDeviceDefinition, FeaturesAreRefusedForBadTypesSizesAndNames)
{
    NuvroXRInputDeviceDefinition definition;
    LogCapture log;
    EXPECT_EQ(definition.AddCustomFeature("largest", 128), 0u);
    EXPECT_EQ(definition.features[0].type, kNuvroXRInputFeatureTypeCustom);
    EXPECT_EQ(definition.features[0].customSize, 128u);
    EXPECT_EQ(definition.AddFeature("trigger", kNuvroXRInputFeatureTypeAxis1D), 1u);
    // This is kXRInputNoCustomSize, which marks a feature added without a size of its own.
    EXPECT_EQ(definition.features[1].customSize, 4294967295u);
    // A type above the known ones is accepted and takes an index, whereas -1 is refused below.
    // Such a feature gets no bytes in a state.
    EXPECT_EQ(definition.AddFeature("odd", 9), 2u);
    EXPECT_EQ(log.Records().size(), 0u);

    EXPECT_EQ(definition.AddCustomFeature("too big", 129), kXRInputInvalidFeatureIndex);
    EXPECT_TRUE(log.Contains("XRInput Plugin SDK: XRInputDeviceDefinition::AddCustomFeature Failed.  Size was too big, max size is 128 bytes."));
    EXPECT_EQ(definition.AddCustomFeature(nullptr, 4), kXRInputInvalidFeatureIndex);
    EXPECT_TRUE(log.Contains("XRInput Plugin SDK: XRInputDeviceDefinition::AddCustomFeature Failed. The name was invalid."));
    EXPECT_EQ(definition.AddFeature("bad type", -1), kXRInputInvalidFeatureIndex);
    EXPECT_TRUE(log.Contains("XRInput Plugin SDK: XRInputDeviceDefinition::AddFeature Failed.  featureType was out of range. See NuvroXRInputFeatureType."));
    // The temporary string lives until the end of the full expression, so the pointer stays valid
    // during the call.
    EXPECT_EQ(definition.AddFeature(std::string(128, 'n').c_str(), 1), kXRInputInvalidFeatureIndex);
    EXPECT_TRUE(log.Contains("XRInput Plugin SDK: XRInputDeviceDefinition::AddFeature Failed. The name was invalid."));
    EXPECT_EQ(log.CountOfType(kLogTypeError), 4);
    // Refused calls add nothing, so the next accepted feature would get index 3.
    EXPECT_EQ(definition.features.size(), 3u);
}

TEST(NuvroXRInputDeviceDefinition, UsagesCarryTheHashOfTheirNameAndARefusedFeatureGetsNone)
{
    NuvroXRInputDeviceDefinition definition;
    EXPECT_EQ(definition.AddFeatureAndUsage("trigger", kNuvroXRInputFeatureTypeAxis1D, "Trigger"), 0u);
    EXPECT_EQ(definition.AddFeatureUsage(0, "CenterEyePosition"), 0);
    // An empty usage name is accepted and stored, while a null one is refused further down.
    EXPECT_EQ(definition.AddFeatureUsage(0, ""), 0);
    ASSERT_EQ(definition.features[0].usages.size(), 3u);
    EXPECT_EQ(std::string(definition.features[0].usages[0].name.c_str()), "Trigger");
    // The expected ids are literals instead of calls to XRInputUsageId, since a changed hash would
    // still agree with itself.
    EXPECT_EQ(definition.features[0].usages[0].id, 0x91f5786bu);
    EXPECT_EQ(definition.features[0].usages[1].id, 0x4ab6222du);
    EXPECT_EQ(definition.features[0].usages[2].id, 0x2a9a86b7u);

    LogCapture log;
    // The failed add returns the invalid index and must not attach the usage to a feature that
    // already exists, hence the unchanged count of 3 on feature 0.
    EXPECT_EQ(definition.AddFeatureAndUsage("bad", -1, "Trigger"), kXRInputInvalidFeatureIndex);
    EXPECT_EQ(definition.features.size(), 1u);
    EXPECT_EQ(definition.features[0].usages.size(), 3u);
    // With one feature, index 1 is the first one past the end. The next call uses the value a
    // failed add returns, so passing such a result on unchecked is refused as well.
    EXPECT_EQ(definition.AddFeatureUsage(1, "Grip"), kXRStatusInvalidArgument);
    EXPECT_EQ(definition.AddFeatureUsage(0xFFFFFFFFu, "Grip"), kXRStatusInvalidArgument);
    EXPECT_EQ(definition.AddFeatureUsage(0, nullptr), kXRStatusInvalidArgument);
    EXPECT_EQ(definition.features[0].usages.size(), 3u);
}

TEST(XRInputEntries, ANullDefinitionOrStateIsAnInvalidCall)
{
    // Entries that return a status answer 2 for a null first argument, and those that return a
    // feature index answer the invalid index. The other arguments are plausible values, which
    // leaves the null as the reason for the refusal.
    EXPECT_EQ(XRInputEntries::SetName(nullptr, "a"), 2);
    EXPECT_EQ(XRInputEntries::SetRole(nullptr, 1), 2);
    EXPECT_EQ(XRInputEntries::SetManufacturer(nullptr, "a"), 2);
    EXPECT_EQ(XRInputEntries::SetSerialNumber(nullptr, "a"), 2);
    EXPECT_EQ(XRInputEntries::AddFeature(nullptr, "a", 1), kXRInputInvalidFeatureIndex);
    EXPECT_EQ(XRInputEntries::AddCustomFeature(nullptr, "a", 1), kXRInputInvalidFeatureIndex);
    EXPECT_EQ(XRInputEntries::AddFeatureAndUsage(nullptr, "a", 1, "b"), kXRInputInvalidFeatureIndex);
    EXPECT_EQ(XRInputEntries::AddFeatureUsage(nullptr, 0, "b"), 2);
    EXPECT_EQ(XRInputEntries::SetFeatureBytes(nullptr, 0, "x", 1), 2);
    EXPECT_EQ(XRInputEntries::SetBinary(nullptr, 0, true), 2);
    EXPECT_EQ(XRInputEntries::SetDiscreteState(nullptr, 0, 1), 2);
    EXPECT_EQ(XRInputEntries::SetAxis(nullptr, 0, 1), 2);
    EXPECT_EQ(XRInputEntries::SetAxis2D(nullptr, 0, 1, 2), 2);
    EXPECT_EQ(XRInputEntries::SetAxis3D(nullptr, 0, 1, 2, 3), 2);
    EXPECT_EQ(XRInputEntries::SetRotation(nullptr, 0, 0, 0, 0, 1), 2);

    NuvroXRInputDeviceDefinition definition;
    // Goes through the interface, the way a plug-in fills a definition, and then reads the
    // concrete object to show that the entries forwarded the calls to it.
    INuvroXRInputDeviceDefinition* table = &definition;
    EXPECT_EQ(XRInputEntries::SetName(table, "HMD"), 0);
    EXPECT_EQ(XRInputEntries::AddFeatureAndUsage(table, "eye", kNuvroXRInputFeatureTypeAxis3D, "CenterEyePosition"), 0u);
    EXPECT_EQ(std::string(definition.name.c_str()), "HMD");
    EXPECT_EQ(definition.features[0].usages[0].id, 0x4ab6222du);
}
