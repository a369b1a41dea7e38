// ANSI text: conversion into Windows-1252, upper-casing and comparison of its bytes.
#include <gtest/gtest.h>

#include "platform/win.h"

using namespace win;

namespace {

TEST(AnsiText, ConversionGivesOneBytePerCharacter) {
  const struct {
    const char* utf8;
    const char* ansi;
  } cases[] = {
      {"", ""},
      {"abc 123", "abc 123"},
      {"åäö ÅÄÖ", "\xE5\xE4\xF6 \xC5\xC4\xD6"},
      {"é ü ß ÿ", "\xE9 \xFC \xDF \xFF"},
      {"€ š Ÿ ‘’", "\x80 \x9A \x9F \x91\x92"},
      {"α→😀", "???"},  // no such characters in the code page
      {"\xC3", "?"},   // a truncated sequence
      {"a\xFF"
       "b",
       "a?b"},             // a byte that starts nothing
      {"\xC0\xAF", "??"},  // an overlong form
      {"\xC2\x81", "?"},   // U+0081 has no byte of its own
  };
  for (const auto& c : cases) EXPECT_EQ(AnsiFromUtf8(c.utf8), c.ansi) << c.utf8;
}

TEST(AnsiText, UpperCaseOfSwedishAndLatin1Letters) {
  std::string text = "abz \xE5\xE4\xF6 \xE0\xFE \xF7\xDF\xB5 \x9A\x9C\x9E\xFF 1=[";
  EXPECT_EQ(AnsiUpper(text), "ABZ \xC5\xC4\xD6 \xC0\xDE \xF7\xDF\xB5 \x8A\x8C\x8E\x9F 1=[");
}

TEST(AnsiText, ComparisonIgnoresCaseInTheCodePage) {
  EXPECT_EQ(AnsiCompareNoCase("hemlig", "HEMLIG"), 0);
  EXPECT_EQ(AnsiCompareNoCase("\xE5\xE4\xF6", "\xC5\xC4\xD6"), 0);
  EXPECT_LT(AnsiCompareNoCase("abc", "abd"), 0);
  EXPECT_GT(AnsiCompareNoCase("abcd", "ABC"), 0);
  EXPECT_LT(AnsiCompareNoCase("", "a"), 0);
  EXPECT_NE(AnsiCompareNoCase("\xD5", "\xC5"), 0);
}

}  // namespace
