// Helpers of the disc builder's tests: real tools run as child processes and
// views of the built images.
#pragma once

#include "tests/support/child_process.h"
#include "tests/support/test_environment.h"
#include "tests/support/temp_dir.h"
#include "tools/disc_builder/disc_builder.h"

#include <gtest/gtest.h>

#include <stdint.h>
#include <stdlib.h>

#include <string>
#include <vector>

namespace disctest {

inline zvtest::ChildResult RunTool(const std::string &program, const std::vector<std::string> &arguments,
                                   const std::string &directory)
{
    std::vector<std::string> environment = zvtest::SanitizerVariables();
    environment.push_back("PATH=/usr/bin:/bin");
    environment.push_back("HOME=" + directory);
    return zvtest::RunChild(program, arguments, environment, directory);
}

// The 2048-byte user data of every raw sector, concatenated: the image an
// ISO9660 tool reads.
inline std::string UserDataView(const std::string &raw, int userOffset)
{
    std::string view;
    for (size_t at = 0; at + kDiscSectorBytes <= raw.size(); at += kDiscSectorBytes) {
        view.append(raw, at + (size_t)userOffset, kDiscSectorUserBytes);
    }
    return view;
}

inline const uint8_t *Bytes(const std::string &text, size_t offset = 0)
{
    return (const uint8_t *)text.data() + offset;
}

inline uint32_t Little32(const uint8_t *p)
{
    return (uint32_t)p[0] | ((uint32_t)p[1] << 8) | ((uint32_t)p[2] << 16) | ((uint32_t)p[3] << 24);
}

inline uint16_t Little16(const uint8_t *p)
{
    return (uint16_t)(p[0] | (p[1] << 8));
}

// A small disc for tests that do not look at sizes: few archive entries and
// short tracks.
inline DiscBuilderOptions SmallDisc(void)
{
    DiscBuilderOptions options;
    options.archiveEntryCount = 12;
    options.archiveEntryMaxBytes = 3000;
    options.audioTracks = {DiscBuilderAudioTrack{40, kDiscPregapStored, 150},
                           DiscBuilderAudioTrack{30, kDiscPregapStored, 150}};
    return options;
}

// Builds options' disc with the given outputs into dir/disc; a failure
// fails the test and leaves the manifest's paths empty.
inline DiscBuilderManifest Build(const zvtest::TempDir &dir, DiscBuilderOptions options, uint32_t outputs)
{
    options.outputs = outputs;
    DiscBuilderManifest manifest;
    EXPECT_EQ(DiscBuilderWrite(&options, dir.sub("disc").c_str(), &manifest), 1);
    return manifest;
}

} // namespace disctest
