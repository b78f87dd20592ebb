/*
 * Exercises the vk5927fp_led widget through Qt Test. Each private slot, usually fed by a matching
 * _data table, builds an LED, mostly with a fixed font, and checks what it paints by grabbing the
 * widget offscreen and sampling pixels. lampLeft and lampCentre find the lamp square from the
 * widget's surplus width over its minimum size hint, and countBevel sorts that square's pixels
 * against the background to detect a bevel. Paint counts come from an event filter that is
 * installed only after the widget is exposed and pending events are flushed, so only paints caused
 * by the call under test are seen.
 */
#include "vk5927fp_led.h"

#include <QtTest>
#include <QtWidgets>

#include <functional>

using ledOperation = std::function<void(vk5927fp_led &)>;
// Registering the std::function type lets QTest columns and QFETCH carry the operation each
// repaint row applies.
Q_DECLARE_METATYPE(ledOperation)

namespace {

// Pixel checks depend on the line height, so the font is fixed.
QFont fixedFont(int pixelSize)
{
    QFont font(QStringLiteral("Liberation Sans"));
    font.setPixelSize(pixelSize);
    return font;
}

// A mid grey background, so that both the light and the dark shade of the
// bevel stand out from it.
QPalette greyPalette(const QPalette &base)
{
    QPalette palette = base;
    palette.setColor(QPalette::Window, QColor(128, 128, 128));
    return palette;
}

class paintCounter : public QObject
{
public:
    int count = 0;

protected:
    // Returning false lets every event through, so the widget still paints while each paint event
    // is counted.
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            ++count;
        return false;
    }
};

// Assumes the content is shifted right by half the surplus width, rounded down, and the lamp
// starts 2 px into it; a widget 41 px wider than its minimum gives (41 >> 1) + 2 = 22.
int lampLeft(const vk5927fp_led &led)
{
    return ((led.width() - led.minimumSizeHint().width()) >> 1) + 2;
}

// The lamp is taken as an h by h square from the top edge, h being the font's line height, so its
// middle is h / 2 across and down; grab() renders without the widget being shown.
QColor lampCentre(vk5927fp_led &led)
{
    const int h = QFontMetrics(led.font()).height();
    return led.grab().toImage().pixelColor(lampLeft(led) + h / 2, h / 2);
}

// Counts pixels of the lamp square clearly lighter than the background, and
// grey ones clearly darker, in the upper-left and lower-right quadrants.
struct bevelCount {
    int litUpperLeft = 0;
    int litLowerRight = 0;
    int shadedLowerRight = 0;
};

bevelCount countBevel(vk5927fp_led &led, const QColor &background)
{
    const QImage image = led.grab().toImage();
    const int h = QFontMetrics(led.font()).height();
    const int x0 = lampLeft(led);
    bevelCount result;
    for (int y = 0; y < h; ++y) {
        for (int x = x0; x < x0 + h; ++x) {
            const QColor c = image.pixelColor(x, y);
            // All three channels must exceed the background by more than 20, so a saturated lamp
            // colour such as Qt::blue (0, 0, 255) is never counted as lit against grey 128.
            const bool lit = c.red() > background.red() + 20 &&
                             c.green() > background.green() + 20 &&
                             c.blue() > background.blue() + 20;
            // The near-equal channel test keeps coloured fill out; Qt::blue has green and blue 255
            // apart, so only grey shading counts.
            const bool shadedGrey = c.red() < background.red() - 20 &&
                                    qAbs(c.red() - c.green()) < 8 && qAbs(c.green() - c.blue()) < 8;
            const bool upperLeft = x < x0 + h / 2 && y < h / 2;
            // Strict comparisons leave the centre row and column out of both quadrants.
            const bool lowerRight = x > x0 + h / 2 && y > h / 2;
            if (lit && upperLeft)
                ++result.litUpperLeft;
            if (lit && lowerRight)
                ++result.litLowerRight;
            if (shadedGrey && lowerRight)
                ++result.shadedLowerRight;
        }
    }
    return result;
}

} // namespace

class tst_vk5927fp_led : public QObject
{
    Q_OBJECT

private slots:
    void fillColour_data();
    void fillColour();
    void magentaOffColourIsWindowBackground();
    void colourNameConstructor_data();
    void colourNameConstructor();
    void bevelOnlyFromLineHeightTen_data();
    void bevelOnlyFromLineHeightTen();
    void minimumSizeHint_data();
    void minimumSizeHint();
    void repaintsAtOnce_data();
    void repaintsAtOnce();
    void toggleValue_data();
    void toggleValue();
    void metaObjectOrder();
};

void tst_vk5927fp_led::fillColour_data()
{
    QTest::addColumn<int>("value");
    QTest::addColumn<bool>("specialSet");
    QTest::addColumn<int>("extraWidth");
    QTest::addColumn<QColor>("expected");

    // By these rows the special colour replaces the on colour only for value 2 with a special
    // colour set; any other non-zero value, negatives included, shows the on colour, and 0 the off
    // colour.
    const QColor on(Qt::blue), off(Qt::darkGreen), special(Qt::red);
    QTest::newRow("0 is off") << 0 << false << 0 << off;
    QTest::newRow("1 is on") << 1 << false << 0 << on;
    QTest::newRow("-7 is on") << -7 << false << 0 << on;
    QTest::newRow("2 without special colour") << 2 << false << 0 << on;
    QTest::newRow("2 with special colour") << 2 << true << 0 << special;
    QTest::newRow("1 with special colour") << 1 << true << 0 << on;
    QTest::newRow("4 with special colour") << 4 << true << 0 << on;
    QTest::newRow("128 with special colour") << 128 << true << 0 << on;
    QTest::newRow("0 with special colour") << 0 << true << 0 << off;
    // A wider widget centres the lamp and text in it.
    QTest::newRow("2 special, centred") << 2 << true << 40 << special;
    // An odd surplus checks the rounding in lampLeft.
    QTest::newRow("0, centred") << 0 << false << 41 << off;
}

void tst_vk5927fp_led::fillColour()
{
    QFETCH(int, value);
    QFETCH(bool, specialSet);
    QFETCH(int, extraWidth);
    QFETCH(QColor, expected);

    vk5927fp_led led(QStringLiteral("8"), Qt::blue, Qt::darkGreen);
    led.setFont(fixedFont(20));
    led.resize(led.minimumSizeHint() + QSize(extraWidth, 0));
    if (specialSet)
        led.setSpecialColor(Qt::red);
    led.setValue(value);

    QCOMPARE(lampCentre(led), expected);
}

void tst_vk5927fp_led::magentaOffColourIsWindowBackground()
{
    QWidget parent;
    parent.setPalette(greyPalette(parent.palette()));
    parent.setFont(fixedFont(20));
    // The child takes the parent's grey palette and font through Qt's propagation, so the
    // background is known.
    vk5927fp_led led(QStringLiteral("Active"), Qt::green, Qt::magenta, &parent);
    led.resize(led.minimumSizeHint());

    // Off, the lamp is the background colour, seen only by its bevel.
    QCOMPARE(lampCentre(led), QColor(128, 128, 128));
    const bevelCount bevel = countBevel(led, QColor(128, 128, 128));
    QVERIFY(bevel.litUpperLeft > 0);
    QVERIFY(bevel.shadedLowerRight > 0);

    led.setValue(1);
    QCOMPARE(lampCentre(led), QColor(Qt::green));
}

void tst_vk5927fp_led::colourNameConstructor_data()
{
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<QColor>("expectedOn");

    // A null name is expected to give red as the on colour.
    QTest::newRow("null name is red") << QByteArray() << QColor(255, 0, 0);
    QTest::newRow("named") << QByteArray("blue") << QColor(Qt::blue);
    QTest::newRow("hex") << QByteArray("#00ff00") << QColor(0, 255, 0);
}

void tst_vk5927fp_led::colourNameConstructor()
{
    QFETCH(QByteArray, name);
    QFETCH(QColor, expectedOn);

    QWidget parent;
    parent.setPalette(greyPalette(parent.palette()));
    parent.setFont(fixedFont(20));
    // A null QByteArray is passed as nullptr rather than an empty string, so the constructor's
    // null-pointer path is the one tested.
    vk5927fp_led led(QStringLiteral("1"), name.isNull() ? nullptr : name.constData(), &parent);
    led.resize(led.minimumSizeHint());

    QCOMPARE(led.sizePolicy().horizontalPolicy(), QSizePolicy::Maximum);
    QCOMPARE(led.sizePolicy().verticalPolicy(), QSizePolicy::Maximum);
    // Before any value is set, the lamp is expected to show the window background.
    QCOMPARE(lampCentre(led), QColor(128, 128, 128));
    led.setValue(1);
    QCOMPARE(lampCentre(led), expectedOn);
}

void tst_vk5927fp_led::bevelOnlyFromLineHeightTen_data()
{
    QTest::addColumn<int>("pixelSize");
    QTest::addColumn<bool>("bevelled");

    QTest::newRow("small font") << 7 << false;
    QTest::newRow("normal font") << 13 << true;
    QTest::newRow("large font") << 24 << true;
}

void tst_vk5927fp_led::bevelOnlyFromLineHeightTen()
{
    QFETCH(int, pixelSize);
    QFETCH(bool, bevelled);

    vk5927fp_led led(QStringLiteral("3"), Qt::blue, Qt::darkBlue);
    led.setPalette(greyPalette(led.palette()));
    led.setFont(fixedFont(pixelSize));
    const int h = QFontMetrics(led.font()).height();
    // Guards the table: if the font's line height moved across the threshold of 10, the expected
    // bevel flag would no longer match.
    QCOMPARE(h < 10, !bevelled);
    led.resize(led.minimumSizeHint());
    led.setValue(1);

    QCOMPARE(lampCentre(led), QColor(Qt::blue));
    const bevelCount bevel = countBevel(led, QColor(128, 128, 128));
    if (bevelled) {
        QVERIFY(bevel.litUpperLeft > 0);
        // Light only in the upper left and shade only in the lower right is the raised look
        // expected.
        QCOMPARE(bevel.litLowerRight, 0);
        QVERIFY(bevel.shadedLowerRight > 0);
    } else {
        // Below a line height of 10 no pixel of the square may be lighter than the background.
        QCOMPARE(bevel.litUpperLeft + bevel.litLowerRight, 0);
    }
}

void tst_vk5927fp_led::minimumSizeHint_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("pixelSize");

    QTest::newRow("empty") << QString() << 13;
    QTest::newRow("8") << QStringLiteral("8") << 13;
    QTest::newRow("Active") << QStringLiteral("Active") << 13;
    QTest::newRow("8, small font") << QStringLiteral("8") << 7;
    QTest::newRow("long text, large font") << QStringLiteral("Channel 48 input") << 24;
}

void tst_vk5927fp_led::minimumSizeHint()
{
    QFETCH(QString, text);
    QFETCH(int, pixelSize);

    vk5927fp_led led(text, Qt::blue, Qt::magenta);
    led.setFont(fixedFont(pixelSize));
    const QFontMetrics fm(fixedFont(pixelSize));
    const int h = fm.height();

    // Width is lamp plus one, text advance, then half of lamp plus one; with a line height of 15
    // and text 7 px wide that is 16 + 7 + 8 = 31 by 17.
    QCOMPARE(led.minimumSizeHint(),
             QSize(h + 1 + fm.horizontalAdvance(text) + ((h + 1) >> 1), h + 2));
    // Only the minimum is the LED's own; the size hint stays QWidget's.
    QCOMPARE(led.sizeHint(), QWidget().sizeHint());
}

void tst_vk5927fp_led::repaintsAtOnce_data()
{
    QTest::addColumn<ledOperation>("operation");
    QTest::addColumn<int>("paints");

    // setValue and setText skip the repaint when nothing changes, while the colour setters repaint
    // even for the same colour.
    QTest::newRow("setValue, same value")
        << ledOperation([](vk5927fp_led &led) { led.setValue(3); }) << 0;
    QTest::newRow("setValue, new value")
        << ledOperation([](vk5927fp_led &led) { led.setValue(0); }) << 1;
    QTest::newRow("setText, same text")
        << ledOperation([](vk5927fp_led &led) { led.setText(QStringLiteral("5")); }) << 0;
    QTest::newRow("setText, new text")
        << ledOperation([](vk5927fp_led &led) { led.setText(QStringLiteral("6")); }) << 1;
    QTest::newRow("setOnColor, same colour")
        << ledOperation([](vk5927fp_led &led) { led.setOnColor(Qt::blue); }) << 1;
    QTest::newRow("setOffColor") << ledOperation([](vk5927fp_led &led) {
        led.setOffColor(Qt::gray);
    }) << 1;
    QTest::newRow("setSpecialColor")
        << ledOperation([](vk5927fp_led &led) { led.setSpecialColor(Qt::yellow); }) << 1;
    QTest::newRow("toggleValue") << ledOperation([](vk5927fp_led &led) { led.toggleValue(); }) << 1;
}

// The LEDs are driven from loops that do not return to the event loop, so a
// change must be painted before the call returns.
void tst_vk5927fp_led::repaintsAtOnce()
{
    QFETCH(ledOperation, operation);
    QFETCH(int, paints);

    vk5927fp_led led(QStringLiteral("5"), Qt::blue, Qt::magenta);
    led.setFont(fixedFont(13));
    led.resize(led.minimumSizeHint());
    led.setValue(3);
    // Showing, waiting for exposure and flushing events first keeps the initial paints out of the
    // count.
    led.show();
    QVERIFY(QTest::qWaitForWindowExposed(&led));
    QCoreApplication::processEvents();

    paintCounter counter;
    led.installEventFilter(&counter);
    operation(led);
    // Checking before and after processEvents shows the paint happened inside the call and that no
    // further paint was queued.
    QCOMPARE(counter.count, paints);
    QCoreApplication::processEvents();
    QCOMPARE(counter.count, paints);
}

void tst_vk5927fp_led::toggleValue_data()
{
    QTest::addColumn<int>("before");
    QTest::addColumn<int>("after");

    QTest::newRow("0 -> 1") << 0 << 1;
    QTest::newRow("1 -> 0") << 1 << 0;
    // Any non-zero value, negative included, toggles to 0, and only 0 toggles to 1.
    QTest::newRow("5 -> 0") << 5 << 0;
    QTest::newRow("2 -> 0") << 2 << 0;
    QTest::newRow("-1 -> 0") << -1 << 0;
}

void tst_vk5927fp_led::toggleValue()
{
    QFETCH(int, before);
    QFETCH(int, after);

    vk5927fp_led led(QStringLiteral("1"), Qt::blue, Qt::darkGreen);
    led.setFont(fixedFont(13));
    led.resize(led.minimumSizeHint());
    led.setValue(before);
    led.show();
    QVERIFY(QTest::qWaitForWindowExposed(&led));
    QCoreApplication::processEvents();

    paintCounter counter;
    led.installEventFilter(&counter);
    QSignalSpy spy(&led, &vk5927fp_led::valueToggled);
    int paintsAtSignal = -1;
    // The count taken when the signal fires shows whether the repaint had already happened.
    connect(&led, &vk5927fp_led::valueToggled, this, [&] { paintsAtSignal = counter.count; });

    led.toggleValue();

    QCOMPARE(led.value(), after);
    QCOMPARE(spy.count(), 1);
    // Repainted first, then announced.
    QCOMPARE(paintsAtSignal, 1);
    QCOMPARE(lampCentre(led), after ? QColor(Qt::blue) : QColor(Qt::darkGreen));

    // Only toggleValue announces a change.
    led.setValue(after + 7);
    QCOMPARE(spy.count(), 1);
}

void tst_vk5927fp_led::metaObjectOrder()
{
    const QMetaObject &mo = vk5927fp_led::staticMetaObject;
    QStringList methods;
    // Starting at methodOffset skips the inherited QObject and QWidget methods, so only the
    // class's own are listed.
    for (int i = mo.methodOffset(); i < mo.methodCount(); ++i)
        methods << QString::fromLatin1(mo.method(i).methodSignature());
    // Exactly one signal and one slot are expected, and the signal must come first.
    QCOMPARE(methods, QStringList({"valueToggled()", "toggleValue()"}));
    QCOMPARE(mo.method(mo.methodOffset()).methodType(), QMetaMethod::Signal);
    QCOMPARE(mo.method(mo.methodOffset() + 1).methodType(), QMetaMethod::Slot);
}

// QTEST_MAIN builds the application object needed for widgets and runs each slot; the moc include
// is needed because the Q_OBJECT test class is declared in this file.
QTEST_MAIN(tst_vk5927fp_led)
#include "tst_vk5927fp_led.moc"
