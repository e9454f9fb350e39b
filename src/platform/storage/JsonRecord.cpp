#include "platform/storage/JsonRecord.h"

#include <cmath>
#include <limits>
#include <set>
#include <string>
#include <vector>

#include "platform/core/FloatText.h"

namespace storage {
namespace {

using nlohmann::json;

std::string Found(const json& value) {
    // A number's own digits say more than "number" when an integer was wanted.
    if (value.is_number()) return "found number " + value.dump();
    return std::string("found ") + value.type_name();
}

std::string Join(const std::vector<std::string>& parts) {
    std::string text;
    for (const auto& part : parts) {
        if (!text.empty()) text += "; ";
        text += part;
    }
    return text;
}

bool ToInt32(const json& value, int32_t& out, std::string& problem) {
    constexpr auto kMin = std::numeric_limits<int32_t>::min();
    constexpr auto kMax = std::numeric_limits<int32_t>::max();
    if (value.is_number_unsigned()) {
        const auto n = value.get<uint64_t>();
        if (n > static_cast<uint64_t>(kMax)) {
            problem = "is out of range for a 32-bit integer: " + value.dump();
            return false;
        }
        out = static_cast<int32_t>(n);
        return true;
    }
    if (value.is_number_integer()) {
        const auto n = value.get<int64_t>();
        if (n < kMin || n > kMax) {
            problem = "is out of range for a 32-bit integer: " + value.dump();
            return false;
        }
        out = static_cast<int32_t>(n);
        return true;
    }
    // Some writers print every number with a fraction; a whole one still counts as an
    // integer, as in JSON Schema.
    if (value.is_number_float()) {
        const double d = value.get<double>();
        if (std::isfinite(d) && std::trunc(d) == d) {
            if (d < kMin || d > kMax) {
                problem = "is out of range for a 32-bit integer: " + value.dump();
                return false;
            }
            out = static_cast<int32_t>(d);
            return true;
        }
    }
    problem = "should be an integer, " + Found(value);
    return false;
}

bool ToFloat(const json& value, float& out, std::string& problem) {
    if (!value.is_number()) {
        problem = "should be a number, " + Found(value);
        return false;
    }
    const double d = value.get<double>();
    // The largest float's shortest decimal (3.4028235e38) lies a little above it yet
    // rounds back to it; only from half a unit above the largest float on would a double
    // become infinity, and converting such a one is undefined behaviour.
    const double overflow = std::ldexp(2.0 - std::ldexp(1.0, -24), 127);
    if (!(std::fabs(d) < overflow)) {
        problem = "is out of range for a 32-bit float: " + value.dump();
        return false;
    }
    out = static_cast<float>(d);
    return true;
}

bool ToBool(const json& value, bool& out, std::string& problem) {
    if (!value.is_boolean()) {
        problem = "should be true or false, " + Found(value);
        return false;
    }
    out = value.get<bool>();
    return true;
}

bool ToString(const json& value, std::string& out, std::string& problem) {
    if (!value.is_string()) {
        problem = "should be a string, " + Found(value);
        return false;
    }
    out = value.get<std::string>();
    return true;
}

}  // namespace

namespace {

// Follows the parser through the text, so that a fault found inside a value (a number
// too large for a double) and a key given twice can be named by where they are.
class KeyPath {
  public:
    explicit KeyPath(std::vector<std::string>* duplicates) : duplicates_(duplicates) {}

    bool Event(json::parse_event_t event, const json& parsed) {
        switch (event) {
            case json::parse_event_t::object_start:
            case json::parse_event_t::array_start:
                NextElement();
                frames_.emplace_back().object = event == json::parse_event_t::object_start;
                break;
            case json::parse_event_t::key:
                if (!frames_.empty()) {
                    Frame& top = frames_.back();
                    top.key = parsed.get<std::string>();
                    if (!top.seen.insert(top.key).second && duplicates_)
                        duplicates_->push_back(Where());
                }
                break;
            case json::parse_event_t::value:
                NextElement();
                break;
            case json::parse_event_t::object_end:
            case json::parse_event_t::array_end:
                if (!frames_.empty()) frames_.pop_back();
                break;
        }
        return true;
    }

    // Where the parser is now, e.g. telemetry.connectTimeoutSeconds or levelsToLoad[3];
    // empty at the top level.
    std::string Where(bool insideValue = false) const {
        std::string path;
        for (size_t i = 0; i < frames_.size(); ++i) {
            const Frame& f = frames_[i];
            const bool last = i + 1 == frames_.size();
            if (f.object) {
                if (f.key.empty()) continue;
                path += (path.empty() ? "" : ".") + f.key;
            } else {
                // The element being read is one past the last finished one.
                const long index = f.index + (last && insideValue ? 1 : 0);
                if (index >= 0) path += "[" + std::to_string(index) + "]";
            }
        }
        return path;
    }

  private:
    struct Frame {
        bool object = false;
        std::string key;
        long index = -1;
        std::set<std::string, std::less<>> seen;
    };

    void NextElement() {
        if (!frames_.empty() && !frames_.back().object) ++frames_.back().index;
    }

    std::vector<Frame> frames_;
    std::vector<std::string>* duplicates_;
};

// Each level of arrays and objects costs the parser and the tree a few hundred bytes: 16 MiB
// of "[" took 2.8 GB and seven seconds before the parser gave up. No file of the game nests
// deeper than a few levels.
constexpr size_t kDeepestNesting = 100;

// Finds the bracket that opens a level deeper than kDeepestNesting (brackets inside strings
// do not count) and gives its line and column, counted as the parser counts them.
bool NestsTooDeep(const std::string& text, size_t& line, size_t& column) {
    size_t depth = 0;
    bool inString = false, escaped = false;
    line = 1;
    column = 0;
    for (const char ch : text) {
        ++column;
        if (ch == '\n') {
            ++line;
            column = 0;
        } else if (inString) {
            if (escaped)
                escaped = false;
            else if (ch == '\\')
                escaped = true;
            else if (ch == '"')
                inString = false;
        } else if (ch == '"') {
            inString = true;
        } else if (ch == '[' || ch == '{') {
            if (++depth > kDeepestNesting) return true;
        } else if ((ch == ']' || ch == '}') && depth > 0) {
            --depth;
        }
    }
    return false;
}

// The library's messages begin with a tag such as "[json.exception.parse_error.101] ".
std::string WithoutTag(const std::string& what) {
    const auto tagEnd = what.find("] ");
    return tagEnd == std::string::npos ? what : what.substr(tagEnd + 2);
}

// The parser quotes the text it read last, and a number it could not hold, whole: for a
// string never closed that is the rest of the file, and a broken 10 MB save file became a
// 10 MB log line that pushed every older log file out. A short start of it is enough to
// find the place.
std::string WithShortQuote(std::string message) {
    constexpr size_t kShown = 40;
    for (const std::string_view opening : {"; last read: '", "overflow parsing '"}) {
        const size_t start = message.find(opening);
        if (start == std::string::npos) continue;
        const size_t from = start + opening.size();
        // The quote ends the message or comes before what was expected.
        size_t end = message.rfind("'; expected ");
        if (end == std::string::npos || end < from) end = message.size() - 1;
        if (end < from || end - from <= kShown) continue;
        message = message.substr(0, from + kShown) + "...' (" + std::to_string(end - from) +
                  " bytes)" + message.substr(end + 1);
    }
    return message;
}

}  // namespace

bool ParseJson(const std::string& text, nlohmann::json& out, std::string& error,
               std::vector<std::string>* duplicateKeys, const std::atomic<bool>* stop) {
    // The parser stops at a NUL byte as if the text ended there, and would quietly take
    // what came before it for the whole file.
    if (const auto nul = text.find('\0'); nul != std::string::npos) {
        error = "a NUL byte at offset " + std::to_string(nul) + ": not a text file";
        return false;
    }
    if (size_t line = 0, column = 0; NestsTooDeep(text, line, column)) {
        error = "parse error at line " + std::to_string(line) + ", column " +
                std::to_string(column) + ": arrays and objects nested deeper than " +
                std::to_string(kDeepestNesting) + " levels";
        return false;
    }
    KeyPath path(duplicateKeys);
    struct Stopped {};
    try {
        out = json::parse(text, [&path, stop](int, json::parse_event_t event, json& parsed) {
            if (stop && stop->load(std::memory_order_relaxed)) throw Stopped{};
            return path.Event(event, parsed);
        });
        return true;
    } catch (const Stopped&) {
        error = "stopped before the end of the text";
        return false;
    } catch (const json::parse_error& e) {
        // Keeps the line and column the library gives.
        error = WithShortQuote(WithoutTag(e.what()));
        return false;
    } catch (const json::exception& e) {
        // A value the parser could read but not hold (a number beyond a double's range).
        const std::string where = path.Where(true);
        error = WithShortQuote(WithoutTag(e.what())) + (where.empty() ? "" : " at " + where);
        return false;
    }
}

JsonRecordReader::JsonRecordReader(const nlohmann::json& object, Mode mode)
    : object_(object), mode_(mode) {
    if (!object_.is_object())
        errors_.push_back("the record should be a JSON object, " + Found(object_));
}

template <class T, class Convert>
void JsonRecordReader::ReadMember(std::string_view name, T& field, Convert convert) {
    if (!object_.is_object()) return;
    const auto it = object_.find(name);
    if (it == object_.end()) return;
    T value{};
    std::string problem;
    if (!convert(*it, value, problem)) {
        errors_.push_back("member \"" + std::string(name) + "\" " + problem);
        return;
    }
    if (mode_ == Mode::Apply) field = std::move(value);
}

template <class T, class Convert>
void JsonRecordReader::ReadList(std::string_view name, std::vector<T>& field, const char* itemKind,
                                Convert convert) {
    ReadMember(name, field, [&](const json& array, std::vector<T>& out, std::string& problem) {
        if (!array.is_array()) {
            problem = std::string("should be an array of ") + itemKind + ", " + Found(array);
            return false;
        }
        out.reserve(array.size());
        for (size_t i = 0; i < array.size(); ++i) {
            T item{};
            std::string itemProblem;
            if (!convert(array[i], item, itemProblem)) {
                problem = "item " + std::to_string(i) + " " + itemProblem;
                return false;
            }
            out.push_back(std::move(item));
        }
        return true;
    });
}

void JsonRecordReader::Read(std::string_view name, float& field) {
    ReadMember(name, field, ToFloat);
}
void JsonRecordReader::Read(std::string_view name, int32_t& field) {
    ReadMember(name, field, ToInt32);
}
void JsonRecordReader::Read(std::string_view name, bool& field) {
    ReadMember(name, field, ToBool);
}
void JsonRecordReader::Read(std::string_view name, std::string& field) {
    ReadMember(name, field, ToString);
}
void JsonRecordReader::Read(std::string_view name, std::vector<int32_t>& field) {
    ReadList(name, field, "integers", ToInt32);
}
void JsonRecordReader::Read(std::string_view name, std::vector<std::string>& field) {
    ReadList(name, field, "strings", ToString);
}

std::string JsonRecordReader::ErrorText() const {
    return Join(errors_);
}

void JsonRecordWriter::Write(std::string_view name, float value) {
    if (!std::isfinite(value)) {
        errors_.push_back("member \"" + std::string(name) + "\" is not a finite number");
        return;
    }
    // The shortest decimal that reads back as this float, turned into the double nearest
    // to it, prints as that same decimal; the float widened directly would print all the
    // digits of its binary value (0.1f as 0.10000000149011612).
    Member(name) = core::FloatText::NearestDouble(value);
}

void JsonRecordWriter::Write(std::string_view name, int32_t value) {
    Member(name) = value;
}
void JsonRecordWriter::Write(std::string_view name, bool value) {
    Member(name) = value;
}
void JsonRecordWriter::Write(std::string_view name, const std::string& value) {
    Member(name) = value;
}
void JsonRecordWriter::Write(std::string_view name, const std::vector<int32_t>& value) {
    Member(name) = value;
}
void JsonRecordWriter::Write(std::string_view name, const std::vector<std::string>& value) {
    Member(name) = value;
}

std::string JsonRecordWriter::ErrorText() const {
    return Join(errors_);
}

std::string JsonRecordWriter::Text() const {
    return object_.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

}  // namespace storage
