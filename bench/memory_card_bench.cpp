// The memory-card menu's two blocking calls on a real card folder in a
// temporary state directory: the card's refresh (listing, free blocks and
// the three header scans) on a card of 15 files with three saves, and one
// save write (whole file to a temporary, synced and renamed). Each blocks
// the frame it runs in: wall time p50 and p99 in milliseconds and as a
// share of the 16.7 ms frame at 60 Hz.
#include "game/menu/memory_card_menu.h"
#include "game/save/host_save_storage.h"
#include "game/save/save_data.h"
#include "tesk/src/platform/plat_unix.h"

#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

constexpr int kCalls = 200;
constexpr double kFrameBudgetMs = 1000.0 / 60.0;
constexpr int kOtherFiles = 12;

double Percentile(std::vector<double> values, double p)
{
    std::sort(values.begin(), values.end());
    const size_t at = std::min(values.size() - 1, (size_t)(p * (double)(values.size() - 1) + 0.5));
    return values[at];
}

// A state directory of its own for the run, with the card folders ready.
class CardFolder {
public:
    CardFolder()
    {
        char pattern[] = "/tmp/zv-card-bench-XXXXXX";
        const char *made = mkdtemp(pattern);
        m_root = made != nullptr ? made : "";
        const char *old = getenv("XDG_STATE_HOME");
        m_hadOld = old != nullptr;
        m_old = old != nullptr ? old : "";
        setenv("XDG_STATE_HOME", m_root.c_str(), 1);
        m_ready = !m_root.empty() && HostInitStorage() == 1;
    }
    ~CardFolder()
    {
        Tesk_AdjustPathCB(nullptr);
        if (m_hadOld) {
            setenv("XDG_STATE_HOME", m_old.c_str(), 1);
        } else {
            unsetenv("XDG_STATE_HOME");
        }
        std::error_code ignored;
        std::filesystem::remove_all(m_root, ignored);
    }
    bool ready() const { return m_ready; }
    std::string card() const { return m_root + "/zorv-vekan/bu00"; }

private:
    std::string m_root, m_old;
    bool m_hadOld = false;
    bool m_ready = false;
};

void Report(benchmark::State &state, const std::vector<double> &times)
{
    const double p50 = Percentile(times, 0.50), p99 = Percentile(times, 0.99);
    state.counters["p50_ms"] = p50;
    state.counters["p99_ms"] = p99;
    state.counters["p50_share_pct"] = 100.0 * p50 / kFrameBudgetMs;
    state.counters["p99_share_pct"] = 100.0 * p99 / kFrameBudgetMs;
}

double ElapsedMs(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

} // namespace

static void BM_MemoryCardRefresh(benchmark::State &state)
{
    CardFolder folder;
    if (!folder.ready()) {
        state.SkipWithError("no card folder");
        return;
    }
    for (int32_t slot = 0; slot < kSaveSlotCount; slot++) {
        SaveHeaderRow row{};
        if (WriteMemoryCardSaveSlot(slot, &row) != 1) {
            state.SkipWithError("a save was not written");
            return;
        }
    }
    for (int i = 0; i < kOtherFiles; i++) {
        std::ofstream(folder.card() + "/OTHER GAME " + std::to_string(i)) << std::string(8192, 'x');
    }
    std::vector<double> times;
    uint32_t mask = 0;
    int32_t freeBlocks = -1;
    for (auto _ : state) {
        times.clear();
        for (int i = 0; i < kCalls; i++) {
            SaveHeaderRow rows[kSaveSlotCount];
            const auto start = std::chrono::steady_clock::now();
            mask = RefreshMemoryCardSaveStatus(rows, &freeBlocks);
            times.push_back(ElapsedMs(start));
        }
    }
    if (mask != 7u || freeBlocks != 0) {
        state.SkipWithError("the card did not read as three saves on a full card");
        return;
    }
    Report(state, times);
}
BENCHMARK(BM_MemoryCardRefresh)->Iterations(1)->Unit(benchmark::kMillisecond);

static void BM_MemoryCardSaveWrite(benchmark::State &state)
{
    CardFolder folder;
    if (!folder.ready()) {
        state.SkipWithError("no card folder");
        return;
    }
    std::vector<double> times;
    int written = 0;
    for (auto _ : state) {
        times.clear();
        for (int i = 0; i < kCalls / 4; i++) {
            SaveHeaderRow row{};
            const auto start = std::chrono::steady_clock::now();
            written += WriteMemoryCardSaveSlot(0, &row);
            times.push_back(ElapsedMs(start));
        }
    }
    if (written != kCalls / 4) {
        state.SkipWithError("a save was not written");
        return;
    }
    Report(state, times);
}
BENCHMARK(BM_MemoryCardSaveWrite)->Iterations(1)->Unit(benchmark::kMillisecond);
