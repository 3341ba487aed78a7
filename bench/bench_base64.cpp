// Decoding a package picture from Base64 against copying the same bytes: the seed
// picture is about 190,000 characters, decoded every time the packages screen lays out.
#include <benchmark/benchmark.h>

#include <cstring>
#include <iostream>
#include <map>
#include <random>
#include <string>

#include "platform/base64.h"

namespace {

constexpr size_t kEncodedChars = 190'000;

const std::string& picture_text() {
  static const std::string text = [] {
    std::mt19937 random(42);
    std::string bytes(kEncodedChars / 4 * 3, '\0');
    for (char& c : bytes) c = static_cast<char>(random());
    return px::encode_base64(bytes);
  }();
  return text;
}

void BM_DecodeBase64(benchmark::State& state) {
  const std::string& text = picture_text();
  for (auto _ : state) {
    auto bytes = px::decode_base64(text);
    benchmark::DoNotOptimize(bytes);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_DecodeBase64);

// The same text wrapped at 76 characters with CRLF, as mail-style encoders write it.
void BM_DecodeBase64WithLineBreaks(benchmark::State& state) {
  std::string wrapped;
  const std::string& flat = picture_text();
  for (size_t i = 0; i < flat.size(); i += 76) wrapped += flat.substr(i, 76) + "\r\n";
  for (auto _ : state) {
    auto bytes = px::decode_base64(wrapped);
    benchmark::DoNotOptimize(bytes);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * wrapped.size()));
}
BENCHMARK(BM_DecodeBase64WithLineBreaks);

// The floor: a fresh buffer of the same size filled by memcpy.
void BM_CopySameBytes(benchmark::State& state) {
  const std::string& text = picture_text();
  for (auto _ : state) {
    std::string copy(text.size(), '\0');
    std::memcpy(copy.data(), text.data(), text.size());
    benchmark::DoNotOptimize(copy);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_CopySameBytes);

// Prints the usual table, then each decode's time as a multiple of the copy's.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs)
      if (run.run_type == Run::RT_Iteration)
        times_[run.benchmark_name()] = run.GetAdjustedRealTime();
    ConsoleReporter::ReportRuns(runs);
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    const auto copy = times_.find("BM_CopySameBytes");
    if (copy == times_.end() || copy->second <= 0) return;
    for (const auto& [name, time] : times_)
      if (name != copy->first)
        std::cout << name << " / BM_CopySameBytes = " << time / copy->second << "\n";
  }

 private:
  std::map<std::string, double> times_;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
