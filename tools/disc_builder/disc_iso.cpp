/*
 * Builds the metadata of an ISO 9660 volume that has a single root directory. DiscIsoLayout must
 * run first: it checks names, sizes the root from the record offsets and gives each file a
 * contiguous extent after the root, in vector order. DiscIsoMetadataBlocks then writes sectors 16
 * up to the end of the root from those fields. It recomputes the same directory order and record
 * offsets, so each record lands where the layout sized it. Directory records are sorted while
 * extents keep input order, and the hostile bits patch specific bytes after the correct structures
 * are written.
 */
#include "tools/disc_builder/disc_iso.h"

#include <stdlib.h>
#include <string.h>

#include <algorithm>

namespace {

// The sector map is fixed: the terminator, then the L and M path tables, then the root from sector
// 20; only the root's length varies.
const uint32_t kTerminatorSector = 17;
const uint32_t kPathTableLSector = 18;
const uint32_t kPathTableMSector = 19;
const uint32_t kRootSector = 20;
// Fixed part of an ISO 9660 directory record that comes before the name.
const int kRecordHeaderBytes = 33;
const int kPathTableBytes = 10; // the root's entry only
// Written as the root's data length only under kDiscIsoHugeRoot.
const uint32_t kHugeRootBytes = 0xFFFFF800u;
const uint8_t kDirectoryFlag = 0x02;

// One fixed time for every date, so images are byte-for-byte repeatable.
const uint8_t kRecordDate[7] = {99, 4, 1, 12, 0, 0, 0};
const char kVolumeDate[] = "1999040112000000";

// Both-endian 16-bit field: little-endian in bytes 0-1 and big-endian in bytes 2-3, so 0x0800
// becomes 00 08 08 00.
void PutBoth16(uint8_t *out, uint32_t value)
{
    out[0] = (uint8_t)value;
    out[1] = (uint8_t)(value >> 8);
    out[2] = (uint8_t)(value >> 8);
    out[3] = (uint8_t)value;
}

void PutLittle32(uint8_t *out, uint32_t value)
{
    for (int i = 0; i < 4; i++) {
        out[i] = (uint8_t)(value >> (8 * i));
    }
}

void PutBig32(uint8_t *out, uint32_t value)
{
    for (int i = 0; i < 4; i++) {
        out[i] = (uint8_t)(value >> (24 - 8 * i));
    }
}

// Both-endian 32-bit field of 8 bytes, with the little-endian copy first.
void PutBoth32(uint8_t *out, uint32_t value)
{
    PutLittle32(out, value);
    PutBig32(out + 4, value);
}

// Fills width bytes with spaces, then copies at most width characters of text, with no terminator.
void PutPadded(uint8_t *out, size_t width, const char *text)
{
    memset(out, ' ', width);
    memcpy(out, text, std::min(width, strlen(text)));
}

// Adds the header to the name length and rounds up to even with one pad byte: a 7-character name
// gives 40, and a 1-byte name gives 34.
int RecordBytes(size_t nameLength)
{
    int bytes = kRecordHeaderBytes + (int)nameLength;
    return bytes + (bytes & 1);
}

// A nonzero sectors value is used as given. Otherwise the size is rounded up to whole sectors in
// 64 bits, so sizes near UINT32_MAX don't wrap. Size 5000 gives 3; size 0 gives 0, so the next
// file starts on the same sector.
uint32_t SectorsOf(const DiscIsoFile &file)
{
    if (file.sectors != 0) {
        return file.sectors;
    }
    return (uint32_t)(((uint64_t)file.size + kDiscIsoBlockBytes - 1) / kDiscIsoBlockBytes);
}

// Directory order: name, then extension, each as if padded with spaces,
// then the version, highest first.
struct SplitName {
    std::string base;
    std::string extension;
    int version;
};

// Takes the version after the first ';', then splits what remains at its first '.': "A.B.C;2"
// gives base "A", extension "B.C" and version 2. With no ';' or a non-numeric version, the version
// is 0.
SplitName Split(const std::string &name)
{
    SplitName split{name, "", 0};
    size_t semicolon = split.base.find(';');
    if (semicolon != std::string::npos) {
        split.version = atoi(split.base.c_str() + semicolon + 1);
        split.base.resize(semicolon);
    }
    size_t dot = split.base.find('.');
    if (dot != std::string::npos) {
        split.extension = split.base.substr(dot + 1);
        split.base.resize(dot);
    }
    return split;
}

// Compares bytes as unsigned, padding the shorter string with spaces. So "AB" sorts before "AB!"
// (0x20 < 0x21) and equals "AB ".
int ComparePadded(const std::string &a, const std::string &b)
{
    size_t width = std::max(a.size(), b.size());
    for (size_t i = 0; i < width; i++) {
        unsigned char ca = i < a.size() ? (unsigned char)a[i] : ' ';
        unsigned char cb = i < b.size() ? (unsigned char)b[i] : ' ';
        if (ca != cb) {
            return ca < cb ? -1 : 1;
        }
    }
    return 0;
}

// Orders by base, then extension, then version descending. Fully equal names compare false, so
// stable_sort keeps duplicates in vector order.
bool DirectoryBefore(const DiscIsoFile &a, const DiscIsoFile &b)
{
    SplitName sa = Split(a.name);
    SplitName sb = Split(b.name);
    int order = ComparePadded(sa.base, sb.base);
    if (order == 0) {
        order = ComparePadded(sa.extension, sb.extension);
    }
    if (order == 0) {
        return sa.version > sb.version;
    }
    return order < 0;
}

} // namespace

// Sorts indices instead of files, so volume->files, whose order fixes extent allocation, stays as
// it is. Layout and block writing both call this, so they agree.
std::vector<int> DiscIsoDirectoryOrder(const DiscIsoVolume *volume)
{
    std::vector<int> order(volume->files.size());
    for (size_t i = 0; i < order.size(); i++) {
        order[i] = (int)i;
    }
    std::stable_sort(order.begin(), order.end(), [volume](int a, int b) {
        return DirectoryBefore(volume->files[(size_t)a], volume->files[(size_t)b]);
    });
    return order;
}

namespace {

// Byte offsets of the records inside the directory: "." and ".." first,
// then the files in directory order; a record never crosses a sector.
std::vector<uint32_t> RecordOffsets(const DiscIsoVolume *volume, const std::vector<int> &order,
                                    uint32_t *totalBytes)
{
    std::vector<uint32_t> offsets;
    uint32_t offset = 0;
    // A record that would straddle a sector boundary moves to the next sector start: at offset
    // 2030 a 40-byte record goes to 2048, leaving 18 zero bytes behind.
    auto place = [&](int bytes) {
        uint32_t inSector = offset % kDiscIsoBlockBytes;
        if (inSector + (uint32_t)bytes > kDiscIsoBlockBytes) {
            offset += kDiscIsoBlockBytes - inSector;
        }
        offsets.push_back(offset);
        offset += (uint32_t)bytes;
    };
    // "." and ".." each have a 1-byte name, so they take 34 bytes each, at offsets 0 and 34.
    place(RecordBytes(1));
    place(RecordBytes(1));
    for (int index : order) {
        place(RecordBytes(volume->files[(size_t)index].name.size()));
    }
    *totalBytes = offset;
    return offsets;
}

// Bytes not set here (extended attribute length, unit size, interleave gap, name padding) stay
// zero from the memset; bytes must be at least 33 plus nameLength.
void WriteRecord(uint8_t *out, int bytes, uint32_t start, uint32_t size, uint8_t flags,
                 const uint8_t *name, size_t nameLength)
{
    memset(out, 0, (size_t)bytes);
    out[0] = (uint8_t)bytes;
    PutBoth32(out + 2, start);
    PutBoth32(out + 10, size);
    memcpy(out + 18, kRecordDate, sizeof kRecordDate);
    out[25] = flags;
    PutBoth16(out + 28, 1);
    out[32] = (uint8_t)nameLength;
    memcpy(out + 33, name, nameLength);
}

// The block must arrive zeroed, so the reserved bytes and the timezone byte after each date stay
// 0.
void WriteVolumeDescriptor(uint8_t *block, const DiscIsoVolume *volume)
{
    block[0] = 1;
    memcpy(block + 1, "CD001", 5);
    block[6] = 1;
    PutPadded(block + 8, 32, "PLAYSTATION");
    PutPadded(block + 40, 32, volume->volumeId.c_str());
    // Comes from DiscIsoLayout, which already applied minimumSectors.
    PutBoth32(block + 80, volume->totalSectors);
    PutBoth16(block + 120, 1);
    PutBoth16(block + 124, 1);
    PutBoth16(block + 128, kDiscIsoBlockBytes);
    PutBoth32(block + 132, kPathTableBytes);
    PutLittle32(block + 140, volume->pathTableL);
    PutBig32(block + 148, volume->pathTableM);
    const uint8_t rootName = 0;
    // Normally the whole root sectors, matching the "." and ".." records inside the root.
    uint32_t rootBytes = (volume->hostile & kDiscIsoHugeRoot) != 0
                             ? kHugeRootBytes
                             : volume->rootSectors * kDiscIsoBlockBytes;
    WriteRecord(block + 156, 34, volume->rootStart, rootBytes, kDirectoryFlag, &rootName, 1);
    // Only the length byte is overwritten, after the full 34-byte record has been written.
    if ((volume->hostile & kDiscIsoShortRootRecord) != 0) {
        block[156] = 33;
    }
    PutPadded(block + 190, 128, "");
    PutPadded(block + 318, 128, "");
    PutPadded(block + 446, 128, "");
    PutPadded(block + 574, 128, "ZORV-DISC-BUILDER");
    PutPadded(block + 702, 37, "");
    PutPadded(block + 739, 37, "");
    PutPadded(block + 776, 37, "");
    memcpy(block + 813, kVolumeDate, 16);
    memcpy(block + 830, kVolumeDate, 16);
    memset(block + 847, '0', 16);
    memset(block + 864, '0', 16);
    block[881] = 1;
}

// Writes a path table holding only the root: name length, extended attribute length, extent start,
// parent number 1, name byte and pad, 10 bytes in all. Only the extent and parent fields differ by
// byte order.
void WritePathTable(uint8_t *block, uint32_t rootStart, bool bigEndian)
{
    block[0] = 1; // name length
    block[1] = 0;
    if (bigEndian) {
        PutBig32(block + 2, rootStart);
        block[6] = 0;
        block[7] = 1;
    } else {
        PutLittle32(block + 2, rootStart);
        block[6] = 1;
        block[7] = 0;
    }
    block[8] = 0; // the root's name
    block[9] = 0;
}

} // namespace

// Returns 0 before touching the volume if a name is empty or its record would pass 255 bytes
// (names over 221 characters). On extent overflow it returns 0 with fields already partly
// assigned.
int DiscIsoLayout(DiscIsoVolume *volume, uint32_t minimumSectors)
{
    for (const DiscIsoFile &file : volume->files) {
        if (file.name.empty() || RecordBytes(file.name.size()) > 255) {
            return 0;
        }
    }
    std::vector<int> order = DiscIsoDirectoryOrder(volume);
    uint32_t directoryBytes = 0;
    RecordOffsets(volume, order, &directoryBytes);
    volume->pathTableL = kPathTableLSector;
    volume->pathTableM = kPathTableMSector;
    volume->rootStart = kRootSector;
    // Example: "." and ".." plus three 7-character names need 68 + 120 = 188 bytes, which is one
    // sector, so the files start at 21.
    volume->rootSectors = (directoryBytes + kDiscIsoBlockBytes - 1) / kDiscIsoBlockBytes;
    uint64_t next = (uint64_t)kRootSector + volume->rootSectors;
    for (DiscIsoFile &file : volume->files) {
        file.start = (uint32_t)next;
        next += SectorsOf(file);
        // Checked in 64 bits after each file, so a total past UINT32_MAX is caught before the cast
        // to 32 bits.
        if (next > UINT32_MAX) {
            return 0;
        }
    }
    volume->totalSectors = (uint32_t)std::max<uint64_t>(next, minimumSectors);
    return 1;
}

std::vector<uint8_t> DiscIsoMetadataBlocks(const DiscIsoVolume *volume)
{
    // With the root at 20 and one root sector, end is 21 and the buffer holds sectors 16-20 as
    // 10240 zero bytes.
    const uint32_t end = volume->rootStart + volume->rootSectors;
    std::vector<uint8_t> blocks((size_t)(end - kDiscIsoDescriptorSector) * kDiscIsoBlockBytes, 0);
    // The sector must lie in 16 up to end minus 1.
    auto block = [&](uint32_t sector) {
        return blocks.data() + (size_t)(sector - kDiscIsoDescriptorSector) * kDiscIsoBlockBytes;
    };

    if ((volume->hostile & kDiscIsoNoVolumeDescriptor) == 0) {
        WriteVolumeDescriptor(block(kDiscIsoDescriptorSector), volume);
    }
    // The set terminator is type 255, then the standard identifier, then version 1.
    uint8_t *terminator = block(kTerminatorSector);
    terminator[0] = 255;
    memcpy(terminator + 1, "CD001", 5);
    terminator[6] = 1;
    WritePathTable(block(volume->pathTableL), volume->rootStart, false);
    WritePathTable(block(volume->pathTableM), volume->rootStart, true);

    std::vector<int> order = DiscIsoDirectoryOrder(volume);
    uint32_t directoryBytes = 0;
    std::vector<uint32_t> offsets = RecordOffsets(volume, order, &directoryBytes);
    uint8_t *root = block(volume->rootStart);
    const uint32_t rootBytes = volume->rootSectors * kDiscIsoBlockBytes;
    const uint8_t self = 0;
    const uint8_t parent = 1;
    // "." and ".." both describe the root, because the root is its own parent.
    WriteRecord(root + offsets[0], RecordBytes(1), volume->rootStart, rootBytes, kDirectoryFlag,
                &self, 1);
    WriteRecord(root + offsets[1], RecordBytes(1), volume->rootStart, rootBytes, kDirectoryFlag,
                &parent, 1);
    for (size_t i = 0; i < order.size(); i++) {
        const DiscIsoFile &file = volume->files[(size_t)order[i]];
        // The recorded start can differ from the allocated one, but the extent stays at
        // file.start.
        uint32_t start = file.recordStartOverride ? file.recordStart : file.start;
        WriteRecord(root + offsets[i + 2], RecordBytes(file.name.size()), start, file.size, 0,
                    (const uint8_t *)file.name.data(), file.name.size());
    }

    // These patches target the first file record in directory order, so they need at least one
    // file.
    if (!order.empty()) {
        uint8_t *first = root + offsets[2];
        if ((volume->hostile & kDiscIsoShortRecord) != 0) {
            first[0] = 20;
        }
        // Reads the length byte after kDiscIsoShortRecord may have changed it. A 40-byte record
        // gets name length 8, one more than its 7 name bytes; with length 20 the result wraps to
        // 244.
        if ((volume->hostile & kDiscIsoNameTooLong) != 0) {
            first[32] = (uint8_t)(first[0] - kRecordHeaderBytes + 1);
        }
    }
    if ((volume->hostile & kDiscIsoRecordPastSector) != 0) {
        // The last record that starts in the first sector claims two bytes
        // more than the sector has left.
        size_t last = 0;
        // Offsets only increase, and the two dot records always exist, so this finds the last
        // record that starts in the first sector.
        for (size_t i = 0; i < offsets.size(); i++) {
            if (offsets[i] < kDiscIsoBlockBytes) {
                last = i;
            }
        }
        // A record at offset 2010 gets 40, which runs two bytes past the sector; the single length
        // byte caps the value at 255.
        uint32_t claim = kDiscIsoBlockBytes - offsets[last] + 2;
        root[offsets[last]] = (uint8_t)std::min<uint32_t>(claim, 255);
    }
    return blocks;
}

// Matches exactly, including the version suffix, and returns the first match in vector order
// rather than directory order.
int DiscIsoFindFile(const DiscIsoVolume *volume, const char *name)
{
    for (size_t i = 0; i < volume->files.size(); i++) {
        if (volume->files[i].name == name) {
            return (int)i;
        }
    }
    return -1;
}
