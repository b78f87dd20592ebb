// Conditions on the groups are typed by people into the plot's search box,
// the tool's options and (later) a trigger: any text. The input is the
// typed text.
//
// Checks: a refused condition has a message and leaves the one parsed
// before as it was; an accepted one looks at 1 to 6 groups, wants no
// channel its mask leaves out, is written back as text that reads to the
// same condition, and the search finds exactly the scans it matches among
// all 256 values of each of its groups.

#include "vk7248fp_scanCondition.h"

#include <QString>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

void require(bool holds)
{
    if (!holds)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString typed =
        QString::fromUtf8(reinterpret_cast<const char *>(data), int(std::min<size_t>(size, 4096)));
    vk7248fp_scanCondition condition;
    QString error;
    require(condition.parse(QStringLiteral("G6_CH8=1"), &error));
    if (!condition.parse(typed, &error)) {
        require(!error.isEmpty());
        require(condition.text() == QStringLiteral("G6=0x80/0x80"));
        return 0;
    }
    require(condition.groupMask() > 0 && condition.groupMask() < 64);
    for (int g = 0; g < 6; ++g) {
        if ((condition.groupMask() >> g) & 1) {
            require(condition.mask(g) != 0);
            require((condition.value(g) & ~condition.mask(g)) == 0);
        }
    }
    vk7248fp_scanCondition again;
    require(again.parse(condition.text(), &error));
    require(again.text() == condition.text());

    // 256 scans of all six groups, every group counting through its values
    // at its own pace: the search stops exactly where matches() holds.
    std::vector<uint16_t> words(256 * 6);
    for (int s = 0; s < 256; ++s) {
        for (int g = 0; g < 6; ++g)
            words[size_t(s * 6 + g)] = uint16_t((s * (2 * g + 1)) & 0xFF);
    }
    vk7248fp_scanView view;
    view.words = words.data();
    view.wordCount = int64_t(words.size());
    view.stride = 6;
    view.scans = 256;
    view.groupMask = 0x3F;
    int expected = -1;
    for (int s = 0; s < 256 && expected < 0; ++s) {
        uint8_t values[6];
        for (int g = 0; g < 6; ++g)
            values[g] = uint8_t(words[size_t(s * 6 + g)]);
        if (condition.matches(values))
            expected = s;
    }
    require(condition.next(view, -1) == expected);
    if (expected >= 0)
        require(condition.previous(view, expected + 1) == expected);
    return 0;
}
