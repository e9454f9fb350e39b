#pragma once
// The one way a value goes into a URL: every byte but RFC 3986's unreserved characters
// (letters, digits, "-", ".", "_", "~") becomes %XX with upper-case hex digits, the bytes
// of UTF-8 text one by one. Whatever a value holds, it stays one value: it can end
// neither its path segment nor its query field, and the URL stays one that every client
// takes ("ab c" is "ab%20c").

#include <string>
#include <string_view>

namespace net {

class PercentEncoding {
  public:
    static std::string Encode(std::string_view value);
};

}  // namespace net
