/*
 * Checks the way from JSON text to typed fields and back. Load parses the text into an nlohmann
 * object and lets a JsonRecordReader copy members into a Record, while Save sends the fields
 * through a JsonRecordWriter. Both use the same member names, which is what lets saved text be
 * loaded again. Other tests call ParseJson or the writer directly to pin down error texts, limits
 * and number formats. Results are compared as whole records or exact text, so an unexpected change
 * in a neighbouring field also fails.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>

#include "platform/storage/JsonRecord.h"

namespace storage {
namespace {

// Shaped like the level save record: every kind of member the reader knows.
struct Record {
    // The order of the fields matters, because a test case below fills a whole Record from one
    // brace list.
    int32_t nextLevelIndex = -1;
    float coinNumber = 0;
    bool coinAdded = false;
    std::vector<int32_t> levelNumbers;
    std::vector<std::string> itemPurchased;
    std::vector<int32_t> levelsToLoad;
    std::string title;

    // Compares every field, so a newly added one is covered without touching the tests.
    bool operator==(const Record&) const = default;
};

// GoogleTest finds this by argument lookup, so it has to stay in the namespace of Record; without
// it a failure would print raw bytes. Lists appear only as sizes, so two unequal records can print
// alike.
void PrintTo(const Record& r, std::ostream* os) {
    *os << "{next " << r.nextLevelIndex << ", coins " << r.coinNumber << ", added " << r.coinAdded
        << ", items " << r.itemPurchased.size() << ", levels " << r.levelsToLoad.size()
        << ", title " << r.title << "}";
}

// What the game holds before a load: deliberately unlike the constructor values, so a
// field that is wrongly reset shows.
Record Current() {
    Record r;
    r.nextLevelIndex = 4;
    r.coinNumber = 12.5f;
    r.coinAdded = true;
    r.itemPurchased = {"fries"};
    r.levelsToLoad = {1, 2};
    r.title = "kept";
    return r;
}

// Returns false with error set when either step fails. If the text does not parse, the reader is
// never started and record stays as it was.
bool Load(const std::string& text, Record& record, std::string& error) {
    nlohmann::json object;
    return ParseJson(text, object, error) &&
           ReadJsonRecord(
               object,
               [&](JsonRecordReader& r) {
                   // The field's type selects the check: an int32_t accepts whole numbers only, a
                   // float any number within its range.
                   r.Read("nextLevelIndex", record.nextLevelIndex);
                   r.Read("coinNumber", record.coinNumber);
                   r.Read("coinAdded", record.coinAdded);
                   r.Read("levelNumbers", record.levelNumbers);
                   r.Read("itemPurchased", record.itemPurchased);
                   r.Read("levelsToLoad", record.levelsToLoad);
                   r.Read("title", record.title);
               },
               error);
}

// Leaves out title, so loading this text keeps the title the target already has.
std::string Save(const Record& record) {
    JsonRecordWriter w;
    w.Write("nextLevelIndex", record.nextLevelIndex);
    w.Write("coinNumber", record.coinNumber);
    w.Write("coinAdded", record.coinAdded);
    w.Write("levelNumbers", record.levelNumbers);
    w.Write("itemPurchased", record.itemPurchased);
    w.Write("levelsToLoad", record.levelsToLoad);
    return w.Text();
}

struct LoadCase {
    const char* name;
    std::string text;
    // Also decides the expected outcome: a nullptr gives an empty function, and the case must then
    // fail.
    std::function<void(Record&)>
        change;              // what the load does to Current(); empty when it must fail
    std::string error = "";  // a fragment of the error when it fails
};

TEST(JsonRecordReader, OverwritesMemberByMember) {
    // The numeric cases sit right at the edges. 18446744073709551615 is 2^64-1, which a cast to a
    // signed 64-bit integer would turn into -1, a valid int32, so the range check must come before
    // any such cast. 3.40282357e38 lies just beyond the point where values still round down to the
    // largest float, about 3.4028235e38, and so it must be refused.
    const LoadCase cases[] = {
        {"empty object changes nothing", "{}", [](Record&) {}},
        {"every member replaces its field",
         R"({"nextLevelIndex":2,"coinNumber":41.0,"coinAdded":false,"levelNumbers":[7],)"
         R"("itemPurchased":["drink yellow","fries"],"levelsToLoad":[1,2,3],"title":"new"})",
         [](Record& r) {
             r = {2, 41.0f, false, {7}, {"drink yellow", "fries"}, {1, 2, 3}, "new"};
         }},
        {"a missing member keeps its field", R"({"coinNumber":3})",
         [](Record& r) { r.coinNumber = 3; }},
        {"unknown members are ignored", R"({"extra":{"a":[1]},"coinAdded":false,"Coinnumber":"x"})",
         [](Record& r) { r.coinAdded = false; }},
        {"an array replaces the list whole", R"({"levelsToLoad":[3],"itemPurchased":[]})",
         [](Record& r) {
             // The stored list was {1, 2}; a reader that appended would give {1, 2, 3}.
             r.levelsToLoad = {3};
             r.itemPurchased.clear();
         }},
        {"any number is a float", R"({"coinNumber":-7.25e1})",
         [](Record& r) { r.coinNumber = -72.5f; }},
        {"a whole number with a fraction part is an integer",
         R"({"nextLevelIndex":2.0,"levelsToLoad":[1e1]})",
         [](Record& r) {
             // The parser stores 2.0 and 1e1 as floating-point values, so the reader has to accept
             // those when they have no fraction: 1e1 becomes 10.
             r.nextLevelIndex = 2;
             r.levelsToLoad = {10};
         }},
        {"int32 limits", R"({"nextLevelIndex":-2147483648,"levelsToLoad":[2147483647]})",
         [](Record& r) {
             r.nextLevelIndex = std::numeric_limits<int32_t>::min();
             r.levelsToLoad = {std::numeric_limits<int32_t>::max()};
         }},
        {"the last of repeated members wins", R"({"coinNumber":1,"coinNumber":2})",
         [](Record& r) { r.coinNumber = 2; }},

        {"fraction for an integer", R"({"nextLevelIndex":1.5})", nullptr,
         R"(member "nextLevelIndex" should be an integer, found number 1.5)"},
        {"above int32", R"({"nextLevelIndex":2147483648})", nullptr,
         R"(member "nextLevelIndex" is out of range for a 32-bit integer: 2147483648)"},
        {"below int32", R"({"nextLevelIndex":-2147483649})", nullptr,
         "out of range for a 32-bit integer"},
        {"beyond int64", R"({"nextLevelIndex":18446744073709551615})", nullptr,
         "out of range for a 32-bit integer"},
        {"whole float above int32", R"({"nextLevelIndex":3e9})", nullptr,
         "out of range for a 32-bit integer"},
        {"string for a number", R"({"coinNumber":"12"})", nullptr,
         R"(member "coinNumber" should be a number, found string)"},
        {"beyond the float range", R"({"coinNumber":1e39})", nullptr,
         R"(member "coinNumber" is out of range for a 32-bit float)"},
        {"just past rounding to the largest float", R"({"coinNumber":-3.40282357e38})", nullptr,
         "out of range for a 32-bit float"},
        {"number for a bool", R"({"coinAdded":1})", nullptr,
         R"(member "coinAdded" should be true or false, found number 1)"},
        {"null for a bool", R"({"coinAdded":null})", nullptr, "found null"},
        {"number for a string", R"({"title":5})", nullptr,
         R"(member "title" should be a string, found number 5)"},
        {"string for an array", R"({"levelsToLoad":"1,2"})", nullptr,
         R"(member "levelsToLoad" should be an array of integers, found string)"},
        {"object for an array", R"({"itemPurchased":{}})", nullptr,
         R"(member "itemPurchased" should be an array of strings, found object)"},
        {"bad item in an integer array", R"({"levelsToLoad":[1,"2"]})", nullptr,
         R"(member "levelsToLoad" item 1 should be an integer, found string)"},
        {"fraction in an integer array", R"({"levelsToLoad":[1,2.5]})", nullptr,
         "item 1 should be an integer"},
        {"bad item in a string array", R"({"itemPurchased":["fries",1]})", nullptr,
         R"(member "itemPurchased" item 1 should be a string, found number 1)"},
        // A bad member stops the whole load, including the good members around it.
        {"good members are not applied beside a bad one",
         R"({"coinNumber":99,"coinAdded":"yes","levelsToLoad":[9]})", nullptr,
         R"(member "coinAdded")"},
        {"every bad member is listed", R"({"coinNumber":"x","coinAdded":0})", nullptr,
         R"(member "coinNumber" should be a number, found string; member "coinAdded" should be true or false)"},
        {"not an object", "[1,2]", nullptr, "the record should be a JSON object, found array"},
        {"not JSON", R"({"coinNumber": x})", nullptr, "line 1, column"},
    };
    for (const LoadCase& c : cases) {
        SCOPED_TRACE(c.name);
        Record record = Current();
        // Starts from the same state as record. For a failing case it stays unchanged, so the
        // comparison below proves that nothing was written, not even the good members.
        Record expected = Current();
        if (c.change) c.change(expected);
        std::string error;
        const bool ok = Load(c.text, record, error);
        // Success is expected exactly when the case has a change function.
        EXPECT_EQ(ok, c.change != nullptr) << error;
        EXPECT_EQ(record, expected);
        if (!c.change) {
            EXPECT_NE(error.find(c.error), std::string::npos) << error;
        }
    }
}

TEST(JsonRecordReader, CheckOnlyWritesNothing) {
    // Both members are valid and differ from Current(), so a stray write would show in the
    // comparison.
    const auto object = nlohmann::json::parse(R"({"coinNumber":1,"levelsToLoad":[5]})");
    Record record = Current();
    JsonRecordReader check(object, JsonRecordReader::Mode::CheckOnly);
    check.Read("coinNumber", record.coinNumber);
    check.Read("levelsToLoad", record.levelsToLoad);
    EXPECT_TRUE(check.Ok());
    EXPECT_EQ(record, Current());
}

// The column is where the parser gave up, not where the bad token starts. In "{} trailing" it
// takes the t for the start of "true", accepts the r and stops at the a, which is column 6.
// Columns restart after a newline and count from 1.
TEST(JsonRecordParse, ErrorGivesThePosition) {
    const struct {
        std::string text, where;
    } cases[] = {
        {R"({"a": x})", "line 1, column 7"},
        {"{\"a\":1,\n\"b\": }", "line 2, column 6"},
        {"", "line 1, column 1"},
        {"{} trailing", "line 1, column 6"},
        {R"({"coinNumber":35.0,"coinAdded":tru})", "line 1, column"},
    };
    for (const auto& c : cases) {
        nlohmann::json out;
        std::string error;
        EXPECT_FALSE(ParseJson(c.text, out, error)) << c.text;
        EXPECT_NE(error.find(c.where), std::string::npos) << c.text << " -> " << error;
        // The library's own prefix, with its exception name and number, must be removed from the
        // message.
        EXPECT_EQ(error.find("[json.exception"), std::string::npos) << error;
    }
}

// The parser quotes the offending token in its message, so without a cut a broken file of 10 MB
// would give an error of that size. The quote keeps 40 bytes, here the opening quote mark plus 39
// x's, and then states the full length of 10000001.
TEST(JsonRecordParse, AHugeTokenIsQuotedCutShort) {
    const struct {
        std::string text, shown;
    } cases[] = {
        // A string never closed: the parser's token is the rest of the file.
        {R"({"coinNumber": ")" + std::string(10'000'000, 'x'),
         "last read: '\"" + std::string(39, 'x') + "...' (10000001 bytes)"},
        // A number beyond a double, named by its key.
        {"{\"a\": " + std::string(5000, '7') + "}",
         "number overflow parsing '" + std::string(40, '7') + "...' (5000 bytes) at a"},
    };
    for (const auto& c : cases) {
        nlohmann::json out;
        std::string error;
        EXPECT_FALSE(ParseJson(c.text, out, error));
        EXPECT_NE(error.find(c.shown), std::string::npos) << error.substr(0, 300);
        // Holds because the messages do not grow with the input.
        EXPECT_LT(error.size(), 300u);
    }
    // A short token is quoted whole.
    nlohmann::json out;
    std::string error;
    // The quoted part has 9 bytes, below the cut of 40, so it carries no dots and no length.
    EXPECT_FALSE(ParseJson(R"({"a": tru})", out, error));
    EXPECT_NE(error.find("last read: '\"a\": tru}'"), std::string::npos) << error;
}

// The place is given as a path: keys are joined by dots and array items get their index from 0 in
// brackets. In the fourth case the number is item 1 of c, which belongs to item 1 of a, hence
// a[1].c[1]. A bare number at the top has no path, so only the reason is checked.
TEST(JsonRecordParse, AValueTooLargeIsNamedByItsKey) {
    const struct {
        std::string text, where;
    } cases[] = {
        {R"({"a": 1e999})", "at a"},
        {R"({"telemetry": {"rootUrl": "x", "connectTimeoutSeconds": -1e400}})",
         "at telemetry.connectTimeoutSeconds"},
        {R"({"levelsToLoad": [1, 2, 1e999]})", "at levelsToLoad[2]"},
        {R"({"a": [{"b": 1}, {"c": [0, 1e999]}]})", "at a[1].c[1]"},
        {"1e999", "number overflow"},
    };
    for (const auto& c : cases) {
        nlohmann::json out;
        std::string error;
        EXPECT_FALSE(ParseJson(c.text, out, error)) << c.text;
        EXPECT_NE(error.find(c.where), std::string::npos) << c.text << " -> " << error;
        EXPECT_EQ(error.find("[json.exception"), std::string::npos) << error;
    }
}

TEST(JsonRecordParse, TextWithANulByteIsRefusedNotCutShort) {
    // Before the check the parser read up to the NUL and took that for the whole file.
    const std::string text = std::string(R"({"coinNumber":35.0})") + '\0' + "junk";
    // The object takes 19 bytes, offsets 0 to 18, so the NUL is at offset 19. Everything before it
    // is valid JSON, which is why stopping there would look like success.
    nlohmann::json out;
    std::string error;
    EXPECT_FALSE(ParseJson(text, out, error));
    EXPECT_NE(error.find("NUL byte at offset 19"), std::string::npos) << error;
}

TEST(JsonRecordParse, NestingDeeperThanAHundredLevelsIsRefusedWithItsPosition) {
    // Gives depth opening brackets followed by as many closing ones, so nested(100) is valid JSON
    // exactly at the limit.
    const auto nested = [](size_t depth) {
        return std::string(depth, '[') + std::string(depth, ']');
    };
    nlohmann::json out;
    std::string error;
    EXPECT_TRUE(ParseJson(nested(100), out, error)) << error;
    // Counting brackets has to follow strings and their escapes. If the escaped quote were taken
    // for the end of the string, the state would be wrong for all that follows.
    EXPECT_TRUE(ParseJson(R"({"a": ")" + std::string(500, '[') + R"(\"{"})", out, error))
        << "brackets inside a string, also after an escaped quote, are text: " << error;

    const struct {
        std::string text, where;
    } cases[] = {
        {nested(101), "line 1, column 101"},
        {"{\"a\": [1,\n  " + std::string(200, '{'), "line 2, column 101"},
        // Used to take 2.8 GB before the parser found the end of the text.
        {std::string(16u << 20, '['), "line 1, column 101"},
    };
    for (const auto& c : cases) {
        EXPECT_FALSE(ParseJson(c.text, out, error));
        EXPECT_NE(error.find(c.where + ": arrays and objects nested deeper than 100 levels"),
                  std::string::npos)
            << error;
    }
}

TEST(JsonRecordParse, KeysGivenTwiceAreListedAndTheLastWins) {
    nlohmann::json out;
    std::string error;
    std::vector<std::string> twice;
    ASSERT_TRUE(ParseJson(R"({"a": 1, "b": {"c": 1, "c": 2}, "a": 3, "d": [{"e": 0, "e": 1}]})",
                          out, error, &twice))
        << error;
    // The paths come in the order in which the second occurrences appear in the text, so b.c
    // precedes a although a was first seen earlier.
    EXPECT_EQ(twice, (std::vector<std::string>{"b.c", "a", "d[0].e"}));
    EXPECT_EQ(out["a"], 3);
    EXPECT_EQ(out["b"]["c"], 2);
    // The same key in two different objects is no repeat.
    twice.clear();
    ASSERT_TRUE(ParseJson(R"({"x": {"k": 1}, "y": {"k": 1}, "k": 0})", out, error, &twice));
    EXPECT_TRUE(twice.empty());
}

TEST(JsonRecordWriter, WritesCompactMembersInOrder) {
    // The members not set here show how defaults are written: -1 as a plain number and empty lists
    // as [], not left out.
    Record fresh;
    fresh.coinNumber = 35.0f;
    fresh.coinAdded = true;
    fresh.levelsToLoad = {1};
    EXPECT_EQ(
        Save(fresh),
        R"({"nextLevelIndex":-1,"coinNumber":35.0,"coinAdded":true,"levelNumbers":[],"itemPurchased":[],)"
        R"("levelsToLoad":[1]})");

    Record later = fresh;
    later.nextLevelIndex = 2;
    later.coinNumber = 41.0f;
    later.itemPurchased = {"drink yellow", "fries"};
    later.levelsToLoad = {1, 2, 3};
    EXPECT_EQ(Save(later),
              R"({"nextLevelIndex":2,"coinNumber":41.0,"coinAdded":true,"levelNumbers":[],)"
              R"("itemPurchased":["drink yellow","fries"],"levelsToLoad":[1,2,3]})");

    JsonRecordWriter w;  // order of writing, not of names
    w.Write("zeta", 1);
    // nlohmann's default object would sort these two names, so the writer has to keep the order
    // itself. Quotes and backslashes are escaped, while the two UTF-8 bytes of the accented letter
    // pass unchanged.
    w.Write("alpha", "text with \"quotes\" and \\ and caf\xc3\xa9");
    EXPECT_EQ(w.Text(),
              "{\"zeta\":1,\"alpha\":\"text with \\\"quotes\\\" and \\\\ and caf\xc3\xa9\"}");
}

// The digits must be chosen for a float. Widened to a double first, 0.1f would be written as
// 0.10000000149011612. Whole values keep ".0", so they still read as floating-point numbers.
TEST(JsonRecordWriter, FloatsUseTheirShortestDecimal) {
    const struct {
        float value;
        const char* text;
    } cases[] = {
        {35.0f, "35.0"},  {52.5f, "52.5"},       {7.5f, "7.5"},
        {0.1f, "0.1"},    {41.0f, "41.0"},       {0.0f, "0.0"},
        {-0.5f, "-0.5"},  {1234.56f, "1234.56"}, {16777216.0f, "16777216.0"},
        {1e20f, "1e+20"},
    };
    for (const auto& c : cases) {
        JsonRecordWriter w;
        w.Write("coinNumber", c.value);
        EXPECT_EQ(w.Text(), std::string(R"({"coinNumber":)") + c.text + "}") << c.value;
    }
}

TEST(JsonRecordWriter, FloatsReadBackBitForBit) {
    // The values include both ends of the normal range and the smallest subnormal. The largest
    // float has the short form 3.4028235e38, slightly above its exact value, so the reader has to
    // allow for rounding in its range check.
    const float values[] = {0.1f,
                            1.0f / 3.0f,
                            2.0f / 3.0f,
                            123456.789f,
                            -9.87654e-5f,
                            std::numeric_limits<float>::max(),
                            std::numeric_limits<float>::min(),
                            std::numeric_limits<float>::denorm_min(),
                            std::nextafter(1.0f, 2.0f)};
    for (float value : values) {
        Record record;
        record.coinNumber = value;
        Record back;
        std::string error;
        ASSERT_TRUE(Load(Save(record), back, error)) << error;
        // Compares bytes because == would also accept a zero of the other sign.
        EXPECT_EQ(std::memcmp(&back.coinNumber, &value, sizeof value), 0)
            << value << " came back as " << back.coinNumber;
    }
}

// JSON has no form for NaN or infinity. The writer drops such members, collects one error for each
// and goes on with the rest.
TEST(JsonRecordWriter, NonFiniteFloatIsReportedNotWritten) {
    JsonRecordWriter w;
    w.Write("coinNumber", std::numeric_limits<float>::quiet_NaN());
    w.Write("other", std::numeric_limits<float>::infinity());
    w.Write("coinAdded", true);
    EXPECT_FALSE(w.Ok());
    EXPECT_NE(w.ErrorText().find(R"(member "coinNumber" is not a finite number)"),
              std::string::npos);
    EXPECT_NE(w.ErrorText().find(R"(member "other")"), std::string::npos);
    // The text is still valid JSON with members absent, so callers must ask Ok() before they store
    // it.
    EXPECT_EQ(w.Text(), R"({"coinAdded":true})");
}

// By default nlohmann throws when it has to write a string that is not valid UTF-8, and the byte
// 0xff never occurs in UTF-8.
TEST(JsonRecordWriter, BrokenUtf8DoesNotThrow) {
    JsonRecordWriter w;
    w.Write("name", std::string("bad \xff byte"));
    std::string text;
    EXPECT_NO_THROW(text = w.Text());
    // The bad byte is replaced by U+FFFD, which is ef bf bd in UTF-8, and the text around it is
    // kept.
    EXPECT_EQ(text, "{\"name\":\"bad \xef\xbf\xbd byte\"}");
}

}  // namespace
}  // namespace storage
