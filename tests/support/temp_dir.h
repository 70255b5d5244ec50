// A temporary directory removed with everything in it when it goes away.
#pragma once

#include <string>
#include <vector>

namespace zvtest {

class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir &) = delete;
    TempDir &operator=(const TempDir &) = delete;

    const std::string &path() const { return m_path; }
    std::string sub(const std::string &name) const { return m_path + "/" + name; }

private:
    std::string m_path;
};

void RemoveTree(const std::string &path);
void WriteFile(const std::string &path, const std::string &contents);
std::string ReadFile(const std::string &path);
bool PathExists(const std::string &path);
void MakeDirectories(const std::string &path);
// The names in a folder, hidden ones (a temporary left behind) too, without
// "." and ".."; in the order the folder lists them, none when it cannot be
// read.
std::vector<std::string> FolderEntries(const std::string &path);

} // namespace zvtest
