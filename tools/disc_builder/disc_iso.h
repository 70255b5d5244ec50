// An ISO9660 volume of one root directory: primary volume descriptor at
// sector 16, terminator at 17, little- and big-endian path tables, the root
// directory (sorted ";1" names, "." and "..", as many sectors as its records
// need) and contiguous file extents. Optional hostile variants for readers'
// tests.
#pragma once

#include <stdint.h>

#include <string>
#include <vector>

enum {
    kDiscIsoBlockBytes = 2048,
    kDiscIsoDescriptorSector = 16,
};

// Hostile variants (bits of DiscIsoVolume::hostile).
enum : uint32_t {
    kDiscIsoNoVolumeDescriptor = 1u << 0,  // sector 16 left empty
    kDiscIsoRecordPastSector = 1u << 1,    // the last record of the root's first sector runs past it
    kDiscIsoShortRecord = 1u << 2,         // the first file record claims 20 bytes
    kDiscIsoNameTooLong = 1u << 3,         // the first file record's name length exceeds the record
    kDiscIsoHugeRoot = 1u << 4,            // root data length 0xFFFFF800
    kDiscIsoShortRootRecord = 1u << 5,     // the descriptor's root record length byte is 33
};

struct DiscIsoFile {
    std::string name;     // as recorded, with its version: "ZORV.BIN;1"
    uint32_t size = 0;    // data length recorded in the directory
    uint32_t sectors = 0; // sectors the extent occupies; 0 = ceil(size / 2048)
    uint32_t start = 0;   // set by DiscIsoLayout
    // Recorded extent start instead of the real one (for a bad extent); the
    // file's data still occupy their real place.
    bool recordStartOverride = false;
    uint32_t recordStart = 0;
};

struct DiscIsoVolume {
    std::string volumeId = "ZORV_VEKAN";
    std::vector<DiscIsoFile> files; // extents are allocated in this order
    uint32_t hostile = 0;
    // Set by DiscIsoLayout.
    uint32_t pathTableL = 0;
    uint32_t pathTableM = 0;
    uint32_t rootStart = 0;
    uint32_t rootSectors = 0;
    uint32_t totalSectors = 0; // of the whole volume
};

// Assigns the root directory and every file extent; total sectors =
// the end of the last extent, at least minimumSectors. 1, or 0 when a name
// is unusable or the volume would not fit 32-bit sector numbers.
int DiscIsoLayout(DiscIsoVolume *volume, uint32_t minimumSectors);

// The 2048-byte blocks of sectors 16 up to the end of the root directory
// (the descriptors, path tables and root), after DiscIsoLayout.
std::vector<uint8_t> DiscIsoMetadataBlocks(const DiscIsoVolume *volume);

// File indices in directory order (name, extension, version highest first).
std::vector<int> DiscIsoDirectoryOrder(const DiscIsoVolume *volume);

// Index of a file by its recorded name, or -1.
int DiscIsoFindFile(const DiscIsoVolume *volume, const char *name);
