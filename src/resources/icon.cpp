// Icon 100: a grey monitor whose black screen shows a white window with a cyan title bar,
// lines of text and a small picture. One character per pixel (legend in platform/resources.h).
#include "resources/resources.h"

namespace bildsvep {
namespace {

constexpr const char kMonitor[] =
    "................................"
    "..dddddddddddddddddddddddddddd.."
    ".dsssssssssssssssssssssssssssssd"
    ".dswwwwwwwwwwwwwwwwwwwwwwwwwwdsd"
    ".dswkkkkkkkkkkkkkkkkkkkkkkkkwdsd"
    ".dswkkkkkkkkkkkkkkkkkkkkkkkkwdsd"
    ".dswkkwwwwwwwwwwwwwwwwwwwkkkwdsd"
    ".dswkkwCCCCCCCCCCCCCCCCCCwkkwdsd"
    ".dswkkwCCCCCCCCCCCCCCCCCCwkkwdsd"
    ".dswkkwwwwwwwwwwwwwwwwwwwkkkwdsd"
    ".dswkkwwkkkkkkkwwwwwwwwwwkkkwdsd"
    ".dswkkwwwwwwwwwwwwBBBBBBwkkkwdsd"
    ".dswkkwwkkkkkkkkwwBYYBBBwkkkwdsd"
    ".dswkkwwwwwwwwwwwwBYYBBBwkkkwdsd"
    ".dswkkwwkkkkkwwwwwGGGBBBwkkkwdsd"
    ".dswkkwwwwwwwwwwwwGGGGGGwkkkwdsd"
    ".dswkkwwkkkkkkkkwwGGGGGGwkkkwdsd"
    ".dswkkwwwwwwwwwwwwwwwwwwwkkkwdsd"
    ".dswkkwwkkkkkkwwwwwwwwwwwkkkwdsd"
    ".dswkkwwwwwwwwwwwwwwwwwwwkkkwdsd"
    ".dswkkkkkkkkkkkkkkkkkkkkkkkkwdsd"
    ".dswkkkkkkkkkkkkkkkkkkkkkkkkwdsd"
    ".dswddddddddddddddddddddddddwdsd"
    ".dssssssssssssssssssssssssssssdk"
    ".dssssssssssssssssssssssGGssssdk"
    ".ddddddddddddddddddddddddddddddk"
    "..kkkkkkkkkkkkkkkkkkkkkkkkkkkkk."
    "...........dsssssssssd.........."
    "...........dsssssssssd.........."
    "......ddddddsssssssssdddddd....."
    ".....dsssssssssssssssssssssd...."
    ".....ddddddddddddddddddddddd....";
static_assert(sizeof kMonitor == 32 * 32 + 1);

}  // namespace

const win::PixelArtResource kIcons[] = {
    {100, 32, 32, kMonitor},
};
const size_t kIconCount = sizeof kIcons / sizeof kIcons[0];

}  // namespace bildsvep
