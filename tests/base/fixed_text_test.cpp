// Text<N> (blank-padded) and ZText<N> (zero-terminated) record fields.
#include "platform/base/fixed_text.h"

#include <gtest/gtest.h>

#include <string>
#include <type_traits>

using vok::Text;
using vok::ZText;

namespace {

// Four bytes a character: the widest UTF-8 character fits every position.
static_assert(sizeof(Text<7>) == 28 && sizeof(ZText<8>) == 29, "records lay text fields out as plain bytes");
static_assert(std::is_standard_layout_v<Text<7>> && std::is_trivially_copyable_v<ZText<8>>);
static_assert(Text<5>::capacity == 5 && ZText<5>::capacity == 4);

TEST(Text, AssignPadsWithBlanksAndCuts) {
  Text<5> text;
  EXPECT_EQ(text.view(), "     ");
  EXPECT_TRUE(text.empty());
  text = "AB";
  EXPECT_EQ(text.view(), "AB   ");
  EXPECT_EQ(text.clip(), "AB");
  EXPECT_FALSE(text.empty());
  text.assign("ABCDEFG");
  EXPECT_EQ(text.view(), "ABCDE");
  text = std::string("  x ");
  EXPECT_EQ(text.view(), "  x  ");
  EXPECT_EQ(text.clip(), "  x");
  text = "   ";
  EXPECT_TRUE(text.empty());
  text = "Q";
  text.clear();
  EXPECT_EQ(text.view(), "     ");
  EXPECT_EQ(Text<3>("abcdef").view(), "abc");
}

// Widths count characters, as the database's utf8mb4 columns do: a field takes as many
// multi-byte characters as plain ones, and a cut never splits a character.
TEST(Text, HoldsCharactersNotBytesAndCutsBetweenThem) {
  Text<10> truck("\xF0\x9F\x9A\x9A truck \xF0\x9F\x98\x80");  // 9 characters, 15 bytes
  EXPECT_EQ(truck.clip(), "\xF0\x9F\x9A\x9A truck \xF0\x9F\x98\x80");
  EXPECT_EQ(truck.view(), "\xF0\x9F\x9A\x9A truck \xF0\x9F\x98\x80 ");  // padded to 10 characters
  Text<20> reference(std::string(19, 'R') + "\xC3\xBC");                // ends in "ü"
  EXPECT_EQ(reference.clip(), std::string(19, 'R') + "\xC3\xBC");
  EXPECT_EQ(Text<3>("\xC3\xBC\xC3\xBC\xC3\xBC\xC3\xBC").clip(),
            "\xC3\xBC\xC3\xBC\xC3\xBC");  // cut by characters
  EXPECT_EQ(Text<2>("a\xF0\x9F\x98\x80"
                    "b")
                .clip(),
            "a\xF0\x9F\x98\x80");
  EXPECT_EQ(ZText<4>("\xC3\xBC\xC3\xBC\xC3\xBC\xC3\xBC").view(), "\xC3\xBC\xC3\xBC\xC3\xBC");
  EXPECT_TRUE(Text<4>("\xC3\xBC") == "\xC3\xBC");
  // Bytes that are not UTF-8 still fit the buffer, one position each (the boundary refuses them).
  EXPECT_EQ(Text<3>("\xFF\xFE\xFD\xFC").clip(), "\xFF\xFE\xFD");
}

TEST(Text, DataWritesThrough) {
  Text<4> text("ABCD");
  text.data()[1] = 'x';
  EXPECT_EQ(text.view(), "AxCD");
}

TEST(ZText, AssignTerminatesAndCutsToCapacity) {
  ZText<5> text;
  EXPECT_EQ(text.view(), "");
  EXPECT_TRUE(text.empty());
  text = "AB";
  EXPECT_EQ(text.view(), "AB");
  EXPECT_EQ(text.data()[2], '\0');
  text = "ABCDEFG";
  EXPECT_EQ(text.view(), "ABCD");
  EXPECT_EQ(text.data()[4], '\0');
  text = "AB  ";
  EXPECT_EQ(text.view(), "AB  ");
  EXPECT_EQ(text.clip(), "AB");
  text = "  ";
  EXPECT_TRUE(text.empty());
  text.clear();
  for (std::size_t i = 0; i < 5; ++i) EXPECT_EQ(text.data()[i], '\0');
}

TEST(ZText, ViewNeverRunsPastTheBuffer) {
  // Bytes written through data() without a terminator.
  ZText<4> text;
  for (int i = 0; i < 4; ++i) text.data()[i] = 'A';
  EXPECT_EQ(text.view(), "AAAA");
}

TEST(FixedText, ComparisonsIgnoreTrailingBlanks) {
  const Text<10> ab("AB");
  EXPECT_TRUE(ab == "AB");
  EXPECT_TRUE(ab == "AB   ");
  EXPECT_TRUE("AB" == ab);
  EXPECT_TRUE(ab == std::string("AB"));
  EXPECT_TRUE(ab != "ABC");
  EXPECT_TRUE(ab != " AB");  // leading blanks count
  EXPECT_TRUE(ab < "AC");
  EXPECT_TRUE(ab > "AA");
  EXPECT_TRUE(ab < "ABC");
  EXPECT_TRUE("AA" < ab);
  EXPECT_TRUE(ab > "AB\t");  // the padding blank sorts after a tab, as on screen
  EXPECT_TRUE(ab == Text<2>("AB"));
  EXPECT_TRUE(ab == ZText<5>("AB  "));
  EXPECT_TRUE(ZText<5>("AB") == ab);
  EXPECT_TRUE(ZText<5>("AB") < Text<3>("ABC"));
  EXPECT_TRUE(ZText<3>("B") > ZText<8>("ABCDEFG"));
  EXPECT_TRUE(Text<3>() == "");
  EXPECT_TRUE(ZText<3>() == Text<3>());
}

}  // namespace
