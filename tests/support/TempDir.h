#pragma once

#include <string>

namespace lp::test {

// A fresh folder under $TMPDIR (or /tmp), removed with all it holds when the object goes.
class TempDir final {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    // Empty when the folder could not be made (a test should ASSERT_TRUE(dir.Ok())).
    const std::string& Path() const { return m_path; }
    bool Ok() const { return !m_path.empty(); }
    std::string File(const std::string& name) const { return m_path + "/" + name; }

    // Writes (replaces) a file in the folder; false on any error.
    bool Write(const std::string& name, const std::string& content) const;
    // The file's whole content; empty when it cannot be read.
    std::string Read(const std::string& name) const;

private:
    std::string m_path;
};

// A file's whole content; empty when it cannot be read.
std::string ReadFile(const std::string& path);

}  // namespace lp::test
