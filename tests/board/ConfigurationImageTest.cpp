#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "board/ConfigurationImage.h"
#include "board/Download.h"
#include "board/Sha256.h"

namespace fs = std::filesystem;
using namespace board;

namespace {

// The standard's own examples, and lengths around the 56-byte padding edge.
TEST(Sha256Test, KnownDigests)
{
    const auto bytes = [](const std::string& text) { return std::vector<uint8_t>(text.begin(), text.end()); };
    EXPECT_EQ(Sha256Hex(bytes("")), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    EXPECT_EQ(Sha256Hex(bytes("abc")), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    EXPECT_EQ(Sha256Hex(bytes("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq")),
              "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1");
    EXPECT_EQ(Sha256Hex(std::vector<uint8_t>(1000000, 'a')),
              "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0");
    // Pieces of any size give the digest of the whole.
    Sha256 pieces;
    const std::vector<uint8_t> text = bytes("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq");
    pieces.Add(std::span(text).first(5));
    pieces.Add(std::span(text).subspan(5));
    EXPECT_EQ(pieces.Hex(), "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1");
}

std::vector<uint8_t> Pattern(std::size_t size)
{
    std::vector<uint8_t> bytes(size);
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<uint8_t>(i * 31 + i / 256 + 7);
    return bytes;
}

std::vector<uint8_t> Padded(std::vector<uint8_t> bytes, std::size_t padding)
{
    bytes.insert(bytes.end(), padding, uint8_t{0xFF});
    return bytes;
}

// A file read by its path and the same bytes handed over whole give the same image, or the
// same refusal: the area's bytes, erased-flash padding past them dropped but in the digest,
// the name the board records. Padding longer than a read's chunk is read to its end.
TEST(ConfigurationImageTest, AFileAndItsBytesGiveTheSameImage)
{
    const fs::path dir = fs::temp_directory_path() / ("tarvik-image-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    std::vector<uint8_t> strayByte = Padded(Pattern(MaxConfigFileBytes), 200000);
    strayByte.back() = 0x00;
    const struct {
        const char* what;
        std::vector<uint8_t> file;
        std::size_t used;           // bytes of the image; 0 when refused
        std::optional<FileProblem> refused;
        std::string cause;
    } rows[] = {
        {"short file", Pattern(1000), 1000, {}, {}},
        {"as long as the area takes", Pattern(MaxConfigFileBytes), MaxConfigFileBytes, {}, {}},
        {"erased-flash padding past the area", Padded(Pattern(MaxConfigFileBytes), 200000), MaxConfigFileBytes, {}, {}},
        {"empty", {}, 0, FileProblem::Empty, "the file is empty: it holds no configuration"},
        {"a stray byte far past the area", strayByte, 0, FileProblem::TooLong,
         "the file is 232767 bytes long; the board's configuration area holds 32767 bytes"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        const std::string path = (dir / "lab 3.rbf").string();
        std::ofstream(path, std::ios::binary | std::ios::trunc)
            .write(reinterpret_cast<const char*>(row.file.data()), static_cast<std::streamsize>(row.file.size()));
        for (const Result<ConfigurationImage>& image :
             {ConfigurationImage::Read(path), ConfigurationImage::FromBytes(row.file, path)}) {
            if (row.refused) {
                ASSERT_FALSE(image.Ok());
                EXPECT_EQ(image.Error().kind, FailureKind::FileRefused);
                EXPECT_EQ(image.Error().file, *row.refused);
                EXPECT_EQ(image.Error().cause, row.cause);
                continue;
            }
            ASSERT_TRUE(image.Ok());
            EXPECT_EQ(std::vector<uint8_t>(image->Bytes().begin(), image->Bytes().end()),
                      std::vector<uint8_t>(row.file.begin(), row.file.begin() + static_cast<std::ptrdiff_t>(row.used)));
            EXPECT_EQ(image->Name(), path);
            EXPECT_EQ(image->Digest(), Sha256Hex(row.file));
        }
    }
    fs::remove_all(dir);
}

}  // namespace
