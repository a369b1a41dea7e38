// The form a password is stored and compared in: upper-cased ANSI bytes, mixed so that the
// stored value does not read as the password. The mix is never undone.
#pragma once

#include <cstdint>
#include <string>

// The mixing constant when the settings file names none. Every build uses this value; a
// password stored under another constant does not match.
constexpr uint8_t kDefaultPasswordMixing = 0x95;
// String number of the mixing constant's key, in the shared "ScreenSaver" section.
constexpr unsigned kPasswordMixingKey = 1053;

// Bytes a mix may produce: printable ASCII but "=", "[" and "]", 0x91, 0x92, 0xA0..0xFF.
bool IsAcceptablePasswordByte(uint8_t b);
// b XOR the low 8 bits of v when that is acceptable, else b.
uint8_t TryMix(uint8_t b, unsigned v);

// The mixing constant: the key's low 8 bits, or the default.
uint8_t PasswordMixing();

// Scrambles ANSI text of at most 20 bytes in place with the configured constant; the length
// stays.
void ScramblePassword(std::string& text);
void ScramblePasswordWith(std::string& text, uint8_t mixing);
