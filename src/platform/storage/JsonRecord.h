#pragma once
// Records kept as one flat JSON object, such as the level save file.
//
// Reading overwrites a record member by member: a member present in the text replaces
// its field (an array replaces the whole list), a missing member leaves the field as it
// is, an unknown member is ignored. A member of the wrong type is an error, and
// ReadJsonRecord finds every such error before it changes a single field, so a broken
// file never leaves a record half loaded.
//
// Writing gives compact text (no spaces, no line breaks) with the members in the order
// they are written.
//
//     std::string error;
//     nlohmann::json object;
//     bool ok = ParseJson(text, object, error) &&
//               ReadJsonRecord(object, [&](JsonRecordReader& r) {
//                   r.Read("coinNumber", record.coinNumber);
//                   r.Read("levelsToLoad", record.levelsToLoad);
//               }, error);

#include <atomic>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

namespace storage {

// Parses any JSON text; on failure the error gives the line and column, or the key of a
// value out of range, and quotes at most 40 bytes of the text. Text with a NUL byte is
// refused, and so are arrays and objects nested more than 100 levels deep. Keys given twice
// in one object (the last one wins) are listed in `duplicateKeys` when it is given. A parse
// on another thread stops soon after `stop` is set (the error then says so): a game that
// quits does not wait for it.
bool ParseJson(const std::string& text, nlohmann::json& out, std::string& error,
               std::vector<std::string>* duplicateKeys = nullptr,
               const std::atomic<bool>* stop = nullptr);

class JsonRecordReader {
  public:
    // CheckOnly looks at every member a Read names but writes no field.
    enum class Mode { Apply, CheckOnly };

    // The reader keeps a reference: object must outlive it. Anything but a JSON object
    // is an error, and then every Read leaves its field alone.
    explicit JsonRecordReader(const nlohmann::json& object, Mode mode = Mode::Apply);

    // Any JSON number; one beyond the float range is an error.
    void Read(std::string_view name, float& field);
    // A whole number in the int32 range; 2.0 counts as whole, 1.5 does not.
    void Read(std::string_view name, int32_t& field);
    void Read(std::string_view name, bool& field);
    void Read(std::string_view name, std::string& field);
    // The array replaces the list whole, and only when every item has the right type.
    void Read(std::string_view name, std::vector<int32_t>& field);
    void Read(std::string_view name, std::vector<std::string>& field);

    bool Ok() const { return errors_.empty(); }
    // One entry per bad member, e.g. member "coinNumber" should be a number, found string.
    const std::vector<std::string>& Errors() const { return errors_; }
    // The errors joined with "; ".
    std::string ErrorText() const;

  private:
    template <class T, class Convert>
    void ReadMember(std::string_view name, T& field, Convert convert);
    template <class T, class Convert>
    void ReadList(std::string_view name, std::vector<T>& field, const char* itemKind,
                  Convert convert);

    const nlohmann::json& object_;
    Mode mode_;
    std::vector<std::string> errors_;
};

// Runs readMembers once in CheckOnly mode and, only when every member it reads has the
// right type, once more for real: the record is either updated or left untouched. On
// failure error lists every bad member.
template <class ReadMembers>
bool ReadJsonRecord(const nlohmann::json& object, ReadMembers&& readMembers, std::string& error) {
    JsonRecordReader check(object, JsonRecordReader::Mode::CheckOnly);
    readMembers(check);
    if (!check.Ok()) {
        error = check.ErrorText();
        return false;
    }
    JsonRecordReader apply(object);
    readMembers(apply);
    return true;
}

class JsonRecordWriter {
  public:
    // A float is written in its shortest exact decimal form (52.5f as 52.5, 35.0f as
    // 35.0), never as the longer digits of the double it widens to. A non-finite value
    // has no JSON form: it is left out and reported by Ok().
    void Write(std::string_view name, float value);
    void Write(std::string_view name, int32_t value);
    void Write(std::string_view name, bool value);
    void Write(std::string_view name, const std::string& value);
    // Without it a string literal would pick the bool overload.
    void Write(std::string_view name, const char* value) { Write(name, std::string(value)); }
    void Write(std::string_view name, const std::vector<int32_t>& value);
    void Write(std::string_view name, const std::vector<std::string>& value);

    bool Ok() const { return errors_.empty(); }
    std::string ErrorText() const;

    // Compact text. Bytes that are not UTF-8 are replaced by U+FFFD rather than failing.
    std::string Text() const;

  private:
    nlohmann::ordered_json& Member(std::string_view name) { return object_[std::string(name)]; }

    nlohmann::ordered_json object_ = nlohmann::ordered_json::object();
    std::vector<std::string> errors_;
};

}  // namespace storage
