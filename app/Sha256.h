#pragma once
// SHA-256 (FIPS 180-4) and HMAC-SHA256 (RFC 2104), for the device identifier: one hash
// of a few bytes at launch, which is not worth mapping a whole cryptography library
// into the game for.

#include <array>
#include <cstddef>
#include <cstdint>

namespace app {

class Sha256 {
  public:
    using Digest = std::array<uint8_t, 32>;
    static constexpr size_t kBlockBytes = 64;

    Sha256();
    void Add(const uint8_t* data, size_t size);
    // The hash of everything added; the object is spent afterwards.
    Digest Finish();

    static Digest Of(const uint8_t* data, size_t size);
    static Digest Hmac(const uint8_t* key, size_t keySize, const uint8_t* message,
                       size_t messageSize);

  private:
    void Block(const uint8_t* block);

    std::array<uint32_t, 8> state_;
    std::array<uint8_t, kBlockBytes> pending_{};
    size_t pendingSize_ = 0;
    uint64_t totalBytes_ = 0;
};

}  // namespace app
