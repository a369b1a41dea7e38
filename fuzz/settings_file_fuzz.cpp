// The settings store on a file holding the input, driven by the operations the program performs
// on it: reads of keys as text and as numbers, writes, deletions, write-backs, the removal of a
// picture-list entry, and another writer replacing the file meanwhile. Every read and every
// file written back must be what a plain line-by-line model of the same operations gives.
#include <fuzzer/FuzzedDataProvider.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "harness.h"
#include "host/startup.h"
#include "platform/win.h"
#include "settings/settings.h"
#include "settings_reference.h"

using win::UINT;

namespace {

// One directory per process, made on the first call: the process id in its name keeps fuzzers
// running side by side from replacing each other's control.ini.
const std::string& Directory() {
  static const std::string dir = [] {
    const char* base = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
    std::string d = std::string(base) + "/bildsvep-fuzz-settings-" + std::to_string(getpid());
    mkdir(d.c_str(), 0700);
    return d;
  }();
  return dir;
}

std::string Path() {
  return Directory() + "/control.ini";
}

// What the store should hold: the file on disk and the writes not yet written back.
struct Model {
  std::string disk;
  struct Write {
    std::string section, key;
    bool erase;
    std::string value;
  };
  std::vector<Write> pending;

  // Replays the pending writes in order over the lines on disk at every call, so a later write
  // wins over an earlier one, and a file put in place by another writer shows through beneath
  // writes still pending.
  std::vector<std::string> View() const {
    std::vector<std::string> lines = reference::SplitLines(disk);
    for (const Write& w : pending)
      reference::ApplyWrite(lines, w.section, w.key, w.erase ? nullptr : w.value.c_str());
    return lines;
  }
  // On false, *value may still hold the value of another key passed on the way, so callers must
  // set it themselves before using it.
  bool Find(const std::string& section, const std::string& key, std::string* value) const {
    return reference::FindValue(View(), section, key, value);
  }
  // A null value stands for a deletion, so only the names are checked.
  bool Accepts(const std::string& section, const std::string& key, const char* value) const {
    return reference::ValidName(section, true) && reference::ValidName(key, false) &&
           (!value || reference::ValidValue(value));
  }
  // Nothing pending writes nothing; otherwise the file is written unless its text stays.
  void WriteBack() {
    if (pending.empty()) return;
    // JoinLines ends every line with "\n", so a file whose last line had none gains one here even
    // if the writes change nothing else.
    disk = reference::JoinLines(View());
    pending.clear();
  }
};

[[noreturn]] void Fail(const char* what, const std::string& detail) {
  std::fprintf(stderr, "settings store differs from the model: %s\n%s\n", what, detail.c_str());
  std::abort();
}

// An empty value gives the default, but text without leading digits gives 0. Reading stops at the
// first other character and the sum wraps at 32 bits: "12ab" gives 12, "-5" gives 4294967291 and
// "4294967297" gives 1.
UINT ReadNumber(const std::string& value, int defaultValue) {
  if (value.empty()) return static_cast<UINT>(defaultValue);
  size_t i = 0;
  while (i < value.size() && (value[i] == ' ' || value[i] == '\t' || value[i] == '\v' ||
                              value[i] == '\f'))
    ++i;
  bool negative = false;
  if (i < value.size() && (value[i] == '+' || value[i] == '-')) negative = value[i++] == '-';
  UINT result = 0;
  for (; i < value.size() && value[i] >= '0' && value[i] <= '9'; ++i)
    result = result * 10u + static_cast<UINT>(value[i] - '0');
  return negative ? 0u - result : result;
}

// Half the names are free bytes, which may be empty or refused. The others come from short lists,
// so that operations meet on the same keys, some of them differing only in case.
std::string Name(FuzzedDataProvider& in, bool section) {
  static const char* const kSections[] = {"ScreenSaver.Bildsvep", "screensaver.BILDSVEP",
                                          "ScreenSaver", "A", "a", "\xC3\x85", "\xC3\xA5"};
  static const char* const kKeys[] = {"NumEntries1", "Entry1_1", "Entry1_2", "Entry1_3",
                                      "Password",    "k",        "K",        "\xC3\x84"};
  if (in.ConsumeBool()) return in.ConsumeRandomLengthString(24);
  return section ? in.PickValueInArray(kSections) : in.PickValueInArray(kKeys);
}

// The text is complete and closed under another name before the rename, so the store can't meet a
// half-written file.
void PutFile(const std::string& text) {
  const std::string temp = Path() + ".outside";
  std::ofstream(temp, std::ios::binary) << text;
  if (rename(temp.c_str(), Path().c_str()) != 0) std::abort();
}

// A missing file reads as empty text, which matches the empty disk of a new Model.
std::string FileText() {
  std::ifstream in(Path(), std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A refused write leaves nothing pending; the result is compared with the store's own answer.
bool ModelWrite(Model& m, const std::string& section, const std::string& key, const char* value) {
  if (!m.Accepts(section, key, value)) return false;
  m.pending.push_back({section, key, value == nullptr, value ? value : ""});
  return true;
}

// The program's removal of entry i of a list of n, step by step as the model sees it.
void ModelRemove(Model& m, uint16_t list, uint16_t entry, uint16_t count, std::string* buffer) {
  const std::string count_key = "NumEntries" + std::to_string(list);
  auto entry_key = [&](int i) { return "Entry" + std::to_string(list) + "_" + std::to_string(i); };
  // Out of range, the buffer stays as the caller set it, as it also does when the only entry is
  // removed.
  if (entry < 1 || entry > count) return;
  if (count == 1) {
    if (!ModelWrite(m, sectionName, count_key, nullptr)) return;
    ModelWrite(m, sectionName, entry_key(1), nullptr);
    return;
  }
  // The last entry fills the gap: removing 1 of 3 copies entry 3 into entry 1, sets the count to 2
  // and deletes entry 3. The buffer receives the last entry even when that is the one removed.
  std::string last;
  if (!m.Find(sectionName, entry_key(count), &last)) last.clear();
  *buffer = win::Utf8Prefix(last, kPictureEntryBuffer - 1);
  // A value read from the file can be refused when written, for instance with a "\r" in its
  // middle; the removal then ends before the count changes.
  if (entry != count && !ModelWrite(m, sectionName, entry_key(entry), buffer->c_str())) return;
  if (!ModelWrite(m, sectionName, count_key, std::to_string(count - 1).c_str())) return;
  ModelWrite(m, sectionName, entry_key(count), nullptr);
}

// The call with all names null asks the store to write back; the file must then equal the model's
// text byte for byte.
void CheckWriteBack(Model& m, const char* file) {
  if (!win::WritePrivateProfileString(nullptr, nullptr, nullptr, file)) Fail("write-back", "");
  m.WriteBack();
  if (FileText() != m.disk) Fail("file after write-back", FileText() + "\n--- model ---\n" + m.disk);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::StartPlatform();
  // Done once per process and before any operation, since the removals on both sides use
  // sectionName.
  static bool started = [] {
    win::SetProfileDirectory(Directory());
    win::LoadString(programInstance, 1007, sectionName, 40);
    LoadCommonStrings();
    return true;
  }();
  (void)started;
  FuzzedDataProvider in(data, size);
  Model m;
  if (in.ConsumeBool()) {
    m.disk = in.ConsumeRandomLengthString(4096);
    PutFile(m.disk);
  } else {
    unlink(Path().c_str());
  }
  const char* file = "control.ini";
  for (int op = 0; op < 48 && in.remaining_bytes() > 0; ++op) {
    // Both spellings must lead to the same file; the choice holds until a later operation changes
    // it.
    if (in.ConsumeBool()) file = in.ConsumeBool() ? "control.ini" : "CONTROL.INI";
    switch (in.ConsumeIntegralInRange(0, 7)) {
      case 0: {
        std::string section = Name(in, true), key = Name(in, false), out, expected;
        const int buffer = in.ConsumeIntegralInRange(0, 300);
        win::GetPrivateProfileString(section, key, "dflt", out, buffer, file);
        if (!m.Find(section, key, &expected)) expected = "dflt";
        // The size includes the terminator: a buffer of 3 leaves at most 2 bytes of "dflt", and
        // one of 0 leaves nothing.
        expected = buffer > 0 ? win::Utf8Prefix(expected, buffer - 1) : "";
        if (out != expected) Fail("read", section + "/" + key + ": " + out + " | " + expected);
        break;
      }
      case 1: {
        std::string section = Name(in, true), key = Name(in, false), value;
        UINT got = win::GetPrivateProfileInt(section, key, 42, file);
        // 42 is expected both for a missing key and for an empty value.
        UINT expected = m.Find(section, key, &value) ? ReadNumber(value, 42) : 42u;
        if (got != expected) Fail("number", section + "/" + key);
        break;
      }
      case 2:
      case 3: {
        std::string section = Name(in, true), key = Name(in, false);
        std::string value = in.ConsumeRandomLengthString(64);
        const bool erase = in.ConsumeBool();
        const char* v = erase ? nullptr : value.c_str();
        bool taken = win::WritePrivateProfileString(section, key, v, file);
        // The comparison also records the write in the model, so it has to run for every write.
        if (taken != ModelWrite(m, section, key, v)) Fail("write taken", section + "/" + key);
        break;
      }
      case 4: CheckWriteBack(m, file); break;
      case 5: {
        const uint16_t list = in.ConsumeIntegralInRange<uint16_t>(1, 3);
        const uint16_t count = in.ConsumeIntegralInRange<uint16_t>(0, 5);
        // Entries 0 and 6 are out of range for every count. The count is independent of the file,
        // so the entries it implies may be missing.
        const uint16_t entry = in.ConsumeIntegralInRange<uint16_t>(0, 6);
        std::string got = "before", expected = "before";
        RemovePictureEntry(list, entry, count, got);
        ModelRemove(m, list, entry, count, &expected);
        if (got != expected) Fail("removal's buffer", got + " | " + expected);
        break;
      }
      case 6: {
        // Another writer puts a file of its own in place; this one's writes stay pending.
        m.disk = in.ConsumeRandomLengthString(1024);
        PutFile(m.disk);
        break;
      }
      case 7: {
        const std::string section = Name(in, true), key = Name(in, false);
        std::string value;
        if (m.Find(section, key, &value)) {
          std::string out;
          // The buffer far exceeds the values an input can build, so here the whole value must
          // come back uncut.
          win::GetPrivateProfileString(section, key, "", out, 1 << 20, file);
          if (out != value) Fail("long read", section + "/" + key);
        }
        break;
      }
    }
  }
  // Also empties the pending writes, because the store outlives this input while the next one
  // starts with a new model.
  CheckWriteBack(m, file);
  return 0;
}
