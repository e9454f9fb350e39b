/*
 * Checks SHA-256 and HMAC-SHA-256 against known results, with each test walking a table of cases.
 * Small helpers build the input bytes and turn a computed digest into hex, so that expected values
 * can be kept as text. The hash test computes each message twice, in one call and through a fresh
 * object fed piece by piece; the HMAC test uses only the one-call form.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Sha256.h"

namespace {

using app::Sha256;

// Writes the high nibble first, so the byte 0xba becomes "ba". The digits are lowercase because
// the tests compare the text exactly.
std::string Hex(const Sha256::Digest& d) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    for (uint8_t b : d) {
        out += kHex[b >> 4];
        out += kHex[b & 0x0F];
    }
    return out;
}

// Takes the characters without a terminating zero, which would change the hash: "abc" gives 3
// bytes.
std::vector<uint8_t> Bytes(const std::string& s) {
    return {s.begin(), s.end()};
}

std::vector<uint8_t> Repeated(uint8_t byte, size_t count) {
    return std::vector<uint8_t>(count, byte);
}

struct HashCase {
    const char* name;
    std::vector<uint8_t> message;
    const char* digest;
};

// The published examples of FIPS 180-4, and messages that end on either side of the
// point where the length no longer fits in the last block.
TEST(Sha256, HashesThePublishedExamples) {
    // Padding adds at least 9 bytes, a marker and the 8-byte length: 55 + 9 just fills a 64-byte
    // block, while 56 + 9 = 65 needs a second.
    const std::vector<HashCase> cases = {
        {"empty", {}, "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"abc", Bytes("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {"two blocks", Bytes("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq"),
         "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
        {"55 bytes", Repeated('a', 55),
         "9f4390f8d30c2dd92ec9f095b65e2b9ae9b0a925a5258e241c9f1e910f734318"},
        {"56 bytes", Repeated('a', 56),
         "b35439a4ac6f0948b6d6f9e3c6af0f5f590ce20f1bde7090ef7970686ec6738a"},
        {"64 bytes", Repeated('a', 64),
         "ffe054fe7ae0cb6dc65c3af9b61d5209f439851db43d0ba5997337df154668eb"},
        {"a million", Repeated('a', 1000000),
         "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
    };
    for (const HashCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Hex(Sha256::Of(c.message.data(), c.message.size())), c.digest);
        // Fed in uneven pieces, the hash is the same.
        Sha256 pieces;
        // The size triples modulo 97, so 55 bytes go in as 1, 3, 9, 27 and a last piece cut to 15.
        // As 97 is prime, the size never becomes 0, which would loop forever. An empty message
        // skips the loop and reaches Finish with nothing added.
        for (size_t at = 0, piece = 1; at < c.message.size(); at += piece, piece = piece * 3 % 97)
            pieces.Add(c.message.data() + at, std::min(piece, c.message.size() - at));
        EXPECT_EQ(Hex(pieces.Finish()), c.digest);
    }
}

struct HmacCase {
    const char* name;
    std::vector<uint8_t> key, message;
    const char* mac;
};

// RFC 4231's test cases (the truncated one left out): short keys, a key of the block's
// size and keys longer than a block, which are hashed first.
TEST(Sha256, HmacMatchesTheRfcTestCases) {
    // A 64-byte key is the longest that HMAC-SHA-256 uses unhashed; the 131-byte keys take the
    // other path.
    const std::vector<HmacCase> cases = {
        {"1", Repeated(0x0b, 20), Bytes("Hi There"),
         "b0344c61d8db38535ca8afceaf0bf12b881dc200c9833da726e9376c2e32cff7"},
        {"2", Bytes("Jefe"), Bytes("what do ya want for nothing?"),
         "5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843"},
        {"3", Repeated(0xaa, 20), Repeated(0xdd, 50),
         "773ea91e36800e46854db8ebd09181a72959098b3ef8c122d9635514ced565fe"},
        {"6", Repeated(0xaa, 131), Bytes("Test Using Larger Than Block-Size Key - Hash Key First"),
         "60e431591ee0b67f0d8a26aacbf5b77f8e0bc6213728c5140546040f0ee37f54"},
        {"7", Repeated(0xaa, 131),
         Bytes("This is a test using a larger than block-size key and a larger than "
               "block-size data. The key needs to be hashed before being used by the HMAC "
               "algorithm."),
         "9b09ffa71b942fcb27635fbcd5b0e944bfdc63644f0713938a7f51535c3a35e2"},
        {"block-sized key", Repeated(0x01, 64), Bytes("message"),
         "91b45ced29723d120a86c68842d8eee39f59758da63fc925988f15eaf3db808a"},
    };
    for (const HmacCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Hex(Sha256::Hmac(c.key.data(), c.key.size(), c.message.data(), c.message.size())),
                  c.mac);
    }
}

}  // namespace
