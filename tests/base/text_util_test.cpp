// String helpers with the runtime's 1-based positions.
#include "platform/base/text_util.h"

#include <gtest/gtest.h>

namespace {

// Left shifts rather than trims: leading blanks go and blanks are added at the end, so five
// characters in give five characters out.
TEST(TextUtil, ClipUpperLowerLeft) {
  EXPECT_EQ(vok::clip("ab  "), "ab");
  EXPECT_EQ(vok::clip("  ab"), "  ab");
  EXPECT_EQ(vok::clip("   "), "");
  EXPECT_EQ(vok::clip(""), "");
  EXPECT_EQ(vok::clip("a\t "), "a\t");  // only blanks are clipped
  EXPECT_EQ(vok::upper("Abc-xyz 9"), "ABC-XYZ 9");
  EXPECT_EQ(vok::lower("Abc-XYZ 9"), "abc-xyz 9");
  EXPECT_EQ(vok::left("  ab "), "ab   ");
  EXPECT_EQ(vok::left("   "), "   ");
  // With a width given, blanks are dropped before the cut and the padding is done last, so "  ab"
  // becomes "ab" and then "ab ". Cutting first would leave only "  a" of the next input.
  EXPECT_EQ(vok::left("  ab", 3), "ab ");
  EXPECT_EQ(vok::left("  abcdef", 3), "abc");
}

TEST(TextUtil, SubIsOneBased) {
  // A negative start counts back from the end, so -3 in six characters is position 4 and gives
  // "DE". Positions before the first character still use up length: 0 with length 2 covers
  // positions 0 and 1 and gives "A", and -8 with length 4 covers -1 to 2 and gives "AB".
  const struct {
    long long start, length;
    const char* expected;
  } cases[] = {
      {1, 3, "ABC"}, {2, 2, "BC"}, {5, 10, "EF"}, {6, 1, "F"},       {7, 1, ""},  {3, 0, ""},
      {3, -1, ""},   {-1, 1, "F"}, {-3, 2, "DE"}, {-6, 6, "ABCDEF"}, {0, 2, "A"}, {-8, 4, "AB"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(vok::sub("ABCDEF", c.start, c.length), c.expected) << c.start << ',' << c.length;
}

TEST(TextUtil, InstringFindsPositionsAndSlots) {
  // Zero is free to mean "not found" because positions begin at 1; an empty needle, or one longer
  // than the haystack, gives it too. With step 3, "MAR" at offset 6 is slot 6 / 3 + 1 = 3, while
  // "NFE" straddles two slots.
  const struct {
    const char* needle;
    const char* haystack;
    std::size_t step, start, expected;
  } cases[] = {
      {"C", "ABCABC", 1, 1, 3},
      {"C", "ABCABC", 1, 4, 6},  // position, not distance from start
      {"BC", "ABCABC", 1, 3, 5},
      {"X", "ABCABC", 1, 1, 0},
      {"", "ABC", 1, 1, 0},
      {"ABCD", "ABC", 1, 1, 0},
      {"MAR", "JANFEBMARAPR", 3, 1, 3},  // slot number in a fixed-width
                                         // list
      {"NFE", "JANFEBMARAPR", 3, 1, 0},  // only whole slots are tried
      {"APR", "JANFEBMARAPR", 3, 1, 4},
      {"C", "ABCABC", 0, 0, 3},  // step and start below 1 count as 1
      {"C", "ABCABC", 1, 7, 0},
  };
  for (const auto& c : cases)
    EXPECT_EQ(vok::instring(c.needle, c.haystack, c.step, c.start), c.expected)
        << c.needle << " in " << c.haystack << " step " << c.step << " from " << c.start;
}

TEST(TextUtil, ComparePaddedTreatsMissingCharactersAsBlanks) {
  // The shorter text is compared as if blanks followed it, so "AB" is greater than "AB\t" because
  // a blank (0x20) is above a tab (0x09). Bytes compare as unsigned values: 0xC3 must rank above
  // "z", which a signed char would reverse.
  const struct {
    const char* a;
    const char* b;
    int expected;  // sign
  } cases[] = {
      {"AB", "AB  ", 0},  {"", "   ", 0}, {"AB", "ABC", -1},    {"ABC", "AB", 1}, {"AB", "AB\t", 1},
      {"AB\t", "AB", -1}, {"a", "B", 1},  {"\xC3\xA9", "z", 1}, {" A", "A", -1},  {"", "", 0},
  };
  for (const auto& c : cases) {
    const auto order = vok::comparePadded(c.a, c.b);
    // Only the sign is part of the contract, so the result is reduced to -1, 0 or 1 before the
    // check.
    const int sign = order < 0 ? -1 : order > 0 ? 1 : 0;
    EXPECT_EQ(sign, c.expected) << '"' << c.a << "\" vs \"" << c.b << '"';
  }
}

}  // namespace

TEST(TextUtil, Utf8ValidityLengthAndCuts) {
  struct Case {
    const char* text;
    bool valid;
    std::size_t length;
  };
  // Length stays defined for malformed text: each byte that belongs to no valid sequence counts as
  // one character. "a\xC3\xBC\xFF" is thus 1 + 1 + 1 = 3.
  const Case cases[] = {
      {"", true, 0},
      {"abc", true, 3},
      {"M\xC3\xBCller", true, 6},
      {"\xF0\x9F\x9A\x9A truck \xF0\x9F\x98\x80", true, 9},
      {"\xE2\x82\xAC", true, 1},       // euro sign
      {"\xFF", false, 1},              // never a UTF-8 byte
      {"\xC3", false, 1},              // cut short
      {"\x80x", false, 2},             // stray continuation byte
      {"\xC0\xAF", false, 2},          // overlong '/'
      {"\xED\xA0\x80", false, 3},      // surrogate
      {"\xF4\x90\x80\x80", false, 4},  // above U+10FFFF
      {"a\xC3\xBC\xFF", false, 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(std::string(c.text)));
    EXPECT_EQ(vok::validUtf8(c.text), c.valid);
    EXPECT_EQ(vok::utf8Length(c.text), c.length);
  }
  // The limit is in characters, not bytes: two characters here keep three bytes, and no sequence
  // is split.
  EXPECT_EQ(vok::utf8Cut("M\xC3\xBCller", 2), "M\xC3\xBC");
  EXPECT_EQ(vok::utf8Cut("\xF0\x9F\x98\x80\xF0\x9F\x98\x80", 1), "\xF0\x9F\x98\x80");
  EXPECT_EQ(vok::utf8Cut("abc", 10), "abc");
  EXPECT_EQ(vok::utf8PrefixBytes("\xC3\xBC\xC3\xBC", 1), 2u);
}

TEST(TextUtil, MarkupAndCsvQuotingKeepDataFromEndingAFieldOrTag) {
  // Text that is already an entity must not be escaped again, so "&" gives "&amp;" once. In CSV
  // the quotes are there even for empty text, and each inner quote is doubled, which lets the
  // comma in the last row stay as data.
  const struct {
    const char* text;
    const char* markup;
    const char* csv;
  } cases[] = {
      {"", "", "\"\""},
      {"PLAIN 12", "PLAIN 12", "\"PLAIN 12\""},
      {"<b>\"A&B\"</b>", "&lt;b&gt;&quot;A&amp;B&quot;&lt;/b&gt;", "\"<b>\"\"A&B\"\"</b>\""},
      {"O'Neil, \"x\"", "O&#39;Neil, &quot;x&quot;", "\"O'Neil, \"\"x\"\"\""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(vok::escapeMarkup(c.text), c.markup) << c.text;
    EXPECT_EQ(vok::quoteCsv(c.text), c.csv) << c.text;
  }
}
