// SPDX-License-Identifier: MIT
// The sum's number conversions against the C library's and the standard library's.
//
// Parse: ParseNumber against strtold_l with a "C" locale object, over the same million
// texts. Format: FormatNumber against snprintf("%.15Lg") and, for reference, the shortest
// std::to_chars, over the same million doubles. Each benchmark processes the whole million
// once per iteration; items_per_second is texts (or numbers) per second.
#include <benchmark/benchmark.h>
#include <locale.h>
#include <stdlib.h>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "numbers/numbers.h"

namespace {

constexpr std::size_t kCount = 1'000'000;

// Doubles as sums come out: mostly everyday magnitudes with few digits, some with all
// 15, some tiny or huge. Fixed seed: every run and every benchmark sees the same values.
const std::vector<double>& Values() {
  static const std::vector<double> values = [] {
    std::mt19937_64 random(20240601);
    std::uniform_int_distribution<int> kind(0, 9);
    std::uniform_int_distribution<int> small_exponent(-4, 8);
    std::uniform_int_distribution<int> any_exponent(-300, 290);
    std::uniform_int_distribution<long long> digits(1, 999'999'999'999'999);
    std::uniform_int_distribution<int> short_digits(1, 99'999);
    std::vector<double> v;
    v.reserve(kCount);
    for (std::size_t i = 0; i < kCount; ++i) {
      const int k = kind(random);
      double x;
      if (k < 5) {
        x = short_digits(random) / 100.0;  // 12.5, 734.07, ...
      } else if (k < 9) {
        x = static_cast<double>(digits(random)) * std::pow(10.0, small_exponent(random) - 15);
      } else {
        x = static_cast<double>(digits(random)) * std::pow(10.0, any_exponent(random));
      }
      v.push_back(i % 3 == 0 ? -x : x);
    }
    return v;
  }();
  return values;
}

// The same values as texts with a point, as the file holds them: 15 significant digits.
const std::vector<std::string>& Texts() {
  static const std::vector<std::string> texts = [] {
    std::vector<std::string> t;
    t.reserve(kCount);
    for (const double x : Values()) t.push_back(FormatNumber(x, '.'));
    return t;
  }();
  return texts;
}

void BM_ParseNumber(benchmark::State& state) {
  const auto& texts = Texts();
  for (auto _ : state) {
    long double sum = 0;
    for (const auto& text : texts) sum += ParseNumber(text, '.');
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * texts.size()));
}

void BM_strtold_l(benchmark::State& state) {
  const auto& texts = Texts();
  const locale_t c_locale = newlocale(LC_ALL_MASK, "C", nullptr);
  for (auto _ : state) {
    long double sum = 0;
    for (const auto& text : texts) sum += strtold_l(text.c_str(), nullptr, c_locale);
    benchmark::DoNotOptimize(sum);
  }
  freelocale(c_locale);
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * texts.size()));
}

void BM_FormatNumber(benchmark::State& state) {
  const auto& values = Values();
  for (auto _ : state) {
    std::size_t length = 0;
    for (const double x : values) length += FormatNumber(x, '.').size();
    benchmark::DoNotOptimize(length);
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * values.size()));
}

// Into a std::string, as FormatNumber returns one.
void BM_snprintf_15Lg(benchmark::State& state) {
  const auto& values = Values();
  for (auto _ : state) {
    std::size_t length = 0;
    for (const double x : values) {
      char buffer[64];
      const int n = std::snprintf(buffer, sizeof buffer, "%.15Lg", static_cast<long double>(x));
      length += std::string(buffer, static_cast<std::size_t>(n)).size();
    }
    benchmark::DoNotOptimize(length);
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * values.size()));
}

void BM_to_chars_shortest(benchmark::State& state) {
  const auto& values = Values();
  for (auto _ : state) {
    std::size_t length = 0;
    for (const double x : values) {
      char buffer[64];
      const auto r = std::to_chars(buffer, buffer + sizeof buffer, x);
      length += std::string(buffer, r.ptr).size();
    }
    benchmark::DoNotOptimize(length);
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * values.size()));
}

}  // namespace

BENCHMARK(BM_ParseNumber)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_strtold_l)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FormatNumber)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_snprintf_15Lg)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_to_chars_shortest)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
