/*
 * Creates a uniquely named directory under TMPDIR, or /tmp when it is unset or empty, and removes
 * it with all its contents on destruction. Small helpers let tests write and read whole files,
 * check that a path exists, list a folder and create nested directories.
 */
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <fstream>
#include <ftw.h>
#include <sstream>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zvtest {

TempDir::TempDir()
{
    const char *base = getenv("TMPDIR");
    std::string pattern = std::string(base != nullptr && base[0] != '\0' ? base : "/tmp") + "/zorv-test-XXXXXX";
    // mkdtemp fills the XXXXXX in place; on failure the test records a non-fatal failure and the
    // path stays empty, so the destructor removes nothing.
    char *made = mkdtemp(pattern.data());
    EXPECT_NE(made, nullptr) << "cannot create a temporary directory";
    m_path = made != nullptr ? made : "";
}

TempDir::~TempDir()
{
    if (!m_path.empty()) {
        RemoveTree(m_path);
    }
}

static int RemoveEntry(const char *path, const struct stat *, int, struct FTW *)
{
    // Failures are ignored, and returning 0 keeps the walk going.
    remove(path);
    return 0;
}

void RemoveTree(const std::string &path)
{
    // Make everything writable first, so tests that take permissions away
    // still clean up after themselves.
    nftw(path.c_str(), [](const char *p, const struct stat *info, int type, struct FTW *) {
        // Adds owner read, write and search to each directory and keeps its other mode bits, so
        // the second walk can enter and empty it.
        if (type == FTW_D || type == FTW_DNR) {
            chmod(p, (info->st_mode & 07777) | 0700);
        }
        return 0;
    }, 16, FTW_PHYS);
    // FTW_DEPTH visits contents before their directory, so each directory is already empty when
    // removed; FTW_PHYS removes symlinks instead of following them.
    nftw(path.c_str(), RemoveEntry, 16, FTW_DEPTH | FTW_PHYS);
}

void WriteFile(const std::string &path, const std::string &contents)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << contents;
    // ASSERT_TRUE returns only from WriteFile, not from the calling test.
    ASSERT_TRUE(out.good()) << "cannot write " << path;
}

std::string ReadFile(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream contents;
    contents << in.rdbuf();
    return contents.str();
}

bool PathExists(const std::string &path)
{
    struct stat info;
    return stat(path.c_str(), &info) == 0;
}

std::vector<std::string> FolderEntries(const std::string &path)
{
    std::vector<std::string> names;
    DIR *dir = opendir(path.c_str());
    if (dir == nullptr) {
        return names;
    }
    while (const dirent *entry = readdir(dir)) {
        if (strcmp(entry->d_name, ".") != 0 && strcmp(entry->d_name, "..") != 0) {
            names.push_back(entry->d_name);
        }
    }
    closedir(dir);
    return names;
}

void MakeDirectories(const std::string &path)
{
    // Creates each prefix that ends before a '/', then the full path; starting at 1 skips the root
    // of an absolute path, and errors such as an existing directory are ignored. "a/b" gives mkdir
    // "a", then "a/b".
    for (size_t i = 1; i <= path.size(); i++) {
        if (i == path.size() || path[i] == '/') {
            mkdir(path.substr(0, i).c_str(), 0755);
        }
    }
}

} // namespace zvtest
