#include "platform/storage/JsonRecord.h"

#include <cmath>
#include <limits>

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

bool ParseJson(const std::string& text, nlohmann::json& out, std::string& error) {
    try {
        out = json::parse(text);
        return true;
    } catch (const json::parse_error& e) {
        // Drop the library's "[json.exception.parse_error.101] " tag; keep line and column.
        std::string what = e.what();
        const auto tagEnd = what.find("] ");
        error = tagEnd == std::string::npos ? what : what.substr(tagEnd + 2);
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
