/*
 * Checks the Base64 encoder and decoder against fixed vectors, by round trips, and with malformed
 * text. Decoding gives an optional: nullopt means the text was refused as a whole, while an empty
 * string is a successful result.
 */
#include "platform/base64.h"

#include <gtest/gtest.h>

#include <random>

namespace px {
namespace {

TEST(Base64, KnownVectors) {
  const std::pair<const char*, const char*> vectors[] = {{"", ""},
                                                         {"f", "Zg=="},
                                                         {"fo", "Zm8="},
                                                         {"foo", "Zm9v"},
                                                         {"foob", "Zm9vYg=="},
                                                         {"fooba", "Zm9vYmE="},
                                                         {"foobar", "Zm9vYmFy"}};
  for (const auto& [plain, encoded] : vectors) {
    EXPECT_EQ(encode_base64(plain), encoded);
    EXPECT_EQ(decode_base64(encoded), std::string(plain)) << encoded;
  }
}

TEST(Base64, RoundTripsEveryLengthAndByte) {
  // The fixed seed makes a failing length repeatable.
  std::mt19937 random(7);
  for (size_t n = 0; n < 300; ++n) {
    std::string bytes(n, '\0');
    for (char& c : bytes) c = static_cast<char>(random());
    EXPECT_EQ(decode_base64(encode_base64(bytes)), bytes) << "length " << n;
  }
  std::string all;
  for (int c = 0; c < 256; ++c) all += static_cast<char>(c);
  EXPECT_EQ(decode_base64(encode_base64(all)), all);
  // The bits of FB FF split into 62, 63 and 60, which reach the last two characters of the
  // alphabet: "+", "/", then "8" and one pad.
  EXPECT_EQ(encode_base64("\xFB\xFF"), "+/8=");
}

TEST(Base64, AcceptsLineBreaks) {
  std::string bytes(500, '\0');
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 31);
  const std::string flat = encode_base64(bytes);
  for (const std::string br : {"\r\n", "\n", "\r"}) {
    std::string wrapped;
    // 500 bytes encode to 668 characters, giving eight lines of 76 and one of 60. The last line
    // gets a break too, so one also follows the padding.
    for (size_t i = 0; i < flat.size(); i += 76) wrapped += flat.substr(i, 76) + br;
    EXPECT_EQ(decode_base64(wrapped), bytes);
  }
  EXPECT_EQ(decode_base64("\r\n"), std::string());
}

TEST(Base64, RefusesAnythingElse) {
  const char* bad[] = {
      // characters outside the alphabet
      "Zm9v!A==", "Zm9*", "Zm 9v", "Zm9v\tZm8=", "Zm9v-_==", "\xC3\xA9QQ", "Zm9vYm\x00y",
      // padding in the wrong place or too much of it
      "Zg=", "Z===", "====", "=Zm9", "Zg==Zg==", "Z=g=", "Zm=v", "Zm9v=",
      // length not a multiple of four
      "Z", "Zm9", "Zm9vY", "Zm9vYmFyZ"};
  for (const char* text : bad) EXPECT_EQ(decode_base64(text), std::nullopt) << text;
  // The explicit length carries the NUL into the decoder. Eight characters is a valid length, so
  // the NUL itself must cause the refusal.
  EXPECT_EQ(decode_base64(std::string_view("Zm9vYm\0y", 8)), std::nullopt);
}

TEST(Base64, EmptyInputIsEmptyOutput) {
  EXPECT_EQ(decode_base64(""), std::string());
  EXPECT_EQ(encode_base64(""), "");
}

}  // namespace
}  // namespace px
