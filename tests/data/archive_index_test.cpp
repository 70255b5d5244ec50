// The archive index as the disc stores it.
#include "data/archive_index.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Packs each entry as two little-endian 32-bit words, start then size, 8 bytes per entry.
std::vector<uint8_t> Index(const std::vector<std::pair<uint32_t, uint32_t>> &entries)
{
    std::vector<uint8_t> raw;
    for (const auto &[start, size] : entries) {
        for (uint32_t word : {start, size}) {
            for (int i = 0; i < 4; i++) {
                raw.push_back((uint8_t)(word >> (8 * i)));
            }
        }
    }
    return raw;
}

// Starts are in 2048-byte sectors: 0x1FFFFF * 2048 is 0xFFFFF800, so size 2047 ends exactly at
// 0xFFFFFFFF and 2048 passes it. Start 0x200000, count 0, count 136 and a count beyond the raw
// entries are all refused.
TEST(ArchiveIndex, Decode)
{
    struct Case {
        const char *name;
        std::vector<std::pair<uint32_t, uint32_t>> entries;
        int count;
        int ok;
    } cases[] = {
        {"two entries", {{1, 100}, {2, 5000}}, 2, 1},
        {"largest start", {{0x1FFFFF, 2047}}, 1, 1},
        {"start 0x200000", {{1, 10}, {0x200000, 0}}, 2, 0},
        {"end exactly at 4 GiB - 1", {{0x1FFFFF, 0xFFFFFFFFu - 0x1FFFFFu * 2048}}, 1, 1},
        {"end past 4 GiB - 1", {{0x1FFFFF, 0xFFFFFFFFu - 0x1FFFFFu * 2048 + 1}}, 1, 0},
        {"count 0", {{1, 1}}, 0, 0},
        {"count 136", {{1, 1}}, 136, 0},
        {"raw too short for the count", {{1, 1}}, 2, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> raw = Index(c.entries);
        ArchiveIndexEntry out[kArchiveIndexEntries + 1];
        for (ArchiveIndexEntry &entry : out) {
            // Filled with 0xAA so a refused decode can be shown to leave every entry untouched.
            entry = {0xAAAAAAAA, 0xAAAAAAAA};
        }
        EXPECT_EQ(ZorvArchiveDecodeIndex(raw.data(), raw.size(), out, c.count), c.ok);
        for (int i = 0; i < (int)c.entries.size(); i++) {
            if (c.ok) {
                // Accepted offsets are the start times 2048, so start 2 becomes 4096.
                EXPECT_EQ(out[i].offset, c.entries[i].first * 2048);
                EXPECT_EQ(out[i].size, c.entries[i].second);
            } else {
                EXPECT_EQ(out[i].offset, 0xAAAAAAAAu) << "nothing written when any entry is bad";
            }
        }
    }
}

} // namespace
