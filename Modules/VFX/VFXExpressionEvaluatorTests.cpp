/*
 * Checks the numeric results, edge cases and error handling of evaluating a list of effect
 * expressions over one shared array of 32-bit words. A small helper builds the list: each added
 * expression gets the next free words, and later expressions name earlier ones by list index.
 * Running it first derives the evaluation steps from the list, then evaluates in order, so
 * operands must be added before the expressions that read them. Tests then read results straight
 * from the words, often as raw bits. Some tests edit indices, the list or the word array between
 * these stages to see what the evaluator refuses, and count the logged errors.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "Modules/VFX/Public/VFXFrameData.h"
#include "Modules/VFX/Public/VisualEffectAsset.h"
#include "Modules/VFX/VFXBakedTexture.h"
#include "Modules/VFX/VFXTestSupport.h"
#include "Runtime/Logging/LogCapture.h"

namespace
{
using namespace VFXValueType;

// Expressions over a small value store: inputs are op-1 values written straight into the
// words, and each case evaluates the list once.
class Evaluator
{
public:
    // The store is 64 zeroed words, and adding expressions never grows it. A test must therefore
    // fit all its values in 64 words, and the index tests rely on 64 being the first word past the
    // end. Zero also means not written in several checks.
    Evaluator() { m_Values.GetWordArray().resize_initialized(64, 0u); }

    // An input value at the next free words; returns its expression index.
    int32_t Input(int32_t type, const std::vector<uint32_t>& words)
    {
        // The type travels as the fourth operand. The larger of the two counts is reserved, so an
        // input may give fewer words than its type holds: a matrix with an empty list still gets
        // its 16 words, all zero, to be filled in later.
        const int32_t index = Add(MakeVFXExpression(1, 0, 0, 0, 0, type), std::max(uint32_t(words.size()), GetWordCountQuiet(type)));
        uint32_t at = uint32_t(m_Expressions.m_Expressions[index].valueIndex);
        for (uint32_t word : words)
            m_Values.GetWordArray()[at++] = word;
        return index;
    }
    int32_t Float(float value) { return Input(kFloat, {VFXFloatBits(value)}); }
    int32_t Op(int32_t op, int32_t a = 0, int32_t b = 0, int32_t c = 0, int32_t d = 0)
    {
        VFXExpression expression = MakeVFXExpression(op, 0, a, b, c, d);
        // Ops outside 0 to 72 get one word without asking for their value type, which lets a test
        // add an invalid op such as 73 and still have a word to inspect.
        return Add(expression, op >= 0 && op <= 72 ? GetWordCountQuiet(expression.GetValueType()) : 1);
    }
    void Run(uint32_t* randomState = nullptr)
    {
        // Steps are derived again on every call, so edits made to value indices or operands since
        // the last run are picked up here. Tests that need stale steps call RunAsDerived directly.
        m_Expressions.CountBakes();
        RunAsDerived(randomState);
    }
    // Evaluates with what was derived from the list when it last was.
    void RunAsDerived(uint32_t* randomState = nullptr)
    {
        VFXFrameData frame;
        frame.randomState = randomState;
        // A fixed step that the delta time expression is checked against; changing it breaks that
        // expectation.
        frame.deltaTime = 0.25f;
        m_Expressions.Evaluate(m_Values, frame, VFXMainCameraData(), false, nullptr);
    }
    // Points into the live word array, so resizing the array invalidates it. Callers index onward
    // from it to reach the later words of a value.
    const uint32_t* Words(int32_t expression) const { return m_Values.GetWords(m_Expressions.m_Expressions[expression].valueIndex, 1); }
    uint32_t Word(int32_t expression, int i = 0) const { return Words(expression)[i]; }
    float FloatAt(int32_t expression, int i = 0) const { return VFXBitsFloat(Word(expression, i)); }
    VFXValueContainer& Values() { return m_Values; }
    VFXExpressionContainer& Expressions() { return m_Expressions; }

private:
    int32_t Add(VFXExpression expression, uint32_t words)
    {
        expression.valueIndex = int32_t(m_NextWord);
        // Advances by at least one word, so an expression whose type reports no words still gets
        // an index of its own and does not share one with the next expression.
        m_NextWord += std::max(words, 1u);
        m_Expressions.m_Expressions.push_back(expression);
        return int32_t(m_Expressions.m_Expressions.size() - 1);
    }

    VFXExpressionContainer m_Expressions;
    VFXValueContainer m_Values;
    uint32_t m_NextWord = 0;
};

TEST(VFXExpressionEvaluatorTest, IntegerAndConversionEdges)
{
    // Operands and results are raw words, so one table serves signed and unsigned rows; type
    // decides how the evaluator reads them.
    struct Case
    {
        int32_t op;
        int32_t type;
        uint32_t a;
        uint32_t b;
        uint32_t expected;
    };
    const uint32_t intMax = 2147483647u;
    const uint32_t intMin = 0x80000000u;
    // Op 22 divides, truncating toward zero: -7 / 2 gives -3. Division by zero does not trap:
    // signed 7 / 0 and -7 / 0 both give the highest int, 0 / 0 the lowest, and unsigned 9 / 0
    // gives all bits set. The lowest int divided by -1 stays the lowest, as does its absolute
    // value under op 17, and op 23 wraps on overflow. Op 25 takes the minimum, so the same bits
    // 0xFFFFFFFF lose to 1 as unsigned but win as signed -1.
    const Case cases[] = {
        {22, kInt, 7, 0, intMax},
        {22, kInt, uint32_t(-7), 0, intMax},
        {22, kInt, 0, 0, intMin},
        {22, kInt, intMin, uint32_t(-1), intMin},
        {22, kInt, uint32_t(-7), 2, uint32_t(-3)},
        {22, kUint, 9, 0, 0xFFFFFFFFu},
        {23, kInt, intMax, 1, intMin},
        {25, kUint, 0xFFFFFFFFu, 1, 1},
        {25, kInt, uint32_t(-1), 1, uint32_t(-1)},
        {17, kInt, uint32_t(-5), 0, 5},
        {17, kInt, intMin, 0, intMin},
        {18, kInt, uint32_t(-5), 0, uint32_t(-1)},
        // Power saturates where the result leaves the integer range.
        {27, kInt, uint32_t(-3), 3, uint32_t(-27)},
        {27, kInt, 2, 40, intMax},
        {27, kInt, uint32_t(-2), 41, intMin},
        {27, kInt, 0, uint32_t(-1), intMax},
        {27, kUint, 3, 4, 81},
        {27, kUint, 2, 40, 0xFFFFFFFFu},
        {27, kUint, 0xFFFFFFFFu, 2, 0xFFFFFFFFu},
    };
    for (const Case& c : cases)
    {
        // A new evaluator per row keeps words and list indices from carrying over between cases.
        Evaluator e;
        const int32_t a = e.Input(c.type, {c.a});
        const int32_t b = e.Input(c.type, {c.b});
        const int32_t r = e.Op(c.op, a, b, 0, c.type);
        e.Run();
        EXPECT_EQ(c.expected, e.Word(r)) << c.op << " " << c.a << " " << c.b;
    }

    struct Conversion
    {
        int32_t op;
        float value;
        uint32_t expected;
    };
    // Op 56 converts to signed and op 54 to unsigned. Both drop the fraction, so -3.9 becomes -3,
    // and both clamp to the range of the target, so -2.0 becomes 0 as unsigned. NaN converts to 0
    // as signed.
    const Conversion conversions[] = {
        {56, 3.9f, 3}, {56, -3.9f, uint32_t(-3)}, {56, 1e10f, intMax}, {56, -1e10f, intMin}, {56, std::numeric_limits<float>::quiet_NaN(), 0},
        {54, -2.0f, 0}, {54, 5e9f, 0xFFFFFFFFu}, {54, 7.9f, 7},
    };
    for (const Conversion& c : conversions)
    {
        Evaluator e;
        const int32_t r = e.Op(c.op, e.Float(c.value));
        e.Run();
        EXPECT_EQ(c.expected, e.Word(r)) << c.op << " " << c.value;
    }
}

TEST(VFXExpressionEvaluatorTest, ComponentsSelectionComparisonsAndColours)
{
    Evaluator e;
    const int32_t v = e.Input(kVector3f, {VFXFloatBits(1), VFXFloatBits(2), VFXFloatBits(3)});
    // The third operand is a literal component number, not an expression index: 2 picks the last
    // component, 3.0.
    const int32_t z = e.Op(5, v, 0, 2);
    const int32_t yes = e.Input(kBool, {1});
    // These are plain integers stored as the bits of floats. Selection has to copy them bit for
    // bit, which the word comparison below confirms.
    const int32_t four = e.Input(kVector4f, {1, 2, 3, 4});
    const int32_t other = e.Input(kVector4f, {5, 6, 7, 8});
    const int32_t selected = e.Op(61, yes, four, other, kVector4f);
    const int32_t half = e.Float(0.5f);
    const int32_t nan = e.Float(std::numeric_limits<float>::quiet_NaN());
    // The fourth operand picks the comparison: 0 is equal, 1 is not equal and 2 is less. Here 0.5
    // is compared with the 3.0 extracted above.
    const int32_t less = e.Op(60, half, z, 0, 2);
    const int32_t nanEqual = e.Op(60, nan, nan, 0, 0);
    const int32_t nanNotEqual = e.Op(60, nan, nan, 0, 1);
    const int32_t grey = e.Input(kVector3f, {VFXFloatBits(0.5f), VFXFloatBits(0.5f), VFXFloatBits(0.5f)});
    const int32_t hsv = e.Op(58, grey);
    // With saturation 0 the hue of 0.25 must not matter, so red and blue both come out as the
    // value, 0.75.
    const int32_t value = e.Input(kVector3f, {VFXFloatBits(0.25f), 0, VFXFloatBits(0.75f)});
    const int32_t rgb = e.Op(59, value);
    const int32_t hashed = e.Op(63, e.Input(kUint, {0}));
    const int32_t notYes = e.Op(72, yes);
    const int32_t zero = e.Input(kVector3f, {0, 0, 0});
    const int32_t identity = e.Input(kMatrix4x4f, {});
    // The input above reserved 16 words, which is exactly the 64 bytes copied here. It must happen
    // before the run, since the direction transform reads the matrix then.
    std::memcpy(e.Values().GetWords(e.Expressions().m_Expressions[identity].valueIndex, 16), Matrix4x4f::identity.m_Data, 64);
    const int32_t normalized = e.Op(37, identity, zero);
    const int32_t delta = e.Op(6);
    e.Run();
    EXPECT_EQ(3.0f, e.FloatAt(z));
    EXPECT_EQ((std::vector<uint32_t>{1, 2, 3, 4}), std::vector<uint32_t>(e.Words(selected), e.Words(selected) + 4));
    // Boolean results are compared by their low byte only, so the other three bytes of the word
    // are not constrained.
    EXPECT_EQ(1u, e.Word(less) & 0xFF);
    EXPECT_EQ(0u, e.Word(nanEqual) & 0xFF);
    EXPECT_EQ(1u, e.Word(nanNotEqual) & 0xFF);
    EXPECT_EQ(0.0f, e.FloatAt(hsv, 0));
    EXPECT_EQ(0.0f, e.FloatAt(hsv, 1));
    EXPECT_EQ(0.5f, e.FloatAt(hsv, 2));
    EXPECT_EQ(0.75f, e.FloatAt(rgb, 0));
    EXPECT_EQ(0.75f, e.FloatAt(rgb, 2));
    EXPECT_EQ(0.0f, e.FloatAt(hashed));
    EXPECT_EQ(0u, e.Word(notYes) & 0xFF);
    EXPECT_EQ(0.0f, e.FloatAt(normalized, 0)); // a zero direction stays zero
    EXPECT_EQ(0.25f, e.FloatAt(delta));
}

TEST(VFXExpressionEvaluatorTest, RandomAdvancesTheEffectState)
{
    Evaluator e;
    const int32_t first = e.Op(62);
    const int32_t second = e.Op(62);
    // 2061 is what an xorshift step with shifts 11, 8 and 19 gives: 1 ^ (1 << 11) is 2049, 2049 ^
    // (2049 >> 8) is 2057, and 2057 ^ 4 is 2061.
    uint32_t state[4] = {1, 2, 3, 4};
    e.Run(state);
    // (1, 2, 3, 4) steps to (2, 3, 4, 2061), then once more for the second draw.
    EXPECT_EQ(3u, state[0]);
    EXPECT_EQ(4u, state[1]);
    // The newest word enters at index 3 and moves down one place per draw, so after two draws the
    // word made by the first is at index 2.
    EXPECT_EQ(2061u, state[2]);
    EXPECT_EQ(float(2061) * VFXBitsFloat(0x34000001u), e.FloatAt(first));
    EXPECT_NE(e.Word(first), e.Word(second));
}

TEST(VFXExpressionEvaluatorTest, MatricesComposeAndDecompose)
{
    Evaluator e;
    const int32_t translation = e.Input(kVector3f, {VFXFloatBits(1), VFXFloatBits(2), VFXFloatBits(3)});
    const int32_t angles = e.Input(kVector3f, {0, VFXFloatBits(90), 0});
    // The negative x checks that decomposition keeps the sign. Column lengths alone would give 2
    // where -2 is expected.
    const int32_t scale = e.Input(kVector3f, {VFXFloatBits(-2), VFXFloatBits(3), VFXFloatBits(4)});
    const int32_t trs = e.Op(29, translation, angles, scale);
    const int32_t position = e.Op(31, trs);
    const int32_t lengths = e.Op(33, trs);
    // Angles are read from a second matrix with unit scale, so the mirrored x axis of the first
    // one cannot affect them.
    const int32_t euler = e.Op(32, e.Op(29, translation, angles, e.Input(kVector3f, {VFXFloatBits(1), VFXFloatBits(1), VFXFloatBits(1)})));
    const int32_t column = e.Op(40, trs, e.Input(kInt, {7})); // clamped to column 3
    const int32_t point = e.Op(35, trs, e.Input(kVector3f, {0, 0, 0}));
    e.Run();
    EXPECT_EQ(1.0f, e.FloatAt(position, 0));
    EXPECT_EQ(3.0f, e.FloatAt(position, 2));
    // Scale and angles pass through a rotation by 90 degrees, whose sine and cosine are not exact
    // in float, hence the tolerances. The translation is compared exactly.
    EXPECT_NEAR(-2.0f, e.FloatAt(lengths, 0), 1e-5f);
    EXPECT_NEAR(3.0f, e.FloatAt(lengths, 1), 1e-5f);
    EXPECT_NEAR(90.0f, e.FloatAt(euler, 1), 1e-3f);
    // Column 3 holds the translation (1, 2, 3), so its second word is 2.
    EXPECT_EQ(2.0f, e.FloatAt(column, 1));
    // Transforming the origin leaves just the translation, whose z is 3.
    EXPECT_EQ(3.0f, e.FloatAt(point, 2));
}

TEST(VFXExpressionEvaluatorTest, ArithmeticCoversEveryWordOfItsType)
{
    struct Case
    {
        int32_t op;
        int32_t type;
        std::vector<float> a;
        std::vector<float> b;
        std::vector<float> expected;
    };
    // Multiplying these by sixteen twos shows that op 21 works word by word on matrices. A matrix
    // product would give sums over a row or column instead, such as (0 + 1 + 2 + 3) * 2 = 12.
    const std::vector<float> sixteen = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
    std::vector<float> doubled;
    for (float value : sixteen)
        doubled.push_back(value * 2);
    // An empty b marks an op with one operand. Op 19 rounds down, so -1.5 becomes -2, and op 24
    // subtracts b from a, so 1 and 4 give -3.
    const Case cases[] = {
        {21, kFloat, {3}, {0.5f}, {1.5f}},
        {23, kFloat, {3}, {0.5f}, {3.5f}},
        {21, kVector3f, {1, 2, 3}, {4, 5, -6}, {4, 10, -18}},
        {23, kVector4f, {1, 2, 3, 4}, {0.5f, 0.5f, 0.5f, 0.5f}, {1.5f, 2.5f, 3.5f, 4.5f}},
        {21, kMatrix4x4f, sixteen, std::vector<float>(16, 2.0f), doubled},
        {24, kVector2f, {1, -3}, {4, 2}, {-3, -5}},
        {22, kVector2f, {1, -3}, {4, 2}, {0.25f, -1.5f}},
        {22, kFloat, {1}, {4}, {0.25f}},
        {24, kFloat, {1}, {4}, {-3}},
        {25, kFloat, {1}, {-4}, {-4}},
        {26, kFloat, {1}, {-4}, {1}},
        {27, kFloat, {2}, {10}, {1024}},
        {17, kFloat, {-2}, {}, {2}},
        {25, kVector3f, {1, 5, -2}, {3, 4, -1}, {1, 4, -2}},
        {26, kVector3f, {1, 5, -2}, {3, 4, -1}, {3, 5, -1}},
        {27, kVector2f, {2, 3}, {10, 2}, {1024, 9}},
        {28, kFloat, {0}, {1}, {0}},
        {19, kVector3f, {1.5f, -1.5f, 2}, {}, {1, -2, 2}},
        {17, kVector2f, {-2, 3}, {}, {2, 3}},
    };
    for (const Case& c : cases)
    {
        Evaluator e;
        const auto input = [&](const std::vector<float>& floats) {
            std::vector<uint32_t> words;
            for (float value : floats)
                words.push_back(VFXFloatBits(value));
            return e.Input(c.type, words);
        };
        const int32_t a = input(c.a);
        // One-operand rows pass the first input twice, so the second operand index still names a
        // real expression.
        const int32_t b = c.b.empty() ? a : input(c.b);
        const int32_t r = e.Op(c.op, a, b, 0, c.type);
        e.Run();
        for (size_t i = 0; i < c.expected.size(); ++i)
            EXPECT_EQ(c.expected[i], e.FloatAt(r, int(i))) << "op " << c.op << " type " << c.type << " word " << i;
    }

    // A result that starts one word into its first operand: each word is read after the
    // ones before it were written.
    Evaluator e;
    const int32_t a = e.Input(kVector3f, {VFXFloatBits(1), VFXFloatBits(2), VFXFloatBits(3)});
    const int32_t b = e.Input(kVector3f, {VFXFloatBits(10), VFXFloatBits(20), VFXFloatBits(30)});
    const int32_t sum = e.Op(23, a, b, 0, kVector3f);
    // The inputs fill words 0 to 5 as 1, 2, 3, 10, 20, 30, and the sum now covers words 1 to 3.
    // Word 1 becomes 1 + 10 = 11, word 2 becomes 11 + 20 = 31, and word 3, the first word of b,
    // becomes 31 + 30 = 61. Loading whole operands first would give 11, 22, 33 instead.
    e.Expressions().m_Expressions[sum].valueIndex = e.Expressions().m_Expressions[a].valueIndex + 1;
    e.Run();
    EXPECT_EQ((std::vector<float>{1, 11, 31, 61}), (std::vector<float>{e.FloatAt(a, 0), e.FloatAt(a, 1), e.FloatAt(a, 2), e.FloatAt(b, 0)}));
}

TEST(VFXExpressionEvaluatorTest, BadEntriesAreSkippedAndTheRestEvaluates)
{
    Evaluator e;
    const int32_t half = e.Float(0.5f);
    e.Op(73);
    const int32_t outside = e.Op(23, 999, half, 0, kFloat); // operand past the list
    const int32_t sum = e.Op(23, half, half, 0, kFloat);
    const int32_t badType = e.Op(23, half, half, 0, 16);
    // Capture has to start before the run, as the messages counted below are logged during
    // evaluation.
    LogCapture log;
    e.Run();
    EXPECT_EQ(1, log.Count("Invalid operation type: 73"));
    EXPECT_EQ(1, log.Count("Invalid value type: 16"));
    // Only the sum with operand 999 counts here; the bad op and the bad type are reported under
    // their own messages.
    EXPECT_EQ(1, log.Count("reads or writes past the effect's values"));
    EXPECT_EQ(0u, e.Word(outside));
    EXPECT_EQ(1.0f, e.FloatAt(sum));
    (void)badType;
    const uint32_t before = e.Word(half);
    EXPECT_EQ(VFXFloatBits(0.5f), before); // op 1 leaves its words alone
}

TEST(VFXExpressionEvaluatorTest, IndicesOutsideTheValuesAreRefused)
{
    // Each case moves one index of a sum over two inputs; a sum that does not fit is refused
    // with one error and writes nothing, and the expression after it still evaluates.
    enum Moved
    {
        kResultWord,
        kFirstOperandWord,
        kFirstOperand,
        kSecondOperand,
    };
    struct Case
    {
        const char* name;
        Moved moved;
        int32_t index;
        bool fromEnd; // index counts from the start of the last value of the type that fits the words
        bool fits;
    };
    // For rows counted from the end, index 0 puts a float at word 63 and a three-float vector at
    // words 61 to 63. Index 1 shifts each by one, so the last word touched would be 64, just
    // outside the store.
    const Case cases[] = {
        {"result in the last words", kResultWord, 0, true, true},
        {"result one word over the end", kResultWord, 1, true, false},
        {"result at the word count", kResultWord, 64, false, false},
        {"result at word -1", kResultWord, -1, false, false},
        {"result at the lowest index", kResultWord, std::numeric_limits<int32_t>::min(), false, false},
        {"result at the highest index", kResultWord, std::numeric_limits<int32_t>::max(), false, false},
        {"operand value in the last words", kFirstOperandWord, 0, true, true},
        {"operand value one word over the end", kFirstOperandWord, 1, true, false},
        {"operand value at word -1", kFirstOperandWord, -1, false, false},
        {"first operand before the list", kFirstOperand, -1, false, false},
        {"first operand at the lowest index", kFirstOperand, std::numeric_limits<int32_t>::min(), false, false},
        {"second operand past the list", kSecondOperand, 1000, false, false},
        {"second operand at the list's size", kSecondOperand, 4, false, false},
    };
    for (const int32_t type : {kFloat, kVector3f})
    {
        const uint32_t n = GetWordCountQuiet(type);
        for (const Case& c : cases)
        {
            Evaluator e;
            const std::vector<uint32_t> quarter(n, VFXFloatBits(0.25f));
            const std::vector<uint32_t> half(n, VFXFloatBits(0.5f));
            const int32_t a = e.Input(type, quarter);
            const int32_t b = e.Input(type, half);
            const int32_t sum = e.Op(23, a, b, 0, type);
            // Reads only b, which no case moves, so it must come to 0.5 + 0.5 = 1.0 whether or not
            // the sum before it was refused.
            const int32_t after = e.Op(23, b, b, 0, type);
            // The row that uses operand index 4 means the first index past the list, which holds
            // only while the list has exactly four entries.
            ASSERT_EQ(4u, e.Expressions().m_Expressions.size());
            VFXExpression& moved = e.Expressions().m_Expressions[c.moved == kFirstOperandWord ? a : sum];
            const int32_t index = c.fromEnd ? int32_t(64 - n) + c.index : c.index;
            if (c.moved == kResultWord || c.moved == kFirstOperandWord)
                moved.valueIndex = index;
            else
                moved.data[c.moved == kFirstOperand ? 0 : 1] = index;
            // The moved operand now points at zeroed words, so its quarters are copied there to
            // keep the expected sum at 0.75.
            if (c.moved == kFirstOperandWord && c.fits)
                std::copy(quarter.begin(), quarter.end(), e.Values().GetWordArray().begin() + index);
            // Taken after the operand is seeded and before the run, so any later difference was
            // written by the evaluator.
            const std::vector<uint32_t> before(e.Values().GetWordArray().begin(), e.Values().GetWordArray().end());

            // Every round expects its own count of the same error text, so the record of messages
            // already logged once is emptied first.
            ClearLogMessageOnceSet();
            LogCapture log;
            e.Run();
            SCOPED_TRACE(testing::Message() << c.name << ", type " << type);
            EXPECT_EQ(c.fits ? 0 : 1, log.Count("reads or writes past the effect's values"));
            for (uint32_t i = 0; i < n; ++i)
                EXPECT_EQ(1.0f, e.FloatAt(after, int(i)));
            // The expected store is the snapshot plus the results that should have been written.
            // Comparing all 64 words also catches a refused sum that wrote part of its result or
            // wrote somewhere else.
            std::vector<uint32_t> expected = before;
            const uint32_t afterWord = uint32_t(e.Expressions().m_Expressions[after].valueIndex);
            std::fill(expected.begin() + afterWord, expected.begin() + afterWord + n, VFXFloatBits(1.0f));
            if (c.fits)
            {
                const uint32_t sumWord = uint32_t(e.Expressions().m_Expressions[sum].valueIndex);
                std::fill(expected.begin() + sumWord, expected.begin() + sumWord + n, VFXFloatBits(0.75f));
            }
            EXPECT_EQ(expected, std::vector<uint32_t>(e.Values().GetWordArray().begin(), e.Values().GetWordArray().end()));
        }
    }
}

TEST(VFXExpressionEvaluatorTest, AListWalkMatchesEvaluatingOneExpressionAtATime)
{
    // Products, quotients, sums and differences of single floats, among them results written
    // over an operand, an operand used twice, and values of other types in between.
    const float inputs[] = {1.5f, -0.0f, 3e38f, 1e-41f, -7.25f, std::numeric_limits<float>::infinity(), 0.1f};
    Evaluator walked;
    Evaluator single;
    for (Evaluator* e : {&walked, &single})
    {
        std::vector<int32_t> floats;
        for (float value : inputs)
            floats.push_back(e->Float(value));
        const int32_t vector = e->Input(kVector2f, {VFXFloatBits(2), VFXFloatBits(4)});
        for (int i = 0; i < 24; ++i)
        {
            // The first operand is one of the three newest floats, so steps build on recent
            // results, while the second jumps through the list by fives. For i = 0 that is 0.1
            // times 1.5; for i = 1 it is 0.1 divided by infinity.
            const int32_t a = floats[floats.size() - 1 - i % 3];
            const int32_t b = floats[(i * 5) % floats.size()];
            floats.push_back(e->Op(21 + i % 4, a, b, 0, kFloat));
            // Adds a vector sum after steps 3, 10 and 17, which breaks up the runs of single-float
            // expressions.
            if (i % 7 == 3)
                e->Op(23, vector, vector, 0, kVector2f);
        }
        // Written over its own first operand.
        const int32_t inPlace = e->Op(24, floats[2], floats[0], 0, kFloat);
        // The difference now lands in the word of the third input, 3e38. Steps earlier in the list
        // read the old content and the product after it reads the new one, so the outcome depends
        // on strict list order.
        e->Expressions().m_Expressions[inPlace].valueIndex = e->Expressions().m_Expressions[floats[2]].valueIndex;
        e->Op(21, inPlace, inPlace, 0, kFloat);
        // Must come after the index change above, as RunAsDerived does not derive the steps again.
        e->Expressions().CountBakes();
    }
    walked.RunAsDerived();
    VFXBakedTextureBuilder builder(0, 0, false);
    // Goes in list order because later expressions read words written by earlier ones. The builder
    // can be empty, as this list has no curves to bake.
    for (size_t i = 0; i < single.Expressions().m_Expressions.size(); ++i)
        EXPECT_TRUE(single.Expressions().EvaluateOne(i, single.Values(), VFXFrameData(), VFXMainCameraData(), builder)) << i;

    const dynamic_array<uint32_t>& expected = single.Values().GetWordArray();
    const dynamic_array<uint32_t>& actual = walked.Values().GetWordArray();
    // Stops the test on a size mismatch, so the loop below cannot index past the shorter array.
    ASSERT_EQ(expected.size(), actual.size());
    for (size_t i = 0; i < expected.size(); ++i)
    {
        // The inputs make only the default NaN, so every word must match exactly.
        EXPECT_EQ(expected[i], actual[i]) << "word " << i;
    }
}

TEST(VFXExpressionEvaluatorTest, AListChangedSinceItsStepsWereDerivedIsStillChecked)
{
    // A sum over two inputs, then a product; each case changes the list or the values after
    // the steps were derived and evaluates without deriving them again.
    enum Change
    {
        kAppendAProduct,
        kDropTheProduct,
        kShrinkTheValues,
    };
    struct Case
    {
        const char* name;
        Change change;
        float expectedSum;
        float expectedProduct;
        int errors;
    };
    // The words are a at 0, b at 1, the sum at 2 and the product at 3, giving 0.75 and 0.125.
    // Dropping the product leaves word 3 at its initial zero without an error, while cutting the
    // store to three words makes the product fail its bounds check and log once.
    const Case cases[] = {
        {"an expression appended", kAppendAProduct, 0.75f, 0.125f, 0},
        {"the last expression dropped", kDropTheProduct, 0.75f, 0.0f, 0},
        {"the values cut below the product's result", kShrinkTheValues, 0.75f, 0.0f, 1},
    };
    for (const Case& c : cases)
    {
        Evaluator e;
        const int32_t a = e.Float(0.25f);
        const int32_t b = e.Float(0.5f);
        const int32_t sum = e.Op(23, a, b, 0, kFloat);
        e.Op(21, a, b, 0, kFloat);
        dynamic_array<VFXExpression>& list = e.Expressions().m_Expressions;
        // Held by value, since the list entry may be popped and its value index is still needed
        // for the checks.
        const VFXExpression product = list.back();
        if (c.change == kAppendAProduct)
            list.pop_back();
        // Derives steps from the list as it stands now. In the append case the product has already
        // been taken off, so it is evaluated later without ever having been part of this pass.
        e.Expressions().CountBakes();
        switch (c.change)
        {
            case kAppendAProduct: list.push_back(product); break;
            case kDropTheProduct: list.pop_back(); break;
            case kShrinkTheValues: e.Values().GetWordArray().resize_initialized(uint32_t(product.valueIndex), 0u); break;
        }

        ClearLogMessageOnceSet();
        LogCapture log;
        // Run would derive the steps again and hide the mismatch this test is about.
        e.RunAsDerived();
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.expectedSum, e.FloatAt(sum));
        const dynamic_array<uint32_t>& words = e.Values().GetWordArray();
        // The product's word may no longer exist after the store was cut, so it is read only when
        // in range and otherwise counts as 0.
        EXPECT_EQ(c.expectedProduct, uint32_t(product.valueIndex) < words.size() ? VFXBitsFloat(words[product.valueIndex]) : 0.0f);
        EXPECT_EQ(c.errors, log.Count("reads or writes past the effect's values"));
    }
}

TEST(VFXExpressionEvaluatorTest, CurvesBakeOnlyWhenChanged)
{
    Evaluator e;
    const int32_t curveValue = e.Input(kAnimationCurve, {0xFFFFFFFFu});
    AnimationCurve curve;
    curve.AppendKey(AnimationCurve::Keyframe(2.0f, 1.0f));
    curve.AppendKey(AnimationCurve::Keyframe(6.0f, 1.0f));
    // The curve is set before the first run, so its slot is dirty and the bake takes place.
    e.Values().SetCurve(e.Expressions().m_Expressions[curveValue].valueIndex, curve);
    const int32_t bake = e.Op(44, curveValue, 0, 0, 0);
    e.Run();
    const float first[4] = {e.FloatAt(bake, 0), e.FloatAt(bake, 1), e.FloatAt(bake, 2), 0};
    // The record maps key times 2 to 6 onto 0 to 1: the scale is 1 / (6 - 2) = 0.25 and the offset
    // is -2 * 0.25 = -0.5. Time 2 then gives 0 and time 6 gives 1.
    EXPECT_EQ(0.25f, first[0]);
    EXPECT_EQ(-0.5f, first[1]);
    EXPECT_EQ(0.5f, first[2]); // one row, height 1
    // Evaluating the bake clears the dirty bit, which is what lets the second run below skip the
    // curve.
    EXPECT_EQ(0u, e.Word(curveValue) & kVFXSlotDirtyBit);
    EXPECT_EQ(0u | (1u << 2) | (1u << 3), e.Word(bake, 3)); // channel 0, clamped both ends

    // A clean curve leaves the previous record.
    e.Values().GetWordArray()[e.Expressions().m_Expressions[bake].valueIndex] = 77;
    // The 77 acts as a marker: baking again would replace it with the bits of 0.25. Deriving the
    // steps once more, as Run does, must not trigger a bake either.
    e.Run();
    EXPECT_EQ(77u, e.Word(bake, 0));
}

TEST(VFXMainCameraDataTest, DefaultsWithoutAMainCamera)
{
    const VFXMainCameraData camera;
    Evaluator e;
    const int32_t fov = e.Op(65);
    const int32_t nearPlane = e.Op(66);
    const int32_t farPlane = e.Op(67);
    const int32_t aspect = e.Op(68);
    const int32_t pixels = e.Op(69);
    e.Run();
    // The field of view comes out in radians: 60 degrees is about 1.0472.
    EXPECT_EQ(60.0f * 0.017453292f, e.FloatAt(fov));
    EXPECT_EQ(0.3f, e.FloatAt(nearPlane));
    EXPECT_EQ(1000.0f, e.FloatAt(farPlane));
    // The default aspect is a plain 1.0 and is not worked out from the default 1920 by 1080 pixel
    // size, which would give about 1.78.
    EXPECT_EQ(1.0f, e.FloatAt(aspect));
    EXPECT_EQ(1920.0f, e.FloatAt(pixels, 0));
    EXPECT_EQ(1080.0f, e.FloatAt(pixels, 1));
    (void)camera;
}
} // namespace
