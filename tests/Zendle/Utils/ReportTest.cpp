/*
 * Tests for the reporting helpers. It covers lines logged by er, logErr and pushEr as seen through
 * LogCapture, the place text that formatLogLine and functionText build from a file path, a line
 * and a compiler signature, the assertion and main-thread checks, the error codes and domain
 * names, and the time helpers. Each probe function below stores its own __LINE__ just before
 * reporting, so the expected lines can be written out exactly. ReportTest runs on a manual clock,
 * so captured lines carry the fixed time kTime unless a test moves the clock. A LogCapture must
 * exist before the reports it is meant to see.
 */
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "Zendle/Ext/Date+.h"
#include "Zendle/Utils/Ext.h"
#include "Zendle/Utils/Report.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/foundation/Date.h"
#include "tests/support/TestSupport.h"

namespace zendle::report_probe {

// Reporting places with known lines.
int saveLine = 0;
// The line number is stored on the same source line as the er call, so the expected text can
// include it. Moving er to another line would make FinalTextOfAReportFromAKnownPlace fail.
void save() { saveLine = __LINE__; er("x"); }

int substringLine = 0;
void substring(int from, int length) {
    // The report comes from inside a lambda, yet the expected place is substring(_:_:), so the
    // lambda part of the signature is stripped away.
    auto inner = [&] { substringLine = __LINE__; er("from:" + std::to_string(from) + " length:" + std::to_string(length)); };
    inner();
}

int errLine = 0;
// One place serves both the empty-error case and the present-error case, so the two lines differ
// only after "er: ".
void failWith(const std::optional<fnd::Error>& error) { errLine = __LINE__; er(error); }

}  // namespace zendle::report_probe

namespace zendle {
namespace {

using zendle_test::LogCapture;

// Inherits the manual clock from ManualClockTest. The plain TEST cases below run without it.
class ReportTest : public zendle_test::ManualClockTest {};

// The manual clock starts at 09:15:02 UTC.
const std::string kTime = "09:15:02";

TEST_F(ReportTest, FinalTextOfAReportFromAKnownPlace) {
    LogCapture capture;
    report_probe::save();
    report_probe::substring(3, 4);
    // Both reports must be captured, in call order.
    ASSERT_EQ(capture.lines().size(), 2u);
    EXPECT_EQ(capture.lines()[0],
              "er: ERR: " + kTime + " ReportTest:" + std::to_string(report_probe::saveLine) + ": save(): er: x");
    // A lambda reports with its enclosing function, one "_:" per parameter.
    EXPECT_EQ(capture.lines()[1], "er: ERR: " + kTime + " ReportTest:" + std::to_string(report_probe::substringLine) +
                                      ": substring(_:_:): er: from:3 length:4");
}

TEST_F(ReportTest, EmptyReportsAndTheirPlaces) {
    LogCapture capture;
    // Neither an empty message nor a call with no argument is dropped; each still produces a line.
    er("");
    er();
    auto lines = capture.lines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_TRUE(lines[0].starts_with("er: ERR: " + kTime + " ReportTest:")) << lines[0];
    // A TEST_F body runs as TestBody(), which has no parameters, so no "_:" appears.
    EXPECT_TRUE(lines[0].ends_with(": TestBody(): er: ")) << lines[0];
    // er() names its own place in the reporting code.
    EXPECT_TRUE(lines[1].starts_with("er: ERR: " + kTime + " Report:")) << lines[1];
    EXPECT_TRUE(lines[1].ends_with(": er(): er: ")) << lines[1];
}

TEST_F(ReportTest, ShouldLogDebugOutputAndDirectLogErr) {
    LogCapture capture;
    // With the trailing false, neither er nor pushEr writes a line, and pr and spr add nothing to
    // the capture either.
    er("quiet", VeskErrorDomain::syncer, false);
    pushEr(true, "quiet too", VeskErrorDomain::debug, false);
    pr("debug");
    spr("debug");
    EXPECT_TRUE(capture.lines().empty());

    // The domain changes nothing; logErr has no second "er: ".
    int line = __LINE__; logErr("direct", VeskErrorDomain::cloudKit); pushEr(false, "pushed", VeskErrorDomain::media);
    auto lines = capture.lines();
    ASSERT_EQ(lines.size(), 2u);
    std::string place = " ReportTest:" + std::to_string(line) + ": TestBody(): ";
    EXPECT_EQ(lines[0], "er: ERR: " + kTime + place + "direct");
    EXPECT_EQ(lines[1], "er: ERR: " + kTime + place + "er: pushed");
}

TEST_F(ReportTest, TimeFollowsTheClock) {
    // 09:15:02 plus 5 h is 14:15:02, and plus 61.9 s is 14:16:03.9. The expected 14:16:03 shows
    // the fraction is dropped, not rounded.
    dispatch::Clock::setDate(kDefaultStart + 3600 * 5 + 61.9);  // 14:16:03.9
    LogCapture capture;
    er("later");
    ASSERT_EQ(capture.lines().size(), 1u);
    EXPECT_TRUE(capture.lines()[0].starts_with("er: ERR: 14:16:03 ReportTest:")) << capture.lines()[0];
}

TEST_F(ReportTest, FormatLogLineFileNames) {
    struct Case {
        std::string file;
        std::string stem;
    };
    const std::vector<Case> cases = {
        {"/src/Zendle/Co/NoteCo.swift", "NoteCo"},
        {"NoteCo.cpp", "NoteCo"},
        {"NoteCo", "NoteCo"},
        {"/a/b/NoteCo+Text.tar.gz", "NoteCo+Text.tar"},
        {"rel/dir/a.b.c.cpp", "a.b.c"},
        {"/a/.hidden", ".hidden"},
    };
    // formatLogLine keeps only the last path component and drops the text after its last dot.
    // "NoteCo+Text.tar.gz" keeps "NoteCo+Text.tar", a name with no dot stays whole, and ".hidden"
    // keeps its leading dot.
    for (const auto& c : cases) {
        EXPECT_EQ(formatLogLine(c.file, 12, "save()", "er: x"), kTime + " " + c.stem + ":12: save(): er: x") << c.file;
    }
}

TEST(FunctionText, CompilerSignatures) {
    struct Case {
        std::string signature;
        std::string text;
    };
    // functionText reduces a pretty signature to the bare name with one "_:" per parameter. It
    // removes the return type, namespace and class qualifiers, const, a "[with ...]" suffix and
    // lambda suffixes, and it counts "(void)" as no parameters. Commas inside template arguments
    // such as std::map<int, int> are not counted. A signature that is only a lambda falls back to
    // a fixed module name.
    const std::vector<Case> cases = {
        {"void zendle::NoteCo::save() const", "save()"},
        {"void save(void)", "save()"},
        {"std::optional<std::__cxx11::basic_string<char16_t> > zendle::substring(std::u16string_view, fnd::Range, "
         "const std::string&)",
         "substring(_:_:_:)"},
        {"void zendle::read(const std::function<void()>&, std::map<int, int>)", "read(_:_:)"},
        {"zendle::read(const std::function<void()>&, std::map<int, int>)::<lambda(int)>::<lambda()>", "read(_:_:)"},
        {"zendle::NoteCo::save() const::<lambda()>", "save()"},
        {"T zendle::tf(T, int) [with T = std::pair<int, int>]", "tf(_:_:)"},
        {"bool zendle::NoteCo::operator()(int)", "operator()(_:)"},
        {"zendle::NoteCo::NoteCo(int, double)", "NoteCo(_:_:)"},
        {"void zendle::{anonymous}::anon(int)", "anon(_:)"},
        {"<lambda()>", "Zendle"},
    };
    for (const auto& c : cases) EXPECT_EQ(functionText(c.signature), c.text) << c.signature;
}

TEST_F(ReportTest, AssertionsReportFromTheirOwnPlace) {
    LogCapture capture;
    assert_(true, "fine");
    EXPECT_TRUE(capture.lines().empty());
    // A failed assert_ logs from its own place in Report rather than from the caller, and names
    // itself with two parameters.
    assert_(false, "width must be greater than 0");
    ASSERT_EQ(capture.lines().size(), 1u);
    EXPECT_TRUE(capture.lines()[0].starts_with("er: ERR: " + kTime + " Report:")) << capture.lines()[0];
    EXPECT_TRUE(capture.lines()[0].ends_with(": assert_(_:_:): er: width must be greater than 0")) << capture.lines()[0];

    capture.clear();
    // The test body runs on the main thread, so neither check fails or logs here.
    EXPECT_TRUE(isOnMain());
    EXPECT_TRUE(assertOnMain());
    // Both flags start as true, so a false result can only come from the worker.
    bool offMain = true;
    bool offAssert = true;
    // On a worker thread both checks answer false. Only assertOnMain writes a line; isOnMain stays
    // silent.
    std::thread worker([&] {
        offMain = isOnMain();
        offAssert = assertOnMain();
    });
    worker.join();
    EXPECT_FALSE(offMain);
    EXPECT_FALSE(offAssert);
    ASSERT_EQ(capture.lines().size(), 1u);
    EXPECT_TRUE(capture.lines()[0].ends_with(" assertOnMain(): er: Assert on Main Thread failed!!")) << capture.lines()[0];
}

TEST(ReportErrors, ErrCodesAndDomains) {
    const Err cases[] = {Err::invalidParam, Err::notFound, Err::noData, Err::notAuthorized, Err::needsSignIn, Err::oops};
    // The Err cases take codes 0 to 5 in this listed order, all under one domain, so the index i
    // is the expected code.
    for (int i = 0; i < 6; ++i) {
        fnd::Error e = toError(cases[i]);
        EXPECT_EQ(e.domain(), "Zendle.Err");
        EXPECT_EQ(e.code(), i);
    }
    const std::vector<std::string> names = {"debug", "general", "syncer", "syncerMedia", "cloudKit", "realm",
                                            "httpFailedOnce", "httpFailedTwice", "calendar", "dispatchGroup",
                                            "weather", "memory", "markdown", "mainThread", "readWriteQueue", "todo",
                                            "location", "dupe", "media", "mediaLoc", "syncerCalTitles", "substr",
                                            "conflict", "curTopic"};
    // Each name maps to the enumerator at the same index and back again, so this list must follow
    // the declaration order.
    for (std::size_t i = 0; i < names.size(); ++i) {
        auto domain = veskErrorDomainFromString(names[i]);
        ASSERT_TRUE(domain.has_value()) << names[i];
        EXPECT_EQ(static_cast<std::size_t>(*domain), i);
        EXPECT_EQ(toString(*domain), names[i]);
    }
    // The lookup is case sensitive and rejects the empty name.
    EXPECT_FALSE(veskErrorDomainFromString("Debug"));
    EXPECT_FALSE(veskErrorDomainFromString(""));
}

TEST_F(ReportTest, ErrorReportsAndErrorInfo) {
    LogCapture capture;
    // nullopt still logs, with nothing after "er: ".
    report_probe::failWith(std::nullopt);
    fnd::Error error("Test.Domain", 7, {{fnd::Error::LocalizedDescriptionKey, "Disk is full"}});
    report_probe::failWith(error);
    auto lines = capture.lines();
    ASSERT_EQ(lines.size(), 2u);
    std::string place = "er: ERR: " + kTime + " ReportTest:" + std::to_string(report_probe::errLine) + ": failWith(_:): ";
    EXPECT_EQ(lines[0], place + "er: ");
    // A present error is logged through desc, which carries the localized description.
    EXPECT_EQ(lines[1], place + "er: " + desc(error));
    EXPECT_NE(desc(error).find("Disk is full"), std::string::npos);

    EXPECT_EQ(errorInfo(std::nullopt), "no error info.");
    std::string info = errorInfo(error);
    EXPECT_TRUE(info.starts_with("error: " + desc(error) + ", userInfo: ")) << info;
    EXPECT_NE(info.find("Disk is full"), std::string::npos) << info;
    // For a missing error, errorText gives no value at all, while errorInfo gives a fixed
    // sentence.
    EXPECT_FALSE(errorText(std::nullopt).has_value());
}

TEST(DateHelpers, TimeDescAndNilDate) {
    // timeDesc prints hours, minutes and whole seconds from the seconds value. 86399 s is
    // 23:59:59, and the .75 fraction is dropped.
    EXPECT_EQ(timeDesc(fnd::Date{0}), "00:00:00");
    EXPECT_EQ(timeDesc(fnd::Date{1797412502.75}), "09:15:02");
    EXPECT_EQ(timeDesc(fnd::Date{86399}), "23:59:59");
    EXPECT_EQ(nilDate().secondsSince1970, 0);
    // nilDate returns a reference to one shared object, so both calls give the same address.
    EXPECT_EQ(&nilDate(), &nilDate());
}

}  // namespace
}  // namespace zendle
