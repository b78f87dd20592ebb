#include "vk5927fp_splashLabel.h"

#include <QFont>
#include <QFontMetrics>
#include <QPainter>

#include <cstdio>

vk5927fp_splashLabel::vk5927fp_splashLabel(float scale, int margin, int modelCode, bool hexadecimal,
                                           QString copyright, QString description)
{
    load(QStringLiteral(":/fp_splash.png"));
    // Decimal code 123 gives " 123", and this padded text also names the device pictures, as in
    // ":/vk 123fp_splash.bmp".
    const QString model =
        QStringLiteral("%1").arg(modelCode, 4, hexadecimal ? 16 : 10, QLatin1Char(' '));

    {
        QPainter painter(this);
        QFont f1 = painter.font();
        f1.setWeight(75);
        // The size is truncated: a scale of 1.5 gives 27 points here and 18 for the description.
        f1.setPointSize(static_cast<int>(scale * 18.0));
        QFont f2 = painter.font();
        f2.setWeight(75);
        f2.setPointSize(static_cast<int>(scale * 12.0));
        QFont f3 = painter.font();
        f3.setWeight(75);
        f3.setPointSize(8);
        const int h1 = QFontMetrics(f1).height();
        const int h3 = QFontMetrics(f3).height();

        const int left = margin + 67;
        // A margin of 10 gives text boxes that start at x 77 and are 433 wide.
        const int width = 453 - 2 * margin;

        painter.setFont(f1);
        painter.drawText(QRect(left, h1 / 2 + 236, width, h1), 0x84,
                         QStringLiteral("Kestrion %1").arg(model));
        painter.setFont(f2);
        painter.drawText(QRect(left, 2 * h1 + 236, width, (82 - h1) * 2 - 3 * h3), 0x1024,
                         description);
        painter.setFont(f3);
        painter.drawText(QRect(left, (200 - h3) * 2, width, h3), 0x84, copyright);

        const QPixmap full(QStringLiteral(":/vk%1fp_splash.bmp").arg(model));
        // A picture that failed to load has a size of 0 x 0, so it is rejected as well.
        if (full.width() == 520 && full.height() == 400) {
            painter.drawPixmap(67, 38, full.copy(67, 38, 453, 199));
            return;
        }
        const QPixmap card(QStringLiteral(":/vk%1fp_splash.png").arg(model));
        if (card.width() == 452 && card.height() == 194) {
            painter.drawPixmap(67, 43, card);
            return;
        }
    }
    std::fputs("The size of the image of the device, that is to be used in the splash screen, is "
               "not as required!!!\n",
               stdout);
    std::fflush(stdout);
}

vk5927fp_splashLabel::~vk5927fp_splashLabel() = default;
