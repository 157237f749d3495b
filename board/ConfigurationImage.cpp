/*
 * Turns a configuration file, or bytes handed over, into an image that fits the configuration
 * area. ReadConfigurationFile reads in 64 KiB chunks, hashing every byte read, keeping bytes up to
 * the limit and stopping at the first byte past it that is not 0xFF; FromBytes builds the same
 * record from a span. Judge then refuses an empty record or one with more than padding past the
 * limit, and otherwise moves the bytes, name and digest into the image.
 */
#include "board/ConfigurationImage.h"

#include <algorithm>
#include <array>
#include <memory>

#include "board/Download.h"
#include "board/Sha256.h"
#include "platform/Platform.h"

namespace board {
namespace {

bool Erased(std::span<const uint8_t> bytes)
{
    // An empty span counts as erased, so a piece kept whole always passes.
    return std::all_of(bytes.begin(), bytes.end(), [](uint8_t byte) { return byte == 0xFF; });
}

Failure Refusal(std::string cause, FileProblem problem, uint64_t bytes = 0)
{
    return Failure{FailureKind::FileRefused, 0, 0, {}, std::move(cause), {}, problem, bytes};
}

}  // namespace

std::optional<ConfigurationFile> ReadConfigurationFile(const std::string& path, std::size_t limit, std::string& cause)
{
    const std::unique_ptr<platform::InputFile> file = platform::InputFile::Open(path, cause);
    if (!file)
        return std::nullopt;
    ConfigurationFile read;
    Sha256 digest;
    std::array<uint8_t, 64 * 1024> chunk;
    for (;;) {
        const std::optional<std::size_t> got = file->Read(chunk.data(), chunk.size(), cause);
        if (!got)
            return std::nullopt;
        const std::span<const uint8_t> piece = std::span(chunk).first(*got);
        read.fileBytes += piece.size();
        digest.Add(piece);
        // Once the limit is reached kept is 0 and the whole piece goes to the padding check; with
        // a limit of 100, 90 bytes kept and a 64-byte piece, 10 are kept and the other 54 are
        // checked.
        const std::size_t kept = std::min(piece.size(), limit - read.bytes.size());
        read.bytes.insert(read.bytes.end(), piece.begin(), piece.begin() + static_cast<std::ptrdiff_t>(kept));
        if (!Erased(piece.subspan(kept))) {
            read.onlyErasedPast = false;
            break;
        }
        // A read shorter than the chunk, zero included, is taken as the end of the file.
        if (piece.size() < chunk.size())
            break;
    }
    // The digest covers the whole file only when every chunk was read; after an early stop it
    // stays empty.
    if (read.onlyErasedPast) {
        read.digest = digest.Hex();
    } else {
        // Reading stopped early at a byte that is not padding: the length comes from the file
        // system (files in /proc report 0 there, so the bytes seen count as well).
        read.fileBytes = std::max<uint64_t>(read.fileBytes, file->Size());
    }
    return read;
}

Result<ConfigurationImage> ConfigurationImage::Read(const std::string& path)
{
    std::string cause;
    std::optional<ConfigurationFile> file = ReadConfigurationFile(path, MaxConfigFileBytes, cause);
    if (!file)
        return Refusal(std::move(cause), FileProblem::CannotOpen);
    return Judge(std::move(*file), path);
}

Result<ConfigurationImage> ConfigurationImage::FromBytes(std::span<const uint8_t> bytes, std::string name)
{
    const std::size_t kept = std::min(bytes.size(), MaxConfigFileBytes);
    ConfigurationFile file;
    file.bytes.assign(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(kept));
    file.fileBytes = bytes.size();
    file.onlyErasedPast = Erased(bytes.subspan(kept));
    // The digest covers all the bytes, those past the limit too, as for a file read whole.
    file.digest = Sha256Hex(bytes);
    return Judge(std::move(file), std::move(name));
}

Result<ConfigurationImage> ConfigurationImage::Judge(ConfigurationFile file, std::string name)
{
    if (file.bytes.empty())
        return Refusal("the file is empty: it holds no configuration", FileProblem::Empty);
    // Erased-flash padding past the area is what the flash holds there anyway; anything else
    // there would be cut off, and the first part of a configuration called a success.
    if (!file.onlyErasedPast)
        return Refusal("the file is " + std::to_string(file.fileBytes) +
                           " bytes long; the board's configuration area holds " + std::to_string(MaxConfigFileBytes) +
                           " bytes",
                       FileProblem::TooLong, file.fileBytes);
    ConfigurationImage image;
    image.m_bytes = std::move(file.bytes);
    image.m_name = std::move(name);
    image.m_digest = std::move(file.digest);
    return image;
}

}  // namespace board
