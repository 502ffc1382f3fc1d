// The serialized form of a wind record's parameter block, one field list for every
// visitor: "m_sParams" ("SParams", its curves as ten fields "<stem>_0" .. "<stem>_9",
// the two branch levels "SBranchWindLevel" and the two leaf groups "SWindGroup" in
// place), the three anchors, "m_fMaxBranchLevel1Length", then the 28 flags ("bool").
// No versions, meta flags or alignment; the structures match stored data by name alone.

#include <string>
#include <vector>

#include "Modules/Terrain/Public/SpeedTreeWind.h"
#include "Runtime/Serialization/FieldTransfer.h"

// Entry N labels flag N, because TransferFields walks this table and m_abOptions with one index.
// Index 14, for example, stores its flag as "LEAF_RIPPLE_VERTEX_NORMAL_1". Reordering two entries
// here would make stored flags load into each other's slots, and a list shorter than
// kWindOptionCount would still compile but leave null names at its end.
const char* const kSpeedTreeWindOptionNames[kWindOptionCount] = {
    "GLOBAL_WIND",
    "GLOBAL_PRESERVE_SHAPE",
    "BRANCH_SIMPLE_1",
    "BRANCH_DIRECTIONAL_1",
    "BRANCH_DIRECTIONAL_FROND_1",
    "BRANCH_TURBULENCE_1",
    "BRANCH_WHIP_1",
    "BRANCH_OSC_COMPLEX_1",
    "BRANCH_SIMPLE_2",
    "BRANCH_DIRECTIONAL_2",
    "BRANCH_DIRECTIONAL_FROND_2",
    "BRANCH_TURBULENCE_2",
    "BRANCH_WHIP_2",
    "BRANCH_OSC_COMPLEX_2",
    "LEAF_RIPPLE_VERTEX_NORMAL_1",
    "LEAF_RIPPLE_COMPUTED_1",
    "LEAF_TUMBLE_1",
    "LEAF_TWITCH_1",
    "LEAF_OCCLUSION_1",
    "LEAF_RIPPLE_VERTEX_NORMAL_2",
    "LEAF_RIPPLE_COMPUTED_2",
    "LEAF_TUMBLE_2",
    "LEAF_TWITCH_2",
    "LEAF_OCCLUSION_2",
    "FROND_RIPPLE_ONE_SIDED",
    "FROND_RIPPLE_TWO_SIDED",
    "FROND_RIPPLE_ADJUST_LIGHTING",
    "ROLLING",
};

namespace
{
// The indexed field names, made once: "<stem>_<i>" and "Oscillation<m>_<k>".
class WindFieldNames
{
public:
    // The search compares text, not pointers, so a caller may pass its own literal. The returned
    // pointer aims into a stored string; it stays good because nothing changes the tables after
    // construction. A stem that the constructor doesn't list yields null, so a new curve needs its
    // stem added there first. The index must lie in 0 to 9 and is not checked.
    const char* Indexed(const char* stem, int index)
    {
        for (Stem& s : m_Stems)
            if (s.stem == stem)
                return s.names[size_t(index)].c_str();
        return nullptr;
    }
    // The hundred names lie flat, ten per channel: channel 3, point 7 reads entry 37, which is
    // "Oscillation3_7". Both arguments must stay in 0 to 9, since a larger point would run into
    // the next channel's names.
    const char* Oscillation(int channel, int point) const { return m_Oscillation[size_t(channel * 10 + point)].c_str(); }

    static WindFieldNames& Get()
    {
        // The static local is built on the first call and shared by later ones, so the strings are
        // allocated once and the pointers handed out outlive each transfer.
        static WindFieldNames names;
        return names;
    }

private:
    // Pairs a stem with its ten finished names, where names[i] is the stem followed by an
    // underscore and i.
    struct Stem
    {
        std::string stem;
        std::vector<std::string> names;
    };
    WindFieldNames()
    {
        // These are the stems that the TransferCurve calls below pass in. Both branch levels share
        // the same three, and both leaf groups the same five, so each stem is listed once.
        for (const char* stem : {"m_afGlobalDistance", "m_afGlobalDirectionAdherence", "m_afDistance", "m_afDirectionAdherence", "m_afWhip",
                                 "m_afRippleDistance", "m_afTumbleFlip", "m_afTumbleTwist", "m_afTumbleDirectionAdherence", "m_afTwitchThrow",
                                 "m_afFrondRippleDistance"})
        {
            Stem entry{stem, {}};
            for (int i = 0; i < 10; ++i)
                entry.names.push_back(std::string(stem) + "_" + std::to_string(i));
            // Growing the vector may move earlier entries, which is harmless here because no name
            // pointer is handed out until the constructor has finished.
            m_Stems.push_back(std::move(entry));
        }
        // The channel is the outer loop, which gives the order that the channel * 10 + point
        // lookup depends on.
        for (int m = 0; m < 10; ++m)
            for (int k = 0; k < 10; ++k)
                m_Oscillation.push_back("Oscillation" + std::to_string(m) + "_" + std::to_string(k));
    }
    std::vector<Stem> m_Stems;
    std::vector<std::string> m_Oscillation;
};

// The curve is taken as a reference to an array of exactly ten floats, so a curve of another
// length fails to compile instead of being read past its end.
template<typename Fields>
void TransferCurve(Fields& fields, const char* stem, float (&curve)[10])
{
    WindFieldNames& names = WindFieldNames::Get();
    for (int i = 0; i < 10; ++i)
        fields.Basic(names.Indexed(stem, i), curve[i]);
}

// Serves both branch levels. The field names are the same for each, and only the enclosing Record
// tells them apart, so this must be called from inside one.
template<typename Fields>
void TransferBranchLevel(Fields& fields, SBranchWindLevel& level)
{
    TransferCurve(fields, "m_afDistance", level.m_afDistance);
    TransferCurve(fields, "m_afDirectionAdherence", level.m_afDirectionAdherence);
    TransferCurve(fields, "m_afWhip", level.m_afWhip);
    fields.Basic("m_fTurbulence", level.m_fTurbulence);
    fields.Basic("m_fTwitch", level.m_fTwitch);
    fields.Basic("m_fTwitchFreqScale", level.m_fTwitchFreqScale);
}

// Shared by the two leaf groups in the same way as the branch levels: the names repeat, and the
// surrounding record keeps them separate.
template<typename Fields>
void TransferWindGroup(Fields& fields, SWindGroup& group)
{
    TransferCurve(fields, "m_afRippleDistance", group.m_afRippleDistance);
    TransferCurve(fields, "m_afTumbleFlip", group.m_afTumbleFlip);
    TransferCurve(fields, "m_afTumbleTwist", group.m_afTumbleTwist);
    TransferCurve(fields, "m_afTumbleDirectionAdherence", group.m_afTumbleDirectionAdherence);
    TransferCurve(fields, "m_afTwitchThrow", group.m_afTwitchThrow);
    fields.Basic("m_fTwitchSharpness", group.m_fTwitchSharpness);
    fields.Basic("m_fRollMaxScale", group.m_fRollMaxScale);
    fields.Basic("m_fRollMinScale", group.m_fRollMinScale);
    fields.Basic("m_fRollSpeed", group.m_fRollSpeed);
    fields.Basic("m_fRollSeparation", group.m_fRollSeparation);
    fields.Basic("m_fLeewardScalar", group.m_fLeewardScalar);
}

template<typename Fields>
void TransferParams(Fields& fields, SParams& p)
{
    fields.Basic("m_fStrengthResponse", p.m_fStrengthResponse);
    fields.Basic("m_fDirectionResponse", p.m_fDirectionResponse);
    fields.Basic("m_fAnchorOffset", p.m_fAnchorOffset);
    fields.Basic("m_fAnchorDistanceScale", p.m_fAnchorDistanceScale);
    WindFieldNames& names = WindFieldNames::Get();
    // The oscillation table is passed as a hundred single fields, row by row, with no record or
    // array around them.
    for (int m = 0; m < 10; ++m)
        for (int k = 0; k < 10; ++k)
            fields.Basic(names.Oscillation(m, k), p.m_afOscillation[m][k]);
    fields.Basic("m_fGlobalHeight", p.m_fGlobalHeight);
    fields.Basic("m_fGlobalHeightExponent", p.m_fGlobalHeightExponent);
    TransferCurve(fields, "m_afGlobalDistance", p.m_afGlobalDistance);
    TransferCurve(fields, "m_afGlobalDirectionAdherence", p.m_afGlobalDirectionAdherence);
    fields.Record("BranchLevel1", "SBranchWindLevel", &p.BranchLevel1, [&] { TransferBranchLevel(fields, p.BranchLevel1); });
    fields.Record("BranchLevel2", "SBranchWindLevel", &p.BranchLevel2, [&] { TransferBranchLevel(fields, p.BranchLevel2); });
    fields.Record("LeafGroup1", "SWindGroup", &p.LeafGroup1, [&] { TransferWindGroup(fields, p.LeafGroup1); });
    fields.Record("LeafGroup2", "SWindGroup", &p.LeafGroup2, [&] { TransferWindGroup(fields, p.LeafGroup2); });
    TransferCurve(fields, "m_afFrondRippleDistance", p.m_afFrondRippleDistance);
    fields.Basic("m_fFrondRippleTile", p.m_fFrondRippleTile);
    fields.Basic("m_fFrondRippleLightingScalar", p.m_fFrondRippleLightingScalar);
    fields.Basic("m_fRollingNoiseSize", p.m_fRollingNoiseSize);
    fields.Basic("m_fRollingNoiseTwist", p.m_fRollingNoiseTwist);
    fields.Basic("m_fRollingNoiseTurbulence", p.m_fRollingNoiseTurbulence);
    fields.Basic("m_fRollingNoisePeriod", p.m_fRollingNoisePeriod);
    fields.Basic("m_fRollingNoiseSpeed", p.m_fRollingNoiseSpeed);
    fields.Basic("m_fRollingBranchFieldMin", p.m_fRollingBranchFieldMin);
    fields.Basic("m_fRollingBranchLightingAdjust", p.m_fRollingBranchLightingAdjust);
    fields.Basic("m_fRollingBranchVerticalOffset", p.m_fRollingBranchVerticalOffset);
    fields.Basic("m_fRollingLeafRippleMin", p.m_fRollingLeafRippleMin);
    fields.Basic("m_fRollingLeafTumbleMin", p.m_fRollingLeafTumbleMin);
    fields.Basic("m_fGustFrequency", p.m_fGustFrequency);
    fields.Basic("m_fGustStrengthMin", p.m_fGustStrengthMin);
    fields.Basic("m_fGustStrengthMax", p.m_fGustStrengthMax);
    fields.Basic("m_fGustDurationMin", p.m_fGustDurationMin);
    fields.Basic("m_fGustDurationMax", p.m_fGustDurationMax);
    fields.Basic("m_fGustRiseScalar", p.m_fGustRiseScalar);
    fields.Basic("m_fGustFallScalar", p.m_fGustFallScalar);
}
} // namespace

// The kept mark is cleared before any field is visited, whichever visitor runs. The same list
// serves description, writing and reading, so a field added, renamed or moved here changes all of
// them together.
template<typename Fields>
void SpeedTreeWind::TransferFields(Fields& fields)
{
    // A reading visitor writes the parameters.
    m_bKept = false;
    fields.Record("m_sParams", "SParams", &m_sParams, [&] { TransferParams(fields, m_sParams); });
    fields.Basic("BranchWindAnchor0", BranchWindAnchor0);
    fields.Basic("BranchWindAnchor1", BranchWindAnchor1);
    fields.Basic("BranchWindAnchor2", BranchWindAnchor2);
    fields.Basic("m_fMaxBranchLevel1Length", m_fMaxBranchLevel1Length);
    for (int option = 0; option < kWindOptionCount; ++option)
        fields.Basic(kSpeedTreeWindOptionNames[option], m_abOptions[option]);
}

// The template body is visible only in this source file, so other code can link just the visitors
// instantiated here. A new visitor type needs its own line.
template void SpeedTreeWind::TransferFields<TypeTreeFields>(TypeTreeFields&);
template void SpeedTreeWind::TransferFields<StreamWriteFields>(StreamWriteFields&);
template void SpeedTreeWind::TransferFields<StreamReadFields>(StreamReadFields&);
template void SpeedTreeWind::TransferFields<CheckedReadFields>(CheckedReadFields&);
