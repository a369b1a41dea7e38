// The password scramble: two passes of conditional mixes over the upper-cased bytes, forward and
// then backward, each byte mixed with the length, its position and its neighbour just mixed.
#include "host/scramble.h"

#include "host/startup.h"
#include "settings/settings.h"

using namespace win;

namespace {

constexpr int kKeyNameBuffer = 127;

uint8_t Byte(const std::string& text, size_t i) {
  return static_cast<uint8_t>(text[i]);
}

}  // namespace

bool IsAcceptablePasswordByte(uint8_t b) {
  if (b >= 0x21 && b <= 0x7E) return b != '=' && b != '[' && b != ']';
  return b == 0x91 || b == 0x92 || b >= 0xA0;
}

uint8_t TryMix(uint8_t b, unsigned v) {
  uint8_t t = static_cast<uint8_t>(b ^ (v & 0xFF));
  return IsAcceptablePasswordByte(t) ? t : b;
}

uint8_t PasswordMixing() {
  std::string key;
  if (!LoadString(programInstance, kPasswordMixingKey, key, kKeyNameBuffer)) {
    return kDefaultPasswordMixing;
  }
  return static_cast<uint8_t>(
      GetPrivateProfileInt(screenSaverSection, key, kDefaultPasswordMixing, settingsFile) & 0xFF);
}

void ScramblePassword(std::string& text) {
  ScramblePasswordWith(text, PasswordMixing());
}

void ScramblePasswordWith(std::string& text, uint8_t mixing) {
  AnsiUpper(text);
  size_t length = text.size();
  if (length == 0) return;
  unsigned l = static_cast<unsigned>(length);

  for (size_t i = 0; i < length; ++i) {
    uint8_t b = TryMix(Byte(text, i), l);
    if (i == 0) {
      b = TryMix(b, mixing);
    } else {
      b = TryMix(b, static_cast<unsigned>(i));
      b = TryMix(b, Byte(text, i - 1));
    }
    text[i] = static_cast<char>(b);
  }
  if (length < 2) return;
  for (size_t i = length; i-- > 0;) {
    uint8_t b = TryMix(Byte(text, i), l);
    if (i == length - 1) {
      b = TryMix(b, mixing);
    } else {
      b = TryMix(b, static_cast<unsigned>(i));
      b = TryMix(b, Byte(text, i + 1));
    }
    text[i] = static_cast<char>(b);
  }
}
