// The script web request's text work beside its bare equivalents, from one run:
//   "Engine/DecodeUtf8" and "Engine/DecodeUtf16": a 64 KiB body decoded into a script
//   string through the charset named by a content type ("utf-8", "utf-16"), the charset
//   looked up for every body as a download handler does; "Bare/DecodeUtf8" and
//   "Bare/DecodeUtf16": the same bytes through an ICU converter opened for each body.
//   "Engine/NormalizeUrl": 10^4 URLs (absolute, bare hosts, paths) normalised against the
//   request's base; "Bare/NormalizeUrl": the same URLs parsed, resolved against the base
//   and written back with bare uriparser.
//   "Engine/FormBody": the URL-encoded body of a form of 64 fields (plain words,
//   separators that need escaping, a letter outside ASCII); "Bare/FormBody": the same
//   names and values escaped by a plain loop over a table of the bytes that pass.
// The ratios are printed at the end.

#include <benchmark/benchmark.h>

#include <unicode/ucnv.h>
#include <uriparser/Uri.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "Platform/ScriptRuntime/ScriptEncoding.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "PlatformBindings/Core/MathBindings.h"
#include "ScriptApi/CoreModule/Random.h"
#include "ScriptApi/NuvroWebRequestModule/WebForm.h"
#include "ScriptApi/NuvroWebRequestModule/WebRequestUtils.h"
#include "Tools/Benchmarks/Common/PairReporter.h"

namespace
{
// Counted in bytes, 65536 of them, and not in characters: the UTF-16 body of this size holds 32768
// code units, while the UTF-8 one holds fewer characters than bytes.
constexpr size_t kBodySize = 64u << 10;
constexpr int kUrlCount = 10000;
const char kBase[] = "http://localhost/";

// Can be called from each place that needs the runtime, because the function-local static runs its
// initialiser once per process and later calls find it done. EngineDecode, EngineNormalizeUrl and
// MakeForm call it themselves, so no row depends on another having run first.
void StartRuntime()
{
    static const bool s_Started = [] {
        ScriptRuntime::InitializeDomain("Web request script benchmark");
        return true;
    }();
    (void)s_Started;
}

const std::string& Utf8Body()
{
    static const std::string body = [] {
        // The literal is split after \x9F because a hex escape takes as many hex digits as follow
        // it, and the "e" of the word would be read as one more.
        const std::string piece = "Sch\xC3\xB6ne Gr\xC3\xBC\xC3\x9F" "e, caf\xC3\xA9 and plain ASCII text. ";
        std::string text;
        while (text.size() + piece.size() <= kBodySize)
            text += piece;
        // Whole pieces are appended and the rest is filled with spaces, so that no two-byte letter
        // is cut at the end. A piece is 45 bytes: 1456 of them make 65520, and 16 spaces complete
        // the 65536.
        text.resize(kBodySize, ' ');
        return text;
    }();
    return body;
}

const std::string& Utf16Body()
{
    static const std::string body = [] {
        std::string text;
        // Each pass adds two bytes, so the even kBodySize is met exactly and the body never ends
        // in half a code unit.
        for (size_t i = 0; text.size() < kBodySize; ++i)
        {
            // One unit in seven is U+00E9, the others run through the lower-case letters: i = 1
            // gives 'b', i = 7 the accented letter, i = 26 'a'.
            const char16_t c = static_cast<char16_t>(i % 7 == 0 ? 0x00E9 : u'a' + i % 26);
            // The low byte goes first and no byte order mark is written, so U+00E9 becomes E9 00.
            // BareDecodeUtf16 relies on this order when it names its converter.
            text += static_cast<char>(c & 0xFF);
            text += static_cast<char>(c >> 8);
        }
        return text;
    }();
    return body;
}

// Four shapes of URL in turn, 2500 of each, so that absolute, scheme-less and path-only input
// weigh the same. The list is built once and both sides walk the same strings.
const std::vector<std::string>& Urls()
{
    static const std::vector<std::string> urls = [] {
        std::vector<std::string> list;
        for (int i = 0; i < kUrlCount; ++i)
        {
            switch (i % 4)
            {
            case 0:
                // The host varies with i % 17 and the file with i: i = 20 gives cdn3 and
                // bundle_20.
                list.push_back("https://cdn" + std::to_string(i % 17) + ".example.com/assets/bundle_" + std::to_string(i) + ".dat?v=3");
                break;
            case 1:
                list.push_back("example.com/api/v1/items/" + std::to_string(i));
                break;
            case 2:
                list.push_back("/static/images/../icons/" + std::to_string(i) + ".png");
                break;
            default:
                // Mixed-case host and a "." segment, so that normalising has something to change
                // even in a complete URL.
                list.push_back("http://Game.Example.ORG/a/./b/c" + std::to_string(i));
                break;
            }
        }
        return list;
    }();
    return urls;
}

void EngineDecode(benchmark::State& state, const std::string& body, const char* charset)
{
    StartRuntime();
    for (auto _ : state)
    {
        ScriptRuntime::Ref<System::String> text = System::Text::Encoding::GetEncoding(std::string_view(charset))->GetString(
            reinterpret_cast<const uint8_t*>(body.data()), body.size());
        benchmark::DoNotOptimize(text.Get());
    }
    // Counts input bytes, as BareDecode does, so the two rates compare directly whatever the
    // decoded length is.
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(body.size()));
}

void BareDecode(benchmark::State& state, const std::string& body, const char* converterName)
{
    // Allocated once, outside the timed loop, so the bare row pays for conversion but not for an
    // output string. At 131074 units it has ample room: neither encoding yields more than one
    // UTF-16 unit per input byte.
    std::u16string text(body.size() * 2 + 2, u'\0');
    for (auto _ : state)
    {
        // Starts clean on each pass, since ICU calls return without working when handed a status
        // that already holds a failure.
        UErrorCode status = U_ZERO_ERROR;
        UConverter* converter = ucnv_open(converterName, &status);
        const int32_t written = ucnv_toUChars(converter, reinterpret_cast<UChar*>(text.data()), static_cast<int32_t>(text.size()), body.data(),
                                              static_cast<int32_t>(body.size()), &status);
        // Pairs with the ucnv_open of the same pass; the opening and closing are part of the timed
        // cost.
        ucnv_close(converter);
        benchmark::DoNotOptimize(written);
        benchmark::DoNotOptimize(text.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(body.size()));
}

void EngineDecodeUtf8(benchmark::State& state)
{
    EngineDecode(state, Utf8Body(), "utf-8");
}
void BareDecodeUtf8(benchmark::State& state)
{
    BareDecode(state, Utf8Body(), "UTF-8");
}
void EngineDecodeUtf16(benchmark::State& state)
{
    EngineDecode(state, Utf16Body(), "utf-16");
}
void BareDecodeUtf16(benchmark::State& state)
{
    // The byte order is named outright because the body has no byte order mark from which ICU's
    // plain "UTF-16" converter could tell it.
    BareDecode(state, Utf16Body(), "UTF-16LE");
}

void EngineNormalizeUrl(benchmark::State& state)
{
    StartRuntime();
    // Fetched before the loop, so that building the list on the first call is not timed.
    const std::vector<std::string>& urls = Urls();
    for (auto _ : state)
    {
        for (const std::string& url : urls)
        {
            std::string normalized = NuvroEngineInternal::WebRequestUtils::NormalizeUrl(url, kBase);
            benchmark::DoNotOptimize(normalized.data());
        }
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kUrlCount);
}

void BareNormalizeUrl(benchmark::State& state)
{
    const std::vector<std::string>& urls = Urls();
    for (auto _ : state)
    {
        // Parsed once per pass and shared by its 10^4 URLs. A parsed UriUriA points into the text
        // it came from, which for the base is the constant kBase.
        UriUriA base;
        const char* errorAt = nullptr;
        uriParseSingleUriA(&base, kBase, &errorAt);
        for (const std::string& url : urls)
        {
            UriUriA relative;
            UriUriA resolved;
            std::string text = url[0] != '/' && url.find("://") == std::string::npos ? "http://" + url : url;
            if (uriParseSingleUriA(&relative, text.c_str(), &errorAt) == URI_SUCCESS)
            {
                if (uriAddBaseUriA(&resolved, &relative, &base) == URI_SUCCESS)
                {
                    uriNormalizeSyntaxA(&resolved);
                    int required = 0;
                    uriToStringCharsRequiredA(&resolved, &required);
                    // The required count leaves out the terminator, which uriToStringA writes and
                    // counts in its limit; hence the one extra character here and in the call
                    // below.
                    std::string out(static_cast<size_t>(required) + 1, '\0');
                    uriToStringA(out.data(), &resolved, required + 1, nullptr);
                    benchmark::DoNotOptimize(out.data());
                    uriFreeUriMembersA(&resolved);
                }
                uriFreeUriMembersA(&relative);
            }
        }
        uriFreeUriMembersA(&base);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kUrlCount);
}

constexpr int kFormFields = 64;

// The form's fields as texts: plain words, separators that need escaping, and a letter
// outside ASCII.
const std::vector<std::pair<std::string, std::string>>& FormFields()
{
    static const std::vector<std::pair<std::string, std::string>> fields = [] {
        std::vector<std::pair<std::string, std::string>> list;
        for (int i = 0; i < kFormFields; ++i)
        {
            std::string value;
            // With 64 fields this gives 22 plain values, 21 with separators and 21 with the
            // accented letter. Field 1 holds "a&b=c/d?7", field 2 ends in "#2".
            switch (i % 3)
            {
                case 0: value = "plain value " + std::to_string(i); break;
                case 1: value = "a&b=c/d?" + std::to_string(i * 7); break;
                default: value = "caf\xC3\xA9 au lait #" + std::to_string(i); break;
            }
            list.emplace_back("field_" + std::to_string(i), std::move(value));
        }
        return list;
    }();
    return fields;
}

ScriptRuntime::Ref<NuvroEngine::WebForm> MakeForm()
{
    StartRuntime();
    // A form draws its boundary from the scripts' random state, through its natives.
    static const bool s_RandomCalls = [] {
        // The natives are registered before InitState, which needs them. The fixed seed gives the
        // random state the same start in each run.
        RegisterRandomInternalCalls();
        NuvroEngine::Random::InitState(1234);
        return true;
    }();
    (void)s_RandomCalls;
    ScriptRuntime::Ref<NuvroEngine::WebForm> form = ScriptRuntime::New<NuvroEngine::WebForm>();
    // Adds the fields in list order; BareFormBody walks the same list, and FormBodiesAgree
    // compares the results byte by byte, so order matters.
    for (const auto& [name, value] : FormFields())
        form->AddField(System::String::New(name), System::String::New(value));
    return form;
}

// Form data escaping written plainly: bytes 33-126 outside the forbidden set pass, a
// space becomes "%20", every other byte '%' and two lower-case hex digits.
void BareDataEncode(std::vector<uint8_t>& out, const std::string& text)
{
    static const std::array<bool, 256> kPasses = [] {
        std::array<bool, 256> passes{};
        // Besides letters and digits this leaves ( ) * - . _ and ~ as passing. The space, 32, lies
        // below the range and so takes the escaping branch, which yields "%20" without a case of
        // its own.
        for (int b = 33; b <= 126; ++b)
            passes[size_t(b)] = std::string_view("@&;:<>=?\"'/\\!#%+$,{}|^[]`").find(char(b)) == std::string_view::npos;
        return passes;
    }();
    static const char kHex[] = "0123456789abcdef";
    for (const char c : text)
    {
        // Made unsigned before it is used as an index: where char is signed, a byte such as 0xC3
        // would otherwise be negative.
        const auto b = static_cast<uint8_t>(c);
        if (kPasses[b])
            out.push_back(b);
        else
        {
            // The high half of the byte comes first: the accented letter's bytes C3 A9 are written
            // as "%c3%a9".
            out.push_back('%');
            out.push_back(uint8_t(kHex[b >> 4]));
            out.push_back(uint8_t(kHex[b & 15]));
        }
    }
}

// Joins the pairs with raw '=' and '&', while the same characters inside a name or value are
// escaped, so the two cannot be confused. Field 1 becomes "field_1=a%26b%3dc%2fd%3f7".
std::vector<uint8_t> BareFormBody()
{
    std::vector<uint8_t> body;
    // A starting size: the 64 fields come to more than 1024 bytes, so the vector still grows while
    // it is filled.
    body.reserve(1024);
    bool first = true;
    for (const auto& [name, value] : FormFields())
    {
        if (!first)
            body.push_back('&');
        first = false;
        BareDataEncode(body, name);
        body.push_back('=');
        BareDataEncode(body, value);
    }
    // Builds a new vector from the range, so a second allocation and a copy of the whole body
    // belong to the timed work.
    return std::vector<uint8_t>(body.begin(), body.end());
}

void EngineFormBody(benchmark::State& state)
{
    // The form is built before the loop: the row times data() and leaves out creating the form and
    // its strings.
    ScriptRuntime::Ref<NuvroEngine::WebForm> form = MakeForm();
    for (auto _ : state)
    {
        ScriptRuntime::Ref<NuvroEngine::WebForm::ByteArray> body = form->data();
        benchmark::DoNotOptimize(body.Get());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kFormFields);
}

void BareFormBodyLoop(benchmark::State& state)
{
    for (auto _ : state)
    {
        std::vector<uint8_t> body = BareFormBody();
        benchmark::DoNotOptimize(body.data());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kFormFields);
}

// The initialiser registers the rows during static initialisation, ahead of main. The part of each
// name before the slash is the side that main hands to PrintSides, and the part after it is the
// same for both rows of a pair.
const bool s_Registered = [] {
    RegisterAlternatingRounds({{"Engine/DecodeUtf8", &EngineDecodeUtf8}, {"Bare/DecodeUtf8", &BareDecodeUtf8}});
    RegisterAlternatingRounds({{"Engine/DecodeUtf16", &EngineDecodeUtf16}, {"Bare/DecodeUtf16", &BareDecodeUtf16}});
    RegisterAlternatingRounds({{"Engine/NormalizeUrl", &EngineNormalizeUrl}, {"Bare/NormalizeUrl", &BareNormalizeUrl}});
    RegisterAlternatingRounds({{"Engine/FormBody", &EngineFormBody}, {"Bare/FormBody", &BareFormBodyLoop}});
    return true;
}();

// Both sides must write the same body before either is timed.
bool FormBodiesAgree()
{
    ScriptRuntime::Ref<NuvroEngine::WebForm::ByteArray> engine = MakeForm()->data();
    const std::vector<uint8_t> bare = BareFormBody();
    // The lengths are compared first, so std::equal is not reached when the engine's array is
    // shorter than the bare body.
    if (engine->Length() == static_cast<int32_t>(bare.size()) && std::equal(bare.begin(), bare.end(), engine->begin()))
        return true;
    std::fprintf(stderr, "the form bodies differ: %d bytes beside %zu\n", engine->Length(), bare.size());
    return false;
}
} // namespace

int main(int argc, char** argv)
{
    // A mismatch ends the process with exit code 1 before any row runs, as ratios between
    // different outputs would mean nothing.
    if (!FormBodiesAgree())
        return 1;
    return RunBenchmarks(argc, argv, [&](const PairReporter& reporter) {
        PairReporter::PrintPairHeading();
        reporter.PrintSides("Engine", "Bare");
    });
}
