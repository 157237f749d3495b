#pragma once

#include <filesystem>
#include <random>
#include <string>
#include <system_error>

// A folder of its own under the user's temporary folder, removed with everything in it when
// the object goes: for tests that lay out files or trees of their own.
class TempFolder {
public:
    TempFolder()
    {
        // A name another test process took already is passed over: making the folder is the
        // test of whether it is free.
        std::random_device random;
        for (;;) {
            m_path = std::filesystem::temp_directory_path() / ("tarvik-test-" + std::to_string(random()));
            if (std::filesystem::create_directory(m_path))
                return;
        }
    }
    ~TempFolder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(m_path, ignored);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& Path() const { return m_path; }
    // The path of name inside the folder, as text.
    std::string operator/(const std::string& name) const { return (m_path / name).string(); }
    // The UTF-8 path of name inside the folder, as the program's own code takes names: on
    // Windows a name of any characters, given as the system's wide text.
    std::string Utf8(const std::wstring& name) const
    {
        const std::u8string text = (m_path / name).u8string();
        return std::string(text.begin(), text.end());
    }

private:
    std::filesystem::path m_path;
};
