// The dialog templates: caption, font, place and size in dialog units, and the controls in tab
// order with their ids, classes, texts, places, sizes and styles.
#include "platform/user/dialog.h"
#include "platform/user/user.h"
#include "resources/resources.h"

using namespace win;

namespace bildsvep {
namespace {

// Describes the program's dialogs as constant tables. The style constants come first and are
// combined in the control rows, which give id, class, text, x, y, width, height and style. Each
// template then adds its own id, style, place, size, caption and font, and points to its rows with
// their count. kDialogs gathers the templates, and Resources() in module.cpp passes them on. The
// order of the rows is the tab order, so moving a row changes how the keyboard works. Items with
// id -1 cannot be told apart by id.
constexpr DWORD kVisible = WS_VISIBLE;
// Leaves WS_VISIBLE out; kCriteria and kProgress add it themselves. kShowNow spells out its own
// style, as it has no DS_MODALFRAME.
constexpr DWORD kModal = DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU;
// WS_GROUP makes a label end the arrow-key group of the controls before it. In a Windows dialog
// the letter after & in a label moves the focus to the next control that can take it, so a label
// has to come just before its field.
constexpr DWORD kText = SS_LEFT | WS_GROUP | kVisible;
constexpr DWORD kRightText = SS_RIGHT | WS_GROUP | kVisible;
constexpr DWORD kCentredText = SS_CENTER | WS_GROUP | kVisible;
// The icon rows of kAskPassword and kWrongPassword name no icon. The one in kAbout does, with a
// ninth value, 100, the id in kIcons.
constexpr DWORD kIcon = SS_ICON | kVisible;
// Without ES_AUTOHSCROLL a Windows edit field accepts no more text than fits its width. The number
// fields add that style in their own rows; the password fields do not.
constexpr DWORD kEdit = ES_LEFT | WS_BORDER | WS_TABSTOP | kVisible;
constexpr DWORD kPassword = kEdit | ES_PASSWORD;
// The button types are numbers in the low bits of the style, not flags, so a row may take just one
// of them. In Windows, for example, BS_DEFPUSHBUTTON is 1 and BS_AUTOCHECKBOX is 3, and the two
// combined are simply 3.
constexpr DWORD kPush = BS_PUSHBUTTON | WS_TABSTOP | kVisible;
// The button that Enter presses. No template has more than one.
constexpr DWORD kDefault = BS_DEFPUSHBUTTON | WS_TABSTOP | kVisible;
// The automatic type changes its own check mark when clicked, so a dialog procedure only has to
// set and read the state.
constexpr DWORD kCheck = BS_AUTOCHECKBOX | WS_TABSTOP | kVisible;
constexpr DWORD kGroupBox = BS_GROUPBOX | kVisible;
// The parent window paints these buttons. WS_TABSTOP is left out because several of them are
// disabled areas; the sound button adds it in its row.
constexpr DWORD kOwnerDraw = BS_OWNERDRAW | kVisible;
// Has no kVisible, because two of the three file lists in kConfigurationItems start hidden.
// LBS_SORT orders the rows by text, so a row's index does not tell when it was added, and
// LBS_NOTIFY is needed for the parent to hear of a changed selection.
constexpr DWORD kPictureList =
    LBS_SORT | LBS_EXTENDEDSEL | LBS_NOTIFY | WS_BORDER | WS_VSCROLL | WS_TABSTOP;
// Draws the box around a text in kAbout and, at a height of 1, the dividing lines in
// kConfiguration.
constexpr DWORD kFrame = SS_BLACKFRAME | kVisible;

// Takes the array by reference so that N is deduced from its type: 9 for kChangePasswordItems. A
// pointer does not compile, so a wrong count cannot slip into a template.
template <size_t N>
constexpr size_t Count(const DialogItem (&)[N]) {
  return N;
}

// --- 2000: change password ---
const DialogItem kChangePasswordItems[] = {
    {100, "STATIC", "&Gammalt lösenord:", 5, 10, 75, 8, kText},
    {104, "EDIT", "", 85, 5, 75, 14, kPassword | WS_GROUP},
    {101, "STATIC", "&Nytt lösenord:", 5, 25, 75, 8, kText},
    {105, "EDIT", "", 85, 20, 75, 14, kPassword},
    {102, "STATIC", "&Bekräfta lösenord:", 5, 40, 76, 8, kText},
    {106, "EDIT", "", 85, 35, 75, 14, kPassword},
    {1, "BUTTON", "OK", 5, 55, 45, 20, kDefault},
    {109, "BUTTON", "&Hjälp", 60, 55, 45, 20, kPush},
    {2, "BUTTON", "Avbryt", 115, 55, 45, 20, kPush},
};
// Ids 1 and 2 are the usual Windows OK and Cancel. The three buttons end at 115 + 45 = 160 of the
// 166 units, so a wider button needs a wider dialog.
const DialogTemplate kChangePassword{2000,
                                     kModal,
                                     8,
                                     16,
                                     166,
                                     83,
                                     "Ändra lösenord",
                                     "MS Sans Serif",
                                     8,
                                     kChangePasswordItems,
                                     Count(kChangePasswordItems)};

// --- 2001: ask for the password ---
const DialogItem kAskPasswordItems[] = {
    {108, "STATIC", "", 5, 35, 18, 20, kIcon},
    {-1, "STATIC",
     "Skärmsläckaren är skyddad med lösenord.\n\nFör att stänga av den måste du ange lösenordet.",
     30, 5, 139, 45, kText},
    {103, "STATIC", "Lösenord:", 30, 55, 35, 8, kText},
    {107, "EDIT", "", 75, 50, 95, 14, kPassword},
    {1, "BUTTON", "OK", 30, 70, 65, 20, kDefault},
    {2, "BUTTON", "Avbryt", 105, 70, 65, 20, kPush},
};
// The password field is 107 here, not one of the ids 104 to 106 used when the password is changed.
const DialogTemplate kAskPassword{2001,
                                  kModal,
                                  250,
                                  175,
                                  176,
                                  99,
                                  "Bildsvep",
                                  "MS Sans Serif",
                                  8,
                                  kAskPasswordItems,
                                  Count(kAskPasswordItems)};

// --- 2002: wrong password ---
const DialogItem kWrongPasswordItems[] = {
    {108, "STATIC", "", 5, 20, 18, 20, kIcon},
    {-1, "STATIC", "Felaktigt lösenord.\n\nKontrollera att du angav rätt lösenord och försök igen.",
     30, 5, 95, 40, kText},
    {1, "BUTTON", "OK", 33, 50, 65, 20, kDefault},
};
// The single button is centred by hand: (131 - 65) / 2 = 33. A new width for the dialog or the
// button needs a new x.
const DialogTemplate kWrongPassword{2002,
                                    kModal,
                                    29,
                                    16,
                                    131,
                                    73,
                                    "Bildsvep",
                                    "MS Sans Serif",
                                    8,
                                    kWrongPasswordItems,
                                    Count(kWrongPasswordItems)};

// --- 2003: the configuration dialog ---
const DialogItem kConfigurationItems[] = {
    {-1, "BUTTON", "Bildalternativ", 5, 5, 150, 135, kGroupBox},
    {1024, "COMBOBOX", "", 50, 20, 100, 40,
     CBS_DROPDOWNLIST | CBS_SORT | WS_VSCROLL | WS_TABSTOP | kVisible},
    {-1, "STATIC", "&Filer:", 10, 23, 30, 8, kText},
    {1002, "LISTBOX", "", 10, 35, 140, 60, kPictureList | kVisible},
    {1003, "LISTBOX", "", 10, 35, 140, 60, kPictureList | WS_DISABLED},
    {1004, "LISTBOX", "", 10, 35, 140, 60, kPictureList | WS_DISABLED},
    {1005, "BUTTON", "&Lägg till...", 10, 100, 65, 15, kPush},
    {1009, "BUTTON", "S&ök bilder...", 85, 100, 65, 15, kPush},
    {1007, "BUTTON", "&Info...", 10, 120, 40, 15, kPush | WS_DISABLED},
    {1006, "BUTTON", "&Ta bort", 60, 120, 40, 15, kPush | WS_DISABLED},
    {300, "BUTTON", "Vis&a nu...", 110, 120, 40, 15, kPush},
    {-1, "BUTTON", "Visa bilder", 165, 80, 65, 95, kGroupBox},
    {1010, "BUTTON", "T&ona in / ut", 170, 95, 50, 10, kCheck},
    {-1, "STATIC", "A&ntal:", 170, 107, 20, 8, kText},
    {1025, "EDIT", "", 200, 105, 25, 13, kEdit | ES_AUTOHSCROLL},
    {-1, "STATIC", "", 169, 122, 56, 1, kFrame},
    {1026, "BUTTON", "&Mörklägg", 170, 125, 41, 10, kCheck},
    {-1, "STATIC", "gamla bilder", 180, 135, 40, 8, kText},
    {-1, "STATIC", "", 171, 146, 56, 1, kFrame},
    {1027, "BUTTON", "S&pela ljud vid", 170, 150, 59, 10, kCheck},
    {-1, "STATIC", "färdiga bilder", 180, 160, 49, 8, kText},
    {-1, "BUTTON", "Lösenordsalternativ", 5, 145, 150, 30, kGroupBox},
    {108, "BUTTON", "&Lö&senordsskydd", 10, 160, 73, 10, kCheck},
    {109, "BUTTON", "&Välj lösenord...", 85, 155, 65, 15, kPush},
    {1, "BUTTON", "OK", 165, 10, 65, 20, kDefault},
    {2, "BUTTON", "Avbryt", 165, 35, 65, 20, kPush},
    {110, "BUTTON", "&Hjälp", 165, 60, 30, 15, kPush | WS_DISABLED},
    {112, "BUTTON", "&Om...", 200, 60, 30, 15, kPush},
};
// The lists 1002, 1003 and 1004 share one rectangle and only the first starts visible and enabled,
// so changing list means hiding and disabling one while showing and enabling another. Info, remove
// and help also start disabled. Ids are unique only within a template: 108 is a check box here but
// an icon in kAskPassword, and 109 chooses a password here but is the help button in
// kChangePassword.
const DialogTemplate kConfiguration{2003,
                                    kModal,
                                    34,
                                    32,
                                    237,
                                    183,
                                    "Bildsvep - inställningar",
                                    "Helv",
                                    8,
                                    kConfigurationItems,
                                    Count(kConfigurationItems)};

// --- 2006: About ---
const DialogItem kAboutItems[] = {
    {-1, "STATIC", "", 5, 15, 18, 20, kIcon, 100},
    {-1, "STATIC",
     "Bildsvep\ngjord 2026\nav\nBildsveps utvecklare\nför Linux", 30, 5, 90, 45, kCentredText},
    {1, "BUTTON", "OK", 45, 55, 60, 20, kDefault},
    {-1, "STATIC", "", 130, 5, 110, 70, kFrame},
    {-1, "STATIC",
     "Varje rimlig åtgärd för att göra programmet pålitligt har vid- tagits, men författaren "
     "(eller programmet självt) kan ej på- taga sig ansvaret för fel som direkt eller indirekt "
     "uppkommer som ett resultat av användning av programmet.",
     134, 7, 100, 65, kCentredText},
};
// The frame lies round the long text with a margin: the text ends at 134 + 100 = 234, the frame at
// 130 + 110 = 240. The hyphens inside words are part of the string, so they stay in place if a new
// width or font breaks the lines elsewhere.
const DialogTemplate kAbout{
    2006, kModal, 34, 32, 248, 84, "Om Bildsvep", "Helv", 8, kAboutItems, Count(kAboutItems)};

// --- 2007 and 2009: picture information, and adding a found picture ---
// The information rows, the same in both templates.
const DialogItem kInformationItems[] = {
    {-1, "STATIC", "Namn:", 5, 5, 45, 8, kRightText},
    {200, "STATIC", "", 60, 5, 195, 8, kText},
    {-1, "STATIC", "Format:", 5, 20, 45, 8, kRightText},
    {201, "STATIC", "", 60, 20, 60, 8, kText},
    {-1, "STATIC", "Bredd:", 5, 35, 45, 8, kRightText},
    {202, "STATIC", "", 60, 35, 60, 8, kText},
    {-1, "STATIC", "Höjd:", 5, 50, 45, 8, kRightText},
    {203, "STATIC", "", 60, 50, 60, 8, kText},
    {-1, "STATIC", "Färger:", 5, 65, 45, 8, kRightText},
    {204, "STATIC", "", 60, 65, 60, 8, kText},
    {206, "STATIC", "Kompression:", 5, 80, 45, 8, kRightText},
    {205, "STATIC", "", 60, 80, 60, 8, kText},
    {1030, "BUTTON", "", 5, 95, 50, 20, kOwnerDraw | WS_TABSTOP},
    {110, "BUTTON", "&Hjälp", 65, 95, 50, 20, kPush | WS_DISABLED},
    {1, "BUTTON", "OK", 5, 119, 110, 20, kDefault},
    {1008, "BUTTON", "", 125, 20, 130, 120, kOwnerDraw | WS_DISABLED},
};
// The values go in 200 to 205. The compression label has an id of its own, 206, unlike the other
// labels, so code can reach it as well as its value. Button 1030 shows the faces in bitmaps.cpp;
// 1008 is disabled, so it takes neither clicks nor focus.
const DialogTemplate kInformation{2007,
                                  kModal,
                                  34,
                                  32,
                                  261,
                                  148,
                                  "Bildsvep - bildinformation",
                                  "Helv",
                                  8,
                                  kInformationItems,
                                  Count(kInformationItems)};

// The first twelve rows match kInformationItems one for one. Change both tables together.
const DialogItem kAddFoundItems[] = {
    {-1, "STATIC", "Namn:", 5, 5, 45, 8, kRightText},
    {200, "STATIC", "", 60, 5, 195, 8, kText},
    {-1, "STATIC", "Format:", 5, 20, 45, 8, kRightText},
    {201, "STATIC", "", 60, 20, 60, 8, kText},
    {-1, "STATIC", "Bredd:", 5, 35, 45, 8, kRightText},
    {202, "STATIC", "", 60, 35, 60, 8, kText},
    {-1, "STATIC", "Höjd:", 5, 50, 45, 8, kRightText},
    {203, "STATIC", "", 60, 50, 60, 8, kText},
    {-1, "STATIC", "Färger:", 5, 65, 45, 8, kRightText},
    {204, "STATIC", "", 60, 65, 60, 8, kText},
    {206, "STATIC", "Kompression:", 5, 80, 45, 8, kRightText},
    {205, "STATIC", "", 60, 80, 60, 8, kText},
    {3, "BUTTON", "H&oppa över", 5, 95, 50, 15, kDefault},
    {1005, "BUTTON", "&Lägg till", 65, 95, 50, 15, kPush},
    {1030, "BUTTON", "", 5, 114, 50, 20, kOwnerDraw | WS_TABSTOP},
    {110, "BUTTON", "&Hjälp", 65, 114, 50, 20, kPush | WS_DISABLED},
    {2, "BUTTON", "Avbryt", 5, 140, 110, 20, kPush},
    {1008, "BUTTON", "", 125, 20, 130, 140, kOwnerDraw | WS_DISABLED},
};
// Enter skips the picture, since id 3 is the default button, and adding it takes 1005. There is no
// button with id 1. The dialog is 20 units higher than kInformation, and so is 1008.
const DialogTemplate kAddFound{2009,
                               kModal,
                               34,
                               32,
                               261,
                               168,
                               "Bildsvep - lägg till en bild",
                               "Helv",
                               8,
                               kAddFoundItems,
                               Count(kAddFoundItems)};

// --- 2008: search criteria ---
const DialogItem kCriteriaItems[] = {
    {1089, "STATIC", "&Filformat:", 5, 5, 90, 9, kText},
    {1012, "COMBOBOX", "", 5, 28, 95, 73,
     CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP | WS_GROUP | kVisible},
    {1091, "STATIC", "&Enheter:", 5, 45, 92, 9, kText},
    {1011, "LISTBOX", "", 5, 55, 95, 45, kPictureList | WS_GROUP | kVisible},
    {-1, "BUTTON", "Kriterier", 110, 5, 100, 65, kGroupBox},
    {1013, "BUTTON", "E&j svart/vita bilder", 115, 20, 90, 10, kCheck | WS_GROUP},
    {-1, "STATIC", "&Minsta bredd:", 115, 40, 46, 8, kText},
    {1014, "EDIT", "", 165, 35, 40, 13, kEdit | ES_AUTOHSCROLL},
    {-1, "STATIC", "M&insta höjd:", 115, 55, 50, 8, kText},
    {1015, "EDIT", "", 165, 50, 40, 13, kEdit | ES_AUTOHSCROLL},
    {1, "BUTTON", "&Starta sökning...", 220, 10, 65, 20, kDefault | WS_GROUP},
    {2, "BUTTON", "Avbryt", 220, 35, 65, 20, kPush},
    {110, "BUTTON", "&Hjälp", 220, 60, 65, 15, kPush | WS_DISABLED},
    {1017, "EDIT", "", 5, 15, 95, 13, kEdit | ES_AUTOHSCROLL},
    {1031, "BUTTON", "Lägg till automatiskt", 110, 75, 77, 10, kCheck},
    {1032, "BUTTON", "Även dolda filer/kataloger", 110, 85, 96, 10, kCheck},
};
// Tab order and layout differ here: the edit field 1017 lies right above the combo box 1012, as 15
// + 13 = 28, but is the fourteenth row, after the buttons. The format label's letter therefore
// leads to the combo box.
const DialogTemplate kCriteria{
    2008,           kModal | WS_VISIBLE,  34, 32, 291, 103, "Bildsvep - sök bilder", "Helv", 8,
    kCriteriaItems, Count(kCriteriaItems)};

// --- 102: the open-file dialog's template ---
const DialogItem kOpenItems[] = {
    {1090, "STATIC", "Fil&namn:", 5, 5, 76, 10, kText},
    {1152, "EDIT", "", 5, 15, 95, 12, kEdit | ES_LOWERCASE | ES_OEMCONVERT | ES_AUTOHSCROLL},
    {1120, "LISTBOX", "", 10, 27, 89, 73,
     LBS_SORT | LBS_EXTENDEDSEL | LBS_NOTIFY | LBS_OWNERDRAWFIXED | LBS_HASSTRINGS | WS_VSCROLL |
         WS_BORDER | WS_TABSTOP | kVisible},
    {-1, "STATIC", "&Kataloger:", 110, 5, 92, 9, kText},
    {1088, "STATIC", "", 110, 15, 92, 9, kText | SS_NOPREFIX},
    {1121, "LISTBOX", "", 110, 27, 95, 73,
     LBS_SORT | LBS_NOTIFY | LBS_OWNERDRAWFIXED | LBS_HASSTRINGS | WS_VSCROLL | WS_BORDER |
         WS_TABSTOP | kVisible},
    {1089, "STATIC", "&Filformat:", 5, 105, 90, 9, kText},
    {1136, "COMBOBOX", "", 5, 115, 95, 73, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP | kVisible},
    {1091, "STATIC", "&Enheter:", 110, 105, 92, 9, kText},
    {1137, "COMBOBOX", "", 110, 115, 95, 68,
     CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED | CBS_HASSTRINGS | CBS_SORT | WS_VSCROLL | WS_TABSTOP |
         kVisible},
    {1, "BUTTON", "Lägg till", 215, 5, 60, 20, kDefault | WS_GROUP},
    {2, "BUTTON", "Avbryt", 215, 30, 60, 20, kPush | WS_GROUP},
    {1038, "BUTTON", "&Hjälp", 215, 55, 60, 15, BS_PUSHBUTTON | WS_TABSTOP | WS_GROUP},
    {100, "BUTTON", "&Info...", 215, 80, 60, 15, kPush | WS_GROUP | WS_DISABLED},
    {1040, "BUTTON", "&Skrivskydd", 215, 105, 50, 12, BS_AUTOCHECKBOX | WS_TABSTOP | WS_GROUP},
};
// Most ids are those the Windows common file dialog uses to find its controls, such as 1152 for
// the file name, 1120 for the files and 1121 for the directories, so they must not be renumbered.
// Help and read-only lack kVisible and start hidden. The owner-drawn lists need the HASSTRINGS
// styles to keep their text, which sorting depends on. Button 100 is an addition and starts
// disabled.
const DialogTemplate kOpen{102,        kModal,           36, 24, 281, 138, "Öppna", "Helv", 8,
                           kOpenItems, Count(kOpenItems)};

// --- 104: search progress ---
const DialogItem kProgressItems[] = {
    {-1, "STATIC", "Enhet:", 5, 5, 30, 8, kRightText},
    {1018, "STATIC", "", 45, 5, 120, 8, kText | SS_NOPREFIX},
    {-1, "STATIC", "Katalog:", 5, 20, 30, 8, kRightText},
    {1019, "STATIC", "", 45, 20, 180, 8, kText | SS_NOPREFIX},
    {1021, "STATIC", "Fil:", 5, 35, 30, 8, SS_RIGHT | WS_GROUP},
    {1020, "STATIC", "", 45, 35, 70, 8, SS_LEFT | WS_GROUP | SS_NOPREFIX},
    {1022, "STATIC", "Läser kataloger...", 5, 35, 215, 8, kCentredText},
    {1030, "BUTTON", "", 5, 50, 215, 15, kOwnerDraw | WS_DISABLED},
    {2, "BUTTON", "Avbryt", 80, 70, 65, 20, kDefault},
};
// The file rows 1021 and 1020 start hidden because 1022 covers the same line at y 35; show them
// only when 1022 is hidden. SS_NOPREFIX keeps an & in a directory or file name from turning into
// an underline. Cancel is the default button, so Enter stops the search as Escape does.
const DialogTemplate kProgress{104,
                               kModal | WS_VISIBLE,
                               36,
                               24,
                               226,
                               98,
                               "Bildsvep - söker bilder",
                               "Helv",
                               8,
                               kProgressItems,
                               Count(kProgressItems)};

// --- 111: show now ---
const DialogItem kShowNowItems[] = {
    {-1, "STATIC", "Sekunder per bild:", 5, 5, 95, 8, kText},
    {1034, "SCROLLBAR", "", 5, 15, 110, 11, SBS_HORZ | WS_TABSTOP | kVisible},
    {1035, "STATIC", "", 100, 5, 15, 8, kRightText},
    {-1, "STATIC", "Bilder samtidigt:", 5, 30, 95, 8, kText},
    {1036, "SCROLLBAR", "", 5, 40, 110, 11, SBS_HORZ | WS_TABSTOP | kVisible},
    {1037, "STATIC", "", 100, 30, 15, 8, kRightText},
};
// At the screen's top left, not over the configuration dialog that it hides.
const DialogTemplate kShowNow{111,
                              DS_ABSALIGN | WS_POPUP | WS_CAPTION | WS_SYSMENU,
                              0,
                              0,
                              121,
                              59,
                              "Visa nu",
                              "MS Sans Serif",
                              8,
                              kShowNowItems,
                              Count(kShowNowItems)};

}  // namespace

// In order of id, 102 to 2009, which is not the order of the definitions above. A new template has
// to be entered here too, or Resources() does not pass it on.
const DialogTemplate* const kDialogs[] = {
    &kOpen,          &kProgress, &kShowNow,     &kChangePassword, &kAskPassword, &kWrongPassword,
    &kConfiguration, &kAbout,    &kInformation, &kCriteria,       &kAddFound,
};
// Counts pointers, not templates' sizes: 11 entries.
const size_t kDialogCount = sizeof kDialogs / sizeof kDialogs[0];

}  // namespace bildsvep
