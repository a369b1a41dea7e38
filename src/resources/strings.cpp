// The string table, in id order.
#include "resources/resources.h"

namespace bildsvep {

// Holds messages, captions, file names and the key names of the settings file, fetched by id
// through LoadString. The ids have gaps, so they are not indexes. Changing a key name makes values
// already saved under the old one unreachable. The % fields must match the arguments in
// settings.cpp: EntryKey(1, 3) turns 1042 into Entry1_3. Strings in kCommonStrings there also have
// a buffer size to fit: control.ini takes 12 of 13 with its null. 1033 is a list of name and
// pattern pairs, each part ended by a newline.
const win::StringResource kStrings[] = {
    {1, "Windows Bitmap"},
    {2, "PM Bitmap"},
    {7, "RGB"},
    {9, "RLE4"},
    {10, "RLE8"},
    {1000, "PWProtected"},
    {1001, "control.ini"},
    {1002, "ScreenSaver"},
    {1003, "Password"},
    {1004,
     "Det nya lösenordet överensstämmer inte med bekräftelsen.\n\n"
     "Ange det nya lösenordet igen."},
    {1005, "Ändra lösenord"},
    {1006,
     "Det angivna gamla lösenordet var felaktigt.\n\n"
     "Kontrollera att du angav rätt lösenord och försök igen."},
    {1007, "ScreenSaver.Bildsvep"},
    {1008,
     "Inte tillräckligt minne för att starta hjälp.\n\n"
     "Avsluta en eller flera appilikationer för att frigöra minne och försök igen."},
    {1009, "control.hlp"},
    {1033, "Bilder\n*.bmp;*.dib;*.rle\nBitmappar (*.bmp)\n*.bmp\nAlla Filer (*.*)\n*.*\n"},
    {1034, "bmp"},
    {1035, "Är du säker på att du vill ta bort alla filer från listan?"},
    {1036, "%s\n\nÄr du säker på att du vill ta bort filen från listan?"},
    {1037, "%s\n\nFilen är ej en giltig bild."},
    {1038,
     "Du har valt ett antal toningar som ligger utanför det tillåtna intervallet (2 - 32).\n\n"
     "Skall det rättas till automatiskt?"},
    {1039, "%s\n\nFilen är ej en giltig bild.\n\nDen kommer ej att läggas till listan."},
    {1040, "Bildsvep"},
    {1041, "NumEntries%d"},
    {1042, "Entry%d_%d"},
    {1043, "%s\n\nFilen finns ej på en fast disk.\n\nDen kommer ej att läggas till listan."},
    {1044, "ActiveList"},
    {1045, "Fade"},
    {1047, "Du har inte valt någon enhet."},
    {1048, "%s\n\nFilen finns redan i listan.\n\nDen kommer ej att läggas till listan."},
    {1049, "Fillista %d"},
    {1050, "Darken"},
    {1051, "PlaySounds"},
    {1052, "NumFade"},
    {1053, "PasswordMix"},
    {1054,
     "Det nya lösenordet kunde inte sparas.\n\n"
     "Kontrollera att inställningsfilen går att skriva och försök igen."},
    {1055,
     "Inställningarna kunde inte sparas.\n\n"
     "Kontrollera att inställningsfilen går att skriva och försök igen."},
    {1056, "SlideTime"},
};
// Has to be computed in this file, where the array's bound is known; 38 rows now.
const size_t kStringCount = sizeof kStrings / sizeof kStrings[0];

}  // namespace bildsvep
