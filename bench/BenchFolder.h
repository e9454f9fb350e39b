#pragma once
// A temporary folder of a benchmark's own, removed with everything in it at the end.

#include <stdlib.h>

#include <filesystem>
#include <string>
#include <system_error>

namespace bench {

class BenchFolder {
  public:
    // Under /tmp, named after what it is for; Path() is empty when it cannot be made.
    explicit BenchFolder(const std::string& purpose = "bench") {
        std::string pattern = "/tmp/orderup-" + purpose + "-XXXXXX";
        if (::mkdtemp(pattern.data())) path_ = pattern;
    }
    ~BenchFolder() {
        std::error_code ec;
        if (!path_.empty()) std::filesystem::remove_all(path_, ec);
    }
    BenchFolder(const BenchFolder&) = delete;
    BenchFolder& operator=(const BenchFolder&) = delete;
    const std::string& Path() const { return path_; }

  private:
    std::string path_;
};

}  // namespace bench
