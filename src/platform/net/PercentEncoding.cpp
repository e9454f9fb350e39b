/*
 * Escapes a value for a URL in one pass, byte by byte.
 */
#include "platform/net/PercentEncoding.h"

namespace net {

std::string PercentEncoding::Encode(std::string_view value) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(value.size());
    for (const char c : value) {
        // Through unsigned char, a byte from 0x80 up cannot turn into a negative index into kHex.
        // A space, 0x20, takes kHex[2] and kHex[0] and becomes "%20".
        const auto byte = static_cast<unsigned char>(c);
        const bool unreserved = (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') ||
                                (byte >= '0' && byte <= '9') || c == '-' || c == '.' || c == '_' ||
                                c == '~';
        if (unreserved) {
            out += c;
        } else {
            out += '%';
            out += kHex[byte >> 4];
            out += kHex[byte & 0x0F];
        }
    }
    return out;
}

}  // namespace net
