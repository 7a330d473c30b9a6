// core::String beside std::string on the text work the library does most: building names and
// paths, cutting pieces out, searching and rewriting.
#include "core/String.h"

#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace {

// Inputs are built at run time and passed through DoNotOptimize so neither side can fold the
// work into constants.
std::string sampleText(std::size_t length) {
    static const char kAlphabet[] = "abcdefghijklmnopqrstuvwxyz0123456789 ";
    std::string text;
    for (std::size_t i = 0; i < length; ++i) {
        text += kAlphabet[(i * 7 + i / 5) % (sizeof kAlphabet - 1)];
    }
    return text;
}

// A path-like text: directory names separated by '/', 200 characters in all.
std::string samplePath() {
    std::string path;
    for (int i = 0; path.size() < 200; ++i) {
        path += "/assets" + std::to_string(i) + "/tex";
    }
    path.resize(200);
    return path;
}

const std::string kShort = "player_name1";
const std::string kLong = sampleText(200);

void constructFenwix(benchmark::State& state, const std::string& source) {
    const char* text = source.c_str();
    benchmark::DoNotOptimize(text);
    for (auto _ : state) {
        core::String s(text);
        benchmark::DoNotOptimize(s);
    }
}

void constructStd(benchmark::State& state, const std::string& source) {
    const char* text = source.c_str();
    benchmark::DoNotOptimize(text);
    for (auto _ : state) {
        std::string s(text);
        benchmark::DoNotOptimize(s);
    }
}

BENCHMARK_CAPTURE(constructFenwix, short, kShort)->Name("string/construct_short/fenwix");
BENCHMARK_CAPTURE(constructStd, short, kShort)->Name("string/construct_short/std");
BENCHMARK_CAPTURE(constructFenwix, long, kLong)->Name("string/construct_long/fenwix");
BENCHMARK_CAPTURE(constructStd, long, kLong)->Name("string/construct_long/std");

constexpr std::size_t kBuiltLength = 256;

void appendCharFenwix(benchmark::State& state) {
    const std::string source = sampleText(kBuiltLength);
    for (auto _ : state) {
        core::String s;
        for (char c : source) {
            s.append(c);
        }
        benchmark::DoNotOptimize(s);
    }
}
BENCHMARK(appendCharFenwix)->Name("string/append_char/fenwix");

void appendCharStd(benchmark::State& state) {
    const std::string source = sampleText(kBuiltLength);
    for (auto _ : state) {
        std::string s;
        for (char c : source) {
            s += c;
        }
        benchmark::DoNotOptimize(s);
    }
}
BENCHMARK(appendCharStd)->Name("string/append_char/std");

constexpr std::size_t kPieces = 32;
constexpr std::size_t kPieceLength = 16;

std::vector<std::string> stdPieces() {
    const std::string text = sampleText(kPieces * kPieceLength);
    std::vector<std::string> pieces;
    for (std::size_t i = 0; i < kPieces; ++i) {
        pieces.push_back(text.substr(i * kPieceLength, kPieceLength));
    }
    return pieces;
}

void appendStringFenwix(benchmark::State& state) {
    std::vector<core::String> pieces;
    for (const std::string& piece : stdPieces()) {
        pieces.emplace_back(piece.c_str());
    }
    for (auto _ : state) {
        core::String s;
        for (const core::String& piece : pieces) {
            s.append(piece);
        }
        benchmark::DoNotOptimize(s);
    }
}
BENCHMARK(appendStringFenwix)->Name("string/append_string/fenwix");

void appendStringStd(benchmark::State& state) {
    const std::vector<std::string> pieces = stdPieces();
    for (auto _ : state) {
        std::string s;
        for (const std::string& piece : pieces) {
            s += piece;
        }
        benchmark::DoNotOptimize(s);
    }
}
BENCHMARK(appendStringStd)->Name("string/append_string/std");

// The middle 50 characters of a 200-character text.
constexpr std::uint32_t kSubStart = 75;
constexpr std::uint32_t kSubLength = 50;

void substringFenwix(benchmark::State& state) {
    const core::String text(kLong.c_str());
    for (auto _ : state) {
        core::String piece = text.substring(kSubStart, kSubStart + kSubLength);
        benchmark::DoNotOptimize(piece);
    }
}
BENCHMARK(substringFenwix)->Name("string/substring/fenwix");

void substringStd(benchmark::State& state) {
    const std::string text = kLong;
    for (auto _ : state) {
        std::string piece = text.substr(kSubStart, kSubLength);
        benchmark::DoNotOptimize(piece);
    }
}
BENCHMARK(substringStd)->Name("string/substring/std");

// A 1 KiB text whose only occurrence of the pattern starts 1000 characters in. The pattern's
// first character also occurs throughout the text, so the search keeps starting partial
// matches.
const std::string kNeedle = "a#needle#";

std::string haystack() {
    std::string text = sampleText(1000);
    text += kNeedle;
    text += sampleText(1024 - text.size());
    return text;
}

void indexOfFenwix(benchmark::State& state) {
    const core::String text(haystack().c_str());
    const core::String pattern(kNeedle.c_str());
    if (text.indexOf(pattern) != 1000) {
        state.SkipWithError("pattern not where the input puts it");
        return;
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(text.indexOf(pattern));
    }
}
BENCHMARK(indexOfFenwix)->Name("string/index_of/fenwix");

void indexOfStd(benchmark::State& state) {
    const std::string text = haystack();
    if (text.find(kNeedle) != 1000) {
        state.SkipWithError("pattern not where the input puts it");
        return;
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(text.find(kNeedle));
    }
}
BENCHMARK(indexOfStd)->Name("string/index_of/std");

void replaceFenwix(benchmark::State& state) {
    const core::String text(samplePath().c_str());
    const core::String slash("/");
    const core::String backslash("\\");
    for (auto _ : state) {
        core::String result = text.replace(slash, backslash);
        benchmark::DoNotOptimize(result);
    }
}
BENCHMARK(replaceFenwix)->Name("string/replace/fenwix");

// The standard library has no replace-every-occurrence for a string pattern; this is the usual
// find-and-append loop, which does the same general work as the String operation (not the
// single-character shortcut std::replace would allow).
std::string replaceAll(const std::string& text, const std::string& pattern,
                       const std::string& replacement) {
    std::string result;
    std::size_t from = 0;
    for (std::size_t at = text.find(pattern); at != std::string::npos;
         at = text.find(pattern, from)) {
        result.append(text, from, at - from);
        result += replacement;
        from = at + pattern.size();
    }
    result.append(text, from, std::string::npos);
    return result;
}

void replaceStd(benchmark::State& state) {
    const std::string text = samplePath();
    const std::string slash = "/";
    const std::string backslash = "\\";
    for (auto _ : state) {
        std::string result = replaceAll(text, slash, backslash);
        benchmark::DoNotOptimize(result);
    }
}
BENCHMARK(replaceStd)->Name("string/replace/std");

}  // namespace
