/*
 * Table tests of NumDateParser's static conversions from text to numbers, covering English and
 * Chinese number words, months, weekdays and year-month texts. Each row pairs a text with the
 * expected result and prints the text through show when it fails. Rejected input gives different
 * results per function: 0 for intFromText and weekdayFromText, −1 for the Chinese, English-word
 * and month readers, and {−1, −1} for parseNumDate.
 */
#include "Zendle/Parsers/NumDateParser.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "platform/foundation/Text.h"

namespace zendle {
namespace {

// One row shape for every integer table: the input text and its expected value.
struct IntCase {
    std::u16string text;
    int expected;
};

// Prints the text of a failing row.
std::string show(const std::u16string& s) { return "\"" + fnd::u8(s) + "\""; }

TEST(NumDateParserTest, IntFromText) {
    const IntCase cases[] = {
        {u" 12 ", 12},       {u"\n12\n", 12},     {u"twelve", 12},   {u"Twelve", 12},
        {u"十二", 12},        {u"二十五", 25},      {u"a", 1},         {u"A", 1},
        {u"an", 0},          {u"half", -30},      {u"半", -30},       {u"forty", 0},
        {u"fourty", 40},     {u"fourteen", 14},   {u"fourteenth", 14}, {u"fours", 4},
        {u"tenth", 10},      {u"twenty-one", 20}, {u"", 0},          {u"abc", 0},
        {u"12abc", 0},       {u"-1", -1},         {u"+7", 7},        {u"-", 0},
        {u"99999999999", 0}, {u"二零二三", 2023},   {u"\uFFFC5", 5},   {u"３", 0},
    };
    for (const auto& c : cases) EXPECT_EQ(NumDateParser::intFromText(c.text), c.expected) << show(c.text);
}

// 十 works as a tens marker, 刻 counts quarters (三刻 is 45), and four digit characters read as a
// year. Runs of two or six such digits give −1. An unknown character at either end gives −1, but
// one between two digits is skipped, so 五x五 is 55.
TEST(NumDateParserTest, CnNumFromText) {
    const IntCase cases[] = {
        {u"十五", 15},     {u"二十", 20},     {u"五五", 55},       {u"三刻", 45},   {u"一刻", 15},
        {u"十刻", 15},     {u"四刻", -1},     {u"二十五", 25},      {u"三十一", 31}, {u"二零二三", 2023},
        {u"二零零五", 2005}, {u"二一零零", 2100}, {u"二零", -1},       {u"二零二零二零", -1},
        {u"十", 10},       {u"十一", 11},     {u"三十", 30},       {u"三四五六", -1}, {u"", -1},
        {u"兩", 2},        {u"仨", 3},        {u"x五", -1},        {u"五x", -1},    {u"五x五", 55},
    };
    for (const auto& c : cases) EXPECT_EQ(NumDateParser::cnNumFromText(c.text), c.expected) << show(c.text);
}

TEST(NumDateParserTest, CharValuesAndWords) {
    const IntCase chars[] = {{u"零", 0}, {u"幺", 1}, {u"俩", 2}, {u"末", 6}, {u"日", 7}, {u"天", 7},
                             {u"九", 9}, {u"臘", 12}, {u"半天", -30}, {u"x", -1}, {u"", -1}};
    // Single characters and 半天 map to a value, and any other text, or an empty one, gives −1.
    for (const auto& c : chars) EXPECT_EQ(NumDateParser::cnCharValue(c.text), c.expected) << show(c.text);

    const IntCase words[] = {{u"zero", 0}, {u"Seventeen", 17}, {u"sixteenth", 16}, {u"six", 6},
                             {u"eighteen", 18}, {u"nineteen", 19}, {u"thirty", 30}, {u"a", 1},
                             {u"ab", -1}, {u"four", 4}, {u"fou", -1}, {u"", -1}};
    // English words are read regardless of case, and ordinal forms such as "sixteenth" count. A
    // prefix like "fou" gives −1, but "a" gives 1.
    for (const auto& c : words) EXPECT_EQ(NumDateParser::enNumFromText(c.text), c.expected) << show(c.text);
}

TEST(NumDateParserTest, MonthFromText) {
    const IntCase cases[] = {
        {u"十二月", 12}, {u"腊月", 12}, {u"3月", 3},  {u"13月", 13}, {u"13", -1},  {u"May", 5},
        {u"march", 3},  {u"sept", 9},  {u"5/", 5},   {u"5-", 5},    {u"5 ", 5},    {u"5\\", 5},
        {u"05", 5},     {u"", -1},     {u"十三", -1}, {u"十", 10},    {u"零", -1},   {u"0", -1},
        {u"xyz", -1},   {u" 5", -1},   {u"月", 0},
    };
    // A digit month needs a separator or nothing after it, so "13" and " 5" give −1 while "5/"
    // gives 5. Chinese month words and English names, full or short, are read.
    for (const auto& c : cases) EXPECT_EQ(NumDateParser::monthFromText(c.text), c.expected) << show(c.text);
    EXPECT_EQ(NumDateParser::monthFromName(u"DECEMBER"), 12);
    EXPECT_EQ(NumDateParser::monthFromName(u"ma"), 0);
}

TEST(NumDateParserTest, WeekdayFromText) {
    // Sunday is 1 and Saturday 7. The digit 7 and the characters 日, 天 and 七 give Sunday, and
    // unknown or empty text gives 0.
    const IntCase cases[] = {
        {u"Sunday", 1}, {u"monday", 2}, {u"tue", 3}, {u"wed", 4},     {u"Thu", 5},
        {u"fri", 6},    {u"SAT", 7},    {u"weekend", 7}, {u"weekly", 2}, {u"wee", 0},
        {u"星期", 0},    {u"一", 2},      {u"六", 7},    {u"日", 1},       {u"天", 1},
        {u"七", 1},      {u"末", 7},      {u"7", 1},     {u"1", 2},        {u"", 0},
        {u"xyz", 0},
    };
    for (const auto& c : cases) EXPECT_EQ(NumDateParser::weekdayFromText(c.text), c.expected) << show(c.text);
}

TEST(NumDateParserTest, ParseNumDate) {
    // The result is {year, month}. Relative year words give an offset from −2 to 2 in place of a
    // year. A year alone, a full date, a year before 1900, month 13, blank text and "5-6" all give
    // {−1, −1}.
    const std::pair<std::u16string, std::pair<int, int>> cases[] = {
        {u"2023-5", {2023, 5}},    {u"2023年5月", {2023, 5}},  {u"5/2023", {2023, 5}},
        {u"2023 may", {2023, 5}},  {u"2023\\12", {2023, 12}}, {u"去年3月", {-1, 3}},
        {u"明年腊月", {1, 12}},     {u"前年12月", {-2, 12}},    {u"今年一月", {0, 1}},
        {u"后年1月", {2, 1}},       {u"後年1月", {2, 1}},       {u"二零二三年五月", {2023, 5}},
        {u"2023", {-1, -1}},       {u"2023年", {-1, -1}},     {u"2023-05-06", {-1, -1}},
        {u"前年 12", {-1, -1}},     {u"1899-5", {-1, -1}},     {u"2100/12", {2100, 12}},
        {u"2023-13", {-1, -1}},    {u"", {-1, -1}},           {u"  \n", {-1, -1}},
        {u"5-6", {-1, -1}},
    };
    for (const auto& [text, expected] : cases) EXPECT_EQ(NumDateParser::parseNumDate(text), expected) << show(text);
}

}  // namespace
}  // namespace zendle
