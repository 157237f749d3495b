#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "board/Board.h"

namespace board {

// A configuration file read once, chunk by chunk: its first bytes up to a limit, and past
// them only as far as needed to tell whether the rest is all erased-flash padding (reading
// stops at the first other byte).
struct ConfigurationFile {
    std::vector<uint8_t> bytes;  // the file's first bytes, at most the limit
    uint64_t fileBytes = 0;      // the file's whole length
    // Every byte past bytes is 0xFF, the value of erased flash (true when the file ends
    // within the limit).
    bool onlyErasedPast = true;
    // The SHA-256 of the file's whole bytes; empty when reading stopped early.
    std::string digest;
};

// Reads the file at path through the platform's file seam: opened byte for byte as given
// (UTF-8 names included), and only when it is a regular file (a named pipe, a device or a
// folder would block the program or feed it endless data). nullopt when it cannot be opened
// or read, with the system's words in cause ("No such file or directory", "Is a directory",
// "Permission denied").
std::optional<ConfigurationFile> ReadConfigurationFile(const std::string& path, std::size_t limit, std::string& cause);

// A configuration as a download writes it: the bytes that go into the configuration area
// from its start (erased flash after them), the name the board records for it, and the
// SHA-256 of the file it came from. Made only by judging a file by the area's rules, so every
// image fits the board; the download and its read-back take the same image, so both see the
// same bytes whatever happens to the file meanwhile.
class ConfigurationImage {
public:
    // The file at path, read once; the board records path as the file's name. Refused
    // (FileRefused) when the system refuses it (CannotOpen, in the system's words), when it
    // holds no byte (Empty), or when it is longer than the area and more than erased-flash
    // padding follows (TooLong: reading stops at the first such byte, so a huge or sparse file
    // is refused at once).
    static Result<ConfigurationImage> Read(const std::string& path);
    // Bytes handed over whole, by a front end that has them without a path, judged as a
    // file's; the board records name.
    static Result<ConfigurationImage> FromBytes(std::span<const uint8_t> bytes, std::string name);

    // At most MaxConfigFileBytes and never empty: erased-flash padding past the area is dropped.
    std::span<const uint8_t> Bytes() const { return m_bytes; }
    const std::string& Name() const { return m_name; }
    // The SHA-256 of the file's whole bytes (padding included), as 64 lowercase hex digits.
    const std::string& Digest() const { return m_digest; }

private:
    ConfigurationImage() = default;
    static Result<ConfigurationImage> Judge(ConfigurationFile file, std::string name);

    std::vector<uint8_t> m_bytes;
    std::string m_name;
    std::string m_digest;
};

}  // namespace board
