// Bitmaps 115, 116 and 118: the faces of the picture information dialog's sound button, 80 x 25
// pixels in the standard 16 colours. Raised oval plate with a loudspeaker; the plate pressed in
// with notes beside the loudspeaker; the loudspeaker in grey outline for a button that is off.
// The greys, black and white are those the button recolours to the system's button colours.
#include "resources/resources.h"

namespace bildsvep {
namespace {

// Draws the three faces as text, one character per pixel, 80 characters to a row and 25 rows to a
// face. The compiler joins the row literals without separators, so the pixel in column x of row y
// is at index y * 80 + x: the first k of the raised plate, in row 2 and column 30, is at 190. The
// assertions below check the length of each string, and kBitmaps then pairs the strings with their
// ids and sizes. Resources() in module.cpp passes that table on together with its count.
constexpr const char kSoundRaised[] =
    "ssssssssssssssssssssssssssssssssssssssssssssssssssssssssssssssssssssssssssssssss"
    "ssssssssssssssssssssssssssssssssssssssssssssssssssssssssssssssssssssssssssssssss"
    "sssssssssssssssssssssssssssssskkkkkwwwwwwwwwwkkkkkssssssssssssssssssssssssssssss"
    "sssssssssssssssssssssskkkwwwwwwwwwwwwkwwwwwwwwwwwwwwwwwkkkssssssssssssssssssssss"
    "sssssssssssssssssskkwwwwwwsssssssssskksssssssssssssssswwwwwwkkssssssssssssssssss"
    "ssssssssssssssskwwwwssssssssssssssskdksssssssssssssssssssssswwwdksssssssssssssss"
    "sssssssssssskkwwsssssssssssssssssskddkssssssssssssssssssssssssssddkkssssssssssss"
    "sssssssssskwwwssssssssssssssssssskdddkssssssssssssssssssssssssssssdddkssssssssss"
    "ssssssssskwssssssssssssssssssssskddddksskssksssssssssssssssssssssssssdksssssssss"
    "ssssssskkwsssssssssssssssskkkkkkdddddkssskssksssssssssssssssssssssssssdkksssssss"
    "ssssssskwssssssssssssssssskdddkddddddksssksskssssssssssssssssssssssssssdksssssss"
    "sssssskwwssssssssssssssssskdddkddddddksssksskssssssssssssssssssssssssssddkssssss"
    "sssssskwsssssssssssssssssskdddkddddddkssskssksssssssssssssssssssssssssssdkssssss"
    "sssssskwwssssssssssssssssskdddkddddddksssksskssssssssssssssssssssssssssddkssssss"
    "ssssssskwssssssssssssssssskdddkddddddksssksskssssssssssssssssssssssssssdksssssss"
    "ssssssskkwsssssssssssssssskkkkkkdddddkssskssksssssssssssssssssssssssssdkksssssss"
    "ssssssssskwssssssssssssssssssssskddddksskssksssssssssssssssssssssssssdksssssssss"
    "sssssssssskwwwssssssssssssssssssskdddkssssssssssssssssssssssssssssdddkssssssssss"
    "sssssssssssskkwwsssssssssssssssssskddkssssssssssssssssssssssssssddkkssssssssssss"
    "ssssssssssssssskwdddssssssssssssssskdkssssssssssssssssssssssddddksssssssssssssss"
    "sssssssssssssssssskkddddddsssssssssskkssssssssssssssssddddddkkssssssssssssssssss"
    "sssssssssssssssssssssskkkddddddddddddkdddddddddddddddddkkkssssssssssssssssssssss"
    "sssssssssssssssssssssssssssssskkkkkddddddddddkkkkkssssssssssssssssssssssssssssss"
    "ssssssssssssssssssssssssssssssssssssssssssssssssssssssssssssssssssssssssssssssss"
    "ssssssssssssssssssssssssssssssssssssssssssssssssssssssssssssssssssssssssssssssss";
// The plate looks pressed in because the shading is swapped and the drawing moves. The raised face
// has w along its upper edge and d along its lower one; here d is above and w below. Plate and
// loudspeaker also sit one pixel further right and down: the plate fills rows 3 to 23 here and
// rows 2 to 22 when raised. An edit to the shape of one face has to be repeated in the other with
// that offset, or the picture jumps by the wrong amount when the button changes.
constexpr const char kSoundPressed[] =
    "ssssssssssssssssssssssssssssssssssssssssssssssssssssssssssssssssssssssssssssssss"
    "ssssssssssssssssssssssssssssssssssssssssssssssssssssssssssssssssssssssssssssssss"
    "ssssssssssssssssssssssssssssssssssssssssssssssssssssssssssssssssssssssssssssssss"
    "ssssssssssssssssssssssssssssssskkkkkddddddddddkkkkksssssssssssssssssssssssssssss"
    "ssssssssssssssssssssssskkkddddddddddddkdddddddddddddddddkkksssssssssssssssssssss"
    "ssssssssssssssssssskkddddddsssssssssskkssssssssssssssssddddddkksssssssssssssssss"
    "sssssssssssssssskddddssssssssssssssskdkssssssssssssssbbssssssdddwkssssssssssssss"
    "ssssssssssssskkddsssssssssssssssssskddkssssssssssssssbsbssssssssswwkksssssssssss"
    "ssssssssssskdddssssssssssssssssssskdddkssssssssssssssbsbssssssssssswwwksssssssss"
    "sssssssssskdssssssssssssssssssssskddddksssssssbbsssssbsssssssssssssssswkssssssss"
    "sssssssskkdsssssssssssssssskkkkkkdddddksssssssbsbssssbssssssbbssssssssswkkssssss"
    "sssssssskdssssssssssssssssskdddkddddddksssssssbsbssssbssssssbsbssssssssswkssssss"
    "ssssssskddssssssssssssssssskdddkddddddksssssssbssssbbbssssssbsbssssssssswwksssss"
    "ssssssskdsssssssssssssssssskdddkddddddksssssssbssssbbbssssssbsssssssssssswksssss"
    "ssssssskddssssssssssssssssskdddkddddddksssssssbsssssssssssssbssssssssssswwksssss"
    "sssssssskdssssssssssssssssskdddkddddddksssssbbbsssssssssssssbssssssssssswkssssss"
    "sssssssskkdsssssssssssssssskkkkkkdddddksssssbbbsssssssssssbbbsssssssssswkkssssss"
    "sssssssssskdssssssssssssssssssssskddddksssssssssssssssssssbbbssssssssswkssssssss"
    "ssssssssssskdddssssssssssssssssssskdddksssssssssssssssssssssssssssswwwksssssssss"
    "ssssssssssssskkddsssssssssssssssssskddksssssssssssssssssssssssssswwkksssssssssss"
    "sssssssssssssssskdwwwssssssssssssssskdksssssssssssssssssssssswwwwkssssssssssssss"
    "ssssssssssssssssssskkwwwwwwsssssssssskksssssssssssssssswwwwwwkksssssssssssssssss"
    "ssssssssssssssssssssssskkkwwwwwwwwwwwwkwwwwwwwwwwwwwwwwwkkksssssssssssssssssssss"
    "ssssssssssssssssssssssssssssssskkkkkwwwwwwwwwwkkkkksssssssssssssssssssssssssssss"
    "ssssssssssssssssssssssssssssssssssssssssssssssssssssssssssssssssssssssssssssssss";
// Uses only s and d, with no plate edge. The outline covers rows 3 to 21, the same rows as the
// loudspeaker on the raised face, so the picture stays in place when the button goes between off
// and raised.
constexpr const char kSoundDisabled[] =
    "ssssssssssssssssssssssssssssssssssssssssssssssssssssssssssssssssssssssssssssssss"
    "ssssssssssssssssssssssssssssssssssssssssssssssssssssssssssssssssssssssssssssssss"
    "ssssssssssssssssssssssssssssssssssssssssssssssssssssssssssssssssssssssssssssssss"
    "sssssssssssssssssssssssssssssssssssssdssssssssssssssssssssssssssssssssssssssssss"
    "ssssssssssssssssssssssssssssssssssssddssssssssssssssssssssssssssssssssssssssssss"
    "sssssssssssssssssssssssssssssssssssdsdssssssssssssssssssssssssssssssssssssssssss"
    "ssssssssssssssssssssssssssssssssssdssdssssssssssssssssssssssssssssssssssssssssss"
    "sssssssssssssssssssssssssssssssssdsssdssssssssssssssssssssssssssssssssssssssssss"
    "ssssssssssssssssssssssssssssssssdssssdssdssdssssssssssssssssssssssssssssssssssss"
    "ssssssssssssssssssssssssssddddddsssssdsssdssdsssssssssssssssssssssssssssssssssss"
    "ssssssssssssssssssssssssssdsssdssssssdsssdssdsssssssssssssssssssssssssssssssssss"
    "ssssssssssssssssssssssssssdsssdssssssdsssdssdsssssssssssssssssssssssssssssssssss"
    "ssssssssssssssssssssssssssdsssdssssssdsssdssdsssssssssssssssssssssssssssssssssss"
    "ssssssssssssssssssssssssssdsssdssssssdsssdssdsssssssssssssssssssssssssssssssssss"
    "ssssssssssssssssssssssssssdsssdssssssdsssdssdsssssssssssssssssssssssssssssssssss"
    "ssssssssssssssssssssssssssddddddsssssdsssdssdsssssssssssssssssssssssssssssssssss"
    "ssssssssssssssssssssssssssssssssdssssdssdssdssssssssssssssssssssssssssssssssssss"
    "sssssssssssssssssssssssssssssssssdsssdssssssssssssssssssssssssssssssssssssssssss"
    "ssssssssssssssssssssssssssssssssssdssdssssssssssssssssssssssssssssssssssssssssss"
    "sssssssssssssssssssssssssssssssssssdsdssssssssssssssssssssssssssssssssssssssssss"
    "ssssssssssssssssssssssssssssssssssssddssssssssssssssssssssssssssssssssssssssssss"
    "sssssssssssssssssssssssssssssssssssssdssssssssssssssssssssssssssssssssssssssssss"
    "ssssssssssssssssssssssssssssssssssssssssssssssssssssssssssssssssssssssssssssssss"
    "ssssssssssssssssssssssssssssssssssssssssssssssssssssssssssssssssssssssssssssssss"
    "ssssssssssssssssssssssssssssssssssssssssssssssssssssssssssssssssssssssssssssssss";
// The 1 is the terminating null, which makes 2001 bytes in all. A character lost from one row
// would shift all the rows after it by a pixel, and the build stops here instead. Only the total
// is checked: a row of 79 next to one of 81 still adds up, so keep each literal at 80.
static_assert(sizeof kSoundRaised == 80 * 25 + 1);
static_assert(sizeof kSoundPressed == 80 * 25 + 1);
static_assert(sizeof kSoundDisabled == 80 * 25 + 1);

}  // namespace

// Each row gives id, width, height and pixels. No string length is passed along, so width times
// height has to agree with the text, which is what the assertions above ensure. The ids skip 117,
// so an id cannot be turned into an index by subtracting 115: 118 is at index 2. The extern
// declaration in resources.h matters too, since a const at namespace scope is otherwise private to
// its file in C++.
const win::PixelArtResource kBitmaps[] = {
    {115, 80, 25, kSoundRaised},
    {116, 80, 25, kSoundPressed},
    {118, 80, 25, kSoundDisabled},
};
// Worked out here because resources.h declares the array without a bound, and sizeof needs the
// full array type. It is 3 now and follows the table when a row is added.
const size_t kBitmapCount = sizeof kBitmaps / sizeof kBitmaps[0];

}  // namespace bildsvep
