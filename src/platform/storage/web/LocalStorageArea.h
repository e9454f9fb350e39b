#pragma once
// The browser's localStorage as a KeyValueArea: setItem replaces a value whole or, when
// the origin's storage is full or turned off, throws and leaves the old value as it was.
// Values are the page origin's, kept across reloads and browser restarts until the
// player clears the site's data.

#include "platform/storage/KeyValueArea.h"

namespace storage {

class LocalStorageArea final : public KeyValueArea {
  public:
    bool Read(const std::string& key, std::optional<std::string>& value,
              std::string& error) override;
    bool Write(const std::string& key, const std::string& value, std::string& error) override;
    std::string Describe() const override { return "the browser's localStorage"; }
};

}  // namespace storage
