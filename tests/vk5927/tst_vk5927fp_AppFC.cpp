#include "vk5927fp_About.h"
#include "vk5927fp_AppFC.h"
#include "vk5927fp_genFC.h"
#include "vk5927fp_led.h"

#include <QLabel>
#include <QPushButton>
#include <QtTest>
#include <QtWidgets>

namespace {
// A card object that counts what the frame asks of it.
class FakeCard : public vk5927fp_genFC
{
public:
    FakeCard() { modelCode = 0x7248; }
    bool isSupported(uint16_t code) override { return code == 0x7070; }
    QString description() override { return "48-Channel Digital I/O Function Card"; }
    QString copyright() override { return "Copyright line"; }
    QString sfpVersion() override { return "4.3.3.12524"; }
    QString driverRevision() override { return "9.8.7"; }
    QString errorMessage(int32_t) override { return QString(); }
    int32_t init(const char *, const int16_t *, uint16_t, uint16_t, uint32_t *) override
    {
        ++inits;
        return 0;
    }
    int32_t initSave(const char *, const int16_t *, int16_t, uint16_t, uint16_t,
                     uint32_t *) override
    {
        return 0;
    }
    int32_t reinit(uint32_t *) override { return 0; }
    int32_t close(uint32_t) override
    {
        ++closes;
        return 0;
    }
    int32_t reset(uint32_t) override
    {
        ++resets;
        return 0;
    }
    int inits = 0, closes = 0, resets = 0;
};

// The frame's members are the derived panel's; a test panel reads them out.
class TestFrame : public vk5927fp_AppFC
{
public:
    TestFrame(vk5927fp_genFC *fc, const char *qwt)
        : vk5927fp_AppFC(fc, 0, true, qwt, false)
    {
    }
    uint32_t session() const { return d_vi; }
    int32_t demo() const { return demoMode; }
    vk5927fp_About *about() const { return aboutBox; }
};
} // namespace

class tst_vk5927fp_AppFC : public QObject
{
    Q_OBJECT

private slots:
    void demoFrame();
    void demoResetAndCloseLeaveCardAlone();
    void aboutButtonShowsBox();
};

void tst_vk5927fp_AppFC::demoFrame()
{
    FakeCard card;
    TestFrame frame(&card, "6.1.4");
    QCOMPARE(frame.demo(), 1);
    QCOMPARE(frame.session(), 0u);
    QCOMPARE(card.inits, 0);
    QCOMPARE(frame.windowTitle(), QString("Kestrion 7248 Soft Front Panel"));
    QCOMPARE(frame.findChild<QLabel *>("titleLabel")->text(),
             QString("<html>Kestrion 7248<br><font size='2'>48-Channel Digital I/O Function "
                     "Card</font></html>"));
    QCOMPARE(frame.findChild<vk5927fp_led *>("activeLed")->value(), 0);
    frame.show();
    QVERIFY(!frame.findChild<QLabel *>("slotLabel")->isVisible());
    QVERIFY(!frame.findChild<QLabel *>("fcLabel")->isVisible());
    QCOMPARE(frame.findChild<QLabel *>("slotLabel")->whatsThis(),
             QString("Shows which VXI module is connected to the Soft Front Panel"));
    QCOMPARE(frame.findChild<QLabel *>("fcLabel")->whatsThis(),
             QString("Shows which function card is connected to the Soft Front Panel"));
    QCOMPARE(frame.findChild<QLabel *>("carrierLogoLabel")->pixmap(Qt::ReturnByValue).toImage(),
             QPixmap(":/vxi-logo.bmp").toImage());

    QVERIFY(frame.about());
    QCOMPARE(frame.about()->parentWidget(), &frame);
    QCOMPARE(frame.about()->windowIcon().pixmap(16, 16).toImage(),
             frame.windowIcon().pixmap(16, 16).toImage());
    QCOMPARE(frame.about()->windowTitle(), QString("About Kestrion 7248 Soft Front Panel"));
    // The texts handed to the About box: driver revision and panel version.
    const QStringList texts = [&] {
        QStringList l;
        for (QLabel *label : frame.about()->findChildren<QLabel *>())
            l << label->text();
        return l;
    }();
    QVERIFY(texts.contains("9.8.7"));
    QVERIFY(texts.contains("4.3.3.12524"));
    QVERIFY(texts.contains("Copyright line"));
    QVERIFY(texts.contains("Qwt library version 6.1.4:"));
}

void tst_vk5927fp_AppFC::demoResetAndCloseLeaveCardAlone()
{
    FakeCard card;
    {
        TestFrame frame(&card, nullptr);
        frame.findChild<QPushButton *>("resetButton")->click();
        QCOMPARE(card.resets, 0);
        QVERIFY(!QApplication::overrideCursor());
    }
    QCOMPARE(card.closes, 0);
}

void tst_vk5927fp_AppFC::aboutButtonShowsBox()
{
    FakeCard card;
    TestFrame frame(&card, nullptr);
    frame.show();
    frame.findChild<QPushButton *>("aboutButton")->click();
    QVERIFY(frame.about()->isVisible());
    QVERIFY(!frame.about()->isModal());
}

QTEST_MAIN(tst_vk5927fp_AppFC)
#include "tst_vk5927fp_AppFC.moc"
