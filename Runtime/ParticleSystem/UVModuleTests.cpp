/*
 * Exercises UVModule, which gives each particle a position in a texture sheet or sprite list as a
 * fraction from 0 up to but not including 1. SheetParticles builds particles whose age and speed
 * are fully known, and Frames runs one update into a buffer filled with a sentinel, so a test sees
 * both the values and how far the update wrote. ReadSheet sends a module through the binary stream
 * and back to show what the record clamps. The sprite tests call PrepareSpriteFrames on registered
 * test sprites and check the rectangles and the texture that reach the render data.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "Runtime/Logging/LogCapture.h"
#include "Runtime/ParticleSystem/ParticleRenderData.h"
#include "Runtime/ParticleSystem/ParticleSystemParticles.h"
#include "Runtime/ParticleSystem/TestParticleSheetSprites.h"
#include "Runtime/ParticleSystem/UVModule.h"
#include "Runtime/Serialization/FieldTransfer.h"

namespace
{
// Particles at rest, all of one age and start lifetime, with consecutive seeds.
class SheetParticles
{
public:
    // Age is in percent (0 to 100) and lifetime is given as its inverse, so an inverse of 0.5 is a
    // 2 s life and 0 is an endless one. Velocities are zeroed here because the speed mode reads
    // them; tests that need motion write them afterwards.
    SheetParticles(size_t count, float agePercent, float inverseLifetime) : m_Particles(ParticleSystemParticles::Create())
    {
        m_Particles->Resize(count);
        for (size_t i = 0; i < count; ++i)
        {
            for (int axis = 0; axis < 3; ++axis)
            {
                m_Particles->velocity[axis][i] = 0.0f;
                m_Particles->animatedVelocity[axis][i] = 0.0f;
            }
            m_Particles->lifetimePercentage[i] = agePercent;
            m_Particles->inverseStartLifetime[i] = inverseLifetime;
            // The seeds depend on the index alone, so a test draws the same random rows and start
            // frames on each run.
            m_Particles->randomSeed[i] = 1000u + 7919u * static_cast<uint32_t>(i);
        }
        // Runs after the loop, since the padding lanes of the last group have to be filled once
        // the real particles hold their values.
        m_Particles->PadLastGroup();
    }
    ~SheetParticles() { m_Particles->Release(); }
    ParticleSystemParticles& operator*() { return *m_Particles; }
    ParticleSystemParticles* operator->() { return m_Particles; }

private:
    ParticleSystemParticles* m_Particles;
};

std::vector<float> Frames(const UVModule& uv, ParticleSystemParticles& particles)
{
    // The count is rounded up to whole groups of four, plus one group more that must stay
    // untouched. Five particles give 8 + 4 = 12 floats. The fill of -7 can't be a frame position,
    // so a slot that still holds it was not written.
    std::vector<float> frames(((particles.GetCount() + 3) & ~size_t(3)) + 4, -7.0f);
    uv.UpdateParticles(particles, frames.data());
    return frames;
}

// The source is taken by non-const reference because writing clamps the module it writes from. The
// target comes by value, so the caller chooses the state that the read starts from.
UVModule ReadSheet(UVModule& source, UVModule read)
{
    StreamWriteTransfer writer;
    StreamWriteFields out(writer);
    source.TransferFields(out);
    const dynamic_array<uint8_t> bytes(writer.GetData().begin(), writer.GetData().end());
    StreamReadTransfer reader(bytes.data(), bytes.size());
    StreamReadFields in(reader);
    read.TransferFields(in);
    EXPECT_FALSE(reader.HasFailed());
    // The reader has to end exactly at the last byte; a field written but not read, or read with
    // another size, would show up here.
    EXPECT_EQ(reader.GetPosition(), bytes.size());
    return read;
}

// Builds a float from its exact bit pattern, for an expected value that a short decimal would not
// spell out. The copy through memcpy avoids the undefined behaviour of a pointer cast.
float FromBits(uint32_t bits)
{
    float f;
    std::memcpy(&f, &bits, 4);
    return f;
}
} // namespace

TEST(UVModule, ConstructionAndResetKeepOneSpriteEntry)
{
    UVModule module;
    ASSERT_EQ(module.sprites.size(), 1u);
    EXPECT_TRUE(module.sprites[0].IsNull());
    EXPECT_EQ(module.uvChannelMask, -1);
    EXPECT_EQ(module.frameOverTime.GetState(), kMMCCurve);
    EXPECT_EQ(module.frameOverTime.GetScalar(), 0.9999f);
    EXPECT_EQ(module.fps, 30.0f);
    EXPECT_TRUE(module.randomRow);

    // Two entries go in, 42 second and 41 first, so the reset has to shorten the list and still
    // keep the entry at the front.
    module.sprites.push_back(PPtr<Object>(42));
    module.sprites[0] = PPtr<Object>(41);
    module.tilesX = 5;
    module.Reset();
    ASSERT_EQ(module.sprites.size(), 1u);
    EXPECT_EQ(module.sprites[0].GetInstanceID(), 41);
    EXPECT_EQ(module.tilesX, 1);
    // With no entry left to keep, Reset has to put a null one back, so the list has one entry
    // after either reset.
    module.sprites.clear();
    module.Reset();
    ASSERT_EQ(module.sprites.size(), 1u);
    EXPECT_TRUE(module.sprites[0].IsNull());
}

// Most fields are set outside their range, and the values read back show the limits: mode 5
// becomes 1, time mode -3 becomes 0, and an fps of 0 becomes 0.0001.
TEST(UVModule, TheRecordClampsAfterEveryFieldAndTheWriterKeepsWhatItHad)
{
    UVModule source;
    source.mode = 5;
    source.timeMode = -3;
    source.fps = 0.0f;
    // A constant of 1 would be the end of the sheet, one past the last frame, so it comes back as
    // 0.9999.
    source.frameOverTime.Reset(kMMCScalar, 1.0f);
    source.speedRange = Vector2f(-1.0f, 5.0f);
    source.tilesX = 0;
    source.tilesY = -4;
    source.animationType = 9;
    source.rowIndex = 7;
    source.cycles = 0.5f;
    source.flipU = 0.25f;
    source.sprites.push_back(PPtr<Object>());
    // The writer changes the module it is given, so the copy is the one inspected afterwards for
    // that change.
    UVModule copy = source;
    const UVModule read = ReadSheet(copy, UVModule());
    EXPECT_EQ(read.mode, 1);
    EXPECT_EQ(read.timeMode, 0);
    EXPECT_EQ(read.fps, 0.0001f);
    EXPECT_EQ(read.frameOverTime.GetScalar(), 0.9999f);
    EXPECT_EQ(read.speedRange.x, 0.0f);
    EXPECT_EQ(read.speedRange.y, 5.0f);
    EXPECT_EQ(read.tilesX, 1);
    EXPECT_EQ(read.tilesY, 1);
    EXPECT_EQ(read.animationType, 1);
    // Row 7 survives although the sheet was clamped to a single row: only CheckConsistency ties
    // the row to the tile count.
    EXPECT_EQ(read.rowIndex, 7) << "the record leaves the row as read";
    EXPECT_EQ(read.cycles, 1.0f);
    EXPECT_EQ(read.flipU, 0.25f);
    EXPECT_EQ(read.sprites.size(), 2u);

    // The writer wrote 0.5 and left its module at 1.
    EXPECT_EQ(copy.cycles, 1.0f);
    StreamWriteTransfer writer;
    StreamWriteFields out(writer);
    UVModule halfCycle;
    halfCycle.cycles = 0.5f;
    halfCycle.TransferFields(out);
    // No other field of the default record holds 0.5.
    float written = 0.0f;
    bool found = false;
    const auto& bytes = writer.GetData();
    // The scan steps by whole floats, so it relies on the field starting at a multiple of four
    // bytes in the record.
    for (size_t offset = 0; offset + 4 <= bytes.size(); offset += 4)
    {
        std::memcpy(&written, bytes.data() + offset, 4);
        if (written == 0.5f)
            found = true;
    }
    EXPECT_TRUE(found);
    // The value is clamped after it has been written, so the stream holds 0.5 while the module
    // ends at 1.
    EXPECT_EQ(halfCycle.cycles, 1.0f);
}

// The row is limited to 0 through tilesY - 1, so row 7 of 4 becomes 3 and row -2 becomes 0.
TEST(UVModule, CheckConsistencyKeepsTheRowInTheSheet)
{
    const struct
    {
        int32_t row, tilesY, expected;
    } cases[] = {{7, 4, 3}, {-2, 4, 0}, {2, 4, 2}, {0, 1, 0}};
    for (const auto& c : cases)
    {
        UVModule module;
        module.rowIndex = c.row;
        module.tilesY = c.tilesY;
        module.CheckConsistency();
        EXPECT_EQ(module.rowIndex, c.expected) << c.row << " of " << c.tilesY;
    }
}

TEST(UVModule, SpriteFramesFromTheirTextureRectangles)
{
    TestParticleSheetSprites sprites;
    sprites.Add(10, Rectf(32, 0, 32, 64), Vector2f(0.5f, 0.0f), 500, 128, 64, 77);
    sprites.Add(11, Rectf(64, 0, 16, 32), Vector2f(0.5f, 0.5f), 500, 128, 64, 77);
    UVModule uv;
    uv.enabled = true;
    uv.mode = UVModule::kModeSpriteList;
    uv.sprites.clear();
    uv.sprites.push_back(PPtr<Object>(10));
    uv.sprites.push_back(PPtr<Object>(11));
    ParticleRenderData data;
    uv.PrepareSpriteFrames(data);
    ASSERT_EQ(uv.spriteFrames.size(), 2u);
    const SpriteFrame& a = uv.spriteFrames[0];
    // The rectangle is divided by the texture size: 32 / 128 = 0.25 on the left, and (32 + 32) /
    // 128 = 0.5 on the right.
    EXPECT_EQ(a.uvMin, Vector2f(0.25f, 0.0f));
    EXPECT_EQ(a.uvMax, Vector2f(0.5f, 1.0f));
    // The expected offset equals 0.5 minus the pivot, here (0.5 - 0.5, 0.5 - 0).
    EXPECT_EQ(a.pivotOffset, Vector2f(0.0f, 0.5f));
    // Both sprites are measured against 32 pixels, the first one's width: 32 x 64 gives (1, 2),
    // and 16 x 32 gives (0.5, 1).
    EXPECT_EQ(a.sizeScale, Vector2f(1.0f, 2.0f));
    const SpriteFrame& b = uv.spriteFrames[1];
    EXPECT_EQ(b.uvMin, Vector2f(0.5f, 0.0f));
    EXPECT_EQ(b.sizeScale, Vector2f(0.5f, 1.0f));
    EXPECT_EQ(data.spriteTexture, 77u);
    EXPECT_EQ(uv.GetFrameCount(), 2);
}

TEST(UVModule, UnusableSpritesAndMixedTextures)
{
    TestParticleSheetSprites sprites;
    sprites.Add(20, Rectf(0, 0, 8, 8), Vector2f(0.5f, 0.5f), 0, 0, 0, 0); // no texture
    sprites.Add(21, Rectf(0, 0, 32, 32), Vector2f(0.5f, 0.5f), 600, 64, 64, 88);
    sprites.Add(22, Rectf(32, 32, 32, 32), Vector2f(0.5f, 0.5f), 601, 64, 64, 99);
    sprites.Add(23, Rectf(0, 0, 32, 32), Vector2f(0.5f, 0.5f), 602, 0, 64, 55); // zero width texture
    UVModule uv;
    uv.enabled = true;
    uv.mode = UVModule::kModeSpriteList;
    ParticleRenderData data;

    // Null, texture-less and zero-sized entries are skipped; the texture is the first
    // usable sprite's, so frames and the bound texture agree.
    uv.sprites.clear();
    // The usable sprite comes last, so a frame or texture taken simply from the first entry would
    // fail the checks below.
    for (int32_t id : {0, 20, 23, 21})
        uv.sprites.push_back(PPtr<Object>(id));
    uv.PrepareSpriteFrames(data);
    ASSERT_EQ(uv.spriteFrames.size(), 1u);
    EXPECT_EQ(uv.spriteFrames[0].uvMax, Vector2f(0.5f, 0.5f));
    EXPECT_EQ(data.spriteTexture, 88u);

    // Two textures: both frames show the first sprite, with one warning over many draws.
    uv.sprites.clear();
    uv.sprites.push_back(PPtr<Object>(21));
    uv.sprites.push_back(PPtr<Object>(22));
    LogCapture log;
    // Prepared twice on purpose: the warning count below has to stay at one.
    uv.PrepareSpriteFrames(data);
    uv.PrepareSpriteFrames(data);
    ASSERT_EQ(uv.spriteFrames.size(), 2u);
    EXPECT_EQ(uv.spriteFrames[1].uvMin, uv.spriteFrames[0].uvMin);
    EXPECT_EQ(uv.spriteFrames[1].uvMax, uv.spriteFrames[0].uvMax);
    EXPECT_EQ(log.CountOfType(kLogTypeWarning), 1);

    // Nothing usable: one default frame and no texture.
    uv.sprites.clear();
    uv.PrepareSpriteFrames(data);
    ASSERT_EQ(uv.spriteFrames.size(), 1u);
    EXPECT_EQ(uv.spriteFrames[0].uvMin, Vector2f(0.0f, 0.0f));
    EXPECT_EQ(uv.spriteFrames[0].uvMax, Vector2f(0.0f, 0.0f));
    EXPECT_EQ(uv.spriteFrames[0].sizeScale, Vector2f(1.0f, 1.0f));
    EXPECT_EQ(data.spriteTexture, 0u);

    // Grid mode leaves the frames alone and binds no sprite texture.
    uv.mode = UVModule::kModeTextureGrid;
    // A stale texture value is planted so that the check below proves grid mode clears it.
    data.spriteTexture = 5;
    uv.sprites.push_back(PPtr<Object>(21));
    uv.PrepareSpriteFrames(data);
    // The single frame is the default one from the empty list above; the sprite just added is not
    // turned into a frame.
    EXPECT_EQ(uv.spriteFrames.size(), 1u);
    EXPECT_EQ(data.spriteTexture, 0u);
}

// Worked values: 30 fps for 0.5 s is 15 of 16 tiles, or 0.9375. A rate of 3 fps gives 1.5 passes
// over a single frame, which wraps to 0.5. Row 2 of 4 at half its width is (2 + 0.5) / 4 = 0.625.
TEST(UVModule, FramePositionsOfEachTimeModeAndLayout)
{
    // Particles 25 % through a 2 s life (0.5 s old).
    const struct
    {
        const char* name;
        int32_t timeMode, mode, animationType, tilesX, tilesY, rowIndex;
        float frameOverTime, startFrame, fps, speed, expected;
    } cases[] = {
        {"constant curves", 0, 0, 0, 1, 1, 0, 0.5f, 0.25f, 30.0f, 0.0f, 0.75f},
        {"fps over 4 x 4 tiles", 2, 0, 0, 4, 4, 0, 0.5f, 0.0f, 30.0f, 0.0f, 0.9375f},
        {"fps in sprite-list mode", 2, 1, 0, 1, 1, 0, 0.5f, 0.0f, 3.0f, 0.0f, 0.5f},
        {"fixed row 2 of 4 x 4", 0, 0, 1, 4, 4, 2, 0.5f, 0.0f, 30.0f, 0.0f, 0.625f},
        {"fixed row 1 of 5 x 5 starts at row 0", 0, 0, 1, 5, 5, 1, 0.5f, 0.0f, 30.0f, 0.0f, 0.1f},
        {"sprite list ignores the row", 0, 1, 1, 4, 4, 2, 0.5f, 0.0f, 30.0f, 0.0f, 0.5f},
        {"speed above the range is the last frame", 1, 0, 0, 1, 1, 0, 0.5f, 0.0f, 30.0f, 20.0f, FromBits(0x3F7FFFEFu)},
        {"at rest", 1, 0, 0, 1, 1, 0, 0.5f, 0.0f, 30.0f, 0.0f, 0.0f},
    };
    for (const auto& c : cases)
    {
        SheetParticles particles(3, 25.0f, 0.5f);
        for (size_t i = 0; i < 3; ++i)
            particles->velocity[1][i] = c.speed;
        UVModule uv;
        uv.enabled = true;
        uv.timeMode = c.timeMode;
        uv.mode = c.mode;
        uv.animationType = c.animationType;
        // The default is a random row, which would override the fixed row the cases ask for.
        uv.randomRow = false;
        uv.tilesX = c.tilesX;
        uv.tilesY = c.tilesY;
        uv.rowIndex = c.rowIndex;
        uv.fps = c.fps;
        uv.speedRange = Vector2f(0.0f, 10.0f);
        uv.frameOverTime.Reset(kMMCScalar, c.frameOverTime);
        uv.startFrame.Reset(kMMCScalar, c.startFrame);
        const std::vector<float> frames = Frames(uv, *particles);
        for (size_t i = 0; i < 3; ++i)
            EXPECT_FLOAT_EQ(frames[i], c.expected) << c.name << " particle " << i;
    }
}

// Covers the speed and lifetime drivers with five particles, a count that leaves the second group
// partly padding.
TEST(UVModule, SpeedAndAgeDriveTheFrameAndEveryStepWritesFour)
{
    SheetParticles particles(5, 0.0f, 1.0f);
    particles->velocity[0][0] = 3.0f;
    // Speed has to come from the sum of both velocities: (3, 4, 0) has length 5, while either part
    // alone gives 3 or 4.
    particles->animatedVelocity[1][0] = 4.0f; // speed 5 of 10
    for (size_t i = 1; i < 5; ++i)
        particles->lifetimePercentage[i] = 20.0f * float(i);
    UVModule uv;
    uv.timeMode = UVModule::kTimeSpeed;
    uv.speedRange = Vector2f(0.0f, 10.0f);
    uv.startFrame.Reset(kMMCScalar, 0.0f);
    std::vector<float> frames = Frames(uv, *particles);
    // Half the speed range, times a factor just below 1 that keeps full speed on the last frame:
    // 0.5 * 0.999999.
    EXPECT_FLOAT_EQ(frames[0], 0.4999995f);
    EXPECT_EQ(frames[7], 0.0f) << "the padding of the last group is written";
    EXPECT_EQ(frames[8], -7.0f) << "nothing past the group";

    // Over the lifetime: a ramp from 0 to 0.9999 times two cycles wraps.
    uv.timeMode = UVModule::kTimeLifetime;
    uv.cycles = 2.0f;
    frames = Frames(uv, *particles);
    EXPECT_NEAR(frames[1], std::fmod(0.2f * 0.9999f * 2.0f, 1.0f), 1e-5f);
    // At 60 % of life the ramp gives 0.6 * 0.9999 * 2 = 1.19988, which wraps to 0.19988 in the
    // second cycle.
    EXPECT_NEAR(frames[3], std::fmod(0.6f * 0.9999f * 2.0f, 1.0f), 1e-5f);
    for (size_t i = 0; i < 5; ++i)
        EXPECT_TRUE(frames[i] >= 0.0f && frames[i] < 1.0f) << i;
}

TEST(UVModule, RandomStartsAndRowsBelongToTheParticle)
{
    SheetParticles particles(8, 10.0f, 1.0f);
    UVModule uv;
    uv.tilesX = 4;
    uv.tilesY = 4;
    uv.animationType = UVModule::kSingleRow;
    uv.randomRow = true;
    // The curve over time is held at 0, so the result is made of the random row and the random
    // start frame only.
    uv.frameOverTime.Reset(kMMCScalar, 0.0f);
    uv.startFrame.Reset(kMMCTwoConstants, 0.5f);
    uv.startFrame.SetMinScalar(0.0f);
    const std::vector<float> young = Frames(uv, *particles);
    // Only the age changes between the two updates; the seeds stay, and so must the frames.
    for (size_t i = 0; i < 8; ++i)
        particles->lifetimePercentage[i] = 90.0f;
    const std::vector<float> old = Frames(uv, *particles);
    bool rowsDiffer = false;
    for (size_t i = 0; i < 8; ++i)
    {
        EXPECT_EQ(young[i], old[i]) << "row and start depend on the seed alone, " << i;
        // The position is (row + start) / 4 with a start of at most 0.5, so multiplying by 4 and
        // rounding down recovers the row. Row 2 with start 0.25 gives 0.5625, then 2.25, then 2.
        const float row = std::floor(young[i] * 4.0f);
        // Within the row: the start frame's share 0..0.5 of a row's quarter.
        EXPECT_LE(young[i] - row * 0.25f, 0.5f * 0.25f + 1e-6f) << i;
        rowsDiffer = rowsDiffer || row != std::floor(young[0] * 4.0f);
    }
    EXPECT_TRUE(rowsDiffer);

    // A start-frame curve is read at time 0 whatever the age.
    uv.animationType = UVModule::kWholeSheet;
    uv.startFrame.Reset(kMMCCurve, 0.5f); // the ramp: 0 at time 0
    const std::vector<float> frames = Frames(uv, *particles);
    for (size_t i = 0; i < 8; ++i)
        EXPECT_EQ(frames[i], 0.0f) << i;
}

TEST(UVModule, HugeOrInvalidDriversGiveFrameZeroNeverGarbage)
{
    // Age in seconds is the share of life divided by the inverse lifetime, so an inverse of 0
    // makes it infinite. Wrapping an infinite frame count has no numeric answer, and the module
    // has to settle on 0.
    SheetParticles particles(4, 50.0f, 0.0f); // an infinite lifetime
    UVModule uv;
    uv.timeMode = UVModule::kTimeFPS;
    uv.fps = 100000.0f;
    const std::vector<float> frames = Frames(uv, *particles);
    for (size_t i = 0; i < 4; ++i)
        EXPECT_EQ(frames[i], 0.0f) << i;
}
