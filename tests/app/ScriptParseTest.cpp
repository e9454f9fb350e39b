// Reading automation scripts: what each line becomes, and that a bad line is refused
// with the file, the line number and what is wrong.

#include <gtest/gtest.h>

#include <string>

#include "AppTestSupport.h"
#include "ScriptRunner.h"

namespace {

using app::CommandKind;
using app::Script;
using app::ScriptRunner;

TEST(ScriptParse, ReadsEveryCommand) {
    const std::string text =
        "# a comment line\n"
        "\n"
        "wait 1.5\n"
        "tap LevelNextStart   # after the comment mark nothing counts\n"
        "tap Card/Level0\n"
        "tap drink yellow\r\n"
        "drag Scroll View -300 12.5 0.5\n"
        "autoplay\n"
        "autoplay 3\n"
        "mistake\n"
        "screenshot shots/level one.png\n"
        "dump\n"
        "message MobileAdsManager PrepareRewardForALTReawardedAd  25 coins  \n"
        "message MobileAdsManager InitializeAds\n"
        "quit\n";
    Script s;
    std::string error;
    ASSERT_TRUE(ScriptRunner::Parse(text, "play.txt", s, error)) << error;
    // An ASSERT, not an EXPECT: the checks below index c up to 12 and would read past its end if a
    // line had been dropped.
    ASSERT_EQ(s.commands.size(), 13u);
    const auto& c = s.commands;
    EXPECT_EQ(c[0].kind, CommandKind::Wait);
    EXPECT_DOUBLE_EQ(c[0].seconds, 1.5);
    // Lines are numbered from 1 and skipped lines count too, so that the number matches what an
    // editor shows.
    EXPECT_EQ(c[0].line, 3);
    EXPECT_EQ(c[1].kind, CommandKind::Tap);
    // Both the comment after the mark and the three blanks before it are gone from the name.
    EXPECT_EQ(c[1].argument, "LevelNextStart");
    EXPECT_EQ(c[2].argument, "Card/Level0");
    EXPECT_EQ(c[3].argument, "drink yellow");  // names keep their spaces, lose the line end
    EXPECT_EQ(c[4].kind, CommandKind::Drag);
    // A drag's name may hold spaces because the last three words are taken as the numbers: "Scroll
    // View -300 12.5 0.5" splits into the name and DX, DY and seconds.
    EXPECT_EQ(c[4].argument, "Scroll View");
    EXPECT_FLOAT_EQ(c[4].dx, -300);
    EXPECT_FLOAT_EQ(c[4].dy, 12.5f);
    EXPECT_DOUBLE_EQ(c[4].seconds, 0.5);
    EXPECT_EQ(c[5].kind, CommandKind::Autoplay);
    // Zero stands for no number given. It cannot be confused with a count from the script, as
    // "autoplay 0" is refused in the table of bad lines below.
    EXPECT_EQ(c[5].count, 0);
    EXPECT_EQ(c[6].count, 3);
    EXPECT_EQ(c[7].kind, CommandKind::Mistake);
    EXPECT_EQ(c[8].kind, CommandKind::Screenshot);
    EXPECT_EQ(c[8].argument, "shots/level one.png");
    EXPECT_EQ(c[9].kind, CommandKind::Dump);
    EXPECT_EQ(c[10].kind, CommandKind::Message);
    EXPECT_EQ(c[10].argument, "MobileAdsManager");
    EXPECT_EQ(c[10].method, "PrepareRewardForALTReawardedAd");
    // The source has two blanks before "25" and two after "coins"; both pairs are dropped.
    EXPECT_EQ(c[10].text, "25 coins");  // the rest of the line, inner spaces kept
    // A message without text is accepted and carries an empty string; leaving out the method is an
    // error.
    EXPECT_EQ(c[11].text, "");
    EXPECT_EQ(c[12].kind, CommandKind::Quit);
    EXPECT_EQ(c[12].line, 15);
}

// One refused line. The name becomes part of the test's name, so it must be unique and made of
// letters, digits and underscores; says is a piece of the expected error, not the whole of it.
struct BadLine {
    const char* name;
    const char* line;
    const char* says;
};

class ScriptParseErrors : public ::testing::TestWithParam<BadLine> {};

TEST_P(ScriptParseErrors, NameTheFileTheLineAndTheProblem) {
    const BadLine& c = GetParam();
    // The bad line comes third, after a comment and a good command.
    const std::string text = std::string("# warm up\nwait 1\n") + c.line + "\nquit\n";
    Script s;
    std::string error;
    EXPECT_FALSE(ScriptRunner::Parse(text, "bad.txt", s, error));
    EXPECT_NE(error.find("bad.txt:3:"), std::string::npos) << error;
    EXPECT_NE(error.find(c.says), std::string::npos) << error;
}

// Several rows sit on the edge between two checks. "2s" and "1.5" begin with a good whole number,
// so the entire word has to be consumed for it to count. 1e308 is a valid double and is stopped
// only by the limit of 3600 seconds, while -1e300 fits a double but not a float. The lambda at the
// end names each test after its row, so a failure shows the row's name instead of an index.
INSTANTIATE_TEST_SUITE_P(
    Cases, ScriptParseErrors,
    ::testing::Values(
        BadLine{"UnknownCommand", "jump 3", "unknown command \"jump\""},
        BadLine{"CommandsAreLowerCase", "WAIT 1", "unknown command \"WAIT\""},
        BadLine{"WaitWithoutSeconds", "wait", "wait needs one number"},
        BadLine{"WaitWithText", "wait soon", "bad number of seconds \"soon\""},
        BadLine{"WaitNegative", "wait -1", "bad number of seconds \"-1\""},
        BadLine{"WaitWithUnits", "wait 2s", "bad number of seconds \"2s\""},
        // Would keep a headless run going for ever.
        BadLine{"WaitForAges", "wait 1e308", "at most 3600 seconds at a time, not \"1e308\""},
        BadLine{"DragForAges", "drag Scroll 10 0 1e9", "at most 3600 seconds"},
        BadLine{"TapWithoutName", "tap", "tap needs a node name"},
        BadLine{"DragTooShort", "drag Scroll 10 0", "drag needs a node name and three numbers"},
        BadLine{"DragBadNumber", "drag Scroll ten 0 1", "bad number DX \"ten\""},
        BadLine{"DragBeyondAFloat", "drag Scroll 0 -1e300 1", "bad number DY \"-1e300\""},
        BadLine{"AutoplayFraction", "autoplay 1.5", "bad number of taps \"1.5\""},
        BadLine{"AutoplayZero", "autoplay 0", "bad number of taps \"0\""},
        BadLine{"AutoplayForAges", "autoplay 99999999", "bad number of taps \"99999999\""},
        BadLine{"AutoplayTwoNumbers", "autoplay 1 2", "at most one number"},
        BadLine{"MistakeWithArgument", "mistake now", "mistake takes no arguments"},
        BadLine{"ScreenshotWithoutFile", "screenshot", "screenshot needs a file name"},
        BadLine{"DumpWithArgument", "dump all", "dump takes no arguments"},
        BadLine{"MessageWithoutMethod", "message MobileAdsManager",
                "message needs a node and a method"}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

// The bytes EF BB BF are the byte-order mark of UTF-8. Left in place, they would become part of
// the first word, and "wait" would be an unknown command.
TEST(ScriptParse, AByteOrderMarkBeforeTheFirstCommandIsSkipped) {
    Script s;
    std::string error;
    // A hex escape takes in every hex digit that follows it. "wait" and "quit" can stand right
    // after \xBF because w and q are not hex digits; a command such as "drag" would need the
    // literal split in two.
    ASSERT_TRUE(ScriptRunner::Parse("\xEF\xBB\xBFwait 1\nquit\n", "bom.txt", s, error)) << error;
    ASSERT_EQ(s.commands.size(), 2u);
    EXPECT_EQ(s.commands[0].kind, CommandKind::Wait);
    // Only at the very start: elsewhere it is part of a word.
    EXPECT_FALSE(ScriptRunner::Parse("wait 1\n\xEF\xBB\xBFquit\n", "bom.txt", s, error));
}

TEST(ScriptParse, VerticalTabsAndFormFeedsAreBlanksLikeSpaces) {
    // A line of nothing else once read past the end of its list of words.
    Script s;
    std::string error;
    ASSERT_TRUE(
        ScriptRunner::Parse("\v\n\f\v\r\nwait\v1\ntap\fCard/Level0\v\n"
                            "drag\vScroll View\v10\f0\v1\n"
                            "message MobileAdsManager\vSay\fhello there\v\n",
                            "blanks.txt", s, error))
        << error;
    ASSERT_EQ(s.commands.size(), 4u);
    EXPECT_EQ(s.commands[0].line, 3);
    EXPECT_DOUBLE_EQ(s.commands[0].seconds, 1);
    EXPECT_EQ(s.commands[1].argument, "Card/Level0");
    // The \v marks end the name and separate the numbers, while the plain space inside the name
    // stays.
    EXPECT_EQ(s.commands[2].argument, "Scroll View");
    EXPECT_EQ(s.commands[3].method, "Say");
    // The \f before the text and the \v after it are dropped, but the space between the two words
    // is kept.
    EXPECT_EQ(s.commands[3].text, "hello there");
}

// The word is ten million characters long. The error may quote only its beginning, followed by the
// full length, so that someone who passes the wrong file still gets a readable message.
TEST(ScriptParse, AHugeWordIsQuotedCutShortInTheError) {
    const std::string word(10'000'000, 'x');
    Script s;
    std::string error;
    EXPECT_FALSE(ScriptRunner::Parse(word + "\n", "long.txt", s, error));
    EXPECT_NE(error.find("long.txt:1: unknown command \"xxxx"), std::string::npos);
    // If this fails, the error may be megabytes long, so only its first 200 characters are
    // printed.
    EXPECT_NE(error.find("(10000000 characters)"), std::string::npos) << error.substr(0, 200);
    // The limit covers the whole message, with the file name, the quoted piece and the count.
    EXPECT_LT(error.size(), 300u);
}

TEST(ScriptParse, ControlBytesAreShownEscapedInTheError) {
    Script s;
    std::string error;
    // The length is given because the text holds a NUL, at which a plain C string would end: 7
    // bytes for "wait 1" and its newline, 3 control bytes, 3 for "ELF", the NUL, 4 for "junk" and
    // a newline make 19. The literal is split before "ELF" because E is a hex digit and would be
    // read as part of \x7f.
    EXPECT_FALSE(ScriptRunner::Parse(std::string("wait 1\n\x01\x02\x7f"
                                                 "ELF\x00junk\n",
                                                 19),
                                     "junk.txt", s, error));
    // The doubled backslashes stand for visible ones: the error must show the four characters \x01
    // in place of the byte itself, and must go on past the NUL to "junk".
    EXPECT_NE(error.find("junk.txt:2: unknown command \"\\x01\\x02\\x7f"
                         "ELF\\x00junk\""),
              std::string::npos)
        << error;
}

TEST(ScriptParse, AnEmptyScriptOrOneOfCommentsHasNoCommands) {
    // The last text also has a line of spaces and a tab between its comments, and ends without a
    // newline.
    for (const char* text : {"", "\n\n", "# only a comment\n   \t\n# and another"}) {
        Script s;
        // A leftover command is put in first, so the test passes only if Parse replaces what the
        // script held before.
        s.commands.resize(1);
        std::string error;
        // Having no commands is a success, not an error.
        EXPECT_TRUE(ScriptRunner::Parse(text, "none.txt", s, error)) << error;
        EXPECT_TRUE(s.commands.empty()) << text;
    }
}

TEST(ScriptParse, AScriptLargerThanAScriptCanBeIsNamed) {
    app_test::TempDir dir;
    // One byte over the limit: 1 << 20 is 1048576. The content is a single long comment, which
    // would parse to an empty script, so only the size can make Load fail.
    const std::string file = dir.Write("huge.txt", std::string((1u << 20) + 1, '#'));
    Script s;
    std::string error;
    EXPECT_FALSE(ScriptRunner::Load(file, s, error));
    EXPECT_NE(error.find(file + ": larger than 1048576 bytes"), std::string::npos) << error;
}

TEST(ScriptParse, AnUnreadableScriptIsNamed) {
    app_test::TempDir dir;
    Script s;
    std::string error;
    // Nothing was written under this name. The error must give the full path, not just the file's
    // own name, to show where the script was looked for.
    EXPECT_FALSE(ScriptRunner::Load(dir.File("none.txt"), s, error));
    EXPECT_NE(error.find(dir.File("none.txt")), std::string::npos) << error;
}

}  // namespace
