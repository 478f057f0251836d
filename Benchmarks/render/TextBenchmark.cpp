// The text layout and the text pass's vertex fill.
//
// BM_SetText lays a string of n letters out with the letters from the
// engine's pools, as Text::SetText does; BM_SetTextHeap runs the same layout
// with letters from the general heap. BM_TextFill is DrawAll's fill (the
// batch table, then FillVertices of each text) for 63 texts of 10 letters;
// BM_TextFillCopy copies the same number of bytes with memcpy.

#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "rendering/Text.h"
#include "rendering/TextLayout.h"
#include "rendering/TextManager.h"

namespace {

using namespace Vantorin;

// A string of `letters` letters; with markup, a colour change every ten.
std::string Sample(int letters, bool markup) {
    std::string text;
    for (int i = 0; i < letters; ++i) {
        if (markup && i % 10 == 0) text += (i / 10) % 2 ? "|0,0.5,1,1|" : "|1,0.25,0,1|";
        text += char('a' + i % 26);
        if (i % 40 == 39) text += '\n';
    }
    return text;
}

void BM_SetText(benchmark::State& state) {
    const std::string text = Sample(int(state.range(0)), state.range(1) != 0);
    std::vector<Letter*> letters;
    letters.reserve(1024);
    for (auto _ : state) {
        TextLayout::LayOut(
            text, 1.0f, false, [] { return new Letter; }, letters);
        benchmark::DoNotOptimize(letters.data());
        for (Letter* letter : letters) delete letter;
        letters.clear();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_SetTextHeap(benchmark::State& state) {
    const std::string text = Sample(int(state.range(0)), state.range(1) != 0);
    std::vector<Letter*> letters;
    letters.reserve(1024);
    for (auto _ : state) {
        // The global allocation functions bypass the pools of MemoryObject.
        TextLayout::LayOut(
            text, 1.0f, false, [] { return ::new (::operator new(sizeof(Letter))) Letter; },
            letters);
        benchmark::DoNotOptimize(letters.data());
        for (Letter* letter : letters) {
            letter->~Letter();
            ::operator delete(letter);
        }
        letters.clear();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

#define TEXT_SIZES Args({10, 0})->Args({100, 0})->Args({680, 0})->Args({100, 1})->Args({680, 1})
BENCHMARK(BM_SetText)->TEXT_SIZES;
BENCHMARK(BM_SetTextHeap)->TEXT_SIZES;

constexpr int kTexts = 63;

void BM_TextFill(benchmark::State& state) {
    std::vector<std::unique_ptr<Text>> texts;
    TextManager& manager = TextManager::Instance();
    for (int i = 0; i < kTexts; ++i) {
        texts.push_back(std::make_unique<Text>());
        texts.back()->SetText(Sample(10, false));
        manager.Add(texts.back().get());
    }
    std::vector<uint8_t> buffer(kTexts * 10 * 6 * TextManager::kVertexSize);
    for (auto _ : state) {
        const uint32_t vertices = manager.BuildBatches();
        manager.FillBatches(buffer.data());
        benchmark::DoNotOptimize(vertices);
        benchmark::ClobberMemory();
    }
    for (auto& text : texts) manager.Remove(text.get());
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(buffer.size()));
}

void BM_TextFillCopy(benchmark::State& state) {
    std::vector<uint8_t> source(kTexts * 10 * 6 * TextManager::kVertexSize, 7);
    std::vector<uint8_t> buffer(source.size());
    for (auto _ : state) {
        std::memcpy(buffer.data(), source.data(), source.size());
        benchmark::DoNotOptimize(buffer.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(buffer.size()));
}

BENCHMARK(BM_TextFill);
BENCHMARK(BM_TextFillCopy);

}  // namespace
