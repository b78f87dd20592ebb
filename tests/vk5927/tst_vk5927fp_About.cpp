/*
 * Tests vk5927fp_About, the About box built from software versions, an optional common-library
 * version, an optional Qwt version and a KISS FFT flag. aboutFixture builds the box with fixed
 * versions and finds its labels, buttons and layouts by object name, so every check depends on
 * those names. The tests cover the static texts and layouts and which optional rows appear. They
 * also cover paging between devices added with addDevice, which versions a device without its own
 * shows, and the rows added with the info calls. The rest covers the links that open licence
 * viewers, About Qt or a web page, and the order of the class's own slots.
 */
#include "clickableLabel.h"
#include "kissFFTLicense.h"
#include "qtLicense.h"
#include "qwtLicense.h"
#include "vk5927fp_About.h"

#include <QtTest>
#include <QtWidgets>

// Needed because Qt::MouseButton is a column of licenceLinksOpenViewers_data.
Q_DECLARE_METATYPE(Qt::MouseButton)

#include <memory>

namespace {

// Fixed versions passed to the constructor and expected back on the software page and on device
// pages that were added while these were shown.
const char sfpVersion[] = "4.3.3.12524";
const char driverVersion[] = "2.0.1.7";
const char commonLibVersion[] = "5.1.0.2";
const char copyrightText[] = "Copyright (c) 2004-2014 Quorvel Instruments, Inc.";

// Rebuilds the markup a clickableLabel is expected to wrap its text in, so whole link texts can be
// compared.
QString link(const QString &text)
{
    return "<u><font color='#22e'>" + text + "</font></u>";
}

// Answers the first modal widget that shows up, from inside the event loop
// that runs it.
class modalAnswerer : public QObject
{
public:
    // Polls every 10 ms from inside the running exec(); once a modal widget is active, it stops
    // and hands that widget to the callback once.
    explicit modalAnswerer(std::function<void(QWidget *)> answer) : m_answer(std::move(answer))
    {
        connect(&m_timer, &QTimer::timeout, this, [this] {
            QWidget *modal = QApplication::activeModalWidget();
            if (!modal)
                return;
            m_timer.stop();
            m_answered = true;
            m_answer(modal);
        });
        m_timer.start(10);
    }
    bool answered() const { return m_answered; }

private:
    QTimer m_timer;
    std::function<void(QWidget *)> m_answer;
    bool m_answered = false;
};

// Catches what the box hands to the desktop's browser.
class urlCatcher : public QObject
{
    Q_OBJECT

public:
    // Every URL the handler received, in arrival order.
    QList<QUrl> urls;

public slots:
    // QDesktopServices::setUrlHandler names this slot by string, so it must stay a slot called
    // open that takes a QUrl.
    void open(const QUrl &url) { urls << url; }
};

// An About box as this program builds it, with the widgets the tests look at.
struct aboutFixture {
    std::unique_ptr<vk5927fp_About> box;

    // The defaults match the box as this program builds it: common library and Qwt shown, KISS FFT
    // not. A false flag passes nullptr in place of that version.
    explicit aboutFixture(bool withCommonLib = true, bool withQwt = true, bool withKissFft = false)
        : box(std::make_unique<vk5927fp_About>(sfpVersion, driverVersion, "7248", copyrightText,
                                               nullptr, withCommonLib ? commonLibVersion : nullptr,
                                               withQwt ? "6.1.4" : nullptr, withKissFft))
    {
    }

    QLabel *label(const char *name) const
    {
        return box->findChild<QLabel *>(QString::fromLatin1(name));
    }
    QString text(const char *name) const
    {
        const QLabel *l = label(name);
        // A missing label yields a placeholder naming it, so a failed comparison shows which
        // object name was not found instead of comparing empty strings.
        return l ? l->text() : QStringLiteral("<missing %1>").arg(QLatin1String(name));
    }
    QPushButton *button(const char *name) const
    {
        return box->findChild<QPushButton *>(QString::fromLatin1(name));
    }
    QFormLayout *form(const char *group) const
    {
        const auto *box_ = box->findChild<QGroupBox *>(QString::fromLatin1(group));
        // Gives nullptr when the group is missing or has another layout type; rows() then returns
        // an empty list.
        return box_ ? qobject_cast<QFormLayout *>(box_->layout()) : nullptr;
    }
    QGridLayout *licensesGrid() const
    {
        const auto *group = box->findChild<QGroupBox *>(QStringLiteral("licensesGroup"));
        return group ? qobject_cast<QGridLayout *>(group->layout()) : nullptr;
    }
    // The row texts of a form, each with its value.
    QStringList rows(const char *group) const
    {
        QStringList result;
        const QFormLayout *f = form(group);
        // Expects a QLabel in both roles of every row. A row labelled "Slot:" with value "4"
        // becomes "Slot: 4".
        for (int row = 0; f && row < f->rowCount(); ++row) {
            const auto *rowLabel =
                qobject_cast<QLabel *>(f->itemAt(row, QFormLayout::LabelRole)->widget());
            const auto *value =
                qobject_cast<QLabel *>(f->itemAt(row, QFormLayout::FieldRole)->widget());
            result << rowLabel->text() + ' ' + value->text();
        }
        return result;
    }
    // Model, revision and serial number as the hardware page shows them, and
    // the two versions the software page shows.
    QStringList page() const
    {
        // The order is model, revision, serial, driver version, panel version; the page
        // comparisons below use this order, not addDevice's argument order.
        return {text("deviceModelLabel"), text("revisionLabel"), text("serialNumberLabel"),
                text("driverVersionLabel"), text("sfpVersionLabel")};
    }
    QString gridText(int row, int column) const
    {
        // Gives an empty string for an empty cell or a non-label widget, so absent optional rows
        // compare equal to QString().
        QLayoutItem *item = licensesGrid()->itemAtPosition(row, column);
        const auto *l = item ? qobject_cast<QLabel *>(item->widget()) : nullptr;
        return l ? l->text() : QString();
    }
};

} // namespace

class tst_vk5927fp_About : public QObject
{
    Q_OBJECT

private slots:
    void texts();
    void optionalRows_data();
    void optionalRows();
    void oneDeviceNeverPages();
    void threeDevicesPage();
    void emptyVersionsKeepShownOnes();
    void devicesWithoutAnyVersion();
    void okHidesAndKeepsPage();
    void addInfoRows();
    void licenceLinksOpenViewers_data();
    void licenceLinksOpenViewers();
    void qtLinkShowsAboutQt();
    void webPageLink();
    void metaObjectOrder();
};

void tst_vk5927fp_About::texts()
{
    const aboutFixture f;
    QCOMPARE(f.box->windowTitle(), QStringLiteral("About Kestrion 7248 Soft Front Panel"));
    QCOMPARE(f.text("headerLabel"),
             QStringLiteral("<font size='5' bold>Kestrion 7248 VXIplug&play Driver<br>"
                            "Soft Front Panel Application</font>"));
    QCOMPARE(f.text("copyrightLabel"), QString::fromLatin1(copyrightText));
    QCOMPARE(f.label("headerLabel")->alignment(), Qt::AlignHCenter | Qt::AlignVCenter);
    QVERIFY(!f.label("logoLabel")->pixmap(Qt::ReturnByValue).isNull());
    QCOMPARE(f.box->minimumSize(), QSize(380, 300));
    // SetFixedSize fixes the box at its layout's size hint, so the user cannot resize it.
    QCOMPARE(f.box->layout()->sizeConstraint(), QLayout::SetFixedSize);

    QCOMPARE(f.box->findChild<QGroupBox *>("licensesGroup")->title(),
             QStringLiteral("Third-Party Licenses"));
    QCOMPARE(f.box->findChild<QGroupBox *>("softwareGroup")->title(),
             QStringLiteral("Software Revisions"));
    QCOMPARE(f.box->findChild<QGroupBox *>("hardwareGroup")->title(),
             QStringLiteral("Hardware Information"));

    QCOMPARE(f.text("qtLink"), link("Qt"));
    const QString qtVersionText = QStringLiteral(" libraries version %1:").arg(qVersion());
    bool qtVersionShown = false;
    // The Qt version label has no object name, so any QLabel beside the link with the formatted
    // qVersion() text counts.
    for (const QLabel *l : f.label("qtLink")->parentWidget()->findChildren<QLabel *>())
        qtVersionShown |= l->text() == qtVersionText;
    QVERIFY(qtVersionShown);
    // Qt 5 at run time: the LGPL 3 link.
    QCOMPARE(f.text("qtLicenseLink"), link("LGPL v3"));
    QCOMPARE(f.gridText(2, 1), QStringLiteral("Qwt library version 6.1.4:"));
    QCOMPARE(f.text("qwtLicenseLink"), link("LGPL v2.1"));
    QCOMPARE(f.text("licensesWebPageLink"), link("Learn more about licenses"));

    QCOMPARE(f.rows("softwareGroup"),
             QStringList({"Kestrion Common Library: 5.1.0.2", "Instrument Driver: 2.0.1.7",
                          "Soft Front Panel: 4.3.3.12524"}));
    // No device has been added yet, so the hardware form starts without rows.
    QCOMPARE(f.rows("hardwareGroup"), QStringList());

    QCOMPARE(f.button("okButton")->text(), QStringLiteral("OK"));
    QCOMPARE(f.button("prevButton")->text(), QStringLiteral("< Previous"));
    QCOMPARE(f.button("nextButton")->text(), QStringLiteral("Next >"));
    for (const char *name : {"okButton", "prevButton", "nextButton"}) {
        QCOMPARE(f.button(name)->sizePolicy().horizontalPolicy(), QSizePolicy::Maximum);
        QCOMPARE(f.button(name)->sizePolicy().verticalPolicy(), QSizePolicy::Maximum);
    }
}

void tst_vk5927fp_About::optionalRows_data()
{
    QTest::addColumn<bool>("commonLib");
    QTest::addColumn<bool>("qwt");
    QTest::addColumn<bool>("kissFft");

    QTest::newRow("this program") << true << true << false;
    QTest::newRow("nothing optional") << false << false << false;
    QTest::newRow("everything") << true << true << true;
    QTest::newRow("KISS FFT without Qwt") << false << false << true;
}

void tst_vk5927fp_About::optionalRows()
{
    QFETCH(bool, commonLib);
    QFETCH(bool, qwt);
    QFETCH(bool, kissFft);

    const aboutFixture f(commonLib, qwt, kissFft);

    QStringList software;
    if (commonLib)
        software << "Kestrion Common Library: 5.1.0.2";
    software << "Instrument Driver: 2.0.1.7"
             << "Soft Front Panel: 4.3.3.12524";
    QCOMPARE(f.rows("softwareGroup"), software);
    // The common library label is expected to exist only when a version was passed.
    QCOMPARE(f.label("commonLibVersionLabel") != nullptr, commonLib);

    // The licence rows keep their numbers whichever are present.
    const QGridLayout *grid = f.licensesGrid();
    QVERIFY(grid);
    // The cell at row 1, column 1 is only required to exist; its text is not compared.
    QVERIFY(grid->itemAtPosition(1, 1));
    QCOMPARE(f.gridText(1, 2), link("LGPL v3"));
    QCOMPARE(f.gridText(2, 1), qwt ? QStringLiteral("Qwt library version 6.1.4:") : QString());
    QCOMPARE(f.gridText(2, 2), qwt ? link("LGPL v2.1") : QString());
    QCOMPARE(f.gridText(3, 1), kissFft ? QStringLiteral("KISS FFT library:") : QString());
    QCOMPARE(f.gridText(3, 2), kissFft ? link("BSD") : QString());
    QCOMPARE(f.gridText(4, 1), link("Learn more about licenses"));
    // Column 0 and row 0 stay empty in every combination, so the used cells start at row 1, column
    // 1.
    for (int row = 0; row <= 4; ++row)
        QVERIFY(!grid->itemAtPosition(row, 0));
    for (int column = 0; column <= 2; ++column)
        QVERIFY(!grid->itemAtPosition(0, column));
}

void tst_vk5927fp_About::oneDeviceNeverPages()
{
    const aboutFixture f;
    f.box->show();
    QVERIFY(QTest::qWaitForWindowExposed(f.box.get()));

    // The demo card, as the card main window adds it.
    f.box->addDevice(QStringLiteral("72489481 (DEMO)"), QStringLiteral("1.0.1.0 (DEMO)"),
                     QStringLiteral("7248-AA (DEMO)"), QString(), QString());
    QCoreApplication::processEvents();

    QCOMPARE(f.rows("hardwareGroup"),
             QStringList({"Device Model: 7248-AA (DEMO)", "Revision: 1.0.1.0 (DEMO)",
                          "Serial Number: 72489481 (DEMO)"}));
    QVERIFY(f.label("serialNumberLabel")->isVisible());
    // addDevice was given empty driver and panel versions, so the constructed versions stay on
    // screen.
    QCOMPARE(f.text("driverVersionLabel"), QString::fromLatin1(driverVersion));
    QCOMPARE(f.text("sfpVersionLabel"), QString::fromLatin1(sfpVersion));
    // With a single device the paging buttons stay hidden even though the box is shown.
    QVERIFY(!f.button("prevButton")->isVisible());
    QVERIFY(!f.button("nextButton")->isVisible());
    QVERIFY(f.button("okButton")->isVisible());
    QCOMPARE(f.box->deviceModel(), QStringLiteral("7248-AA (DEMO)"));
    QCOMPARE(f.box->revision(), QStringLiteral("1.0.1.0 (DEMO)"));
}

void tst_vk5927fp_About::threeDevicesPage()
{
    const aboutFixture f;
    f.box->show();
    QVERIFY(QTest::qWaitForWindowExposed(f.box.get()));
    QPushButton *prev = f.button("prevButton");
    QPushButton *next = f.button("nextButton");

    f.box->addDevice("S1", "R1", "M1", "D1", "P1");
    QVERIFY(!prev->isVisible() && !next->isVisible());
    const QStringList first{"M1", "R1", "S1", QString::fromLatin1(driverVersion),
                            QString::fromLatin1(sfpVersion)};
    QCOMPARE(f.page(), first);

    f.box->addDevice("S2", "R2", "M2", "D2", "P2");
    // A second device makes both paging buttons visible; on the first page Previous is disabled.
    QVERIFY(prev->isVisible() && next->isVisible());
    QVERIFY(!prev->isEnabled());
    QVERIFY(next->isEnabled());
    f.box->addDevice("S3", "R3", "M3", "D3", "P3");
    // Adding never turns the page.
    QCOMPARE(f.page(), first);
    // Still three rows, model, revision and serial, however many devices are added; only their
    // texts change with the page.
    QCOMPARE(f.rows("hardwareGroup").size(), 3);

    QTest::mouseClick(next, Qt::LeftButton);
    QCOMPARE(f.page(), QStringList({"M2", "R2", "S2", "D2", "P2"}));
    QVERIFY(prev->isEnabled() && next->isEnabled());

    QTest::mouseClick(next, Qt::LeftButton);
    QCOMPARE(f.page(), QStringList({"M3", "R3", "S3", "D3", "P3"}));
    QVERIFY(prev->isEnabled());
    QVERIFY(!next->isEnabled());

    QTest::mouseClick(prev, Qt::LeftButton);
    QCOMPARE(f.page(), QStringList({"M2", "R2", "S2", "D2", "P2"}));
    QVERIFY(prev->isEnabled() && next->isEnabled());

    QTest::mouseClick(prev, Qt::LeftButton);
    QCOMPARE(f.page(), QStringList({"M1", "R1", "S1", "D1", "P1"}));
    QVERIFY(!prev->isEnabled());
    QVERIFY(next->isEnabled());
}

void tst_vk5927fp_About::emptyVersionsKeepShownOnes()
{
    const aboutFixture f;
    const QString constructedDriver = QString::fromLatin1(driverVersion);
    const QString constructedSfp = QString::fromLatin1(sfpVersion);

    f.box->addDevice("S1", "R1", "M1");
    f.box->addDevice("S2", "R2", "M2", "D2", "P2");
    // next() is called directly as a slot, which needs no shown window.
    f.box->next();
    // Device 3 comes while device 2's versions are on screen.
    f.box->addDevice("S3", "R3", "M3", QString(), "P3");
    f.box->addDevice("S4", "R4", "M4");

    f.box->next();
    // Device 3 was added while page 2 was on screen, so its missing driver version is expected as
    // D2, and its own P3 is kept.
    QCOMPARE(f.page(), QStringList({"M3", "R3", "S3", "D2", "P3"}));
    f.box->next();
    // Device 4 was also added while page 2 was shown, so it is expected to carry D2 and P2, not
    // the P3 of the page shown just before it.
    QCOMPARE(f.page(), QStringList({"M4", "R4", "S4", "D2", "P2"}));
    f.box->prev();
    f.box->prev();
    f.box->prev();
    // Device 1 was added while the constructed versions were shown, and those come back on its
    // page.
    QCOMPARE(f.page(), QStringList({"M1", "R1", "S1", constructedDriver, constructedSfp}));
}

// A device that has no versions at all, not even from the labels, leaves on
// screen the versions of the page shown before it.
void tst_vk5927fp_About::devicesWithoutAnyVersion()
{
    vk5927fp_About box("", "", "7248", copyrightText, nullptr);
    box.addDevice("S1", "R1", "M1");
    box.addDevice("S2", "R2", "M2", "D2", "P2");
    const auto *driver = box.findChild<QLabel *>(QStringLiteral("driverVersionLabel"));
    const auto *sfp = box.findChild<QLabel *>(QStringLiteral("sfpVersionLabel"));
    const auto *serial = box.findChild<QLabel *>(QStringLiteral("serialNumberLabel"));
    QVERIFY(driver && sfp && serial);
    // The box was built with empty versions, so device 1's page starts with an empty driver
    // version.
    QCOMPARE(driver->text(), QString());

    box.next();
    QCOMPARE(driver->text(), QStringLiteral("D2"));
    box.prev();
    QCOMPARE(serial->text(), QStringLiteral("S1"));
    // Going back changes the serial to S1, but device 1 has only empty versions, so D2 and P2 from
    // page 2 remain.
    QCOMPARE(driver->text(), QStringLiteral("D2"));
    QCOMPARE(sfp->text(), QStringLiteral("P2"));
}

void tst_vk5927fp_About::okHidesAndKeepsPage()
{
    const aboutFixture f;
    f.box->addDevice("S1", "R1", "M1");
    f.box->addDevice("S2", "R2", "M2");
    f.box->show();
    QVERIFY(QTest::qWaitForWindowExposed(f.box.get()));
    QTest::mouseClick(f.button("nextButton"), Qt::LeftButton);

    QTest::mouseClick(f.button("okButton"), Qt::LeftButton);
    // OK only hides the box; f.box still owns it and can show it again.
    QVERIFY(!f.box->isVisible());

    f.box->show();
    QVERIFY(QTest::qWaitForWindowExposed(f.box.get()));
    // The box reopens on the second device's page, with the button states of that page.
    QCOMPARE(f.text("serialNumberLabel"), QStringLiteral("S2"));
    QVERIFY(!f.button("nextButton")->isEnabled());
    QVERIFY(f.button("prevButton")->isEnabled());
}

void tst_vk5927fp_About::addInfoRows()
{
    const aboutFixture f(false, true, false);
    f.box->addInfo("Firmware:", "3.2", false);
    f.box->addHardwareInfo("Slot:", "4");
    f.box->addDeviceModel("7248-AB");
    f.box->addRevision("2.0");
    f.box->addSerialNumber("7248001");
    // An addInfo row with false goes to the software form even though it is labelled "Revision:",
    // and it leaves revision() unchanged.
    f.box->addInfo("Revision:", "9.9", false);

    QCOMPARE(f.rows("softwareGroup"),
             QStringList({"Instrument Driver: 2.0.1.7", "Soft Front Panel: 4.3.3.12524",
                          "Firmware: 3.2", "Revision: 9.9"}));
    // Hardware rows keep call order, so the free row from addHardwareInfo comes before the model,
    // revision and serial rows added after it.
    QCOMPARE(f.rows("hardwareGroup"), QStringList({"Slot: 4", "Device Model: 7248-AB",
                                                   "Revision: 2.0", "Serial Number: 7248001"}));
    // Only hardware rows feed the record.
    QCOMPARE(f.box->deviceModel(), QStringLiteral("7248-AB"));
    QCOMPARE(f.box->revision(), QStringLiteral("2.0"));
}

void tst_vk5927fp_About::licenceLinksOpenViewers_data()
{
    QTest::addColumn<QString>("linkName");
    QTest::addColumn<QString>("className");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("resource");
    QTest::addColumn<Qt::MouseButton>("button");

    QTest::newRow("Qt") << "qtLicenseLink"
                        << "qtLicense"
                        << "Qt LGPL License"
                        << ":/qt5-lgpl-license.txt" << Qt::LeftButton;
    QTest::newRow("Qwt") << "qwtLicenseLink"
                         << "qwtLicense"
                         << "Qwt LGPL License"
                         << ":/qwt-lgpl-license.txt" << Qt::LeftButton;
    // A right click is expected to open the viewer too, since clickableLabel clicks on any
    // button's release.
    QTest::newRow("KISS FFT, right button") << "kissFftLicenseLink"
                                            << "kissFFTLicense"
                                            << "KISS FFT BSD License"
                                            << ":/kiss-fft-bsd-license.txt" << Qt::RightButton;
}

// A link runs its viewer modally over the box and destroys it afterwards.
void tst_vk5927fp_About::licenceLinksOpenViewers()
{
    QFETCH(QString, linkName);
    QFETCH(QString, className);
    QFETCH(QString, title);
    QFETCH(QString, resource);
    QFETCH(Qt::MouseButton, button);

    const aboutFixture f(true, true, true);
    f.box->show();
    QVERIFY(QTest::qWaitForWindowExposed(f.box.get()));
    auto *linkLabel = f.box->findChild<clickableLabel *>(linkName);
    QVERIFY(linkLabel);

    QString seenClass, seenTitle, seenText;
    QWidget *seenParent = nullptr;
    // Records the viewer while it runs modally, then clicks its button and closes it if it is
    // still visible, so its exec() returns.
    modalAnswerer answerer([&](QWidget *modal) {
        seenClass = QString::fromLatin1(modal->metaObject()->className());
        seenTitle = modal->windowTitle();
        seenParent = modal->parentWidget();
        if (const auto *text = modal->findChild<QTextEdit *>())
            seenText = text->toPlainText();
        if (auto *ok = modal->findChild<QPushButton *>())
            QTest::mouseClick(ok, Qt::LeftButton);
        if (modal->isVisible())
            modal->close();
    });
    // The viewer runs modally inside this click and the answerer acts from that nested loop, so
    // every recorded value is set once the click returns.
    QTest::mouseClick(linkLabel, button);

    QVERIFY(answerer.answered());
    QCOMPARE(seenClass, className);
    QCOMPARE(seenTitle, title);
    QCOMPARE(seenParent, f.box.get());
    QFile file(resource);
    QVERIFY(file.open(QIODevice::ReadOnly | QIODevice::Text));
    QCOMPARE(seenText, QTextStream(&file).readAll());
    // Counts the QDialog children right after the click returns; a viewer left behind, even
    // hidden, would be counted.
    QCOMPARE(f.box->findChildren<QDialog *>().size(), 0);
}

void tst_vk5927fp_About::qtLinkShowsAboutQt()
{
    const aboutFixture f;
    f.box->show();
    QVERIFY(QTest::qWaitForWindowExposed(f.box.get()));

    QString seenTitle;
    modalAnswerer answerer([&](QWidget *modal) {
        seenTitle = modal->windowTitle();
        // The About Qt box is only closed; its title is all that is checked.
        modal->close();
    });
    QTest::mouseClick(f.label("qtLink"), Qt::LeftButton);

    QVERIFY(answerer.answered());
    QCOMPARE(seenTitle, QStringLiteral("About Qt"));
}

void tst_vk5927fp_About::webPageLink()
{
    const aboutFixture f;
    urlCatcher catcher;
    // Sends http and https URLs to catcher.open so the click starts no browser. The handlers are
    // removed before the checks, so a failing comparison does not leave them installed.
    QDesktopServices::setUrlHandler(QStringLiteral("https"), &catcher, "open");
    QDesktopServices::setUrlHandler(QStringLiteral("http"), &catcher, "open");

    QTest::mouseClick(f.label("licensesWebPageLink"), Qt::LeftButton);

    QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
    QDesktopServices::unsetUrlHandler(QStringLiteral("http"));
    QCOMPARE(catcher.urls.size(), 1);
    const QUrl url = catcher.urls.at(0);
    QVERIFY2(url.isValid(), qPrintable(url.toString()));
    QVERIFY(!url.host().isEmpty());
    // Only the path is pinned; the host must be non-empty but is not compared.
    QCOMPARE(url.path(), QStringLiteral("/about/third-party-license-usage/"));
}

void tst_vk5927fp_About::metaObjectOrder()
{
    const QMetaObject &mo = vk5927fp_About::staticMetaObject;
    QStringList methods;
    // From methodOffset on, only methods declared in vk5927fp_About are walked; each must be a
    // slot, and together they must match the list below in order.
    for (int i = mo.methodOffset(); i < mo.methodCount(); ++i) {
        QCOMPARE(mo.method(i).methodType(), QMetaMethod::Slot);
        methods << QString::fromLatin1(mo.method(i).methodSignature());
    }
    QCOMPARE(methods, QStringList({"next()", "prev()", "showKissFFTLicense()", "showQtLicense()",
                                   "showQwtLicense()", "openLicensesWebPage()"}));
}

QTEST_MAIN(tst_vk5927fp_About)
#include "tst_vk5927fp_About.moc"
