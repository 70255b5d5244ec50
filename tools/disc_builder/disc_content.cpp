// SYSTEM.CNF, the boot executable with its movie stream table, and the
// game archive with its index.
#include "tools/disc_builder/disc_builder_internal.h"

#include <ctype.h>
#include <stdio.h>
#include <string.h>

#include <algorithm>

namespace {

// Decoy slots begin after the first 2048 bytes, which are zeroed as the header below.
const uint32_t kDecoyStart = 2048; // after the executable's header
const uint32_t kDecoySpacing = 128;
const uint32_t kTableRowBytes = 8;
// 11 rows of 8 bytes, so 88 bytes per table.
const uint32_t kTableBytes = kDiscBuilderMovieTableRows * kTableRowBytes;
const uint32_t kTooManyFrames = 100001;
const uint32_t kExecutableAlign = 2048;
const uint64_t kGolden = 0x9E3779B97F4A7C15ull;

struct RegionRow {
    const char *prefix;
    const char *region;
};

// Prefixes are compared case-insensitively on the first four characters; the first matching row
// wins.
const RegionRow kRegionRows[] = {
    {"SCES", "PAL"},    {"SLES", "PAL"},    {"SCED", "PAL"},
    {"SCUS", "NTSC-U"}, {"SLUS", "NTSC-U"}, {"SCPS", "NTSC-J"},
    {"SLPS", "NTSC-J"}, {"SLPM", "NTSC-J"}, {"SCPM", "NTSC-J"},
};

std::string Lower(std::string text)
{
    for (char &c : text) {
        c = (char)tolower((unsigned char)c);
    }
    return text;
}

// A name SYSTEM.CNF can carry: 1..15 characters, none below '!' nor ';'.
bool UsableBootName(const std::string &name)
{
    if (name.empty() || name.size() > 15) {
        return false;
    }
    for (char c : name) {
        if ((unsigned char)c < '!' || c == ';') {
            return false;
        }
    }
    return true;
}

// Four upper-case letters, '_', three digits, '.', two digits, then the end
// of the name or its version.
bool BootShapedName(const std::string &name)
{
    const char *shape = "AAAA_999.99";
    // "SCES_123.45" and "SCES_123.45;1" pass; "SCES_123.456" fails because its twelfth character
    // is not ';'.
    if (name.size() < 11 || (name.size() > 11 && name[11] != ';')) {
        return false;
    }
    for (int i = 0; i < 11; i++) {
        char c = name[(size_t)i];
        bool ok = shape[i] == 'A' ? (c >= 'A' && c <= 'Z')
                  : shape[i] == '9' ? (c >= '0' && c <= '9')
                                    : c == shape[i];
        if (!ok) {
            return false;
        }
    }
    return true;
}

// A table of rows {start, frames} into the executable at offset.
void PutTable(std::vector<uint8_t> *exe, uint32_t offset, const uint32_t *starts,
              const uint32_t *frames)
{
    // The caller sizes exe so that offset + 88 lies inside it; nothing is checked here.
    for (uint32_t row = 0; row < kDiscBuilderMovieTableRows; row++) {
        DiscPutLittle32(exe->data() + offset + row * kTableRowBytes, starts[row]);
        DiscPutLittle32(exe->data() + offset + row * kTableRowBytes + 4, frames[row]);
    }
}

} // namespace

uint64_t DiscRandomNext(DiscRandom *random)
{
    // The state advances by the fixed increment on each call; the shifts and multiplies only mix
    // the returned value.
    uint64_t z = (random->state += kGolden);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

void DiscRandomFill(DiscRandom *random, uint8_t *out, size_t size)
{
    // Each draw supplies 8 bytes, low byte first. A tail shorter than 8 uses only part of the last
    // draw, and size 0 writes nothing.
    for (size_t i = 0; i < size; i += 8) {
        uint64_t value = DiscRandomNext(random);
        for (size_t b = 0; b < 8 && i + b < size; b++) {
            out[i + b] = (uint8_t)(value >> (8 * b));
        }
    }
}

void DiscPutLittle16(uint8_t *out, uint32_t value)
{
    out[0] = (uint8_t)value;
    out[1] = (uint8_t)(value >> 8);
}

void DiscPutLittle32(uint8_t *out, uint32_t value)
{
    for (int i = 0; i < 4; i++) {
        out[i] = (uint8_t)(value >> (8 * i));
    }
}

const char *DiscBuilderRegionForBootName(const char *bootName)
{
    // A null name or one shorter than four characters gives "unknown".
    if (bootName != nullptr && strlen(bootName) >= 4) {
        for (const RegionRow &row : kRegionRows) {
            if (strncasecmp(bootName, row.prefix, 4) == 0) {
                return row.region;
            }
        }
    }
    return "unknown";
}

std::string DiscContentSystemCnf(const DiscBuilderOptions *options, int *present)
{
    const std::string &name = options->bootName;
    const std::string tail = "TCB = 4\r\nEVENT = 10\r\nSTACK = 801FFFF0\r\n";
    *present = 1;
    switch (options->systemCnf) {
    case kDiscSystemCnfStandard:
        return "BOOT = cdrom:\\" + name + ";1\r\n" + tail;
    case kDiscSystemCnfLowerCase:
        // This variant carries its own lower-case tail, with a stack value that differs from the
        // standard tail's.
        return "boot=cdrom:/" + Lower(name) + ";1\r\ntcb=4\r\nevent=10\r\nstack=801fff00\r\n";
    case kDiscSystemCnfTabs:
        return "BOOT\t=\tcdrom:\\" + name + ";1\nTCB\t=\t4\n";
    case kDiscSystemCnfNoDevice:
        return "BOOT = \\" + name + ";1\r\n" + tail;
    case kDiscSystemCnfDecoyLines:
        // Three decoys come first: XBOOT, BOOT2 and an indented BOOT line. Only the last,
        // unindented BOOT line names options->bootName.
        return "XBOOT = cdrom:\\SLPS_999.99;1\r\nBOOT2 = cdrom:\\SLUS_888.88;1\r\n"
               "  BOOT = cdrom:\\SCPS_777.77;1\r\nBOOT = cdrom:\\" +
               name + ";1\r\n" + tail;
    case kDiscSystemCnfNoBoot:
        return tail;
    case kDiscSystemCnfMissing:
        *present = 0;
        return "";
    case kDiscSystemCnfCustom:
        return options->systemCnfText;
    }
    *present = 0;
    return "";
}

std::string DiscContentExpectedBootName(const DiscBuilderOptions *options,
                                        const std::vector<std::string> &rootNamesInOrder)
{
    switch (options->systemCnf) {
    case kDiscSystemCnfCustom:
        return options->bootName;
    // The file names the executable in lower case, so that spelling is what should be read back.
    case kDiscSystemCnfLowerCase:
        if (UsableBootName(options->bootName)) {
            return Lower(options->bootName);
        }
        break;
    case kDiscSystemCnfNoBoot:
    case kDiscSystemCnfMissing:
        break;
    // Standard, Tabs, NoDevice and DecoyLines all expect the name as given. A name that is empty,
    // longer than 15 characters, or holds a control character, space or ';' falls through to the
    // root scan.
    default:
        if (UsableBootName(options->bootName)) {
            return options->bootName;
        }
        break;
    }
    for (const std::string &name : rootNamesInOrder) {
        if (BootShapedName(name)) {
            // The version is dropped: "SLUS_001.23;1" gives "SLUS_001.23".
            return name.substr(0, 11);
        }
    }
    return "";
}

// The asset given for an entry, or null for placeholder bytes.
static const DiscBuilderArchiveAsset *DiscArchiveAsset(const DiscBuilderOptions *options, int entry)
{
    if ((size_t)entry >= options->archiveAssets.size() || options->archiveAssets[(size_t)entry].kind.empty()) {
        return nullptr;
    }
    return &options->archiveAssets[(size_t)entry];
}

std::vector<uint8_t> DiscContentArchive(const DiscBuilderOptions *options,
                                        DiscBuilderManifest *manifest)
{
    const int count = options->archiveEntryCount;
    manifest->archiveEntryCount = count;
    // The index is rounded up to whole blocks, so entry 0 starts at the first block after it. With
    // no entries, end stays at the index size and the archive holds only the index.
    uint64_t sector = ((uint64_t)kDiscBuilderArchiveIndexBytes + kDiscIsoBlockBytes - 1) / kDiscIsoBlockBytes;
    uint64_t end = kDiscBuilderArchiveIndexBytes;
    // Sizes come from their own stream, separate from each entry's byte stream seeded below.
    // Changing one entry therefore never shifts another entry's bytes.
    DiscRandom sizes{options->seed * kGolden + 0x5A5A};
    for (int entry = 0; entry < count; entry++) {
        // Drawn for every entry, so placeholders keep their sizes whatever
        // assets sit beside them.
        uint64_t span = (uint64_t)(options->archiveEntryMaxBytes - options->archiveEntryMinBytes) + 1;
        uint32_t size = (uint32_t)(options->archiveEntryMinBytes + DiscRandomNext(&sizes) % span);
        const DiscBuilderArchiveAsset *asset = DiscArchiveAsset(options, entry);
        if (asset != nullptr) {
            size = (uint32_t)asset->bytes.size();
        }
        manifest->archiveKinds[entry] = asset != nullptr ? asset->kind : "placeholder";
        manifest->archiveStarts[entry] = (uint32_t)sector;
        manifest->archiveSizes[entry] = size;
        // end tracks the last entry's final byte, so the archive is not padded past it.
        end = sector * kDiscIsoBlockBytes + size;
        // Each entry starts on a block boundary: one of 100 bytes at sector 1 puts the next at
        // sector 2.
        sector += (size + kDiscIsoBlockBytes - 1) / kDiscIsoBlockBytes;
    }

    std::vector<uint8_t> archive((size_t)end, 0);
    for (int entry = 0; entry < count; entry++) {
        uint8_t *at = archive.data() + (size_t)manifest->archiveStarts[entry] * kDiscIsoBlockBytes;
        const DiscBuilderArchiveAsset *asset = DiscArchiveAsset(options, entry);
        if (asset != nullptr) {
            if (!asset->bytes.empty()) {
                memcpy(at, asset->bytes.data(), asset->bytes.size());
            }
        } else {
            DiscRandom bytes{options->seed * kGolden + 0x10000 + (uint64_t)entry};
            DiscRandomFill(&bytes, at, manifest->archiveSizes[entry]);
        }
        // The entry's bytes were already placed at their real start; only the index and the
        // manifest record the bad start. This step must therefore follow the placement above.
        if (entry == options->archiveBadEntry) {
            manifest->archiveStarts[entry] = kDiscBuilderBadArchiveStart;
        }
        // Each 8-byte index row holds the start block, then the byte size, both little-endian.
        DiscPutLittle32(archive.data() + entry * 8, manifest->archiveStarts[entry]);
        DiscPutLittle32(archive.data() + entry * 8 + 4, manifest->archiveSizes[entry]);
    }
    return archive;
}

std::vector<uint8_t> DiscContentBootExecutable(const DiscBuilderOptions *options,
                                               DiscBuilderManifest *manifest)
{
    // The eleven rows: the file's movies, then rows past its end when the
    // file holds fewer.
    uint32_t starts[kDiscBuilderMovieTableRows];
    uint32_t frames[kDiscBuilderMovieTableRows];
    for (int row = 0; row < kDiscBuilderMovieTableRows; row++) {
        bool real = row < manifest->movieCount;
        // Rows past the file's movies point beyond its end: with 300 sectors, row 10 starts at 310
        // with 1 frame.
        starts[row] = real ? manifest->movieStarts[row] : manifest->movieSectorCount + (uint32_t)row;
        frames[row] = real ? manifest->movieFrames[row] : 1;
    }

    struct Placed {
        uint32_t offset;
        uint32_t kind;
    };
    std::vector<Placed> decoys;
    uint32_t next = kDecoyStart;
    // Each selected decoy takes the next 128-byte slot in this fixed order. With all four
    // selected, the slots are 2048, 2176, 2304 and 2434 (the unaligned one is shifted by 2), and
    // next ends at 2560.
    for (uint32_t kind : {kDiscDecoyZeroFrames, kDiscDecoyTooManyFrames, kDiscDecoyWrongStart,
                          kDiscDecoyUnaligned}) {
        if ((options->streamTableDecoys & kind) != 0) {
            decoys.push_back({kind == kDiscDecoyUnaligned ? next + 2 : next, kind});
            next += kDecoySpacing;
        }
    }
    const int64_t table = options->streamTableOffset;
    // The file is at least long enough for every decoy slot, even when bootExecutableBytes is
    // smaller.
    uint64_t size = (uint64_t)std::max(options->bootExecutableBytes, (int32_t)next);
    if (table >= 0) {
        // The real table may not start before the end of the decoy slots. With no early decoys,
        // any offset from 0 is accepted.
        if (!decoys.empty() && (uint64_t)table < next) {
            fprintf(stderr, "zorv-disc-builder: the stream table at %lld would overlap the decoys "
                            "ending at %u\n", (long long)table, next);
            return {};
        }
        size = std::max<uint64_t>(size, (uint64_t)table + kTableBytes);
        if ((options->streamTableDecoys & kDiscDecoyLaterMatch) != 0) {
            // The later match sits 40 bytes after the real table's end, rounded down to a multiple
            // of 4: a table at 4096 puts it at 4224. With no table (offset -1) it is not placed.
            decoys.push_back({(uint32_t)((table + kTableBytes + 40) & ~3ll), kDiscDecoyLaterMatch});
            size = std::max<uint64_t>(size, decoys.back().offset + kTableBytes);
        }
    }
    // Rounded up to a whole 2048: 16384 stays, while a table at 16380 ending at 16468 grows the
    // file to 18432.
    size = (size + kExecutableAlign - 1) / kExecutableAlign * kExecutableAlign;

    std::vector<uint8_t> exe((size_t)size);
    DiscRandom text{options->seed * kGolden + 0xE7E};
    // The whole body is filled with noise, so a table search sees no accidental zero runs. Only
    // the header is zeroed afterwards.
    DiscRandomFill(&text, exe.data(), exe.size());
    memset(exe.data(), 0, kExecutableAlign < size ? kExecutableAlign : size);
    memcpy(exe.data(), "PS-X EXE", 8);
    DiscPutLittle32(exe.data() + 0x10, 0x80010000u);          // entry point
    DiscPutLittle32(exe.data() + 0x18, 0x80010000u);          // load address
    // The text size excludes the 2048-byte header; size is always at least 2048 here.
    DiscPutLittle32(exe.data() + 0x1C, (uint32_t)(size - kExecutableAlign)); // text size
    DiscPutLittle32(exe.data() + 0x30, 0x801FFFF0u);          // stack

    for (const Placed &decoy : decoys) {
        uint32_t decoyStarts[kDiscBuilderMovieTableRows];
        uint32_t decoyFrames[kDiscBuilderMovieTableRows];
        for (int row = 0; row < kDiscBuilderMovieTableRows; row++) {
            decoyStarts[row] = starts[row];
            // Every decoy count is shifted by 1000 plus its kind bit, so no decoy row matches the
            // real counts. The kinds below then break row 5 or row 7 on purpose.
            decoyFrames[row] = frames[row] + 1000 + decoy.kind;
        }
        if (decoy.kind == kDiscDecoyZeroFrames) {
            decoyFrames[5] = 0;
        } else if (decoy.kind == kDiscDecoyTooManyFrames) {
            decoyFrames[5] = kTooManyFrames;
        } else if (decoy.kind == kDiscDecoyWrongStart) {
            decoyStarts[7] += 1;
        }
        PutTable(&exe, decoy.offset, decoyStarts, decoyFrames);
    }
    // The real table is written after the decoys.
    if (table >= 0) {
        PutTable(&exe, (uint32_t)table, starts, frames);
    }
    // -1 is recorded when no table was written.
    manifest->streamTableOffset = (int32_t)table;
    return exe;
}
