/*
 * Checks the base soft-front-panel window on its own, with no card: icon pixels, widget styling
 * and help texts, signal and slot order, label visibility rules, logos and the active LED, where a
 * panel's layout is placed, and how the start, continuous and close buttons behave. Every test
 * finds widgets by object name through the child helper, so renaming a widget breaks these tests
 * at once. The button tests watch the panel's signals with QSignalSpy, and ModalAnswerer answers
 * the close question.
 */
#include "ModalAnswerer.h"
#include "vk5927fp_app.h"
#include "vk5927fp_led.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QtTest>
#include <QtWidgets>

namespace {
// Looks up a child by object name and stops the whole run with qFatal when it is missing, instead
// of letting a test dereference a null pointer.
template <typename T> T *child(QWidget *w, const char *name)
{
    T *c = w->findChild<T *>(QLatin1String(name));
    if (!c)
        qFatal("no child %s", name);
    return c;
}
} // namespace

class tst_vk5927fp_app : public QObject
{
    Q_OBJECT

private slots:
    void windowIconPixels();
    void construction();
    void commonHelpTexts_data();
    void commonHelpTexts();
    void metaObjectOrder();
    void labelsShownWhenText_data();
    void labelsShownWhenText();
    void logosAndDemo();
    void mainLayoutGoesToCentralWidget();
    void resetEmitsSignal();
    void startButtonCycle();
    void continuousCycleAndUserBreak();
    void autoscaleAndIdentify();
    void closeAsksFirst_data();
    void closeAsksFirst();
};

void tst_vk5927fp_app::windowIconPixels()
{
    vk5927fp_app app;
    // Converted to ARGB32 so pixel() carries alpha: '.' cells only require full transparency,
    // while each letter compares the whole colour as fully opaque, since qRgb sets alpha to 255.
    const QImage icon =
        app.windowIcon().pixmap(16, 16).toImage().convertToFormat(QImage::Format_ARGB32);
    QCOMPARE(icon.size(), QSize(16, 16));
    // clang-format off
    const char *rows[16] = {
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
    // clang-format on
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 16; ++x) {
            const QRgb p = icon.pixel(x, y);
            // Each character in rows selects the expected colour of one pixel; a character other
            // than the five handled would leave that pixel unchecked.
            switch (rows[y][x]) {
            case '.': QCOMPARE(qAlpha(p), 0); break;
            case '#': QCOMPARE(p, qRgb(0x80, 0x80, 0x80)); break;
            case 'a': QCOMPARE(p, qRgb(0xff, 0, 0)); break;
            case 'b': QCOMPARE(p, qRgb(0, 0, 0xff)); break;
            case 'c': QCOMPARE(p, qRgb(0xff, 0xff, 0xff)); break;
            }
        }
    }
}

void tst_vk5927fp_app::construction()
{
    vk5927fp_app app;
    QVERIFY(app.isWindow());
    auto *title = child<QLabel>(&app, "titleLabel");
    // The title label's stylesheet, alignment and size policy are compared literally, so any
    // change to them in the panel must be mirrored here.
    QCOMPARE(title->styleSheet(),
             QString("QLabel { background-color: #1a2c5e; color: #ffffff; font: bold 20px}"));
    QCOMPARE(int(title->alignment()), 0x84);
    QCOMPARE(title->sizePolicy().horizontalPolicy(), QSizePolicy::Expanding);
    QCOMPARE(title->sizePolicy().verticalPolicy(), QSizePolicy::Minimum);

    // Only the common buttons are visible; the optional controls wait for a panel.
    app.show();
    for (const char *name : {"resetButton", "helpButton", "aboutButton", "closeButton"})
        QVERIFY2(child<QWidget>(&app, name)->isVisible(), name);
    for (const char *name : {"autoscaleLabel", "autoscaleButton", "identifyLabel", "identifyButton",
                             "startButton", "contButton", "slotLabel", "fcLabel"})
        QVERIFY2(!child<QWidget>(&app, name)->isVisible(), name);

    // Autoscale starts checked with text ON and identify unchecked with OFF; the text follows the
    // checked state, as autoscaleAndIdentify shows after a click.
    auto *autoscale = child<QPushButton>(&app, "autoscaleButton");
    QVERIFY(autoscale->isCheckable() && autoscale->isChecked());
    QCOMPARE(autoscale->text(), QString("ON"));
    auto *identify = child<QPushButton>(&app, "identifyButton");
    QVERIFY(identify->isCheckable() && !identify->isChecked());
    QCOMPARE(identify->text(), QString("OFF"));
    QCOMPARE(child<QPushButton>(&app, "helpButton")->iconSize(), QSize(20, 17));
    QVERIFY(child<QPushButton>(&app, "helpButton")->text().isEmpty());
    // The base window leaves its title empty; the function-card frame sets the product title.
    QCOMPARE(app.windowTitle(), QString());
}

void tst_vk5927fp_app::commonHelpTexts_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("whatsThis");
    // tooltipToo marks the controls whose tool tip repeats the whatsThis text; for the rest the
    // tool tip must stay empty.
    QTest::addColumn<bool>("tooltipToo");
    QTest::newRow("active lamp") << "activeLed"
                                 << "Green light means that the Soft Front Panel works\nin Real "
                                    "(not Demo) mode."
                                 << false;
    QTest::newRow("autoscale") << "autoscaleButton"
                               << "Enables/disables plot autorescale feature" << true;
    QTest::newRow("identify") << "identifyButton"
                              << "Enables/disables visual identification mechanism" << true;
    QTest::newRow("start") << "startButton"
                           << "Starts the single-shot data acquisition" << true;
    QTest::newRow("continuous") << "contButton"
                                << "<html>Starts the repetitive data acquisition (or continuous "
                                   "data acquisition, when file storage option is turned "
                                   "on)</html>"
                                << true;
    QTest::newRow("reset") << "resetButton"
                           << "Reset the device to the default state" << true;
    QTest::newRow("help") << "helpButton"
                          << "Show on-line help for Instrument Soft Front Panel components"
                          << false;
    QTest::newRow("about") << "aboutButton"
                           << "Displays \"About\" panel" << false;
    QTest::newRow("close") << "closeButton"
                           << "Close main panel and terminates program" << false;
}

void tst_vk5927fp_app::commonHelpTexts()
{
    QFETCH(QString, name);
    QFETCH(QString, whatsThis);
    QFETCH(bool, tooltipToo);
    vk5927fp_app app;
    auto *w = child<QWidget>(&app, qPrintable(name));
    QCOMPARE(w->whatsThis(), whatsThis);
    QCOMPARE(w->toolTip(), tooltipToo ? whatsThis : QString());
}

void tst_vk5927fp_app::metaObjectOrder()
{
    const QMetaObject &mo = vk5927fp_app::staticMetaObject;
    QStringList methods;
    // methodOffset skips the methods inherited from Qt base classes, so only this class's own are
    // listed. moc numbers them in declaration order, ten signals before the four toggled slots, so
    // adding, removing or reordering any of them changes this list.
    for (int i = mo.methodOffset(); i < mo.methodCount(); ++i)
        methods << QString::fromLatin1(mo.method(i).methodSignature());
    QCOMPARE(methods, (QStringList{"autoscaleToggled(bool)", "identToggled(bool)", "startSingle()",
                                   "breakSingle()", "startCont()", "stopCont()", "resetPressed()",
                                   "enterWIT()", "userBreak()", "enableStart()",
                                   "autoscaleToggledSlot(bool)", "identToggledSlot(bool)",
                                   "startToggledSlot(bool)", "startContToggledSlot(bool)"}));
}

void tst_vk5927fp_app::labelsShownWhenText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("whatsThis");
    QTest::addColumn<bool>("shown");
    QTest::addColumn<QString>("expectedWhatsThis");
    QTest::newRow("text and help") << "Slot 4"
                                   << "help" << true << "help";
    QTest::newRow("empty text") << ""
                                << "help" << false << "help";
    QTest::newRow("empty help keeps earlier") << "FC 2"
                                              << "" << true << "earlier";
}

// Each label is set twice, first to x with help earlier and then to the row's values. An empty
// text hides the label, and an empty whatsThis keeps the earlier help instead of clearing it.
void tst_vk5927fp_app::labelsShownWhenText()
{
    QFETCH(QString, text);
    QFETCH(QString, whatsThis);
    QFETCH(bool, shown);
    QFETCH(QString, expectedWhatsThis);
    vk5927fp_app app;
    app.show();
    auto *slot = child<QLabel>(&app, "slotLabel");
    auto *fc = child<QLabel>(&app, "fcLabel");
    app.setSlotText("x", "earlier");
    app.setFcText("x", "earlier");
    app.setSlotText(text, whatsThis);
    app.setFcText(text, whatsThis);
    for (QLabel *label : {slot, fc}) {
        QCOMPARE(label->text(), text);
        QCOMPARE(label->isVisible(), shown);
        QCOMPARE(label->whatsThis(), expectedWhatsThis);
    }
}

// The carrier logo starts as the VXI image; setLxiLogo(false) keeps it, true switches to the LXI
// image and clearLogo leaves no pixmap. setDemo(false) sets the active LED to 1 and setDemo(true)
// sets it back to 0.
void tst_vk5927fp_app::logosAndDemo()
{
    vk5927fp_app app;
    auto *logo = child<QLabel>(&app, "carrierLogoLabel");
    const QImage vxi = QPixmap(":/vxi-logo.bmp").toImage();
    const QImage lxi = QPixmap(":/lxi-logo.bmp").toImage();
    QVERIFY(!vxi.isNull() && !lxi.isNull());
    QCOMPARE(logo->pixmap(Qt::ReturnByValue).toImage(), vxi);
    app.setLxiLogo(false);
    QCOMPARE(logo->pixmap(Qt::ReturnByValue).toImage(), vxi);
    app.setLxiLogo(true);
    QCOMPARE(logo->pixmap(Qt::ReturnByValue).toImage(), lxi);
    app.clearLogo();
    QVERIFY(logo->pixmap(Qt::ReturnByValue).isNull());

    auto *led = child<vk5927fp_led>(&app, "activeLed");
    app.setDemo(false);
    QCOMPARE(led->value(), 1);
    app.setDemo(true);
    QCOMPARE(led->value(), 0);
}

// setMainLayout installs the layout on the central widget, not on the main window, whose own
// layout stays separate.
void tst_vk5927fp_app::mainLayoutGoesToCentralWidget()
{
    vk5927fp_app app;
    auto *layout = new QHBoxLayout;
    app.setMainLayout(layout);
    QCOMPARE(child<QWidget>(&app, "centralWidget")->layout(), layout);
    QVERIFY(app.layout() != layout);
}

void tst_vk5927fp_app::resetEmitsSignal()
{
    vk5927fp_app app;
    QSignalSpy spy(&app, &vk5927fp_app::resetPressed);
    child<QPushButton>(&app, "resetButton")->click();
    QCOMPARE(spy.count(), 1);
}

// Walks the single-shot button through idle, running and stopping. While running, start stays
// enabled and checked so a second click breaks, continuous is disabled, help texts switch to the
// break wording and the icon's centre pixel changes colour.
void tst_vk5927fp_app::startButtonCycle()
{
    vk5927fp_app app;
    auto *start = child<QPushButton>(&app, "startButton");
    auto *cont = child<QPushButton>(&app, "contButton");
    QSignalSpy started(&app, &vk5927fp_app::startSingle);
    QSignalSpy broken(&app, &vk5927fp_app::breakSingle);

    start->click(); // idle -> running
    QCOMPARE(started.count(), 1);
    QVERIFY(start->isChecked() && start->isEnabled());
    QVERIFY(!cont->isEnabled());
    QCOMPARE(start->whatsThis(), QString("Breaks the Single-Shot Data Acquisition"));
    QCOMPARE(start->toolTip(), start->whatsThis());
    QCOMPARE(start->icon().pixmap(12, 12).toImage().pixel(6, 6), qRgb(0x80, 0, 0));

    start->click(); // running -> stopping: both stay disabled until the panel says so
    QCOMPARE(broken.count(), 1);
    QVERIFY(!start->isEnabled() && !cont->isEnabled());
    QCOMPARE(start->whatsThis(), QString("Starts the Single-Shot Data Acquisition"));
    QCOMPARE(start->icon().pixmap(12, 12).toImage().pixel(6, 6), qRgb(0, 0x80, 0));

    app.enableStart(); // -> idle
    // Start comes back unchecked, so the next click starts a new acquisition instead of breaking.
    QVERIFY(start->isEnabled() && cont->isEnabled());
    QVERIFY(!start->isChecked());
}

// Continuous mode disables the single-shot button and swaps the continuous help text. A userBreak
// while continuous emits stopCont, not breakSingle, unchecks the button and restores both the help
// texts and the enabled state.
void tst_vk5927fp_app::continuousCycleAndUserBreak()
{
    vk5927fp_app app;
    auto *start = child<QPushButton>(&app, "startButton");
    auto *cont = child<QPushButton>(&app, "contButton");
    QSignalSpy startCont(&app, &vk5927fp_app::startCont);
    QSignalSpy stopCont(&app, &vk5927fp_app::stopCont);
    QSignalSpy broken(&app, &vk5927fp_app::breakSingle);

    cont->click();
    QCOMPARE(startCont.count(), 1);
    QVERIFY(!start->isEnabled());
    QCOMPARE(cont->whatsThis(), QString("Stops the Data Acquisition process"));

    app.userBreak();
    QCOMPARE(stopCont.count(), 1);
    QCOMPARE(broken.count(), 0);
    QVERIFY(!cont->isChecked());
    QVERIFY(start->isEnabled() && cont->isEnabled());
    QCOMPARE(cont->toolTip(), QString("<html>Starts the repetitive data acquisition (or "
                                      "continuous data acquisition, when file storage option is "
                                      "turned on)</html>"));

    // With nothing running, a break only enables.
    app.userBreak();
    // The second break emits neither signal, so the counts stay at one and zero.
    QCOMPARE(stopCont.count(), 1);
    QCOMPARE(broken.count(), 0);
}

// showAutoscale and showIdentify reveal each control together with its label, and revealing
// autoscale leaves the window at 800 by 600. Each click flips the ON/OFF text and emits the new
// checked state: autoscale goes from on to off and identify from off to on.
void tst_vk5927fp_app::autoscaleAndIdentify()
{
    vk5927fp_app app;
    app.show();
    auto *autoscale = child<QPushButton>(&app, "autoscaleButton");
    auto *identify = child<QPushButton>(&app, "identifyButton");
    QSignalSpy autoscaleSpy(&app, &vk5927fp_app::autoscaleToggled);
    QSignalSpy identSpy(&app, &vk5927fp_app::identToggled);

    app.showAutoscale(true);
    QVERIFY(autoscale->isVisible());
    QVERIFY(child<QLabel>(&app, "autoscaleLabel")->isVisible());
    QCOMPARE(app.size(), QSize(800, 600));
    autoscale->click();
    QCOMPARE(autoscale->text(), QString("OFF"));
    QCOMPARE(autoscaleSpy.takeFirst().at(0).toBool(), false);

    app.showIdentify(true);
    QVERIFY(identify->isVisible());
    identify->click();
    QCOMPARE(identify->text(), QString("ON"));
    QCOMPARE(identSpy.takeFirst().at(0).toBool(), true);
    app.showIdentify(false);
    QVERIFY(!identify->isVisible());
}

void tst_vk5927fp_app::closeAsksFirst_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<bool>("closed");
    QTest::newRow("yes") << "Yes" << true;
    QTest::newRow("no") << "No" << false;
}

// The window is exposed before the click so closing acts on a shown window. Closing raises exactly
// one question box; Yes hides the window and No leaves it visible.
void tst_vk5927fp_app::closeAsksFirst()
{
    QFETCH(QString, answer);
    QFETCH(bool, closed);
    vk5927fp_app app;
    app.show();
    QVERIFY(QTest::qWaitForWindowExposed(&app));
    ModalAnswerer answerer;
    answerer.answer(answer);
    child<QPushButton>(&app, "closeButton")->click();
    QCOMPARE(answerer.seen.size(), 1);
    QCOMPARE(answerer.seen[0].title, QString("Kestrion  SFP"));
    QCOMPARE(answerer.seen[0].text, QString("Do you really want to exit?"));
    QCOMPARE(int(answerer.seen[0].icon), int(QMessageBox::Question));
    QCOMPARE(app.isVisible(), !closed);
}

// QTEST_MAIN provides the main function and the QApplication that these widget tests need.
QTEST_MAIN(tst_vk5927fp_app)
#include "tst_vk5927fp_app.moc"
