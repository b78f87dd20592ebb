/*
 * Checks descriptorLessThan, an ordering for resource descriptor strings, along with the helpers
 * readTcpipNumbers, interfacePrefix and sortWithAnyOrder. The table rows pin the order.
 * Descriptors of different interfaces compare by text, VXI, GPIB, ASRL and PXI compare by board
 * number, TCPIP compares by board and then four address numbers, and other interfaces compare as
 * plain text. Each row is checked in both directions, so equal pairs must give false both ways.
 * Because letter case makes the order inconsistent, one case sorts random mixed input and only
 * demands that no element is lost or duplicated. Another case demands the usual sorted result for
 * consistent input.
 */
#include "vk5927fp_descriptorOrder.h"

#include <QtTest>

#include <algorithm>
#include <random>

class tst_vk5927fp_descriptorOrder : public QObject
{
    Q_OBJECT

private slots:
    void lessThan_data();
    void lessThan();
    void tcpipNumbers_data();
    void tcpipNumbers();
    void interfacePrefix_data();
    void interfacePrefix();
    void sortSurvivesInconsistentOrder();
    void sortMatchesStdSortForConsistentOrder();
};

void tst_vk5927fp_descriptorOrder::lessThan_data()
{
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    QTest::addColumn<bool>("aBeforeB");
    QTest::addColumn<bool>("bBeforeA");

    QTest::newRow("tcpip by address") << "TCPIP0::10.0.0.5::INSTR"
                                      << "TCPIP0::192.168.2.100::INSTR" << true << false;
    // With no board digits, all five numbers read as zero (see the "no board" row of
    // tcpipNumbers). Such a descriptor therefore sorts before any real board and address, and two
    // of them compare equal.
    QTest::newRow("no board reads as zeros") << "TCPIP::192.168.2.100::INSTR"
                                             << "TCPIP0::10.0.0.5::INSTR" << true << false;
    QTest::newRow("two without board are equal") << "TCPIP::192.168.2.100::INSTR"
                                                 << "TCPIP::10.0.0.1::INSTR" << false << false;
    QTest::newRow("board decides first") << "TCPIP1::1.1.1.1::INSTR"
                                         << "TCPIP0::9.9.9.9::INSTR" << false << true;
    // Octets compare as integers, so 9 < 10, even though '9' sorts after '1' as text.
    QTest::newRow("numeric not text") << "TCPIP0::9.0.0.1::INSTR"
                                      << "TCPIP0::10.0.0.1::INSTR" << true << false;
    // Text after the address takes no part. Both sides read as 0, 10, 0, 0, 5, so neither comes
    // first.
    QTest::newRow("last octet") << "TCPIP0::10.0.0.5::INSTR"
                                << "TCPIP0::10.0.0.5::inst0::INSTR" << false << false;
    // Lowercase tcpip is still read by number. Its last octet 4 < 5 decides.
    QTest::newRow("tcpip case of letters") << "tcpip0::1.2.3.4::INSTR"
                                           << "TCPIP0::1.2.3.5::INSTR" << true << false;
    // A host name stops number reading after the board, leaving 0.0.0.0. That precedes 0.0.0.1.
    QTest::newRow("host name reads as zeros") << "TCPIP0::myhost::INSTR"
                                              << "TCPIP0::0.0.0.1::INSTR" << true << false;
    QTest::newRow("vxi by board") << "VXI0::7::INSTR"
                                  << "VXI1::3::INSTR" << true << false;
    // Within VXI only the board decides; the slot after it is ignored. A missing board counts as
    // 0, so VXI::7 ties with VXI0::3.
    QTest::newRow("same vxi board equal") << "VXI0::7::INSTR"
                                          << "VXI0::3::INSTR" << false << false;
    QTest::newRow("vxi no board is 0") << "VXI::7::INSTR"
                                       << "VXI0::3::INSTR" << false << false;
    QTest::newRow("gpib") << "GPIB2::5::INSTR"
                          << "GPIB0::5::INSTR" << false << true;
    // The boards compare as numbers, 1 < 10, where text would also put ASRL1 first.
    QTest::newRow("asrl") << "ASRL1::INSTR"
                          << "ASRL10::INSTR" << true << false;
    QTest::newRow("pxi") << "PXI0::1::INSTR"
                         << "PXI3::1::INSTR" << true << false;
    // Descriptors of different interfaces compare by their text, so every TCPIP descriptor
    // precedes every VXI descriptor.
    QTest::newRow("interfaces by text") << "TCPIP0::1.1.1.1::INSTR"
                                        << "VXI0::1::INSTR" << true << false;
    QTest::newRow("asrl before gpib") << "ASRL1::INSTR"
                                      << "GPIB0::1::INSTR" << true << false;
    // USB is not read by number, so the whole strings compare as text and 0x1 sorts after 0x0.
    QTest::newRow("other interface plain text") << "USB0::0x1::INSTR"
                                                << "USB0::0x0::INSTR" << false << true;
    // An empty descriptor sorts before any other, and two empty ones compare equal.
    QTest::newRow("empty") << ""
                           << "VXI0::1::INSTR" << true << false;
    QTest::newRow("both empty") << ""
                                << "" << false << false;
    // A board too large for int reads as INT_MAX, 2147483647. It ties with the other board, and
    // the last octet decides: 1 < 2.
    QTest::newRow("huge board saturates") << "TCPIP99999999999999999999::1.1.1.1::INSTR"
                                          << "TCPIP2147483647::1.1.1.2::INSTR" << true << false;
    // The minus sign is read into the board, so -1 sorts before 0.
    QTest::newRow("negative board") << "VXI-1::1::INSTR"
                                    << "VXI0::1::INSTR" << true << false;
    // Non-Latin letters after the address do not matter. Both sides read as 0, 1, 2, 3, 4 and
    // compare equal.
    QTest::newRow("non latin") << QString::fromUtf8("TCPIP0::1.2.3.4::ИНСТР")
                               << "TCPIP0::1.2.3.4::INSTR" << false << false;
}

void tst_vk5927fp_descriptorOrder::lessThan()
{
    QFETCH(QString, a);
    QFETCH(QString, b);
    // Checking both orders catches a comparator that calls each side "less" than the other. Equal
    // pairs need false from both calls.
    QTEST(descriptorLessThan(a, b), "aBeforeB");
    QTEST(descriptorLessThan(b, a), "bBeforeA");
}

void tst_vk5927fp_descriptorOrder::tcpipNumbers_data()
{
    QTest::addColumn<QString>("descriptor");
    QTest::addColumn<QList<int>>("numbers");
    QTest::newRow("full") << "TCPIP0::192.168.2.100::INSTR" << QList<int>{0, 192, 168, 2, 100};
    QTest::newRow("board 3") << "TCPIP3::10.1.2.3::INSTR" << QList<int>{3, 10, 1, 2, 3};
    QTest::newRow("no board") << "TCPIP::192.168.2.100::INSTR" << QList<int>{0, 0, 0, 0, 0};
    QTest::newRow("stops at host name") << "TCPIP2::host.lan::INSTR" << QList<int>{2, 0, 0, 0, 0};
    // Reading stops at the first missing number, and the numbers already read are kept.
    QTest::newRow("three numbers") << "TCPIP1::10.20.30" << QList<int>{1, 10, 20, 30, 0};
    // A single colon does not match the separator. Reading ends after the board, and the address
    // stays all zero.
    QTest::newRow("single colon") << "TCPIP1:10.20.30.40" << QList<int>{1, 0, 0, 0, 0};
    // Blanks before a number are skipped, as scanf's %d does, so the board is 4 and the address
    // starts 5, 6.
    QTest::newRow("blanks like scanf") << "TCPIP 4:: 5. 6" << QList<int>{4, 5, 6, 0, 0};
    // A sign is accepted on every number, the board included.
    QTest::newRow("signs") << "TCPIP-2::+7.-8.9.1" << QList<int>{-2, 7, -8, 9, 1};
}

void tst_vk5927fp_descriptorOrder::tcpipNumbers()
{
    QFETCH(QString, descriptor);
    QFETCH(QList<int>, numbers);
    const TcpipNumbers n = readTcpipNumbers(descriptor);
    QCOMPARE((QList<int>{n.board, n.address[0], n.address[1], n.address[2], n.address[3]}),
             numbers);
}

void tst_vk5927fp_descriptorOrder::interfacePrefix_data()
{
    QTest::addColumn<QString>("descriptor");
    QTest::addColumn<QString>("prefix");
    QTest::newRow("vxi") << "VXI0::1::INSTR"
                         << "VXI0";
    QTest::newRow("tcpip") << "TCPIP::192.168.2.100::INSTR"
                           << "TCPIP";
    // Without "::" the whole string is the prefix. A leading "::" leaves an empty prefix.
    QTest::newRow("no colon") << "ASRL1"
                              << "ASRL1";
    QTest::newRow("leading colon") << "::x"
                                   << "";
}

void tst_vk5927fp_descriptorOrder::interfacePrefix()
{
    QFETCH(QString, descriptor);
    QTEST(::interfacePrefix(descriptor), "prefix");
}

// Mixed-case interface names make the order inconsistent (tcpip/TCPIP compare
// by number with each other but by text with VXI); sorting must stay sound.
void tst_vk5927fp_descriptorOrder::sortSurvivesInconsistentOrder()
{
    QVector<QString> items;
    // Each shape's %1 is filled with a number. The bare "%1" and "" shapes add plain numbers and
    // empty strings, which compare as text against everything else.
    const QStringList shapes = {"TCPIP0::1.2.3.%1::INSTR",
                                "tcpip0::1.2.3.%1::INSTR",
                                "VXI%1::1::INSTR",
                                "vxi%1::2::INSTR",
                                "ASRL%1::INSTR",
                                "Tcpip::%1::INSTR",
                                "%1",
                                ""};
    // A fixed seed makes the same 2000 descriptors on every run, so a failure can be repeated.
    std::mt19937 random(7);
    for (int i = 0; i < 2000; ++i)
        items.append(shapes[int(random() % shapes.size())].arg(random() % 300));
    QVector<QString> sorted = items;
    sortWithAnyOrder(sorted, descriptorLessThan);
    // The order of `sorted` itself is not checked, since an inconsistent comparator has no single
    // right answer. Instead both lists are put in plain text order and compared element by
    // element.
    std::sort(items.begin(), items.end());
    QVector<QString> sortedCopy = sorted;
    std::sort(sortedCopy.begin(), sortedCopy.end());
    QCOMPARE(sortedCopy, items); // same elements, nothing lost or duplicated
}

void tst_vk5927fp_descriptorOrder::sortMatchesStdSortForConsistentOrder()
{
    // Only uppercase names of numbered interfaces appear, so the order is consistent. The expected
    // result is ASRL < GPIB < TCPIP < VXI by text, then TCPIP by board and address, then VXI by
    // board.
    QVector<QString> items = {"VXI1::3::INSTR",        "TCPIP0::192.168.2.100::INSTR",
                              "ASRL1::INSTR",          "TCPIP0::10.0.0.5::INSTR",
                              "VXI0::7::INSTR",        "GPIB0::2::INSTR",
                              "TCPIP1::1.1.1.1::INSTR"};
    sortWithAnyOrder(items, descriptorLessThan);
    QCOMPARE(items, (QVector<QString>{"ASRL1::INSTR", "GPIB0::2::INSTR", "TCPIP0::10.0.0.5::INSTR",
                                      "TCPIP0::192.168.2.100::INSTR", "TCPIP1::1.1.1.1::INSTR",
                                      "VXI0::7::INSTR", "VXI1::3::INSTR"}));
}

QTEST_MAIN(tst_vk5927fp_descriptorOrder)
#include "tst_vk5927fp_descriptorOrder.moc"
