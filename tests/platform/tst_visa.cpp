// The VISA calls on the built-in bench: search, open, attributes, close.
#include "BenchTestSupport.h"
#include "visa.h"
#include "vk7248.h"

#include <QtTest>

using namespace benchtest;

// Qt test case for the VISA calls against the bench. Each slot runs between init and cleanup, so
// every test starts with a fresh default resource manager and must end with no bench object left
// open.
class tst_visa : public QObject
{
    Q_OBJECT

    ViSession m_rm = 0;

    // Opens through m_rm with no lock and no open timeout. Any failure status becomes 0, so
    // callers can use QVERIFY(vi != 0) instead of comparing statuses.
    ViSession openInstr(const char *name)
    {
        ViSession vi = 0;
        ViStatus st = viOpen(m_rm, name, VI_NO_LOCK, 0, &vi);
        return st == VI_SUCCESS ? vi : 0;
    }
    // Reads a string attribute into a zeroed 256-byte buffer, so a failing call yields an empty
    // string. The status is handed back only when the caller passes a pointer for it.
    static QString text(ViSession vi, ViAttr attr, ViStatus *status = nullptr)
    {
        ViChar buf[256] = {};
        ViStatus st = viGetAttribute(vi, attr, buf);
        if (status)
            *status = st;
        return QString::fromLatin1(buf);
    }

private slots:
    void init()
    {
        // The bench must be switched to its built-in set before the manager opens, because every
        // descriptor, count and attribute value expected below comes from that set.
        QVERIFY(useBuiltInBench());
        QCOMPARE(viOpenDefaultRM(&m_rm), VI_SUCCESS);
        QVERIFY(m_rm != 0);
    }
    void cleanup()
    {
        // Closing the manager also closes what was opened through it. The object count then
        // catches anything opened outside it, such as driver sessions. The status is ignored
        // because one test has already closed m_rm.
        viClose(m_rm);
        QCOMPARE(bench().openObjects(), size_t(0));
    }

    void searchListsEveryInstrument()
    {
        ViFindList list = 0;
        ViUInt32 count = 0;
        ViChar desc[VI_FIND_BUFLEN] = {};
        // viFindRsrc puts the first match in desc and the total in count. viFindNext then returns
        // the remaining matches in the listed order.
        QCOMPARE(viFindRsrc(m_rm, "?*INSTR", &list, &count, desc), VI_SUCCESS);
        QStringList found{desc};
        while (viFindNext(list, desc) == VI_SUCCESS)
            found << desc;
        QCOMPARE(found, QStringList({"VXI0::1::INSTR", "TCPIP0::192.168.2.100::INSTR",
                                     "TCPIP0::192.168.2.100::hislip0::INSTR", "ASRL1::INSTR"}));
        QCOMPARE(count, ViUInt32(found.size()));
        // Past the last match the list reports not found, and once closed its handle is an invalid
        // object.
        QCOMPARE(viFindNext(list, desc), VI_ERROR_RSRC_NFOUND);
        QCOMPARE(viClose(list), VI_SUCCESS);
        QCOMPARE(viFindNext(list, desc), VI_ERROR_INV_OBJECT);
    }

    void searchExpressions_data()
    {
        QTest::addColumn<QString>("expr");
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("count");
        // Counts follow the four built-in descriptors. "[AV]?*" matches the VXI and ASRL ones.
        // "[^T]?*" matches the same two, since it excludes both TCPIP ones. "?+hislip?*" matches
        // only the HiSLIP one.
        QTest::newRow("everything") << "?*" << int(VI_SUCCESS) << 4;
        QTest::newRow("VXI only") << "VXI?*INSTR" << int(VI_SUCCESS) << 1;
        QTest::newRow("case-insensitive") << "tcpip?*instr" << int(VI_SUCCESS) << 2;
        QTest::newRow("class") << "[AV]?*" << int(VI_SUCCESS) << 2;
        QTest::newRow("negated class") << "[^T]?*" << int(VI_SUCCESS) << 2;
        QTest::newRow("one or more") << "?+hislip?*" << int(VI_SUCCESS) << 1;
        QTest::newRow("nothing matches") << "GPIB?*INSTR" << int(VI_ERROR_RSRC_NFOUND) << 0;
        // A leading '*' has nothing to repeat. An unclosed '[' and the empty string are likewise
        // rejected as invalid expressions rather than matching nothing.
        QTest::newRow("repeat of nothing") << "*INSTR" << int(VI_ERROR_INV_EXPR) << 0;
        QTest::newRow("open class") << "[AV?*" << int(VI_ERROR_INV_EXPR) << 0;
        QTest::newRow("empty") << "" << int(VI_ERROR_INV_EXPR) << 0;
    }
    void searchExpressions()
    {
        QFETCH(QString, expr);
        QFETCH(int, status);
        QFETCH(int, count);
        // list and n start nonzero, so the test proves that a failed search writes 0 to both
        // rather than leaving them untouched.
        ViFindList list = 0xDEAD;
        ViUInt32 n = 99;
        ViChar desc[VI_FIND_BUFLEN];
        QCOMPARE(int(viFindRsrc(m_rm, expr.toLatin1().constData(), &list, &n, desc)), status);
        QCOMPARE(int(n), count);
        // A find list exists exactly when the search succeeded.
        QCOMPARE(list != 0, status == VI_SUCCESS);
        if (list)
            viClose(list);
    }

    void searchBadArguments()
    {
        ViFindList list = 0;
        ViUInt32 n = 0;
        ViChar desc[VI_FIND_BUFLEN];
        // A null manager, a null expression and a null descriptor buffer are each rejected. The
        // list and count outputs may both be null when only the first match is wanted. viFindNext
        // refuses a manager session.
        QCOMPARE(viFindRsrc(0, "?*INSTR", &list, &n, desc), VI_ERROR_INV_OBJECT);
        QCOMPARE(viFindRsrc(m_rm, nullptr, &list, &n, desc), VI_ERROR_INV_EXPR);
        QCOMPARE(viFindRsrc(m_rm, "?*INSTR", &list, &n, nullptr), VI_ERROR_INV_PARAMETER);
        QCOMPARE(viFindRsrc(m_rm, "?*INSTR", nullptr, nullptr, desc), VI_SUCCESS);
        QCOMPARE(viFindNext(m_rm, desc), VI_ERROR_INV_OBJECT);
        QCOMPARE(viOpenDefaultRM(nullptr), VI_ERROR_INV_PARAMETER);
    }

    // Names compare as VISA compares them: case, board 0 and inst0 implied.
    void openByName_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("intf");
        QTest::newRow("as listed")
            << "TCPIP0::192.168.2.100::INSTR" << int(VI_SUCCESS) << VI_INTF_TCPIP;
        QTest::newRow("board implied")
            << "TCPIP::192.168.2.100::INSTR" << int(VI_SUCCESS) << VI_INTF_TCPIP;
        QTest::newRow("lower case")
            << "tcpip0::192.168.2.100::instr" << int(VI_SUCCESS) << VI_INTF_TCPIP;
        QTest::newRow("inst0 implied")
            << "TCPIP0::192.168.2.100::inst0::INSTR" << int(VI_SUCCESS) << VI_INTF_TCPIP;
        QTest::newRow("blanks around") << "  VXI::1::INSTR " << int(VI_SUCCESS) << VI_INTF_VXI;
        QTest::newRow("serial") << "asrl1::instr" << int(VI_SUCCESS) << VI_INTF_ASRL;
        // Well-formed names that differ in board, device name or address report not found. This is
        // distinct from the malformed names below, which report an invalid resource name.
        QTest::newRow("other board")
            << "TCPIP1::192.168.2.100::INSTR" << int(VI_ERROR_RSRC_NFOUND) << 0;
        QTest::newRow("other device")
            << "TCPIP0::192.168.2.100::inst1::INSTR" << int(VI_ERROR_RSRC_NFOUND) << 0;
        QTest::newRow("other address")
            << "TCPIP0::192.168.2.10::INSTR" << int(VI_ERROR_RSRC_NFOUND) << 0;
        QTest::newRow("other VXI address") << "VXI0::2::INSTR" << int(VI_ERROR_RSRC_NFOUND) << 0;
        QTest::newRow("empty") << "" << int(VI_ERROR_INV_RSRC_NAME) << 0;
        QTest::newRow("no interface") << "192.168.2.100" << int(VI_ERROR_INV_RSRC_NAME) << 0;
        QTest::newRow("empty part") << "TCPIP0::::INSTR" << int(VI_ERROR_INV_RSRC_NAME) << 0;
        QTest::newRow("single colon") << "VXI0:1::INSTR" << int(VI_ERROR_INV_RSRC_NAME) << 0;
    }
    void openByName()
    {
        QFETCH(QString, name);
        QFETCH(int, status);
        QFETCH(int, intf);
        // The 0xDEAD preset proves that a failed open clears the session output.
        ViSession vi = 0xDEAD;
        QCOMPARE(int(viOpen(m_rm, name.toLatin1().constData(), VI_NO_LOCK, 0, &vi)), status);
        QCOMPARE(vi != 0, status == VI_SUCCESS);
        if (vi) {
            // On success the interface type must match the row, e.g. "asrl1::instr" opens with
            // VI_INTF_ASRL.
            ViUInt16 type = 0;
            QCOMPARE(viGetAttribute(vi, VI_ATTR_INTF_TYPE, &type), VI_SUCCESS);
            QCOMPARE(int(type), intf);
            QCOMPARE(viClose(vi), VI_SUCCESS);
        }
    }

    void openBadArguments()
    {
        ViSession vi = 0;
        // Each call fails before writing the session: null output, null name, null manager, and an
        // access mode of 0x100 that the bench rejects. vi is therefore still 0 after all four.
        QCOMPARE(viOpen(m_rm, "VXI0::1::INSTR", 0, 0, nullptr), VI_ERROR_INV_PARAMETER);
        QCOMPARE(viOpen(m_rm, nullptr, 0, 0, &vi), VI_ERROR_INV_RSRC_NAME);
        QCOMPARE(viOpen(0, "VXI0::1::INSTR", 0, 0, &vi), VI_ERROR_INV_OBJECT);
        QCOMPARE(viOpen(m_rm, "VXI0::1::INSTR", 0x100, 0, &vi), VI_ERROR_INV_ACC_MODE);
        QCOMPARE(vi, ViSession(0));
    }

    void attributes_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<uint>("attr");
        QTest::addColumn<int>("status");
        QTest::addColumn<QVariant>("value");
        // lxi omits the board number, yet its resource name attribute comes back in the listed
        // form with TCPIP0.
        const QString vxi = "VXI0::1::INSTR", lxi = "TCPIP::192.168.2.100::INSTR",
                      hislip = "TCPIP0::192.168.2.100::hislip0::INSTR", asrl = "ASRL1::INSTR";
        QTest::newRow("VXI type") << vxi << uint(VI_ATTR_INTF_TYPE) << int(VI_SUCCESS)
                                  << QVariant(VI_INTF_VXI);
        QTest::newRow("VXI slot") << vxi << uint(VI_ATTR_SLOT) << int(VI_SUCCESS) << QVariant(4);
        // Only the VXI resource reports a slot, and only the TCPIP ones report an address. An
        // attribute that does not apply gives VI_ERROR_NSUP_ATTR.
        QTest::newRow("VXI no address")
            << vxi << uint(VI_ATTR_TCPIP_ADDR) << int(VI_ERROR_NSUP_ATTR) << QVariant();
        QTest::newRow("LXI type") << lxi << uint(VI_ATTR_INTF_TYPE) << int(VI_SUCCESS)
                                  << QVariant(VI_INTF_TCPIP);
        QTest::newRow("LXI no slot")
            << lxi << uint(VI_ATTR_SLOT) << int(VI_ERROR_NSUP_ATTR) << QVariant();
        QTest::newRow("LXI address")
            << lxi << uint(VI_ATTR_TCPIP_ADDR) << int(VI_SUCCESS) << QVariant("192.168.2.100");
        QTest::newRow("LXI host") << lxi << uint(VI_ATTR_TCPIP_HOSTNAME) << int(VI_SUCCESS)
                                  << QVariant("k4871-lxi-100.local");
        QTest::newRow("LXI device")
            << lxi << uint(VI_ATTR_TCPIP_DEVICE_NAME) << int(VI_SUCCESS) << QVariant("inst0");
        // The LXI and HiSLIP descriptors share one address but differ in device name: inst0 is
        // implied for the plain INSTR form.
        QTest::newRow("HiSLIP device")
            << hislip << uint(VI_ATTR_TCPIP_DEVICE_NAME) << int(VI_SUCCESS) << QVariant("hislip0");
        QTest::newRow("HiSLIP same address")
            << hislip << uint(VI_ATTR_TCPIP_ADDR) << int(VI_SUCCESS) << QVariant("192.168.2.100");
        QTest::newRow("serial type")
            << asrl << uint(VI_ATTR_INTF_TYPE) << int(VI_SUCCESS) << QVariant(VI_INTF_ASRL);
        QTest::newRow("serial no slot")
            << asrl << uint(VI_ATTR_SLOT) << int(VI_ERROR_NSUP_ATTR) << QVariant();
        QTest::newRow("serial board")
            << asrl << uint(VI_ATTR_INTF_NUM) << int(VI_SUCCESS) << QVariant(1);
        QTest::newRow("name as listed") << lxi << uint(VI_ATTR_RSRC_NAME) << int(VI_SUCCESS)
                                        << QVariant("TCPIP0::192.168.2.100::INSTR");
        // An attribute id the bench does not know gets the same unsupported status as a known
        // attribute that does not apply.
        QTest::newRow("unknown attribute")
            << vxi << 0x3FFF1234u << int(VI_ERROR_NSUP_ATTR) << QVariant();
    }
    void attributes()
    {
        QFETCH(QString, name);
        QFETCH(uint, attr);
        QFETCH(int, status);
        QFETCH(QVariant, value);
        // The session is left open here. Closing m_rm in cleanup releases it.
        ViSession vi = openInstr(name.toLatin1().constData());
        QVERIFY(vi != 0);
        checkAttribute(vi, attr, status, value);
    }

    // The panel asks the card's driver session for its carrier's slot or names.
    void attributesOfDriverSessions_data() { attributes_data(); }
    // Runs the same rows on a vk7248_init driver session. The serial resource is refused as not a
    // carrier, so those rows stop after checking that status.
    void attributesOfDriverSessions()
    {
        QFETCH(QString, name);
        QFETCH(uint, attr);
        QFETCH(int, status);
        QFETCH(QVariant, value);
        ViSession vi = 0;
        ViStatus st = vk7248_init(name.toLatin1().constData(), 1, 1, 1, &vi);
        if (name.startsWith("ASRL")) {
            QCOMPARE(st, vk7248_ERROR_NOT_A_CARRIER);
            return;
        }
        QCOMPARE(st, VI_SUCCESS);
        // Slot and name attributes must read the same through a driver session as through a plain
        // one.
        checkAttribute(vi, attr, status, value);
        QCOMPARE(viClose(vi), VI_ERROR_NSUP_OPER); // the driver closes its own sessions
        QCOMPARE(vk7248_close(vi), VI_SUCCESS);
    }

    void attributeBadArguments()
    {
        ViSession vi = openInstr("VXI0::1::INSTR");
        // A null output, session 0 and the manager session each fail with their own status. After
        // the close, reading and closing again both report an invalid object instead of failing in
        // some other way.
        QCOMPARE(viGetAttribute(vi, VI_ATTR_SLOT, nullptr), VI_ERROR_INV_PARAMETER);
        ViInt16 slot = 0;
        QCOMPARE(viGetAttribute(0, VI_ATTR_SLOT, &slot), VI_ERROR_INV_OBJECT);
        QCOMPARE(viGetAttribute(m_rm, VI_ATTR_SLOT, &slot), VI_ERROR_NSUP_ATTR);
        QCOMPARE(viClose(vi), VI_SUCCESS);
        QCOMPARE(viGetAttribute(vi, VI_ATTR_SLOT, &slot), VI_ERROR_INV_OBJECT);
        QCOMPARE(viClose(vi), VI_ERROR_INV_OBJECT);
    }

    // Closing the manager closes what was opened through it.
    void closingTheManagerClosesItsSessions()
    {
        // a, b and list belong to m_rm, while c belongs to a second manager. Closing m_rm
        // invalidates its three objects but leaves c usable until other is closed.
        ViSession a = openInstr("VXI0::1::INSTR");
        ViSession b = openInstr("ASRL1::INSTR");
        ViFindList list = 0;
        ViChar desc[VI_FIND_BUFLEN];
        QCOMPARE(viFindRsrc(m_rm, "?*", &list, nullptr, desc), VI_SUCCESS);
        ViSession other = 0;
        QCOMPARE(viOpenDefaultRM(&other), VI_SUCCESS);
        ViSession c = 0;
        QCOMPARE(viOpen(other, "VXI0::1::INSTR", 0, 0, &c), VI_SUCCESS);
        QCOMPARE(viClose(m_rm), VI_SUCCESS);
        ViUInt16 type;
        QCOMPARE(viGetAttribute(a, VI_ATTR_INTF_TYPE, &type), VI_ERROR_INV_OBJECT);
        QCOMPARE(viGetAttribute(b, VI_ATTR_INTF_TYPE, &type), VI_ERROR_INV_OBJECT);
        QCOMPARE(viFindNext(list, desc), VI_ERROR_INV_OBJECT);
        QCOMPARE(viGetAttribute(c, VI_ATTR_INTF_TYPE, &type), VI_SUCCESS);
        QCOMPARE(viClose(other), VI_SUCCESS);
    }

    // A slow instrument takes its latency on the bench clock, per open.
    void openLatency()
    {
        // The latency is registered under a lowercase, board-less name and still applies to the
        // HiSLIP resource at the same address. The VXI open adds no time, and vk7248_init on that
        // address costs another 250 ms, totalling 500 ms.
        QVERIFY(bench().setOpenLatency("tcpip::192.168.2.100::instr", 250 * kMs));
        int64_t t0 = bench().now();
        ViSession vi = openInstr("TCPIP0::192.168.2.100::hislip0::INSTR");
        QVERIFY(vi != 0);
        QCOMPARE(bench().now() - t0, 250 * kMs);
        ViSession fast = openInstr("VXI0::1::INSTR");
        QVERIFY(fast != 0);
        QCOMPARE(bench().now() - t0, 250 * kMs);
        ViSession card = 0;
        QCOMPARE(vk7248_init("TCPIP::192.168.2.100::INSTR", 2, 1, 1, &card), VI_SUCCESS);
        QCOMPARE(bench().now() - t0, 500 * kMs);
        vk7248_close(card);
    }

    void faults()
    {
        // An unopenable resource; the others still open.
        bench().failCall("viOpen", VI_ERROR_TMO, -1, "TCPIP::192.168.2.100::INSTR");
        // With count -1 the fault fires on both opens below, including the HiSLIP descriptor at
        // the same address, and vi stays 0. The VXI resource still opens.
        ViSession vi = 0;
        QCOMPARE(viOpen(m_rm, "TCPIP0::192.168.2.100::hislip0::INSTR", 0, 0, &vi), VI_ERROR_TMO);
        QCOMPARE(viOpen(m_rm, "TCPIP0::192.168.2.100::INSTR", 0, 0, &vi), VI_ERROR_TMO);
        QCOMPARE(vi, ViSession(0));
        QVERIFY(openInstr("VXI0::1::INSTR") != 0);

        // With no count or resource, the fault fires once: the first manager open fails and leaves
        // rm at 0, and the next succeeds.
        bench().failCall("viOpenDefaultRM", VI_ERROR_SYSTEM_ERROR);
        ViSession rm = 0;
        QCOMPARE(viOpenDefaultRM(&rm), VI_ERROR_SYSTEM_ERROR);
        QCOMPARE(rm, ViSession(0));
        QCOMPARE(viOpenDefaultRM(&rm), VI_SUCCESS);
        viClose(rm);

        bench().failCall("viFindRsrc", VI_ERROR_RSRC_NFOUND);
        ViChar desc[VI_FIND_BUFLEN];
        // n starts at 7 to show that an injected search failure still resets the count to 0. A
        // null list pointer is allowed here.
        ViUInt32 n = 7;
        QCOMPARE(viFindRsrc(m_rm, "?*INSTR", nullptr, &n, desc), VI_ERROR_RSRC_NFOUND);
        QCOMPARE(n, ViUInt32(0));

        // Count 1 on the VXI resource: the first read fails with an I/O error, and the second
        // returns the real slot, 4.
        bench().failCall("viGetAttribute", VI_ERROR_IO, 1, "VXI0::1::INSTR");
        ViSession v = openInstr("VXI0::1::INSTR");
        ViInt16 slot = 0;
        QCOMPARE(viGetAttribute(v, VI_ATTR_SLOT, &slot), VI_ERROR_IO);
        QCOMPARE(viGetAttribute(v, VI_ATTR_SLOT, &slot), VI_SUCCESS);
        QCOMPARE(slot, ViInt16(4));
    }

    void statusDescriptions()
    {
        ViChar desc[256] = {};
        QCOMPARE(viStatusDesc(m_rm, VI_ERROR_TMO, desc), VI_SUCCESS);
        QVERIFY(QByteArray(desc).contains("Timeout"));
        // An unknown code gives a warning rather than an error, and the text carries the code in
        // hex.
        QCOMPARE(viStatusDesc(m_rm, ViStatus(0xBFFF7777), desc), VI_WARN_UNKNOWN_STATUS);
        QVERIFY(QByteArray(desc).contains("BFFF7777"));
        QCOMPARE(viStatusDesc(m_rm, VI_ERROR_TMO, nullptr), VI_ERROR_INV_PARAMETER);
    }

private:
    // Chooses the output type per attribute. String values go through text, and so does the TCPIP
    // address, whose failure rows carry an empty QVariant that the type check alone would miss.
    // The slot is read as a signed ViInt16 preset to -99, and every other attribute as ViUInt16.
    // Values are compared only when success is expected.
    static void checkAttribute(ViSession vi, uint attr, int status, const QVariant &value)
    {
        if (value.type() == QVariant::String || attr == VI_ATTR_TCPIP_ADDR) {
            ViStatus st = 0;
            QString v = text(vi, attr, &st);
            QCOMPARE(int(st), status);
            if (status == VI_SUCCESS)
                QCOMPARE(v, value.toString());
        } else if (attr == VI_ATTR_SLOT) {
            ViInt16 v = -99;
            QCOMPARE(int(viGetAttribute(vi, attr, &v)), status);
            if (status == VI_SUCCESS)
                QCOMPARE(int(v), value.toInt());
        } else {
            ViUInt16 v = 0;
            QCOMPARE(int(viGetAttribute(vi, attr, &v)), status);
            if (status == VI_SUCCESS)
                QCOMPARE(int(v), value.toInt());
        }
    }
};

QTEST_GUILESS_MAIN(tst_visa)
#include "tst_visa.moc"
