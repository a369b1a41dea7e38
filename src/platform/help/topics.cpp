// Our own help topics, in Swedish.
#include "platform/help/help.h"
#include "platform/kernel/kernel.h"

namespace win::help {
namespace {

// Adjacent literals join into one string, so a source line break means nothing and only \n ends a
// line; DrawText wraps the rest to the pane's width. The file must be a bare name, because
// FindTopic strips the directory from the caller's name only. The viewer keeps pointers to these
// entries, which last as long as the program.
const Topic kTopics[] = {
    {"control.hlp", 9000, "Ändra lösenordet för skärmsläckaren",
     "Med ett lösenord skyddar du datorn medan skärmsläckaren är igång. När lösenordsskyddet är "
     "på stängs skärmsläckaren av först när någon har skrivit rätt lösenord.\n"
     "\n"
     "Så här ändrar du lösenordet\n"
     "\n"
     "1. Skriv det nuvarande lösenordet i rutan Gammalt lösenord. Har du inte angett något "
     "lösenord tidigare går rutan inte att använda; börja då i rutan Nytt lösenord.\n"
     "\n"
     "2. Skriv det nya lösenordet i rutan Nytt lösenord. Lösenordet får vara högst 20 tecken "
     "långt. Det spelar ingen roll om du skriver stora eller små bokstäver.\n"
     "\n"
     "3. Skriv det nya lösenordet en gång till i rutan Bekräfta lösenord, så att du vet att du "
     "har skrivit det du tänkt.\n"
     "\n"
     "4. Välj OK. Det nya lösenordet sparas genast, även om du sedan väljer Avbryt i "
     "inställningarna för Bildsvep.\n"
     "\n"
     "Så här tar du bort lösenordet\n"
     "\n"
     "Skriv det gamla lösenordet och lämna rutorna Nytt lösenord och Bekräfta lösenord tomma. "
     "Välj sedan OK. Är lösenordsskyddet fortfarande på stängs skärmsläckaren av när du väljer "
     "OK i lösenordsrutan utan att skriva något.\n"
     "\n"
     "Lösenordsskyddet slår du på och av med rutan Lösenordsskydd i inställningarna för "
     "Bildsvep; ändringen gäller när du väljer OK där.\n"
     "\n"
     "Tecken i lösenordet\n"
     "\n"
     "Lösenordet kan innehålla bokstäver (också å, ä och ö), siffror, mellanslag och andra "
     "tecken i den västeuropeiska teckenuppsättningen. Ett tecken som inte finns där går inte "
     "att skriva in i rutorna.\n"
     "\n"
     "Om du har glömt lösenordet\n"
     "\n"
     "Lösenordet går inte att läsa ut. Ta bort raden Password i avsnittet [ScreenSaver] i "
     "filen control.ini (vanligen i mappen ~/.config/bildsvep) och ange sedan ett nytt "
     "lösenord.\n"
     "\n"
     "Tryck på Esc eller välj Stäng för att stänga hjälpen."},
};

// The name without the directory in front.
std::string BareName(const std::string& file) {
  // Only a forward slash separates: "help/control.hlp" gives "control.hlp", a name without a slash
  // comes back whole, and one that ends in a slash gives an empty name.
  size_t slash = file.find_last_of('/');
  return slash == std::string::npos ? file : file.substr(slash + 1);
}

}  // namespace

// Context and name must both match, so "help/CONTROL.HLP" with 9000 finds the entry, while the
// same file with another number gives null. The first match wins, so a second entry with the same
// pair would never be shown.
const Topic* FindTopic(const std::string& file, DWORD context) {
  std::string name = BareName(file);
  for (const Topic& t : kTopics)
    if (t.context == context && lstrcmpi(name, t.file) == 0) return &t;
  return nullptr;
}

}  // namespace win::help
