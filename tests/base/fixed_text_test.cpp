// Text<N> (blank-padded) and ZText<N> (zero-terminated) record fields.
#include "platform/base/fixed_text.h"

#include <gtest/gtest.h>

#include <string>
#include <type_traits>

using vok::Text;
using vok::ZText;

namespace {

static_assert(sizeof(Text<7>) == 7 && sizeof(ZText<8>) == 8, "records lay text fields out as plain bytes");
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
