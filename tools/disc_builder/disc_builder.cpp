// Puts the volume's files on a data track, lays out the disc's tracks and
// writes every output form with the manifest.
#include "tools/disc_builder/disc_builder_internal.h"
#include "tools/disc_builder/disc_tone.h"

#include <ctype.h>
#include <stdio.h>
#include <string.h>

#include <algorithm>

namespace {

// The 16 MiB limit CheckOptions applies to archive entries, assets, the boot executable and its
// offsets.
const int32_t kMaxEntryBytes = 1 << 24;
// A track may span at most 100 minutes of sectors.
const int32_t kMaxTrackSectors = 100 * 60 * kDiscSectorsPerSecond;
// With the record-past-sector ISO flag set, the root receives at least this many filler files.
const int kRecordPastSectorFillers = 64;
const uint32_t kFillerBytes = 100;
// How many sectors past the volume's end the archive's directory record is pointed when
// archiveExtentPastEnd is set.
const uint32_t kBadExtentDistance = 1000;

// Kept in the same order as volume.files, so entry i holds the bytes of file i.
struct VolumeFile {
    std::vector<uint8_t> bytes; // the user-data view (empty for the movie file)
    bool movie = false;
};

// Returns 1 when the options are acceptable; otherwise it prints one message and returns 0. The
// else-if chain stops at its first problem, but the audio loop after it can overwrite that
// message, so the last failing check is the one printed.
int CheckOptions(const DiscBuilderOptions *o)
{
    const char *problem = nullptr;
    if (o->dataMode != 1 && o->dataMode != 2) {
        problem = "dataMode must be 1 or 2";
    } else if (o->baseName.empty() || o->baseName.find('/') != std::string::npos) {
        problem = "baseName must be a plain file name";
    } else if (o->archiveEntryCount < 0 || o->archiveEntryCount > kDiscBuilderArchiveIndexEntries) {
        problem = "archiveEntryCount must be 0..135";
    } else if (o->archiveEntryMinBytes < 0 || o->archiveEntryMaxBytes < o->archiveEntryMinBytes ||
               o->archiveEntryMaxBytes > kMaxEntryBytes) {
        problem = "archive entry sizes must satisfy 0 <= min <= max <= 16 MiB";
    } else if (std::any_of(o->archiveAssets.begin(), o->archiveAssets.end(),
                           [](const DiscBuilderArchiveAsset &a) { return a.bytes.size() > kMaxEntryBytes; })) {
        problem = "archive assets may hold at most 16 MiB each";
    } else if (o->bootExecutableBytes < 0 || o->bootExecutableBytes > kMaxEntryBytes ||
               o->streamTableOffset < -1 || o->streamTableOffset > kMaxEntryBytes ||
               o->bootExecutableInsertOffset < 0 || o->bootExecutableInsertOffset > kMaxEntryBytes ||
               o->bootExecutableInsert.size() > (size_t)kMaxEntryBytes) {
        problem = "bad boot executable size or stream table offset";
    } else if (o->audioTracks.size() > kDiscBuilderMaxAudioTracks) {
        problem = "at most 98 audio tracks";
    } else if (o->bootExecutable &&
               (o->bootName.empty() || o->bootName.find('/') != std::string::npos ||
                o->bootName == "." || o->bootName == "..")) {
        problem = "bootName must be a plain file name";
    } else if (o->extraRootFiles < 0 || o->extraRootFiles > 9999) {
        problem = "extraRootFiles must be 0..9999";
    }
    for (const DiscBuilderAudioTrack &track : o->audioTracks) {
        // A pregap length is checked only for tracks that have a pregap.
        bool gap = track.pregap != kDiscPregapNone;
        if (track.sectors < 1 || track.sectors > kMaxTrackSectors ||
            (gap && (track.pregapSectors < 1 || track.pregapSectors > kMaxTrackSectors))) {
            problem = "audio tracks need 1.. sectors and a pregap of 1.. sectors when they have one";
        }
        if (track.toneHz < 0 || track.toneHz > kDiscToneSampleRate / 2 || track.toneAmplitude < 0 ||
            track.toneAmplitude > 32767) {
            problem = "audio tones need 0..22050 Hz and an amplitude of 0..32767";
        }
    }
    if (problem != nullptr) {
        fprintf(stderr, "zorv-disc-builder: %s\n", problem);
        return 0;
    }
    return 1;
}

// Upper-cases the name and adds version ";1", e.g. "boot.exe" becomes "BOOT.EXE;1".
std::string IsoName(const std::string &name)
{
    std::string upper = name;
    for (char &c : upper) {
        c = (char)toupper((unsigned char)c);
    }
    return upper + ";1";
}

// Splits a sector count into whole minutes, seconds within the minute and leftover sectors, as CUE
// sheets write positions.
std::string Msf(int32_t sectors)
{
    char text[16];
    snprintf(text, sizeof text, "%02d:%02d:%02d", sectors / (60 * kDiscSectorsPerSecond),
             (sectors / kDiscSectorsPerSecond) % 60, sectors % kDiscSectorsPerSecond);
    return text;
}

// The data track's raw sectors from its user-data view.
std::vector<uint8_t> EncodeDataTrack(const DiscBuilderOptions *options,
                                     const DiscBuilderManifest *manifest,
                                     const std::vector<uint8_t> &view,
                                     const std::vector<uint8_t> &submodes)
{
    // One raw sector per submode entry; the view supplies 2048 user bytes for each.
    const uint32_t total = (uint32_t)submodes.size();
    std::vector<uint8_t> raw((size_t)total * kDiscSectorBytes);
    uint8_t form2Payload[kDiscSectorForm2Bytes];
    for (uint32_t s = 0; s < total; s++) {
        uint8_t *sector = raw.data() + (size_t)s * kDiscSectorBytes;
        const uint8_t *user = view.data() + (size_t)s * kDiscSectorUserBytes;
        // The s >= start test comes first, so the unsigned difference cannot wrap.
        bool inMovie = manifest->movieSectorCount > 0 && s >= manifest->movie.start &&
                       s - manifest->movie.start < manifest->movieSectorCount;
        // Mode 1 ignores submodes and movie content and writes every sector from the view.
        if (options->dataMode == 1) {
            DiscSectorMode1(sector, (int32_t)s, user);
        } else if (inMovie) {
            DiscSubheader subheader{};
            int form2 = 0;
            // Movie sectors are generated again from their index within the movie. Each sector
            // supplies its own subheader and chooses Form 1 or Form 2, and the view's bytes are
            // not used.
            DiscContentMovieSector(options, manifest, s - manifest->movie.start, &subheader, &form2,
                                   form2Payload);
            if (form2) {
                DiscSectorMode2Form2(sector, (int32_t)s, subheader, form2Payload);
            } else {
                DiscSectorMode2Form1(sector, (int32_t)s, subheader, form2Payload);
            }
        } else {
            // Every other sector is Form 1, with file and channel 0 and the submode BuildVolume
            // marked.
            DiscSectorMode2Form1(sector, (int32_t)s, DiscSubheader{0, 0, submodes[s], 0}, user);
        }
    }
    return raw;
}

// Sectors before INDEX 01 of the data track (lba -count .. -1), all zero.
std::vector<uint8_t> EncodeDataPregap(int mode, int32_t count)
{
    std::vector<uint8_t> raw((size_t)count * kDiscSectorBytes);
    const uint8_t zeros[kDiscSectorForm2Bytes] = {};
    for (int32_t i = 0; i < count; i++) {
        uint8_t *sector = raw.data() + (size_t)i * kDiscSectorBytes;
        if (mode == 1) {
            // Sector i gets lba i - count, so the last pregap sector is -1 and the track proper
            // starts at 0.
            DiscSectorMode1(sector, i - count, zeros);
        } else {
            DiscSectorMode2Form2(sector, i - count, DiscSubheader{0, 0, kDiscSubmodeForm2, 0}, zeros);
        }
    }
    return raw;
}

// Silence for the stored pregap, then the tone from INDEX 01 on.
std::vector<uint8_t> EncodeToneAudio(int32_t pregapSectors, int32_t count, int32_t hz, int32_t amplitude)
{
    std::vector<uint8_t> raw((size_t)count * kDiscSectorBytes);
    // Sectors before pregapSectors stay all zero; the tone's sector count starts at INDEX 01, so
    // its phase does not depend on the pregap length.
    for (int32_t i = pregapSectors; i < count; i++) {
        DiscToneSector(raw.data() + (size_t)i * kDiscSectorBytes, i - pregapSectors, hz, amplitude);
    }
    return raw;
}

// Each sector gets DiscSectorAudio content for its own absolute lba, which includes any stored
// pregap sectors.
std::vector<uint8_t> EncodeAudio(int32_t firstLba, int32_t count)
{
    std::vector<uint8_t> raw((size_t)count * kDiscSectorBytes);
    for (int32_t i = 0; i < count; i++) {
        DiscSectorAudio(raw.data() + (size_t)i * kDiscSectorBytes, firstLba + i);
    }
    return raw;
}

// Builds the volume and its user-data view; fills the manifest's extents
// and identification values.
int BuildVolume(const DiscBuilderOptions *options, DiscBuilderManifest *manifest,
                std::vector<uint8_t> *view, std::vector<uint8_t> *submodes,
                std::vector<std::pair<std::string, std::vector<uint8_t>>> *looseFiles)
{
    DiscIsoVolume volume;
    volume.volumeId = options->volumeId;
    volume.hostile = options->isoHostile;
    std::vector<VolumeFile> contents;
    // add appends to volume.files and contents together, keeping their indices matched for the
    // loop below. A sectors value of 0 lets the size decide the sector count.
    auto add = [&](const std::string &name, std::vector<uint8_t> bytes, uint32_t size,
                   uint32_t sectors, bool movie) {
        DiscIsoFile file;
        file.name = name;
        file.size = size;
        file.sectors = sectors;
        volume.files.push_back(file);
        contents.push_back(VolumeFile{std::move(bytes), movie});
    };

    int systemCnfPresent = 0;
    std::string systemCnf = DiscContentSystemCnf(options, &systemCnfPresent);
    if (systemCnfPresent) {
        add("SYSTEM.CNF;1", std::vector<uint8_t>(systemCnf.begin(), systemCnf.end()),
            (uint32_t)systemCnf.size(), 0, false);
    }
    std::string exeName = IsoName(options->bootName);
    if (options->bootExecutable) {
        std::vector<uint8_t> exe = DiscContentBootExecutable(options, manifest);
        // An empty executable means the content step failed; the build stops without a message
        // here.
        if (exe.empty()) {
            return 0;
        }
        uint32_t size = (uint32_t)exe.size();
        add(exeName, std::move(exe), size, 0, false);
    }
    std::vector<uint8_t> archive = DiscContentArchive(options, manifest);
    uint32_t archiveSize = (uint32_t)archive.size();
    add("ZORV.BIN;1", std::move(archive), archiveSize, 0, false);
    // The movie file enters the layout with no bytes, a size of its sector count times 2048 and an
    // explicit sector count; its view is filled in after layout.
    add("ZORV.STR;1", {}, manifest->movieSectorCount * kDiscSectorUserBytes,
        manifest->movieSectorCount, true);
    if (options->decoyNames) {
        // A later version of the archive's name with nothing in it, and a
        // longer name that starts with it.
        add("ZORV.BIN;2", {}, 0, 0, false);
        const char decoy[] = "not the archive\n";
        add("ZORV.BINX;1", std::vector<uint8_t>(decoy, decoy + sizeof decoy - 1),
            (uint32_t)(sizeof decoy - 1), 0, false);
    }
    // The names run FILL0001.DAT;1 upward, and the 9999 limit in CheckOptions keeps them at four
    // digits.
    int fillers = options->extraRootFiles;
    if ((options->isoHostile & kDiscIsoRecordPastSector) != 0) {
        fillers = std::max(fillers, kRecordPastSectorFillers);
    }
    for (int i = 1; i <= fillers; i++) {
        char name[32];
        snprintf(name, sizeof name, "FILL%04d.DAT;1", i);
        std::vector<uint8_t> bytes(kFillerBytes);
        // Each filler holds a short text line at its start and zeros after it.
        snprintf((char *)bytes.data(), bytes.size(), "filler %d\n", i);
        add(name, std::move(bytes), kFillerBytes, 0, false);
    }

    // Layout assigns every start and the total, so nothing below may run before it.
    if (!DiscIsoLayout(&volume, 0)) {
        fprintf(stderr, "zorv-disc-builder: the volume does not fit\n");
        return 0;
    }
    const uint32_t total = volume.totalSectors;
    int archiveIndex = DiscIsoFindFile(&volume, "ZORV.BIN;1");
    // Only the directory record's start is redirected, to 1000 sectors past the end; the archive's
    // bytes are still copied to its laid-out start below.
    if (options->archiveExtentPastEnd) {
        volume.files[(size_t)archiveIndex].recordStartOverride = true;
        volume.files[(size_t)archiveIndex].recordStart = total + kBadExtentDistance;
    }

    // Every sector defaults to zero bytes and the plain data submode; only record and file ends
    // are marked afterwards.
    view->assign((size_t)total * kDiscSectorUserBytes, 0);
    submodes->assign(total, kDiscSubmodeData);
    std::vector<uint8_t> metadata = DiscIsoMetadataBlocks(&volume);
    memcpy(view->data() + (size_t)kDiscIsoDescriptorSector * kDiscSectorUserBytes, metadata.data(),
           metadata.size());
    // The descriptor sector and both path tables end a record, while the sector after the
    // descriptor and the root directory's last sector also end a file.
    const uint8_t endOfRecord = kDiscSubmodeData | kDiscSubmodeEndOfRecord;
    const uint8_t endOfFile = endOfRecord | kDiscSubmodeEndOfFile;
    (*submodes)[kDiscIsoDescriptorSector] = endOfRecord;
    (*submodes)[kDiscIsoDescriptorSector + 1] = endOfFile;
    (*submodes)[volume.pathTableL] = endOfRecord;
    (*submodes)[volume.pathTableM] = endOfRecord;
    (*submodes)[volume.rootStart + volume.rootSectors - 1] = endOfFile;

    for (size_t i = 0; i < volume.files.size(); i++) {
        const DiscIsoFile &file = volume.files[i];
        VolumeFile &content = contents[i];
        // An explicit sector count is kept; otherwise the size is rounded up to whole 2048-byte
        // sectors, e.g. 100 bytes gives 1 and 0 bytes gives 0.
        uint32_t sectors = file.sectors != 0 ? file.sectors
                                             : (file.size + kDiscSectorUserBytes - 1) / kDiscSectorUserBytes;
        if (content.movie) {
            // The movie file's user-data view, as a 2048-byte reader sees it.
            uint8_t payload[kDiscSectorForm2Bytes];
            // The movie's bytes are rebuilt from the first 2048 bytes of each sector's payload,
            // which is what a 2048-byte reader sees. They also go into the loose files.
            content.bytes.resize((size_t)sectors * kDiscSectorUserBytes);
            for (uint32_t s = 0; s < sectors; s++) {
                DiscSubheader subheader{};
                int form2 = 0;
                DiscContentMovieSector(options, manifest, s, &subheader, &form2, payload);
                memcpy(content.bytes.data() + (size_t)s * kDiscSectorUserBytes, payload,
                       kDiscSectorUserBytes);
            }
        }
        if (!content.bytes.empty()) {
            memcpy(view->data() + (size_t)file.start * kDiscSectorUserBytes, content.bytes.data(),
                   content.bytes.size());
        }
        // Zero-sector files, such as the empty ZORV.BIN;2 decoy, mark no sector.
        if (sectors > 0) {
            (*submodes)[file.start + sectors - 1] = endOfFile;
        }
        // Only non-empty files become loose files, named without their version, e.g.
        // "FILL0001.DAT;1" becomes "FILL0001.DAT".
        if (file.size > 0) {
            std::string plain = file.name.substr(0, file.name.find(';'));
            looseFiles->emplace_back(plain, content.bytes);
        }
    }

    // Returns whether the name was found and leaves out unchanged when it was not; the manifest
    // was reset at the start of DiscBuilderWrite.
    auto extent = [&](const char *name, DiscBuilderExtent *out) {
        int index = DiscIsoFindFile(&volume, name);
        if (index >= 0) {
            out->start = volume.files[(size_t)index].start;
            out->size = volume.files[(size_t)index].size;
        }
        return index >= 0;
    };
    manifest->hasSystemCnf = extent("SYSTEM.CNF;1", &manifest->systemCnf);
    manifest->hasBootExecutable = extent(exeName.c_str(), &manifest->bootExecutable);
    extent("ZORV.BIN;1", &manifest->archive);
    extent("ZORV.STR;1", &manifest->movie);
    // Without a boot executable, the manifest reports a stream table offset of -1.
    if (!options->bootExecutable) {
        manifest->streamTableOffset = -1;
    }

    std::vector<std::string> names;
    // The expected boot name is taken from the names in directory order, and the region then
    // follows from that boot name.
    for (int index : DiscIsoDirectoryOrder(&volume)) {
        names.push_back(volume.files[(size_t)index].name);
    }
    manifest->bootName = DiscContentExpectedBootName(options, names);
    manifest->region = DiscBuilderRegionForBootName(manifest->bootName.c_str());
    manifest->dataTrackSectors = (int32_t)total;
    return 1;
}

// A PREGAP directive takes no room in the file, while a stored pregap is an INDEX 00 placed
// pregapSectors before INDEX 01; e.g. a 150-sector stored pregap with INDEX 01 at file sector 150
// puts INDEX 00 at sector 0.
std::string CueTrackLines(int number, bool audio, int dataMode, DiscBuilderPregap pregap,
                          int32_t pregapSectors, int32_t index01InFile)
{
    char line[64];
    snprintf(line, sizeof line, "  TRACK %02d %s\n", number,
             audio ? "AUDIO" : (dataMode == 1 ? "MODE1/2352" : "MODE2/2352"));
    std::string text = line;
    if (pregap == kDiscPregapDirective) {
        text += "    PREGAP " + Msf(pregapSectors) + "\n";
    } else if (pregap == kDiscPregapStored) {
        text += "    INDEX 00 " + Msf(index01InFile - pregapSectors) + "\n";
    }
    text += "    INDEX 01 " + Msf(index01InFile) + "\n";
    return text;
}

std::string FileLine(const std::string &name)
{
    return "FILE \"" + name + "\" BINARY\n";
}

int WriteText(const std::string &path, const std::string &text)
{
    return DiscWriteFile(path, (const uint8_t *)text.data(), text.size());
}

} // namespace

// Resets the manifest and checks the options, then lays out the movie and builds the volume. It
// then encodes every track, writes each output the flags select and writes the manifest last. The
// first failure returns 0, and files already written stay in place.
int DiscBuilderWrite(const DiscBuilderOptions *options, const char *directory,
                     DiscBuilderManifest *manifest)
{
    *manifest = DiscBuilderManifest{};
    if (directory == nullptr || directory[0] == '\0' || !CheckOptions(options) ||
        !DiscMakeDirectories(directory)) {
        return 0;
    }
    DiscBuilderManifest &m = *manifest;
    m.directory = directory;
    m.dataMode = options->dataMode;
    // User data begins at a different byte of the raw sector in each mode.
    m.userDataOffset = options->dataMode == 1 ? kDiscSectorMode1UserOffset : kDiscSectorMode2UserOffset;
    m.dataPregapStored = options->dataPregapStored;
    m.courses = options->courses;
    // The movie layout must come before BuildVolume, which reads movieSectorCount.
    if (!DiscContentMovieLayout(options, &m)) {
        return 0;
    }

    std::vector<uint8_t> view;
    std::vector<uint8_t> submodes;
    std::vector<std::pair<std::string, std::vector<uint8_t>>> looseFiles;
    if (!BuildVolume(options, &m, &view, &submodes, &looseFiles)) {
        return 0;
    }

    // Track pieces: each track's bytes as its own BIN holds them (stored
    // pregap first).
    std::vector<std::vector<uint8_t>> trackBytes;
    // dataRaw is kept without its pregap because the raw output writes it alone.
    std::vector<uint8_t> dataRaw = EncodeDataTrack(options, &m, view, submodes);
    std::vector<uint8_t> first;
    const int32_t dataPregap = options->dataPregapStored ? kDiscBuilderPregapSectors : 0;
    if (dataPregap > 0) {
        first = EncodeDataPregap(options->dataMode, dataPregap);
    }
    first.insert(first.end(), dataRaw.begin(), dataRaw.end());
    trackBytes.push_back(std::move(first));

    DiscBuilderTrack data;
    data.number = 1;
    data.start = 0;
    data.sectors = m.dataTrackSectors;
    data.pregap = options->dataPregapStored ? kDiscPregapStored : kDiscPregapNone;
    data.pregapSectors = dataPregap;
    // INDEX 01 of the data track follows its stored pregap, both in the one BIN and in its own
    // file.
    data.cueStart = dataPregap;
    data.cueMultiStart = dataPregap;
    data.binOffset = (uint64_t)dataPregap * kDiscSectorBytes;
    data.multiBinOffset = data.binOffset;
    m.tracks.push_back(data);

    // lba is the disc position, where the data track's INDEX 01 is 0. fileSector counts sectors in
    // the single BIN, and multiBase counts the sectors of all earlier per-track files.
    int32_t lba = m.dataTrackSectors;
    int32_t fileSector = dataPregap + m.dataTrackSectors; // in the one BIN
    int32_t multiBase = fileSector;                      // earlier per-track files
    for (size_t i = 0; i < options->audioTracks.size(); i++) {
        const DiscBuilderAudioTrack &a = options->audioTracks[i];
        DiscBuilderTrack t;
        t.number = (int)i + 2;
        t.audio = true;
        t.pregap = a.pregap;
        t.pregapSectors = a.pregap == kDiscPregapNone ? 0 : a.pregapSectors;
        int32_t stored = a.pregap == kDiscPregapStored ? t.pregapSectors : 0;
        // Any pregap moves the disc lba, but only a stored one takes file sectors. E.g. take 1000
        // data sectors, no data pregap, and track 2 with a 150-sector pregap and 500 sectors. A
        // stored pregap gives start 1150, cueStart 1150 and multiBinOffset 150 sectors, while a
        // directive gives start 1150 but cueStart 1000.
        lba += t.pregapSectors;
        t.start = lba;
        t.sectors = a.sectors;
        lba += a.sectors;
        t.cueStart = fileSector + stored;
        t.binOffset = (uint64_t)t.cueStart * kDiscSectorBytes;
        t.cueMultiStart = multiBase + stored;
        t.multiBinOffset = (uint64_t)stored * kDiscSectorBytes;
        fileSector += stored + a.sectors;
        multiBase += stored + a.sectors;
        t.toneHz = a.toneHz;
        // Tone tracks get silence and then the tone. Other tracks are encoded from lba start -
        // stored, so their stored pregap sectors carry their own lbas.
        trackBytes.push_back(a.toneHz > 0 ? EncodeToneAudio(stored, stored + a.sectors, a.toneHz, a.toneAmplitude)
                                          : EncodeAudio(t.start - stored, stored + a.sectors));
        m.tracks.push_back(t);
    }
    m.leadOut = lba;

    const std::string dir = directory;
    const std::string &base = options->baseName;
    // Joining trackBytes in order gives each track the file position recorded in cueStart, because
    // fileSector grew by the same lengths.
    if ((options->outputs & kDiscOutputCue) != 0) {
        std::string folder = dir + "/cue";
        m.cuePath = folder + "/" + base + ".cue";
        m.binPath = folder + "/" + base + ".bin";
        std::string sheet = FileLine(base + ".bin");
        std::vector<uint8_t> bin;
        for (size_t i = 0; i < m.tracks.size(); i++) {
            const DiscBuilderTrack &t = m.tracks[i];
            sheet += CueTrackLines(t.number, t.audio, m.dataMode, t.pregap, t.pregapSectors,
                                   t.cueStart);
            bin.insert(bin.end(), trackBytes[i].begin(), trackBytes[i].end());
        }
        if (!DiscMakeDirectories(folder) || !DiscWriteFile(m.binPath, bin.data(), bin.size()) ||
            !WriteText(m.cuePath, sheet)) {
            return 0;
        }
    }
    if ((options->outputs & kDiscOutputCueMulti) != 0) {
        std::string folder = dir + "/multi";
        m.multiCuePath = folder + "/" + base + ".cue";
        std::string sheet;
        if (!DiscMakeDirectories(folder)) {
            return 0;
        }
        for (size_t i = 0; i < m.tracks.size(); i++) {
            DiscBuilderTrack &t = m.tracks[i];
            char name[32];
            // Each per-track file is named like "base (Track 02).bin". Its INDEX 01 sits after
            // that file's own stored pregap.
            snprintf(name, sizeof name, " (Track %02d).bin", t.number);
            t.multiBinPath = folder + "/" + base + name;
            sheet += FileLine(base + name);
            sheet += CueTrackLines(t.number, t.audio, m.dataMode, t.pregap, t.pregapSectors,
                                   (int32_t)(t.multiBinOffset / kDiscSectorBytes));
            if (!DiscWriteFile(t.multiBinPath, trackBytes[i].data(), trackBytes[i].size())) {
                return 0;
            }
        }
        if (!WriteText(m.multiCuePath, sheet)) {
            return 0;
        }
    }
    // The raw image holds only the data track, without its stored pregap.
    if ((options->outputs & kDiscOutputRawBin) != 0) {
        std::string folder = dir + "/raw";
        m.rawBinPath = folder + "/" + base + ".bin";
        if (!DiscMakeDirectories(folder) ||
            !DiscWriteFile(m.rawBinPath, dataRaw.data(), dataRaw.size())) {
            return 0;
        }
    }
    if ((options->outputs & kDiscOutputFiles) != 0) {
        m.filesDirectory = dir + "/files";
        if (!DiscMakeDirectories(m.filesDirectory)) {
            return 0;
        }
        for (const auto &file : looseFiles) {
            if (!DiscWriteFile(m.filesDirectory + "/" + file.first, file.second.data(),
                               file.second.size())) {
                return 0;
            }
        }
        m.archivePath = m.filesDirectory + "/ZORV.BIN";
    }
    if (!options->chds.empty()) {
        // CHD images are built from the one-BIN CUE sheet, so that output must have been
        // requested.
        if (m.cuePath.empty()) {
            fprintf(stderr, "zorv-disc-builder: CHD images are made from the one-BIN CUE sheet\n");
            return 0;
        }
        std::string folder = dir + "/chd";
        if (!DiscMakeDirectories(folder)) {
            return 0;
        }
        for (const DiscBuilderChd &chd : options->chds) {
            std::string codec = chd.codec;
            // Commas in the codec become '+' in the file name, e.g. codec "a,b" with 4096-byte
            // hunks gives "base (a+b-4096).chd".
            std::replace(codec.begin(), codec.end(), ',', '+');
            std::string path = folder + "/" + base + " (" + codec + "-" +
                               std::to_string(chd.hunkBytes) + ").chd";
            if (!DiscBuilderWriteChd(m.cuePath.c_str(), path.c_str(), chd.codec.c_str(),
                                     chd.hunkBytes)) {
                return 0;
            }
            m.chdPaths.push_back(path);
        }
    }
    // The manifest is written after every output, so it holds each path set above.
    m.manifestPath = dir + "/manifest.txt";
    return WriteText(m.manifestPath, DiscBuilderManifestText(&m));
}
