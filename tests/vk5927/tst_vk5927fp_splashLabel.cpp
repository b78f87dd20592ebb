#include "vk5927fp_splashLabel.h"

#include <QtTest>
#include <QtWidgets>

#include <cstdio>
#include <unistd.h>

namespace {
// Collects what the code under test writes on the standard output.
class StdoutCapture
{
public:
    StdoutCapture()
    {
        // Flushing first keeps output already buffered out of the capture. Redirecting descriptor
        // 1 itself, rather than the FILE, catches any write to standard output.
        std::fflush(stdout);
        saved = dup(1);
        file = std::tmpfile();
        dup2(fileno(file), 1);
    }
    // Each capture must end with one call to finish, which alone restores descriptor 1. The second
    // flush pushes buffered text into the file before the restore, and the file is then read from
    // its start in 512-byte chunks.
    QByteArray finish()
    {
        std::fflush(stdout);
        dup2(saved, 1);
        close(saved);
        std::rewind(file);
        QByteArray out;
        char buf[512];
        size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, file)) > 0)
            out.append(buf, int(n));
        std::fclose(file);
        return out;
    }

private:
    int saved = -1;
    FILE *file = nullptr;
};

// Bounding box of the pixels in area that differ from the background image.
QRect inkBox(const QImage &img, const QImage &background, const QRect &area)
{
    // The box starts empty and grows by union with each differing pixel, so isEmpty() means
    // nothing was drawn. The loops include right() and bottom() because QRect treats them as
    // inclusive. The area must lie inside both images.
    QRect box;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (img.pixel(x, y) != background.pixel(x, y))
                box |= QRect(x, y, 1, 1);
    return box;
}

QFont boldFont(int points)
{
    QFont f = QGuiApplication::font();
    // Weight 75 is bold.
    f.setWeight(75);
    f.setPointSize(points);
    return f;
}

const char *const sizeLine = "The size of the image of the device, that is to be used in the "
                             "splash screen, is not as required!!!\n";
} // namespace

class tst_vk5927fp_splashLabel : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cardPictureAndNoOutput();
    void titleFont_data();
    void titleFont();
    void descriptionAndCopyright();
    void missingPictureWritesSizeLine_data();
    void missingPictureWritesSizeLine();

private:
    QImage background;
};

void tst_vk5927fp_splashLabel::initTestCase()
{
    // Setting the application font first means the splash and boldFont start from the same font,
    // so the measured metrics match.
    QGuiApplication::setFont(QFont("Liberation Sans", 9));
    // Converted to RGB32, as every rendered image is, so pixel() values compare directly.
    background = QImage(":/fp_splash.png").convertToFormat(QImage::Format_RGB32);
    QCOMPARE(background.size(), QSize(520, 400));
}

void tst_vk5927fp_splashLabel::cardPictureAndNoOutput()
{
    StdoutCapture capture;
    const vk5927fp_splashLabel splash(1.0f, 20, 0x7248, true, "(c) maker", "Card");
    QCOMPARE(capture.finish(), QByteArray());

    QCOMPARE(splash.size(), QSize(520, 400));
    const QImage img = splash.toImage().convertToFormat(QImage::Format_RGB32);
    const QImage card = QImage(":/vk7248fp_splash.png").convertToFormat(QImage::Format_RGB32);
    QCOMPARE(card.size(), QSize(452, 194));
    // The card picture must appear unscaled, pixel for pixel, with its top-left corner at (67,
    // 43).
    for (int y = 0; y < card.height(); ++y)
        for (int x = 0; x < card.width(); ++x)
            QCOMPARE(img.pixel(67 + x, 43 + y), card.pixel(x, y));
    // Around the picture the background stays.
    QCOMPARE(img.pixel(66, 43), background.pixel(66, 43));
    QCOMPARE(img.pixel(67, 42), background.pixel(67, 42));
}

void tst_vk5927fp_splashLabel::titleFont_data()
{
    QTest::addColumn<float>("scale");
    QTest::addColumn<int>("titlePoints");
    QTest::newRow("1.0") << 1.0f << 18;
    QTest::newRow("1.5") << 1.5f << 27;
}

// The title is drawn bold at trunc(scale x 18) points, centred in the text
// column, whose top depends on that font's line height.
void tst_vk5927fp_splashLabel::titleFont()
{
    QFETCH(float, scale);
    QFETCH(int, titlePoints);
    const vk5927fp_splashLabel splash(scale, 20, 0x7248, true, QString(), QString());
    const QImage img = splash.toImage().convertToFormat(QImage::Format_RGB32);

    const QFontMetrics fm(boldFont(titlePoints));
    const int h1 = fm.height();
    // The title row starts half a line below y 236 and is one line tall. It spans x 87 to 499, so
    // its centre is at x 293.
    const QRect row(87, h1 / 2 + 236, 413, h1);
    const QRect ink = inkBox(img, background, row);
    QVERIFY(!ink.isEmpty());
    const int expectedWidth = fm.boundingRect("Kestrion 7248").width();
    // The 3-pixel slack allows for antialiasing and the difference between the glyphs' ink and the
    // font's bounding rectangle.
    QVERIFY2(qAbs(ink.width() - expectedWidth) <= 3,
             qPrintable(QString("ink %1 px, font %2 px").arg(ink.width()).arg(expectedWidth)));
    QVERIFY(qAbs(ink.center().x() - row.center().x()) <= 2);
    // Nothing else drawn below the picture when both other texts are empty.
    QCOMPARE(inkBox(img, background, QRect(0, 238, 520, 162)), ink);
}

void tst_vk5927fp_splashLabel::descriptionAndCopyright()
{
    const QString description = "A long description that the splash wraps over more than one "
                                "line because it does not fit the column";
    const vk5927fp_splashLabel splash(1.0f, 20, 0x7248, true, "Copyright line", description);
    const QImage img = splash.toImage().convertToFormat(QImage::Format_RGB32);

    const int h1 = QFontMetrics(boldFont(18)).height();
    const QFontMetrics f2(boldFont(12));
    const int h3 = QFontMetrics(boldFont(8)).height();
    const QRect descArea(87, 2 * h1 + 236, 413, (82 - h1) * 2 - 3 * h3);
    const QRect descInk = inkBox(img, background, descArea);
    // Wrapped: at least two lines of the 12-point font, from the top of the area.
    QVERIFY(descInk.height() > f2.height());
    // Ink starting within half a 12-point line of the area's top means the text is aligned to the
    // top.
    QVERIFY(descInk.top() - descArea.top() < f2.height() / 2);

    const QRect copyArea(87, (200 - h3) * 2, 413, h3);
    const QRect copyInk = inkBox(img, background, copyArea);
    const int expectedWidth = QFontMetrics(boldFont(8)).boundingRect("Copyright line").width();
    QVERIFY(qAbs(copyInk.width() - expectedWidth) <= 3);
    QVERIFY(qAbs(copyInk.center().x() - copyArea.center().x()) <= 2);
}

void tst_vk5927fp_splashLabel::missingPictureWritesSizeLine_data()
{
    QTest::addColumn<int>("modelCode");
    QTest::addColumn<bool>("hexadecimal");
    QTest::addColumn<QString>("title");
    // 0x123 formats as " 123": the resource names carry the blank, so no picture.
    QTest::newRow("short hex code") << 0x123 << true << "Kestrion  123";
    // 0x7248 in base 10 is 29256: no such picture either.
    QTest::newRow("decimal") << 0x7248 << false << "Kestrion 29256";
}

void tst_vk5927fp_splashLabel::missingPictureWritesSizeLine()
{
    QFETCH(int, modelCode);
    QFETCH(bool, hexadecimal);
    QFETCH(QString, title);
    StdoutCapture capture;
    const vk5927fp_splashLabel splash(1.0f, 20, modelCode, hexadecimal, QString(), QString());
    // The size line is written exactly once, and nothing else is written.
    QCOMPARE(capture.finish(), QByteArray(sizeLine));

    const QImage img = splash.toImage().convertToFormat(QImage::Format_RGB32);
    // The area covers the card's 452 × 194 place at (67, 43) and five rows above it. All of it
    // must still show the background.
    QVERIFY(inkBox(img, background, QRect(67, 38, 453, 199)).isEmpty());

    const QFontMetrics fm(boldFont(18));
    const QRect ink = inkBox(img, background, QRect(87, fm.height() / 2 + 236, 413, fm.height()));
    // The title is matched against the table's text, so the decimal row shows the code printed in
    // base 10.
    QVERIFY(qAbs(ink.width() - fm.boundingRect(title).width()) <= 3);
}

QTEST_MAIN(tst_vk5927fp_splashLabel)
#include "tst_vk5927fp_splashLabel.moc"
