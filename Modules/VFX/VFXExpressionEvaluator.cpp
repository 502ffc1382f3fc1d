// The CPU pass over an effect's compiled expressions: one forward walk in list order, each
// op reading its operands' words and writing its result at its own valueIndex. Every
// result and operand is checked against the value store before it is touched; an
// expression that does not fit is skipped with an error (once per text). The single-float
// arithmetic that makes up most of a list has its words looked up when the list is read
// (the container's evaluation steps), and those are checked once per walk, against the
// highest word any of them names.

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "Modules/VFX/Public/VFXFrameData.h"
#include "Modules/VFX/Public/VisualEffectAsset.h"
#include "Modules/VFX/VFXBakedTexture.h"
#include "Runtime/Logging/DebugAssert.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Math/FloatToInt.h"
#include "Runtime/Math/Matrix3x3.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/RotationOrder.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Utilities/Word.h"

namespace
{
using VFXValueType::GetWordCount;
using VFXValueType::GetWordCountQuiet;
using VFXValueType::kFloat;
using VFXValueType::kInt;
using VFXValueType::kUint;

constexpr float kDegreesToRadians = 0.017453292f;
constexpr float kRadiansToDegrees = 57.29578f;

// Values are kept as 32-bit words whatever their type; memcpy reinterprets the bits without
// breaking the aliasing rules. The word 0x3F800000 reads as 1.0f.
float AsFloat(uint32_t bits)
{
    float value;
    std::memcpy(&value, &bits, 4);
    return value;
}

uint32_t Bits(float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, 4);
    return bits;
}

int32_t AsInt(uint32_t bits) { return static_cast<int32_t>(bits); }

// Reads and writes one effect's words with every access checked. Evaluating never resizes
// the words or the list, so their starts and counts are read once for the whole walk.
class Evaluation
{
public:
    // The addresses are taken once here, so this object must not be used after either array has
    // changed its size.
    Evaluation(const dynamic_array<VFXExpression>& expressions, VFXValueContainer& values)
        : m_Expressions(expressions.data()), m_ExpressionCount(expressions.size()), m_Words(values.GetWordArray().data()),
          m_WordCount(values.GetWordArray().size()), m_SingleWordLimit(std::min<size_t>(m_WordCount, size_t(1) << 31)), m_Values(values)
    {
    }

    // The sum is 64-bit so that it cannot wrap. With 8 words, index 5 and count 3 fit, index 6 and
    // count 3 do not.
    bool Fits(int32_t valueIndex, uint32_t count) const { return valueIndex >= 0 && uint64_t(uint32_t(valueIndex)) + count <= m_WordCount; }
    // The first word of an expression's value, -1 for an index outside the list.
    int32_t ValueIndexOf(int32_t expressionIndex) const
    {
        // As a uint32, -1 is 4294967295 and fails the comparison like an index past the end.
        return uint32_t(expressionIndex) < m_ExpressionCount ? m_Expressions[expressionIndex].valueIndex : -1;
    }
    // Fits for one word: a negative index turns into one past every word limit, so a single
    // unsigned comparison refuses both.
    bool HoldsWord(int32_t valueIndex) const { return uint32_t(valueIndex) < m_SingleWordLimit; }
    // Only after Fits.
    uint32_t* At(int32_t valueIndex) const { return m_Words + valueIndex; }

    uint32_t* Words(int32_t valueIndex, uint32_t count) const { return Fits(valueIndex, count) ? At(valueIndex) : nullptr; }
    // Goes from an expression index to that expression's words in two steps. A bad expression
    // index becomes -1 and ends as null, just like a value that does not fit.
    const uint32_t* Operand(int32_t expressionIndex, uint32_t words) const { return Words(ValueIndexOf(expressionIndex), words); }
    uint32_t* Result(const VFXExpression& expression, uint32_t words) const { return Words(expression.valueIndex, words); }
    size_t GetExpressionCount() const { return m_ExpressionCount; }
    const VFXExpression& GetExpression(size_t index) const { return m_Expressions[index]; }
    VFXValueContainer& Values() const { return m_Values; }

private:
    const VFXExpression* m_Expressions;
    size_t m_ExpressionCount;
    uint32_t* m_Words;
    size_t m_WordCount;
    // The word count, but never past the non-negative indices.
    size_t m_SingleWordLimit;
    VFXValueContainer& m_Values;
};

// The text holds the index and the op, so a bad expression is logged once rather than on each
// walk.
void ReportBadExpression(size_t index, int32_t op)
{
    LogMessageOnce(FormatString("VFX expression %zu (op %d) reads or writes past the effect's values; it is skipped", index, op).c_str(), kLogModeError, 0);
}

// The 16 words are column-major: column * 4 + row, with the translation in words 12 to 14.
Matrix4x4f ReadMatrix(const uint32_t* words)
{
    Matrix4x4f matrix;
    std::memcpy(matrix.m_Data, words, 64);
    return matrix;
}

void WriteMatrix(uint32_t* words, const Matrix4x4f& matrix)
{
    std::memcpy(words, matrix.m_Data, 64);
}

Vector3f ReadVector3(const uint32_t* words)
{
    return Vector3f(AsFloat(words[0]), AsFloat(words[1]), AsFloat(words[2]));
}

void WriteVector3(uint32_t* words, const Vector3f& v)
{
    words[0] = Bits(v.x);
    words[1] = Bits(v.y);
    words[2] = Bits(v.z);
}

// Ops 11 to 19 have their own case and 20 takes the base-2 logarithm. Op 18 gives 0 for NaN, as
// both comparisons fail.
float UnaryFloat(int32_t op, float a)
{
    switch (op)
    {
        case 11: return std::sin(a);
        case 12: return std::cos(a);
        case 13: return std::tan(a);
        case 14: return std::asin(a);
        case 15: return std::acos(a);
        case 16: return std::atan(a);
        case 17: return a < 0.0f ? -a : a;
        case 18: return a > 0.0f ? 1.0f : a < 0.0f ? -1.0f : 0.0f;
        case 19: return std::floor(a);
        default: return std::log2(a);
    }
}

// Products, quotients, sums and differences of single floats make up most of a list: each
// walk takes them in line through this one switch.
constexpr bool IsBasicFloatOp(int32_t op)
{
    return op >= 21 && op <= 24;
}

// Any op outside 21 to 23 subtracts, so callers make sure of the range 21 to 24 first.
[[gnu::always_inline]] inline float BasicFloat(int32_t op, float a, float b)
{
    switch (op)
    {
        case 21: return a * b;
        case 22: return a / b;
        case 23: return a + b;
        default: return a - b;
    }
}

float BinaryFloat(int32_t op, float a, float b)
{
    if (IsBasicFloatOp(op))
        return BasicFloat(op, a, b);
    switch (op)
    {
        // With a NaN on either side the comparison is false and a is returned, for ops 25 and 26
        // alike.
        case 25: return b < a ? b : a;
        case 26: return a < b ? b : a;
        case 27: return std::pow(a, b);
        default: return std::atan2(a, b);
    }
}

// A float as a uint32: toward zero, saturating outside the uint32 range, NaN as 0.
uint32_t FloatToUint(float value)
{
    // Written as a negated comparison so that NaN ends here too. 3.9 gives 3, -2 gives 0 and 5e9
    // gives 0xFFFFFFFF; the plain cast is undefined for values out of range.
    if (!(value > 0.0f))
        return 0;
    if (value >= 4294967296.0f)
        return 0xFFFFFFFFu;
    return uint32_t(value);
}

// Power goes through float and saturates where the result leaves the integer range.
int32_t BinaryInt(int32_t op, int32_t a, int32_t b)
{
    // Products, sums and differences go through unsigned, where overflow wraps; signed overflow is
    // undefined in C++. The largest int32 plus 1 becomes the smallest.
    const uint32_t ua = uint32_t(a);
    const uint32_t ub = uint32_t(b);
    switch (op)
    {
        case 21: return int32_t(ua * ub);
        case 22:
            // Integer division by zero is undefined, so this case is answered without dividing.
            if (b == 0)
                return a != 0 ? std::numeric_limits<int32_t>::max() : std::numeric_limits<int32_t>::min();
            // The quotient 2147483648 does not fit an int32, so the dividend is returned, which is
            // also what wrapping would give.
            if (a == std::numeric_limits<int32_t>::min() && b == -1)
                return a;
            return a / b;
        case 23: return int32_t(ua + ub);
        case 24: return int32_t(ua - ub);
        case 25: return b < a ? b : a;
        case 26: return a < b ? b : a;
        default: return SaturatingFloatToInt(std::pow(float(a), float(b)));
    }
}

uint32_t BinaryUint(int32_t op, uint32_t a, uint32_t b)
{
    switch (op)
    {
        case 21: return a * b;
        // A zero divisor gives the largest value, for 0 / 0 as well.
        case 22: return b == 0 ? 0xFFFFFFFFu : a / b;
        case 23: return a + b;
        case 24: return a - b;
        case 25: return b < a ? b : a;
        case 26: return a < b ? b : a;
        default: return FloatToUint(std::pow(float(a), float(b)));
    }
}

// Hue comes out in the range 0 to 1, not in degrees. For (0, 0.5, 1) blue leads, v and delta are
// 1, h is (-0.5 + 4) / 6 = 0.583 and the saturation is 1.
Vector3f RgbToHsv(const Vector3f& rgb)
{
    const float r = rgb.x, g = rgb.y, b = rgb.z;
    int channel = 0;
    float v = r;
    if (b > g && b > r)
    {
        channel = 2;
        v = b;
    }
    else if (g > r)
    {
        channel = 1;
        v = g;
    }
    // The two early returns avoid divisions by zero below: black has no saturation and a grey has
    // no hue.
    if (v == 0.0f)
        return Vector3f(0, 0, 0);
    const float minimum = channel == 0 ? std::min(g, b) : channel == 1 ? std::min(r, b) : std::min(r, g);
    const float delta = v - minimum;
    if (delta == 0.0f)
        return Vector3f(0, 0, v);
    float h = channel == 0 ? ((g - b) / delta) / 6.0f : channel == 1 ? ((b - r) / delta + 2.0f) / 6.0f : ((r - g) / delta + 4.0f) / 6.0f;
    // Red-led colours with more blue than green come out negative: (1, 0, 0.5) gives -0.083 and
    // becomes 0.917.
    if (h < 0.0f)
        h += 1.0f;
    return Vector3f(h, delta / v, v);
}

// Here c is the strongest channel before the lift, x the second strongest, and m the lift added to
// all three. Hue 0.583 is 210 degrees, so x is 0.5, and with saturation and value 1 the result is
// (0, 0.5, 1).
Vector3f HsvToRgb(const Vector3f& hsv)
{
    const float hue = hsv.x * 360.0f;
    const float c = hsv.y * hsv.z;
    const float x = c * (1.0f - std::fabs(std::fmod(hue / 60.0f, 2.0f) - 1.0f));
    const float m = hsv.z - c;
    Vector3f rgb;
    // A hue of exactly 1 falls to the last branch, where x is 0 and the colour is the same red as
    // for hue 0.
    if (hue < 60.0f)
        rgb = Vector3f(c, x, 0);
    else if (hue < 120.0f)
        rgb = Vector3f(x, c, 0);
    else if (hue < 180.0f)
        rgb = Vector3f(0, c, x);
    else if (hue < 240.0f)
        rgb = Vector3f(0, x, c);
    else if (hue < 300.0f)
        rgb = Vector3f(x, 0, c);
    else
        rgb = Vector3f(c, 0, x);
    return Vector3f(rgb.x + m, rgb.y + m, rgb.z + m);
}

// An xorshift generator with four words of state: the words move down by one and the new last word
// is returned. The state changes in place, so each draw depends on how many came before it.
uint32_t AdvanceRandom(uint32_t* state)
{
    uint32_t t = state[0];
    state[0] = state[1];
    state[1] = state[2];
    state[2] = state[3];
    t ^= t << 11;
    t ^= t >> 8;
    state[3] = t ^ state[3] ^ (state[3] >> 19);
    return state[3];
}

// The rotation of a matrix's upper 3x3 with the translation and projection parts removed.
Matrix4x4f CleanedCopy(const Matrix4x4f& source)
{
    // Sets the matrix's bottom row, words 3, 7, 11 and 15, to 0, 0, 0, 1; the other words are
    // passed on.
    Matrix4x4f copy = source;
    copy.m_Data[3] = copy.m_Data[7] = copy.m_Data[11] = 0.0f;
    copy.m_Data[15] = 1.0f;
    return copy;
}

Vector3f ColumnLength(const Matrix4x4f& m)
{
    return Vector3f(Magnitude(Vector3f(m.m_Data[0], m.m_Data[1], m.m_Data[2])), Magnitude(Vector3f(m.m_Data[4], m.m_Data[5], m.m_Data[6])),
                    Magnitude(Vector3f(m.m_Data[8], m.m_Data[9], m.m_Data[10])));
}

// A run-time column index; outside 0-3 it is clamped.
int ColumnIndex(const uint32_t* word)
{
    // The word is read as signed, so 0xFFFFFFFF is -1 and clamps to 0, not to 3.
    return std::clamp(AsInt(*word), 0, 3);
}

// Word by word in order, each operand word read just before its result is written, so that
// a result overlapping an operand reads the words already written.
template<typename Operation>
void ForEachWord(uint32_t* r, const uint32_t* a, uint32_t n, Operation operation)
{
    for (uint32_t i = 0; i < n; ++i)
        r[i] = operation(a[i]);
}

template<typename Operation>
void ForEachWord(uint32_t* r, const uint32_t* a, const uint32_t* b, uint32_t n, Operation operation)
{
    for (uint32_t i = 0; i < n; ++i)
        r[i] = operation(a[i], b[i]);
}

// Ops 11-20 (one operand) and 21-28 (two) over n words: the integer forms for Int and Uint,
// the float forms for every other type.
[[gnu::noinline]] void ApplyArithmetic(int32_t op, int32_t type, uint32_t* r, const uint32_t* a, const uint32_t* b, uint32_t n)
{
    if (op <= 20)
    {
        // The most negative int has no positive counterpart, so op 17 returns it unchanged;
        // negating it would overflow.
        if (type == kInt && op == 17)
            ForEachWord(r, a, n, [](uint32_t x) { return x == 0x80000000u || AsInt(x) >= 0 ? x : uint32_t(-AsInt(x)); });
        else if (type == kInt && op == 18)
            ForEachWord(r, a, n, [](uint32_t x) { return uint32_t(AsInt(x) > 0 ? 1 : AsInt(x) < 0 ? -1 : 0); });
        else
            ForEachWord(r, a, n, [op](uint32_t x) { return Bits(UnaryFloat(op, AsFloat(x))); });
    }
    else if (type == kInt)
        ForEachWord(r, a, b, n, [op](uint32_t x, uint32_t y) { return uint32_t(BinaryInt(op, AsInt(x), AsInt(y))); });
    else if (type == kUint)
        ForEachWord(r, a, b, n, [op](uint32_t x, uint32_t y) { return BinaryUint(op, x, y); });
    else
        ForEachWord(r, a, b, n, [op](uint32_t x, uint32_t y) { return Bits(BinaryFloat(op, AsFloat(x), AsFloat(y))); });
}

// An arithmetic op over the words of the type data[3] names, after checking that its
// result and operands fit. Single floats, most of an effect's list, take a shorter way: one
// comparison per index, and the common binary ops written out here so that the walk over
// the list does them without a call.
[[gnu::always_inline]] inline bool EvaluateArithmetic(const Evaluation& eval, const VFXExpression& e)
{
    const int32_t op = e.op;
    const int32_t type = e.data[3];
    if (type == kFloat)
    {
        const int32_t resultIndex = e.valueIndex;
        const int32_t aIndex = eval.ValueIndexOf(e.data[0]);
        // Ops up to 20 have no second operand; b then repeats a, so that the common checks below
        // hold without a look at data[1].
        const int32_t bIndex = op >= 21 ? eval.ValueIndexOf(e.data[1]) : aIndex;
        if (!eval.HoldsWord(resultIndex) || !eval.HoldsWord(aIndex) || !eval.HoldsWord(bIndex))
            return false;
        uint32_t* r = eval.At(resultIndex);
        // Both operands are read before the result is written, which matters when the result
        // shares a word with one of them.
        const float a = AsFloat(*eval.At(aIndex));
        const float b = AsFloat(*eval.At(bIndex));
        if (IsBasicFloatOp(op))
            *r = Bits(BasicFloat(op, a, b));
        else
            ApplyArithmetic(op, type, r, eval.At(aIndex), eval.At(bIndex), 1);
        return true;
    }
    const uint32_t n = GetWordCountQuiet(type);
    // A type without words is not a range error: the result is true, so the caller does not report
    // the expression as one that reads past the values.
    if (n == 0)
    {
        GetWordCount(type);
        return true;
    }
    const int32_t resultIndex = e.valueIndex;
    const int32_t aIndex = eval.ValueIndexOf(e.data[0]);
    const int32_t bIndex = op >= 21 ? eval.ValueIndexOf(e.data[1]) : aIndex;
    if (!eval.Fits(resultIndex, n) || !eval.Fits(aIndex, n) || !eval.Fits(bIndex, n))
        return false;
    ApplyArithmetic(op, type, eval.At(resultIndex), eval.At(aIndex), eval.At(bIndex), n);
    return true;
}

bool IsArithmetic(int32_t op)
{
    return op >= 11 && op <= 28;
}

// False means that a result, operand, slot or bake index does not fit, which the walk turns into a
// report. True means no such report is due, and also covers expressions that leave their words
// alone.
bool EvaluateExpression(const VFXExpressionContainer& container, const Evaluation& eval, size_t index, const VFXFrameData& frame,
                        const VFXMainCameraData& camera, VFXBakedTextureBuilder& builder)
{
    const dynamic_array<VFXExpression>& expressions = container.m_Expressions;
    VFXValueContainer& values = eval.Values();
    const VFXExpression& e = expressions[index];
    const int32_t op = e.op;
    const int32_t* d = e.data;
    // Ops 0 and 1 compute nothing here, so the words already in the container stand.
    if (op == 0 || op == 1)
        return true;
    if (op < 0 || op > 72)
    {
        ErrorString(FormatString("Invalid operation type: %d", op).c_str());
        return true;
    }
    // Arithmetic branches off before the result check below because it makes its own, with the
    // type from data[3].
    if (IsArithmetic(op))
        return EvaluateArithmetic(eval, e);
    const int32_t type = e.GetValueType();
    const uint32_t n = GetWordCountQuiet(type);
    if (n == 0)
    {
        GetWordCount(type);
        return true;
    }
    // Checks the result for the type's full word count once, so the cases below look after their
    // operands only.
    uint32_t* r = eval.Result(e, n);
    if (r == nullptr)
        return false;

    switch (op)
    {
        case 2:
        case 3:
        case 4:
        {
            // Component i comes from expression d[i]. One that does not fit stops the op with the
            // earlier components already written.
            for (uint32_t i = 0; i < n; ++i)
            {
                const uint32_t* a = eval.Operand(d[i], 1);
                if (a == nullptr)
                    return false;
                r[i] = *a;
            }
            return true;
        }
        case 5:
        {
            // Asks for component + 1 words: component 2 needs 3. The maximum with 0 keeps a
            // negative component from turning into a huge count before it is refused below.
            const uint32_t* a = eval.Operand(d[0], uint32_t(std::max(d[2], 0)) + 1);
            if (a == nullptr || d[2] < 0)
                return false;
            r[0] = a[d[2]];
            return true;
        }
        case 6: r[0] = Bits(frame.deltaTime); return true;
        case 7: r[0] = Bits(frame.totalTime); return true;
        case 8: r[0] = frame.seed; return true;
        case 9: WriteMatrix(r, *frame.localToWorld); return true;
        case 10: WriteMatrix(r, *frame.worldToLocal); return true;
        case 29:
        {
            const uint32_t* t = eval.Operand(d[0], 3);
            const uint32_t* angles = eval.Operand(d[1], 3);
            const uint32_t* s = eval.Operand(d[2], 3);
            if (t == nullptr || angles == nullptr || s == nullptr)
                return false;
            // Angles are stored in degrees, while the quaternion is built from radians.
            const Vector3f euler = ReadVector3(angles);
            const Quaternionf q = EulerToQuaternion(Vector3f(euler.x * kDegreesToRadians, euler.y * kDegreesToRadians, euler.z * kDegreesToRadians), kOrderZXY);
            Matrix4x4f m;
            QuaternionToMatrix(q, m);
            const Vector3f scale = ReadVector3(s);
            // Scaling the columns of the rotation means that a point is scaled first, then
            // rotated, then moved.
            for (int row = 0; row < 3; ++row)
            {
                m.Get(row, 0) *= scale.x;
                m.Get(row, 1) *= scale.y;
                m.Get(row, 2) *= scale.z;
            }
            const Vector3f translation = ReadVector3(t);
            m.Get(0, 3) = translation.x;
            m.Get(1, 3) = translation.y;
            m.Get(2, 3) = translation.z;
            WriteMatrix(r, m);
            return true;
        }
        case 30:
        {
            const uint32_t* a = eval.Operand(d[0], 16);
            if (a == nullptr)
                return false;
            Matrix4x4f inverse;
            // When the inversion fails, the input itself becomes the result, so later expressions
            // still get a defined matrix.
            if (!Matrix4x4f::InvertGeneral(ReadMatrix(a), inverse))
                inverse = ReadMatrix(a);
            WriteMatrix(r, inverse);
            return true;
        }
        case 31:
        {
            const uint32_t* a = eval.Operand(d[0], 16);
            if (a == nullptr)
                return false;
            r[0] = a[12];
            r[1] = a[13];
            r[2] = a[14];
            return true;
        }
        case 32:
        case 33:
        {
            const uint32_t* a = eval.Operand(d[0], 16);
            if (a == nullptr)
                return false;
            const Matrix4x4f m = CleanedCopy(ReadMatrix(a));
            if (op == 32)
            {
                const Vector3f euler = QuaternionToEuler(Normalize(MatrixToQuaternion(m)), kOrderZXY);
                WriteVector3(r, Vector3f(euler.x * kRadiansToDegrees, euler.y * kRadiansToDegrees, euler.z * kRadiansToDegrees));
            }
            else
            {
                Vector3f scale = ColumnLength(m);
                // Column lengths cannot be negative, so a mirrored matrix shows only in its
                // determinant. The sign goes to x whichever axis was mirrored: a mirror along y
                // also comes back as a negative x.
                if (Matrix3x3f(m).GetDeterminant() < 0.0f)
                    scale.x = -scale.x;
                WriteVector3(r, scale);
            }
            return true;
        }
        case 34:
        {
            const uint32_t* a = eval.Operand(d[0], 16);
            const uint32_t* b = eval.Operand(d[1], 16);
            if (a == nullptr || b == nullptr)
                return false;
            Matrix4x4f product;
            MultiplyMatrices4x4(ReadMatrix(a), ReadMatrix(b), product);
            WriteMatrix(r, product);
            return true;
        }
        case 35:
        case 36:
        case 37:
        {
            const uint32_t* a = eval.Operand(d[0], 16);
            const uint32_t* b = eval.Operand(d[1], 3);
            if (a == nullptr || b == nullptr)
                return false;
            const Matrix4x4f m = ReadMatrix(a);
            // Op 35 treats the operand as a point, so the translation applies; ops 36 and 37 treat
            // it as a direction.
            Vector3f v = op == 35 ? m.MultiplyPoint3(ReadVector3(b)) : m.MultiplyVector3(ReadVector3(b));
            if (op == 37)
            {
                // A zero vector stays zero instead of turning into non-finite values.
                const float length = Magnitude(v);
                v = length > 0.0f ? Vector3f(v.x / length, v.y / length, v.z / length) : Vector3f(0, 0, 0);
            }
            WriteVector3(r, v);
            return true;
        }
        case 38:
        case 39:
        {
            // With three words per column, op 38 keeps the bottom row of the identity, 0, 0, 0, 1;
            // op 39 sets all 16 words.
            const uint32_t words = op == 38 ? 3 : 4;
            Matrix4x4f m = Matrix4x4f::identity;
            for (int column = 0; column < 4; ++column)
            {
                const uint32_t* c = eval.Operand(d[column], words);
                if (c == nullptr)
                    return false;
                for (uint32_t row = 0; row < words; ++row)
                    m.m_Data[column * 4 + row] = AsFloat(c[row]);
            }
            WriteMatrix(r, m);
            return true;
        }
        case 40:
        case 41:
        {
            const uint32_t* a = eval.Operand(d[0], 16);
            const uint32_t* j = eval.Operand(d[1], 1);
            if (a == nullptr || j == nullptr)
                return false;
            // The word count comes from the result type, so one copy serves both ops. Column 2
            // starts at word 8.
            std::memcpy(r, a + ColumnIndex(j) * 4, n * 4);
            return true;
        }
        case 42:
        case 43:
        {
            // The operand's word is not the curve or gradient itself but a slot number that shares
            // the word with a dirty bit, so it is masked before the lookup.
            const uint32_t* slot = eval.Operand(d[0], 1);
            const uint32_t* t = eval.Operand(d[1], 1);
            if (slot == nullptr || t == nullptr)
                return false;
            if (op == 42)
            {
                const AnimationCurve* curve = values.GetCurveSlot(*slot & kVFXSlotMask);
                if (curve == nullptr)
                    return false;
                r[0] = Bits(curve->Evaluate(AsFloat(*t)));
                return true;
            }
            const Gradient* gradient = values.GetGradientSlot(*slot & kVFXSlotMask);
            if (gradient == nullptr)
                return false;
            // The clamp lets NaN through, and NaN is unequal to itself, so the test on the next
            // line turns it into 0.
            const float time = std::clamp(AsFloat(*t), 0.0f, 1.0f);
            ColorRGBAf color = gradient->Evaluate(time == time ? time : 0.0f);
            // Alpha is left as it is, since the gamma curve applies to the colour channels.
            if (builder.IsLinear())
            {
                color.r = VFXGammaToLinear(color.r);
                color.g = VFXGammaToLinear(color.g);
                color.b = VFXGammaToLinear(color.b);
            }
            r[0] = Bits(color.r);
            r[1] = Bits(color.g);
            r[2] = Bits(color.b);
            r[3] = Bits(color.a);
            return true;
        }
        case 44:
        case 45:
        {
            const int32_t source = d[0];
            if (source < 0 || size_t(source) >= expressions.size())
                return false;
            // Fetched as writable because the dirty bit is cleared in the source expression's own
            // word.
            uint32_t* slotWord = eval.Words(expressions[source].valueIndex, 1);
            const int32_t bakeCount = op == 44 ? container.curveBakeCount : container.gradientBakeCount;
            if (slotWord == nullptr || d[3] < 0 || d[3] >= bakeCount)
                return false;
            // A slot that is not dirty leaves r alone, so the result written by an earlier bake
            // stays in use until the bit is set again.
            if ((*slotWord & kVFXSlotDirtyBit) == 0)
                return true;
            const uint32_t slot = *slotWord & kVFXSlotMask;
            if (op == 44)
            {
                const AnimationCurve* curve = values.GetCurveSlot(slot);
                // A missing curve returns before the dirty bit is cleared, so the bake is tried
                // again on the next walk.
                if (curve == nullptr)
                    return false;
                *slotWord &= ~kVFXSlotDirtyBit;
                const Vector4f lookup = builder.BakeCurve(uint32_t(d[3]), *curve);
                std::memcpy(r, &lookup, 16);
            }
            else
            {
                const Gradient* gradient = values.GetGradientSlot(slot);
                if (gradient == nullptr)
                    return false;
                *slotWord &= ~kVFXSlotDirtyBit;
                r[0] = Bits(builder.BakeGradient(uint32_t(d[3]), *gradient));
            }
            return true;
        }
        case 46: case 47: case 48: case 49: case 50: case 51:
        case 52: case 53: case 54: case 55: case 56: case 57:
        {
            const uint32_t* a = eval.Operand(d[0], 1);
            // Ops 46 to 50 take two operands; the others reuse a, which satisfies the null test.
            const uint32_t* b = op <= 50 ? eval.Operand(d[1], 1) : a;
            if (a == nullptr || b == nullptr)
                return false;
            switch (op)
            {
                // Shifting a 32-bit word by 32 or more is undefined in C++, so the count wraps: 33
                // shifts by 1.
                case 46: r[0] = *a << (*b & 31); break;
                case 47: r[0] = *a >> (*b & 31); break;
                case 48: r[0] = *a | *b; break;
                case 49: r[0] = *a & *b; break;
                case 50: r[0] = *a ^ *b; break;
                case 51: r[0] = ~*a; break;
                case 52: r[0] = Bits(float(*a)); break;
                case 53: r[0] = Bits(float(AsInt(*a))); break;
                case 54: r[0] = FloatToUint(AsFloat(*a)); break;
                case 56: r[0] = uint32_t(SaturatingFloatToInt(AsFloat(*a))); break;
                default: r[0] = *a; break; // 55, 57: the bits unchanged
            }
            return true;
        }
        case 58:
        case 59:
        {
            const uint32_t* a = eval.Operand(d[0], 3);
            if (a == nullptr)
                return false;
            WriteVector3(r, op == 58 ? RgbToHsv(ReadVector3(a)) : HsvToRgb(ReadVector3(a)));
            return true;
        }
        case 60:
        {
            const uint32_t* a = eval.Operand(d[0], 1);
            const uint32_t* b = eval.Operand(d[1], 1);
            if (a == nullptr || b == nullptr)
                return false;
            const float x = AsFloat(*a);
            const float y = AsFloat(*b);
            bool result = false;
            switch (d[3])
            {
                case 0: result = x == y; break;
                case 1: result = x != y; break;
                case 2: result = x < y; break;
                case 3: result = x <= y; break;
                case 4: result = x > y; break;
                case 5: result = x >= y; break;
                default: ErrorString(FormatString("Invalid operation type: %d", d[3]).c_str()); break;
            }
            // The truth value occupies the first byte of its word. The other three bytes are not
            // written, and readers such as op 61 look at the first byte alone.
            reinterpret_cast<uint8_t*>(r)[0] = result ? 1 : 0;
            return true;
        }
        case 61:
        {
            const uint32_t* condition = eval.Operand(d[0], 1);
            const uint32_t* b = eval.Operand(d[1], n);
            const uint32_t* c = eval.Operand(d[2], n);
            if (condition == nullptr || b == nullptr || c == nullptr)
                return false;
            // The result may overlap an operand, which memmove allows and memcpy does not. Both
            // choices had to fit before this point; the condition only picks which one is copied.
            std::memmove(r, reinterpret_cast<const uint8_t*>(condition)[0] != 0 ? b : c, n * 4);
            return true;
        }
        case 62:
        {
            // Without a random state the word keeps its value and the op still counts as done.
            if (frame.randomState == nullptr)
                return true;
            // A float holds 23 bits exactly, so nothing is rounded before the scaling.
            r[0] = Bits(float(AdvanceRandom(frame.randomState) & 0x7FFFFFu) * AsFloat(0x34000001u));
            return true;
        }
        case 63:
        {
            const uint32_t* a = eval.Operand(d[0], 1);
            if (a == nullptr)
                return false;
            uint32_t x = *a;
            // A hash, not a sequence: the same operand word gives the same number on each walk,
            // while op 62 moves a shared state on.
            x ^= x >> 16;
            x *= 0x45D9F3Bu;
            x ^= x >> 16;
            x *= 0x45D9F3Bu;
            x ^= x >> 16;
            // The upper 23 bits become the mantissa of a float from 1 up to but not including 2,
            // and subtracting 1 moves that to 0 up to but not including 1. For x = 0x80000000, x
            // >> 9 is 0x400000, the float is 1.5 and the result 0.5.
            r[0] = Bits(AsFloat(0x3F800000u | (x >> 9)) - 1.0f);
            return true;
        }
        case 64: WriteMatrix(r, camera.localToWorld); return true;
        case 65: r[0] = Bits(camera.fieldOfViewDegrees * kDegreesToRadians); return true;
        case 66: r[0] = Bits(camera.nearPlane); return true;
        case 67: r[0] = Bits(camera.farPlane); return true;
        case 68: r[0] = Bits(camera.aspect); return true;
        case 69:
            r[0] = Bits(camera.pixelWidth);
            r[1] = Bits(camera.pixelHeight);
            return true;
        default: // 70-72
        {
            const uint32_t* a = eval.Operand(d[0], 1);
            const uint32_t* b = op != 72 ? eval.Operand(d[1], 1) : a;
            if (a == nullptr || b == nullptr)
                return false;
            const uint8_t x = reinterpret_cast<const uint8_t*>(a)[0];
            const uint8_t y = reinterpret_cast<const uint8_t*>(b)[0];
            // Op 70 gives 0 or 1 for any bytes, while 71 and 72 work on the bits and so rely on
            // operands that hold 0 or 1.
            uint8_t result = op == 70 ? uint8_t(x != 0 && y != 0) : op == 71 ? uint8_t(x | y) : uint8_t(x ^ 1);
            reinterpret_cast<uint8_t*>(r)[0] = result;
            return true;
        }
    }
}
} // namespace

// Runs one expression with its operands' words as they stand, so the caller has to have evaluated
// those first. A failure is returned and, unlike in the full walk, not logged here as a bad
// expression.
bool VFXExpressionContainer::EvaluateOne(size_t index, VFXValueContainer& values, const VFXFrameData& frame, const VFXMainCameraData& camera,
                                         VFXBakedTextureBuilder& builder) const
{
    const Evaluation eval(m_Expressions, values);
    return EvaluateExpression(*this, eval, index, frame, camera, builder);
}

// Has to run again after a change to any op, data or valueIndex: Evaluate compares only the number
// of steps with the number of expressions and would otherwise follow outdated indices.
void VFXExpressionContainer::ResolveEvaluationSteps()
{
    evaluationSteps.resize_initialized(m_Expressions.size(), VFXEvaluationStep());
    evaluationStepWords = 0;
    for (size_t i = 0; i < m_Expressions.size(); ++i)
    {
        const VFXExpression& e = m_Expressions[i];
        evaluationSteps[i] = VFXEvaluationStep();
        // Basic float ops whose operands lie in the list can get a step; the rest keep the default
        // one, which sends them to the checked path. The cast to uint32 refuses negative indices
        // as well.
        if (!IsBasicFloatOp(e.op) || e.data[3] != kFloat || uint32_t(e.data[0]) >= m_Expressions.size() || uint32_t(e.data[1]) >= m_Expressions.size())
            continue;
        const int32_t result = e.valueIndex;
        const int32_t a = m_Expressions[e.data[0]].valueIndex;
        const int32_t b = m_Expressions[e.data[1]].valueIndex;
        // A negative index would become a huge unsigned one. Left to the checked path, the
        // expression is also reported there.
        if (result < 0 || a < 0 || b < 0)
            continue;
        evaluationSteps[i] = VFXEvaluationStep{e.op, uint32_t(result), uint32_t(a), uint32_t(b)};
        // A count, not an index, hence the added 1: steps that touch words 4, 9 and 2 need 10
        // words.
        evaluationStepWords = std::max({evaluationStepWords, uint32_t(result) + 1, uint32_t(a) + 1, uint32_t(b) + 1});
    }
}

namespace
{
// Arithmetic is tested here although EvaluateExpression tests it too, so that the common float ops
// are done in line in the loop.
[[gnu::always_inline]] inline void EvaluateListed(const VFXExpressionContainer& container, const Evaluation& eval, size_t index, const VFXFrameData& frame,
                                                  const VFXMainCameraData& camera, VFXBakedTextureBuilder& builder)
{
    const VFXExpression& e = eval.GetExpression(index);
    const bool evaluated = IsArithmetic(e.op) ? EvaluateArithmetic(eval, e) : EvaluateExpression(container, eval, index, frame, camera, builder);
    if (!evaluated)
        ReportBadExpression(index, e.op);
}
} // namespace

// An expression sees this walk's results only from expressions earlier in the list; an operand
// that comes later still holds its previous words. The list therefore has to put operands before
// their users.
void VFXExpressionContainer::Evaluate(VFXValueContainer& values, const VFXFrameData& frame, const VFXMainCameraData& camera, bool linearColorSpace,
                                      Texture2D* bakedTexture) const
{
    // Negative bake counts are raised to 0 before the cast, which would make them huge.
    VFXBakedTextureBuilder builder(uint32_t(std::max(curveBakeCount, 0)), uint32_t(std::max(gradientBakeCount, 0)), linearColorSpace);
    const Evaluation eval(m_Expressions, values);
    const size_t count = eval.GetExpressionCount();
    // One comparison for the whole list replaces three per step. If it fails, the checked walk
    // below takes over, skips just the expressions that do not fit and reports them.
    if (evaluationSteps.size() == count && evaluationStepWords <= values.GetWordArray().size())
    {
        // Every word a step names lies in the values, so the steps' ops go without checks.
        uint32_t* words = values.GetWordArray().data();
        const VFXEvaluationStep* steps = evaluationSteps.data();
        for (size_t i = 0; i < count; ++i)
        {
            const VFXEvaluationStep& step = steps[i];
            DebugAssert(step.op == 0 || (step.result < evaluationStepWords && step.a < evaluationStepWords && step.b < evaluationStepWords));
            if (step.op != 0)
                words[step.result] = Bits(BasicFloat(step.op, AsFloat(words[step.a]), AsFloat(words[step.b])));
            else
                EvaluateListed(*this, eval, i, frame, camera, builder);
        }
    }
    else
    {
        for (size_t i = 0; i < count; ++i)
            EvaluateListed(*this, eval, i, frame, camera, builder);
    }
    // Comes after the walk, when the builder has received the curves and gradients baked in it.
    if (bakedTexture != nullptr)
        VFXBakedTexture::Upload(builder, *bakedTexture);
}
