/*
 * Holds five small pictures as XPM text arrays in an unnamed namespace, so no other file can reach
 * them. Each function in vk5927fp_icons builds a new QPixmap from its array on every call and
 * returns it; nothing is kept between calls. The functions are the only way to the pictures.
 */
#include "vk5927fp_icons.h"

// The pictures stand one row per line.
// clang-format off
namespace {
// In XPM the first string gives the width, the height, the number of colours and the characters
// per pixel. The next strings map one character each to a colour, "None" being transparent. The
// rest are the pixel rows, which must match the stated size and use only mapped characters.
const char *const windowIconXpm[] = {
    "16 16 5 1",
    "c c #ffffff",
    "b c #0000ff",
    "# c #808080",
    "a c #ff0000",
    ". c None",
    "########....aaa.",
    "#########..aaaaa",
    "##########.aaaaa",
    "#########..aaaaa",
    "########....aaa.",
    "................",
    ".bbb....########",
    "bbbbb..#########",
    "bbbbb.##########",
    "bbbbb..#########",
    ".bbb....########",
    "................",
    "c..cc.cc.c.cc.cc",
    "cc.cc.c..c.cc.c.",
    "cc.cc..c.c.c..c.",
    "cc.cc.cc.c.cc.cc",
};

const char *const playXpm[] = {
    "12 12 2 1",
    ". c None",
    "g c #008000",
    "............",
    "..g.........",
    "..ggg.......",
    "..ggggg.....",
    "..ggggggg...",
    "..ggggggggg.",
    "..ggggggggg.",
    "..ggggggg...",
    "..ggggg.....",
    "..ggg.......",
    "..g.........",
    "............",
};

const char *const fastForwardXpm[] = {
    "12 12 2 1",
    ". c None",
    "g c #008000",
    "............",
    "............",
    "g.....g.....",
    "ggg...ggg...",
    "ggggg.ggggg.",
    "gggggggggggg",
    "gggggggggggg",
    "ggggg.ggggg.",
    "ggg...ggg...",
    "g.....g.....",
    "............",
    "............",
};

const char *const stopXpm[] = {
    "12 12 2 1",
    ". c None",
    "r c #800000",
    "............",
    "rrrrrrrrrrrr",
    "rrrrrrrrrrrr",
    "rrrrrrrrrrrr",
    "rrrrrrrrrrrr",
    "rrrrrrrrrrrr",
    "rrrrrrrrrrrr",
    "rrrrrrrrrrrr",
    "rrrrrrrrrrrr",
    "rrrrrrrrrrrr",
    "rrrrrrrrrrrr",
    "............",
};

const char *const whatsThisXpm[] = {
    "20 17 3 1",
    ". c None",
    "# c #000000",
    "w c #ffffff",
    "#.............####..",
    "##...........##..##.",
    "#w#..........##..##.",
    "#ww#.............##.",
    "#www#...........##..",
    "#wwww#.........##...",
    "#wwwww#........##...",
    "#wwwwww#.......##...",
    "#wwwwwww#...........",
    "#wwwww#####....##...",
    "#ww#ww#........##...",
    "#w#.#ww#............",
    "##..#ww#............",
    "#....#ww#...........",
    ".....#ww#...........",
    "......#ww#..........",
    "......###...........",
};
} // namespace
// clang-format on

namespace vk5927fp_icons {
// The array is read again on each call, so a caller that shows the picture often can keep the
// returned pixmap instead of calling again.
QPixmap windowIcon()
{
    return QPixmap(windowIconXpm);
}
QPixmap play()
{
    return QPixmap(playXpm);
}
QPixmap fastForward()
{
    return QPixmap(fastForwardXpm);
}
QPixmap stop()
{
    return QPixmap(stopXpm);
}
QPixmap whatsThis()
{
    return QPixmap(whatsThisXpm);
}
} // namespace vk5927fp_icons
