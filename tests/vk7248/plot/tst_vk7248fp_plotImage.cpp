// The plot as an image file. The test runs on a screen of device pixel
// ratio 2 (QT_SCALE_FACTOR, set before the application starts), so that a
// PNG taken at ratio 1 would be caught.
#include "vk7248fp_globals.h"
#include "vk7248fp_patternPlot.h"
#include "vk7248fp_plotImage.h"

#include <QtTest>

#include <QImage>
#include <QVBoxLayout>
#include <QXmlStreamReader>

#include <qwt_plot.h>

#include <memory>
#include <vector>

using Format = vk7248fp_plotImage::Format;
// Registers the Format enum with Qt's meta-type system, so the data columns and QFETCH in formats
// and nothingToDraw can carry it.
Q_DECLARE_METATYPE(Format)

class tst_vk7248fp_plotImage : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void formats_data();
    void formats();
    void pngAtDevicePixelRatio();
    void nothingToDraw_data();
    void nothingToDraw();

private:
    // Owns the top-level widget that holds the plot; cleanup destroys it by resetting this
    // pointer.
    std::unique_ptr<QWidget> tab;
    // Created in init with tab as its first argument; cleanup only clears this pointer and never
    // deletes it.
    vk7248fp_patternPlot *plot = nullptr;
    // Refilled by every init; its data pointer and size go to the plot through setBuffer.
    std::vector<uint16_t> buffer;
};

void tst_vk7248fp_plotImage::init()
{
    // The shared page size is set before the plot is built, so each test starts from 40 scans a
    // page whatever an earlier test left behind.
    scansPerPage = 40;
    // All 32768 words are zeroed first, so only the first 100 carry a pattern; below 256 the mask
    // changes nothing, so buffer[42] holds 42.
    buffer.assign(32768, 0);
    for (int i = 0; i < 100; ++i)
        buffer[size_t(i)] = uint16_t(i & 0xFF);
    tab = std::make_unique<QWidget>();
    auto *layout = new QVBoxLayout(tab.get());
    plot = new vk7248fp_patternPlot(tab.get(), layout, "Displays the data",
                                    vk7248fp_patternPlot::HelpAsIs,
                                    vk7248fp_patternPlot::LeaveScanPitch);
    plot->setBuffer(buffer.data(), int(buffer.size()));
    plot->newData(1, 100, 0x01);
    // A shown, laid-out window gives the plot a real size; formats needs both sides above 100 px
    // before it compares each file's size with it.
    tab->resize(640, 420);
    tab->show();
    QVERIFY(QTest::qWaitForWindowExposed(tab.get()));
}

void tst_vk7248fp_plotImage::cleanup()
{
    // Resetting tab destroys the window the plot was built in; plot is only cleared afterwards.
    tab.reset();
    plot = nullptr;
}

void tst_vk7248fp_plotImage::formats_data()
{
    QTest::addColumn<Format>("format");
    QTest::newRow("PNG") << Format::Png;
    QTest::newRow("SVG") << Format::Svg;
    QTest::newRow("PDF") << Format::Pdf;
}

// Each format opens in a reader of its kind, at the plot's size on screen,
// and holds the plot: its green curves and, where the text can be read back,
// the channel labels and the axis.
void tst_vk7248fp_plotImage::formats()
{
    QFETCH(Format, format);
    QwtPlot *qwt = plot->plot();
    // Logical pixels: the PNG should be this times the device pixel ratio, the SVG viewBox this
    // exactly, and the PDF page this converted to points.
    const QSize size = qwt->size();
    QVERIFY(size.width() > 100 && size.height() > 100);
    const QByteArray bytes = vk7248fp_plotImage::render(qwt, format);
    QVERIFY(!bytes.isEmpty());

    if (format == Format::Png) {
        QImage image;
        QVERIFY(image.loadFromData(bytes, "PNG"));
        // At ratio 2, a plot of 600 x 380 logical pixels must give a 1200 x 760 image.
        QCOMPARE(image.size(), size * qwt->devicePixelRatioF());
        int green = 0;
        int gray = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                // Alpha is masked off, so a pixel counts by its RGB alone.
                const QRgb p = image.pixel(x, y) & 0xFFFFFF;
                green += p == 0x00FF00;
                gray += p == (QColor(Qt::gray).rgb() & 0xFFFFFF);
            }
        QVERIFY2(green > 200, qPrintable(QString::number(green)));
        // More than a quarter of all pixels must be exactly Qt::gray.
        QVERIFY(gray > image.width() * image.height() / 4);
    } else if (format == Format::Svg) {
        QXmlStreamReader xml(bytes);
        QStringList texts;
        QString viewBox;
        bool greenStroke = false;
        while (!xml.atEnd()) {
            if (xml.readNext() != QXmlStreamReader::StartElement)
                continue;
            if (xml.name() == QLatin1String("svg"))
                viewBox = xml.attributes().value("viewBox").toString();
            // The flag stays set once any start element, of any name, has a pure green stroke.
            greenStroke =
                greenStroke || xml.attributes().value("stroke") == QLatin1String("#00ff00");
            if (xml.name() == QLatin1String("text"))
                texts << xml.readElementText(QXmlStreamReader::IncludeChildElements).simplified();
        }
        QVERIFY2(!xml.hasError(), qPrintable(xml.errorString()));
        // For a 600 x 380 plot the expected value is "0 0 600 380".
        QCOMPARE(viewBox, QStringLiteral("0 0 %1 %2").arg(size.width()).arg(size.height()));
        QVERIFY(greenStroke);
        // The channel labels in their margin, the scans that begin at ticks.
        for (const char *label : {"CH1", "CH8", "10", "20", "30"})
            QVERIFY2(texts.contains(QLatin1String(label)), label);
    } else {
        QVERIFY(bytes.startsWith("%PDF-"));
        QVERIFY(bytes.trimmed().endsWith("%%EOF"));
        // One page of the plot's size, in whole points at the screen's dots per inch.
        const int at = bytes.indexOf("/MediaBox [");
        QVERIFY(at >= 0);
        const QList<QByteArray> box =
            bytes.mid(at + 11, bytes.indexOf(']', at) - at - 11).simplified().split(' ');
        QCOMPARE(box.size(), 4);
        const double dpi = qwt->logicalDpiX();
        // Points are pixels times 72 over dpi: 600 px at 96 dpi gives 450 pt.
        QCOMPARE(qRound(box[2].toDouble()), qRound(size.width() * 72.0 / dpi));
        QCOMPARE(qRound(box[3].toDouble()), qRound(size.height() * 72.0 / dpi));
    }
}

void tst_vk7248fp_plotImage::pngAtDevicePixelRatio()
{
    // main sets QT_SCALE_FACTOR to 2, so this test fails if it is run without that setting.
    QCOMPARE(plot->plot()->devicePixelRatioF(), 2.0);
    QImage image;
    QVERIFY(image.loadFromData(vk7248fp_plotImage::render(plot->plot(), Format::Png), "PNG"));
    QCOMPARE(image.size(), plot->plot()->size() * 2);
}

void tst_vk7248fp_plotImage::nothingToDraw_data()
{
    QTest::addColumn<Format>("format");
    QTest::addColumn<bool>("noPlot");
    // Six rows: a null pointer and a zero-size plot, each in all three formats, named like "no
    // plot, PNG".
    for (bool noPlot : {true, false}) {
        const char *what = noPlot ? "no plot" : "plot of no size";
        QTest::addRow("%s, PNG", what) << Format::Png << noPlot;
        QTest::addRow("%s, SVG", what) << Format::Svg << noPlot;
        QTest::addRow("%s, PDF", what) << Format::Pdf << noPlot;
    }
}

void tst_vk7248fp_plotImage::nothingToDraw()
{
    QFETCH(Format, format);
    QFETCH(bool, noPlot);
    QwtPlot empty;
    empty.resize(0, 0);
    // Both cases must give an empty byte array rather than an empty image or file.
    QVERIFY(vk7248fp_plotImage::render(noPlot ? nullptr : &empty, format).isEmpty());
}

int main(int argc, char **argv)
{
    // Qt reads the scale factor only when the application starts, so it must be set before
    // QApplication is constructed.
    qputenv("QT_SCALE_FACTOR", "2");
    QApplication app(argc, argv);
    tst_vk7248fp_plotImage test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_vk7248fp_plotImage.moc"
