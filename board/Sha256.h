#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>

// SHA-256 (FIPS 180-4) of a configuration file, so that a script can tell that the bytes
// a download wrote and read back are the bytes of its own copy of the file.
namespace board {

class Sha256 {
public:
    Sha256();
    void Add(std::span<const uint8_t> bytes);
    // The digest as 64 lowercase hex digits; the object is spent afterwards.
    std::string Hex();

private:
    void Block(const uint8_t* block);

    std::array<uint32_t, 8> m_state;
    std::array<uint8_t, 64> m_pending{};
    std::size_t m_pendingCount = 0;
    uint64_t m_totalBytes = 0;
};

std::string Sha256Hex(std::span<const uint8_t> bytes);

}  // namespace board
