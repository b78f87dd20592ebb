/*
 * Tests the three licence viewer dialogs against their text resources. makeViewer builds a viewer
 * from a kind number. viewer checks its title, modality, DPI-scaled text-edit settings and button
 * position, and that the shown text equals the resource read in text mode. okAccepts runs exec()
 * while a timer-driven modalAnswerer clicks the only button. resourceIsCrLfText checks that the
 * raw resource bytes hold only CR LF pairs, and that the text holds known wording.
 */
#include "kissFFTLicense.h"
#include "qtLicense.h"
#include "qwtLicense.h"

#include <QtTest>
#include <QtWidgets>

#include <memory>

namespace {

// Kinds travel through the data columns as plain int, and makeViewer maps them back.
enum viewerKind { qtViewer, qwtViewer, kissFftViewer };

std::unique_ptr<QDialog> makeViewer(int kind)
{
    switch (kind) {
    case qtViewer: return std::make_unique<qtLicense>();
    case qwtViewer: return std::make_unique<qwtLicense>();
    // Any kind other than the first two, including out-of-range numbers, yields the KISS FFT
    // viewer.
    default: return std::make_unique<kissFFTLicense>();
    }
}

QString readAsText(const QString &resource)
{
    QFile file(resource);
    // A resource that cannot be opened gives an empty string, which the callers' size and marker
    // checks then reject.
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return QString();
    // QIODevice::Text drops the CR of each CR LF pair, so the returned string has LF-only line
    // ends.
    QTextStream stream(&file);
    return stream.readAll();
}

// Answers the first modal widget that shows up, from inside the event loop
// that runs it.
class modalAnswerer : public QObject
{
public:
    explicit modalAnswerer(std::function<void(QWidget *)> answer) : m_answer(std::move(answer))
    {
        // Polls every 10 ms. exec() blocks the test in a nested event loop, and this timer fires
        // inside that loop, where it can find the modal widget and answer it.
        connect(&m_timer, &QTimer::timeout, this, [this] {
            QWidget *modal = QApplication::activeModalWidget();
            if (!modal)
                return;
            // The timer stops before the callback runs, so the callback is called once even if
            // answering spins the event loop again.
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

} // namespace

class tst_licenseViewers : public QObject
{
    Q_OBJECT

private slots:
    void viewer_data();
    void viewer();
    void okAccepts_data();
    void okAccepts();
    void resourceIsCrLfText_data();
    void resourceIsCrLfText();
};

void tst_licenseViewers::viewer_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("resource");

    // The run-time Qt is 5, so the Qt viewer shows the LGPL 3 text.
    QTest::newRow("qtLicense") << int(qtViewer) << QStringLiteral("Qt LGPL License")
                               << QStringLiteral(":/qt5-lgpl-license.txt");
    QTest::newRow("qwtLicense") << int(qwtViewer) << QStringLiteral("Qwt LGPL License")
                                << QStringLiteral(":/qwt-lgpl-license.txt");
    QTest::newRow("kissFFTLicense") << int(kissFftViewer) << QStringLiteral("KISS FFT BSD License")
                                    << QStringLiteral(":/kiss-fft-bsd-license.txt");
}

void tst_licenseViewers::viewer()
{
    QFETCH(int, kind);
    QFETCH(QString, title);
    QFETCH(QString, resource);

    const std::unique_ptr<QDialog> dialog = makeViewer(kind);
    QCOMPARE(dialog->windowTitle(), title);
    QVERIFY(dialog->isModal());

    const auto *text = dialog->findChild<QTextEdit *>();
    QVERIFY(text);
    // Sizes are expected in 96-dpi units scaled by the logical DPI: at 144 dpi the scale is 1.5,
    // giving a minimum of 975 by 750.
    const double scale = dialog->logicalDpiX() / 96.0;
    QCOMPARE(text->minimumWidth(), int(650 * scale));
    QCOMPARE(text->minimumHeight(), int(500 * scale));
    QVERIFY(text->isReadOnly());
    QCOMPARE(text->lineWrapMode(), QTextEdit::NoWrap);
    QCOMPARE(text->font().family(), QStringLiteral("Courier"));

    const QString expected = readAsText(resource);
    // Rules out an empty resource, which would otherwise let the equality below pass against an
    // empty editor.
    QVERIFY(expected.size() > 1000);
    QCOMPARE(text->toPlainText(), expected);

    const QList<QPushButton *> buttons = dialog->findChildren<QPushButton *>();
    QCOMPARE(buttons.size(), 1);
    QCOMPARE(buttons.at(0)->text(), QStringLiteral("Ok"));
    // The button sits at the right, below the text.
    dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
    QVERIFY(buttons.at(0)->geometry().top() > text->geometry().bottom());
    QVERIFY(buttons.at(0)->geometry().left() > dialog->width() / 2);
}

void tst_licenseViewers::okAccepts_data()
{
    QTest::addColumn<int>("kind");
    QTest::newRow("qtLicense") << int(qtViewer);
    QTest::newRow("qwtLicense") << int(qwtViewer);
    QTest::newRow("kissFFTLicense") << int(kissFftViewer);
}

void tst_licenseViewers::okAccepts()
{
    QFETCH(int, kind);

    const std::unique_ptr<QDialog> dialog = makeViewer(kind);
    bool closedByOk = false;
    // Clicks the first push button found, and closedByOk records whether that hid the dialog.
    // Otherwise the dialog is closed so exec() still returns and the test fails on the checks
    // below instead of hanging.
    modalAnswerer answerer([&](QWidget *modal) {
        QPushButton *ok = modal->findChild<QPushButton *>();
        if (ok)
            QTest::mouseClick(ok, Qt::LeftButton);
        closedByOk = !modal->isVisible();
        if (!closedByOk)
            modal->close();
    });

    // close() would make exec() return Rejected, so Accepted here shows that the button accepted
    // the dialog.
    QCOMPARE(dialog->exec(), int(QDialog::Accepted));
    QVERIFY(answerer.answered());
    QVERIFY(closedByOk);
}

void tst_licenseViewers::resourceIsCrLfText_data()
{
    QTest::addColumn<QString>("resource");
    QTest::addColumn<QStringList>("markers");

    QTest::newRow("Qt, LGPL 2.1") << QStringLiteral(":/qt-lgpl-license.txt")
                                  << QStringList{"Qt", "GNU LESSER GENERAL PUBLIC LICENSE",
                                                 "Version 2.1, February 1999"};
    QTest::newRow("Qt, LGPL 3") << QStringLiteral(":/qt5-lgpl-license.txt")
                                << QStringList{"Qt", "GNU LESSER GENERAL PUBLIC LICENSE",
                                               "Version 3, 29 June 2007"};
    QTest::newRow("Qwt") << QStringLiteral(":/qwt-lgpl-license.txt")
                         << QStringList{"Qwt License", "Version 1.0",
                                        "GNU LESSER GENERAL PUBLIC LICENSE",
                                        "Version 2.1, February 1999"};
    QTest::newRow("KISS FFT")
        << QStringLiteral(":/kiss-fft-bsd-license.txt")
        << QStringList{"Copyright (c) 2003-2010, Mark Borgerding. All rights reserved.",
                       "Redistribution and use in source and binary forms",
                       "Neither the author nor the names of any contributors"};
}

// The texts are shipped with CR LF line ends, byte for byte; a checkout or
// generator that turns them into LF would go unnoticed in the viewer.
void tst_licenseViewers::resourceIsCrLfText()
{
    QFETCH(QString, resource);
    QFETCH(QStringList, markers);

    QFile file(resource);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    QVERIFY(bytes.endsWith("\r\n"));
    int lines = 0;
    // Every LF must follow a CR and every CR must precede an LF, with the byte offset as the
    // failure message. A CR in the last byte fails because i + 1 then equals the size.
    for (int i = 0; i < bytes.size(); ++i) {
        if (bytes.at(i) == '\n') {
            QVERIFY2(i > 0 && bytes.at(i - 1) == '\r', qPrintable(QString::number(i)));
            ++lines;
        } else if (bytes.at(i) == '\r') {
            QVERIFY2(i + 1 < bytes.size() && bytes.at(i + 1) == '\n',
                     qPrintable(QString::number(i)));
        }
    }
    // Requiring more than 20 line ends rejects a truncated or nearly empty resource.
    QVERIFY(lines > 20);

    const QString text = readAsText(resource);
    // Read in text mode, the same resource must come back with no CR left, which is the form the
    // viewer is compared against.
    QVERIFY(!text.contains(QLatin1Char('\r')));
    for (const QString &marker : markers)
        QVERIFY2(text.contains(marker), qPrintable(marker));
}

QTEST_MAIN(tst_licenseViewers)
#include "tst_licenseViewers.moc"
