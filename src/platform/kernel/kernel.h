// Kernel services: clock, random numbers, strings, memory blocks, procedure instances, modules,
// settings files (profile), files, drives.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "platform/types.h"

namespace win {

// --- clock ---
DWORD GetTickCount();

// --- random generator of the run-time library: 0..32767, the classic linear congruence ---
constexpr int RAND_MAX_VALUE = 32767;
namespace internal {
extern uint32_t randomState;
}
// Inline: the picture reveal draws two per unit, millions of them.
inline int RandomNumber() {
  internal::randomState = internal::randomState * 214013u + 2531011u;
  return static_cast<int>((internal::randomState >> 16) & 0x7FFF);
}
void SeedRandom(unsigned seed);
// The state that SeedRandom would set to go on from here: a caller that draws ahead gives back
// the draws it did not use.
inline uint32_t RandomState() {
  return internal::randomState;
}

// --- strings ---
// Copies string `id` of the module's string table into `out`, keeping at most bufferSize - 1
// characters (bufferSize counts the terminator, as the program's buffers did). Returns the
// number of characters copied; 0 when the table has no such string.
int LoadString(HINSTANCE instance, UINT id, std::string& out, int bufferSize);
// Compares without regard to case (ASCII and Latin-1 letters); <0, 0, >0.
int lstrcmpi(const std::string& a, const std::string& b);
int lstrcmp(const std::string& a, const std::string& b);
// Whether a file name matches a pattern of "*" (any characters) and "?" (one character),
// without regard to case; "NAME.*" also matches NAME without an extension, so "*.*" matches all.
bool MatchesWildcard(const std::string& name, const std::string& pattern);
// Number of characters (not bytes) of UTF-8 text.
int Utf8Length(std::string_view text);
// The first `count` characters of UTF-8 text.
std::string Utf8Prefix(const std::string& text, int count);
// The bytes of the first `count` characters.
size_t Utf8PrefixBytes(std::string_view text, int count);

// --- ANSI text (Windows-1252 bytes) ---
// One byte per character; a character the code page lacks, or a malformed byte, becomes "?".
std::string AnsiFromUtf8(const std::string& text);
// Whether the ANSI code page has the character, so that AnsiFromUtf8 keeps it.
bool IsAnsiCharacter(uint32_t codePoint);
// Upper-cases ANSI bytes in place: a-z and the Latin-1 letters (å ä ö to Å Ä Ö), š œ ž ÿ.
std::string& AnsiUpper(std::string& text);
// Compares ANSI bytes without regard to case; <0, 0, >0.
int AnsiCompareNoCase(const std::string& a, const std::string& b);

// --- arithmetic ---
// a * b / c computed in 64 bits, rounded half away from zero; -1 when c is 0.
int MulDiv(int a, int b, int c);

// --- global memory blocks ---
constexpr UINT GMEM_FIXED = 0x0000;
constexpr UINT GMEM_MOVEABLE = 0x0002;
constexpr UINT GMEM_NOCOMPACT = 0x0010;
constexpr UINT GMEM_NODISCARD = 0x0020;
constexpr UINT GMEM_ZEROINIT = 0x0040;
constexpr UINT GMEM_DISCARDABLE = 0x0100;
constexpr UINT GHND = GMEM_MOVEABLE | GMEM_ZEROINIT;

HGLOBAL GlobalAlloc(UINT flags, DWORD bytes);
void* GlobalLock(HGLOBAL block);
BOOL GlobalUnlock(HGLOBAL block);
HGLOBAL GlobalFree(HGLOBAL block);  // 0 on success, the block on failure
DWORD GlobalSize(HGLOBAL block);

// --- procedure instances: counted so a test can see each one freed ---
FARPROC MakeProcInstanceRaw(FARPROC proc, HINSTANCE instance);
void FreeProcInstanceRaw(FARPROC proc);
template <class F>
F MakeProcInstance(F proc, HINSTANCE instance) {
  return reinterpret_cast<F>(MakeProcInstanceRaw(reinterpret_cast<FARPROC>(proc), instance));
}
template <class F>
void FreeProcInstance(F proc) {
  FreeProcInstanceRaw(reinterpret_cast<FARPROC>(proc));
}

// --- resources ---
// A bitmap resource loads as a packed device-independent bitmap: a 40-byte header, the standard
// 16-entry colour table and 4-bit rows from the bottom up, so that a program can read its colours.
constexpr uintptr_t RT_BITMAP = 2;
HRSRC FindResource(HINSTANCE instance, uintptr_t id, uintptr_t type);  // 0 when there is none
// A memory block with the resource's data; FreeResource gives it back.
HGLOBAL LoadResource(HINSTANCE instance, HRSRC resource);
void* LockResource(HGLOBAL resource);
BOOL FreeResource(HGLOBAL resource);
DWORD SizeofResource(HINSTANCE instance, HRSRC resource);

// --- modules ---
// Looks an exported routine up in a module; modules other than the program have none.
FARPROC GetProcAddress(HINSTANCE module, const char* name);

// --- settings files ("CONTROL.INI" names the saver's settings file) ---
UINT GetPrivateProfileInt(const std::string& section, const std::string& key, int defaultValue,
                          const std::string& file);
// Reads at most bufferSize - 1 characters into `out`; returns the number read.
int GetPrivateProfileString(const std::string& section, const std::string& key,
                            const std::string& defaultValue, std::string& out, int bufferSize,
                            const std::string& file);
// A null value deletes the key. The write reaches the disk when the program next asks for a
// message, when the module ends, or at the call below; FALSE here means it was refused at once.
BOOL WritePrivateProfileString(const std::string& section, const std::string& key,
                               const char* value, const std::string& file);
// With section, key and value all null: writes the file's pending writes back now. FALSE when
// they did not reach the disk; the file is then as it was and the writes are dropped.
BOOL WritePrivateProfileString(std::nullptr_t section, std::nullptr_t key, std::nullptr_t value,
                               const std::string& file);
// Where "CONTROL.INI" lives: $XDG_CONFIG_HOME/bildsvep unless set here (the headless runner).
void SetProfileDirectory(const std::string& dir);
std::string ProfileDirectory();

// --- files ---
constexpr UINT OF_READ = 0x0000;
constexpr UINT OF_WRITE = 0x0001;
constexpr UINT OF_READWRITE = 0x0002;
constexpr UINT OF_SHARE_DENY_WRITE = 0x0020;
constexpr UINT OF_EXIST = 0x4000;
constexpr int OFS_MAXPATHNAME = 128;

struct OFSTRUCT {
  BYTE cBytes = 0;
  BYTE fFixedDisk = 0;
  WORD nErrCode = 0;
  std::string szPathName;
};

HFILE OpenFile(const std::string& path, OFSTRUCT* info, UINT style);
UINT _lread(HFILE file, void* buffer, UINT bytes);  // (UINT)-1 on error
LONG _llseek(HFILE file, LONG offset, int origin);  // -1 on error
HFILE _lclose(HFILE file);                          // 0, or HFILE_ERROR

// --- drives: the file systems that hold paths ---
constexpr UINT DRIVE_UNKNOWN = 0;
constexpr UINT DRIVE_NO_ROOT_DIR = 1;
constexpr UINT DRIVE_REMOVABLE = 2;
constexpr UINT DRIVE_FIXED = 3;
constexpr UINT DRIVE_REMOTE = 4;

// The kind of the file system that holds `path` (a path that does not exist yet: that of its
// nearest existing parent). Removable: its disk is marked removable or sits on a USB, MMC/SD or
// FireWire bus, or it is optical; remote: a network file system; unknown: it cannot be told.
UINT GetDriveType(const char* path);

struct DriveRoot {
  std::string mountPoint;
  std::string label;  // empty when the file system has none
};
// The roots a picture search may walk: the mount points of local, non-removable file systems
// that hold the user's files, in mount order; "/" always.
std::vector<DriveRoot> GetSearchableRoots();
// "<mount point> (<label>)"; "/media/x ()" without a label.
std::string DriveRootText(const DriveRoot& root);
// A number that tells the file system of an existing path from every other one; 0 when the
// path cannot be looked at (or, with a fake table, no file system holds it).
DWORD GetVolumeId(const std::string& path);

// --- the working directory ---
// Empty when it cannot be told (it was removed, or its path is too long).
std::string GetCurrentDirectory();
BOOL SetCurrentDirectory(const std::string& path);

// --- find-first/find-next over a directory ---
// Attributes: hidden = the name starts with "."; system = neither a regular file nor a directory
// (links, devices, pipes, sockets), never listed; there are no volume labels. Read-only entries
// are listed as normal ones are; the attribute is not reported, as nothing here reads it.
constexpr UINT A_NORMAL = 0x00;
constexpr UINT A_RDONLY = 0x01;
constexpr UINT A_HIDDEN = 0x02;
constexpr UINT A_SYSTEM = 0x04;
constexpr UINT A_VOLID = 0x08;
constexpr UINT A_SUBDIR = 0x10;
constexpr UINT A_ARCH = 0x20;

struct FindData {
  std::string name;  // the entry's name, as the file system has it
  BYTE attrib = 0;   // A_SUBDIR or A_ARCH, and A_HIDDEN
  DWORD volume = 0;  // a directory's GetVolumeId; 0 for files
  int listing = 0;   // the open listing, 0 when none
};
constexpr UINT FIND_NO_MORE_FILES = 18;
constexpr UINT FIND_PATH_NOT_FOUND = 3;
// Lists the entries of the directory of `pattern` ("DIR/NAME-PATTERN", wildcards in the last
// part only) whose names match, in the file system's order: regular files always, directories
// with A_SUBDIR in `attributes`, hidden entries with A_HIDDEN; "." and ".." never. Links are
// never followed. 0 with the first entry in `data`; otherwise FIND_PATH_NOT_FOUND (the directory
// cannot be opened) or FIND_NO_MORE_FILES, and nothing stays open.
UINT FindFirst(const std::string& pattern, UINT attributes, FindData* data);
// 0 with the next entry; FIND_NO_MORE_FILES at the end, when the listing is closed.
UINT FindNext(FindData* data);
// Closes a listing that is left before its end; harmless when it is closed already.
void FindClose(FindData* data);

}  // namespace win
